/*
 * Checks what a text box and an option list show for a valid value, for missing data and for a
 * value that differs from the one compared with it. Text, selection and background colour are all
 * examined. The default locale and file_setup_caricato outlive a test, so the fixture sets both
 * before each one and puts them back afterwards.
 */
#include "coreui/valuefields.h"

#include "tests/support/testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>

namespace {

class ValueFields : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        file_setup_caricato = false;
        list.addItems({"zero", "one", "two"});
    }
    void TearDown() override
    {
        QLocale::setDefault(saved_locale);
        file_setup_caricato = false;
    }
    static QColor base(const QWidget& w) { return w.palette().color(QPalette::Base); }
    // Asks the application's palette rather than naming a colour, so the check holds under
    // whatever style is running.
    static QColor normal_base(const QWidget& w) { return QApplication::palette(&w).color(QPalette::Base); }

    // Filled when the fixture is constructed, before SetUp() changes the default locale.
    QLocale saved_locale;
    QLineEdit box;
    QComboBox list;
};

TEST_F(ValueFields, TextBoxShowsValueOrNotData)
{
    mostra_valore(&box, -32000, QString::fromUtf8("°C"), 1);
    EXPECT_EQ(box.text(), "Not data");
    EXPECT_EQ(base(box), QColor(255, 192, 192));

    // 235 times 0.1 is 23.5, written with the Italian decimal comma; the background set by the
    // missing value must go too.
    mostra_valore(&box, 235, QString::fromUtf8("°C"), 0.1f);
    EXPECT_EQ(box.text(), QString::fromUtf8("23,5°C"));
    EXPECT_EQ(base(box), normal_base(box));

    file_setup_caricato = true;
    // Only the last argument changes between these two calls: 230 differs from 235 and gives
    // yellow, 235 matches and restores the normal background.
    mostra_valore_confronto(&box, 235, 235, 230, "", 1);
    EXPECT_EQ(box.text(), "235");
    EXPECT_EQ(base(box), QColor(255, 255, 128));
    mostra_valore_confronto(&box, 235, 235, 235, "", 1);
    EXPECT_EQ(base(box), normal_base(box));
}

TEST_F(ValueFields, OptionListSelectsOrShowsNotData)
{
    // The three items have indexes 0 to 2, so 3 is the first one out of range.
    mostra_scelta(&list, 3);
    EXPECT_EQ(list.currentIndex(), -1);
    EXPECT_EQ(list.placeholderText(), "Not data");
    EXPECT_EQ(base(list), QColor(255, 192, 192));
    EXPECT_EQ(list.palette().color(QPalette::Button), QColor(255, 192, 192));

    mostra_scelta(&list, 2);
    EXPECT_EQ(list.currentIndex(), 2);
    EXPECT_EQ(list.currentText(), "two");
    EXPECT_EQ(base(list), normal_base(list));
    EXPECT_EQ(list.palette().color(QPalette::Button), QApplication::palette(&list).color(QPalette::Button));

    // -1 also selects nothing, but must clear the "Not data" placeholder.
    mostra_scelta(&list, -1);
    EXPECT_EQ(list.currentIndex(), -1);
    EXPECT_EQ(list.placeholderText(), "");

    file_setup_caricato = true;
    mostra_scelta_confronto(&list, 1, 1, 0);
    EXPECT_EQ(list.currentIndex(), 1);
    EXPECT_EQ(base(list), QColor(255, 255, 128));
}

TEST_F(ValueFields, EditableListShowsNotDataAsItsText)
{
    list.setEditable(true);
    mostra_scelta(&list, -32000);
    EXPECT_EQ(list.currentText(), "Not data");
    mostra_scelta(&list, 0);
    EXPECT_EQ(list.currentText(), "zero");
}

} // namespace
