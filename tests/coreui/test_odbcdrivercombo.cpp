/*
 * Checks that list_odbc_drivers() adds to a combo box without clearing it: the existing item stays
 * first, followed by installed_odbc_driver_items() in order.
 */
#include "coreui/odbcdrivercombo.h"

#include "core/odbcdrivers.h"

#include "tests/support/testsupport.h"

#include <QComboBox>

namespace {

TEST(OdbcDriverCombo, AppendsTheInstalledDriversAfterExistingItems)
{
    QComboBox combo;
    combo.addItem("kept");
    list_odbc_drivers(&combo);
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items.append(combo.itemText(i));
    EXPECT_EQ(items, QStringList{"kept"} + installed_odbc_driver_items());
}

} // namespace
