/*
 * Checks the numbered list of SQL drivers offered for MySQL, and the reverse step that takes the
 * driver name back out of a list entry.
 */
#include "core/odbcdrivers.h"

#include "tests/support/testsupport.h"

namespace {

TEST(OdbcDrivers, MysqlCapableDriversNumberedFromOne)
{
    // Numbers count only the drivers that are kept, so QMARIADB is 1 though it stands second in
    // the input.
    EXPECT_EQ(odbc_driver_items({"QSQLITE", "QMARIADB", "QPSQL", "QMYSQL", "QODBC"}),
              QStringList({"1: QMARIADB", "2: QMYSQL", "3: QODBC"}));
    EXPECT_EQ(odbc_driver_items({"QSQLITE", "QPSQL"}), QStringList());
    EXPECT_EQ(odbc_driver_items({}), QStringList());
    EXPECT_EQ(odbc_driver_items({"QODBC"}), QStringList({"1: QODBC"}));
}

TEST(OdbcDrivers, InstalledDriversAreListedInTheSameForm)
{
    const QStringList items = installed_odbc_driver_items();
    // Installed drivers differ by machine, so only the numbering is checked: entry 0 must start
    // with "1: ".
    for (qsizetype i = 0; i < items.size(); ++i)
        EXPECT_TRUE(items[i].startsWith(QString::number(i + 1) + ": ")) << items[i].toStdString();
}

TEST(OdbcDrivers, DriverNameIsTheTextAfterTheFirstColonBlank)
{
    const struct {
        const char* item;
        const char* name;
    } cases[] = {
        {"1: QMARIADB", "QMARIADB"},
        {"12: MySQL ODBC 8.0 Unicode Driver", "MySQL ODBC 8.0 Unicode Driver"},
        {"2: Driver: with colon", "Driver: with colon"},
        {"QMYSQL", "QMYSQL"},
        {"1:QMYSQL", "1:QMYSQL"},
        {": x", "x"},
        {"3: ", ""},
        {"", ""},
    };
    // Without a colon and blank the text comes back unchanged, as "1:QMYSQL" does; a later ": "
    // stays in the name.
    for (const auto& c : cases)
        EXPECT_EQ(get_odbc_driver_name(c.item), c.name) << c.item;
}

} // namespace
