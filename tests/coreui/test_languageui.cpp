/*
 * Checks that a form's controls get their font family by kind, and that one function sets the
 * caption of many kinds of Qt object. For the font tests the fixture builds a fresh form each
 * time, and the tests find its controls again by object name. Text fields and combo boxes take the
 * first family, labels, frames and check boxes the second, and buttons, grids and tab bars the
 * third. The caption tests stand apart and build their own controls.
 */
#include "coreui/languageui.h"

#include "tests/support/testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// These fonts need not be installed, since QFont::family() returns the name that was asked for.
// All four differ, so a family read back tells which argument it came from, or that the control
// was left alone.
const QString kCombo = QStringLiteral("Combo Font");
const QString kLabel = QStringLiteral("Label Font");
const QString kButton = QStringLiteral("Button Font");
const QString kForm = QStringLiteral("Form Font");

// The parent must already have a layout, because the new control is added to it without a check;
// the frame and the tab page therefore get theirs first. The parent owns the control.
template <typename T> T* add(QWidget* parent, const char* name)
{
    auto* control = new T(parent);
    control->setObjectName(QLatin1String(name));
    parent->layout()->addWidget(control);
    return control;
}

// A window with one control of each kind, some of them inside a group box
// and on a tab page.
class FormFonts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The form gets its own family before any control exists, so a control that is given no
        // font shows this one by inheritance.
        QFont font = form.font();
        font.setFamily(kForm);
        form.setFont(font);
        new QVBoxLayout(&form);
        add<QLineEdit>(&form, "TX_line");
        // Only an editable combo box has an inner line edit, whose font is checked as well.
        add<QComboBox>(&form, "sel_combo")->setEditable(true);
        add<QLabel>(&form, "Label1");
        auto* frame = add<QGroupBox>(&form, "Frame1");
        new QVBoxLayout(frame);
        add<QCheckBox>(frame, "Check1");
        add<QTextEdit>(frame, "TXT_note");
        add<QRadioButton>(frame, "Option1");
        auto* tabs = add<QTabWidget>(&form, "TabStrip1");
        auto* page = new QWidget;
        new QVBoxLayout(page);
        tabs->addTab(page, QStringLiteral("Page"));
        add<QPushButton>(page, "BT_save");
        add<QTableWidget>(page, "Grid1");
        add<QProgressBar>(page, "Progress1");
    }

    // The search goes through all levels, so controls in the frame and on the tab page are found
    // too. A wrong name gives a text that matches no family, and the test fails instead of
    // crashing.
    QString family(const char* name) const
    {
        const auto* control = form.findChild<QWidget*>(QLatin1String(name));
        return control ? control->font().family() : QStringLiteral("(missing)");
    }

    QWidget form;
};

TEST_F(FormFonts, EachKindTakesItsFont)
{
    set_objet_on_form(&form, kCombo, kLabel, kButton);
    const struct {
        const char* name;
        const QString& font;
    } expected[] = {
        {"TX_line", kCombo},  {"sel_combo", kCombo}, {"TXT_note", kCombo}, {"Label1", kLabel},
        {"Frame1", kLabel},   {"Check1", kLabel},    {"BT_save", kButton}, {"Grid1", kButton},
        {"Option1", kLabel},  // inside the group box: takes its font, keeps none of its own
        {"Progress1", kForm}, // left alone
    };
    for (const auto& e : expected)
        EXPECT_EQ(family(e.name), e.font) << e.name;
    const auto* tabs = form.findChild<QTabWidget*>(QStringLiteral("TabStrip1"));
    // The font belongs on the tab bar alone: set on the tab widget, it would pass down to the page
    // and change the progress bar.
    EXPECT_EQ(tabs->tabBar()->font().family(), kButton);
    EXPECT_EQ(tabs->font().family(), kForm);
    const auto* combo = form.findChild<QComboBox*>(QStringLiteral("sel_combo"));
    EXPECT_EQ(combo->lineEdit()->font().family(), kCombo);
    EXPECT_EQ(form.font().family(), kForm);
}

TEST_F(FormFonts, OnlyTheFamilyChanges)
{
    auto* label = form.findChild<QLabel*>(QStringLiteral("Label1"));
    QFont font = label->font();
    // Size and weight are set before the call, so building a new font from the family name alone
    // would lose them.
    font.setPointSize(17);
    font.setBold(true);
    label->setFont(font);
    set_objet_on_form(&form, kCombo, kLabel, kButton);
    EXPECT_EQ(label->font().family(), kLabel);
    EXPECT_EQ(label->font().pointSize(), 17);
    EXPECT_TRUE(label->font().bold());
}

TEST_F(FormFonts, NoFontNamedKeepsTheControlsFont)
{
    auto* label = form.findChild<QLabel*>(QStringLiteral("Label1"));
    const QString before = label->font().family();
    // A null name skips only its own kind; the label keeps the family inherited from the form.
    set_objet_on_form(&form, kCombo, QString(), kButton);
    EXPECT_EQ(label->font().family(), before);
}

TEST(UnicodeCaption, SetsTheCaptionOfEachKind)
{
    // Cyrillic and Greek letters together do not fit in Latin-1, so a detour through that encoding
    // would damage the text.
    const QString text = QStringLiteral("Котёл Ω");
    QMainWindow window;
    QGroupBox frame;
    QPushButton button;
    QCheckBox check;
    QRadioButton option;
    QLabel label;
    QLineEdit line;
    QAction action;
    QMenu menu;
    for (QObject* control : std::initializer_list<QObject*>{&window, &frame, &button, &check, &option, &label,
                                                             &line, &action, &menu})
        set_unicode_caption(control, text);
    EXPECT_EQ(window.windowTitle(), text);
    EXPECT_EQ(frame.title(), text);
    EXPECT_EQ(button.text(), text);
    EXPECT_EQ(check.text(), text);
    EXPECT_EQ(option.text(), text);
    EXPECT_EQ(label.text(), text);
    EXPECT_EQ(line.text(), text);
    EXPECT_EQ(action.text(), text);
    EXPECT_EQ(menu.title(), text);
    // These two are widgets and so have a window title as well; the caption must go to the
    // property the user sees, not there.
    EXPECT_TRUE(frame.windowTitle().isEmpty());
    EXPECT_TRUE(button.windowTitle().isEmpty());
}

TEST(UnicodeCaption, NoControlDoesNothing)
{
    // A null control or form is accepted and ignored; reaching the end without a crash is the
    // whole check.
    set_unicode_caption(nullptr, QStringLiteral("x"));
    set_objet_on_form(nullptr, kCombo, kLabel, kButton);
    SUCCEED();
}

} // namespace
