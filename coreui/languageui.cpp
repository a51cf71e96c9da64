#include "coreui/languageui.h"

#include "coreui/windowfonts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>

void set_unicode_caption(QObject* control, const QString& text)
{
    if (control == nullptr)
        return;
    if (auto* action = qobject_cast<QAction*>(control))
        action->setText(text);
    else if (auto* menu = qobject_cast<QMenu*>(control))
        menu->setTitle(text);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* line = qobject_cast<QLineEdit*>(control))
        line->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        plain->setPlainText(text);
    else if (auto* edit = qobject_cast<QTextEdit*>(control))
        edit->setPlainText(text);
    else if (auto* widget = qobject_cast<QWidget*>(control))
        widget->setWindowTitle(text);
}

namespace {

struct FontNames {
    const QString& text_combo;
    const QString& label;
    const QString& button_tabs;
};

enum class Kind { Other, TextCombo, Label, ButtonTabs };

Kind kind_of(const QWidget* control)
{
    if (qobject_cast<const QLineEdit*>(control) || qobject_cast<const QTextEdit*>(control) ||
        qobject_cast<const QPlainTextEdit*>(control) || qobject_cast<const QComboBox*>(control))
        return Kind::TextCombo;
    if (qobject_cast<const QCheckBox*>(control) || qobject_cast<const QLabel*>(control) ||
        qobject_cast<const QGroupBox*>(control))
        return Kind::Label;
    if (qobject_cast<const QPushButton*>(control) || qobject_cast<const QTabBar*>(control) ||
        qobject_cast<const QTableView*>(control))
        return Kind::ButtonTabs;
    return Kind::Other;
}

void set_font_name(QWidget* control, const QString& name)
{
    // No font named in the settings: the control keeps the program's own.
    if (name.trimmed().isEmpty())
        return;
    QFont font = control->font();
    font.setFamily(face_at_size(name, font.pointSizeF()));
    control->setFont(font);
}

// Walks the controls in the order of the window's children. The parts of a
// control (a combo box's line edit, a grid's headers) follow their control and
// are not controls of their own; group boxes and other containers hold
// controls, so the walk goes on inside them.
void apply_fonts(QWidget* parent, const FontNames& fonts)
{
    for (QObject* child : parent->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (control == nullptr || control->isWindow())
            continue;
        switch (kind_of(control)) {
        case Kind::TextCombo:
            set_font_name(control, fonts.text_combo);
            continue;
        case Kind::ButtonTabs:
            set_font_name(control, fonts.button_tabs);
            continue;
        case Kind::Label:
            set_font_name(control, fonts.label);
            break;
        case Kind::Other:
            break;
        }
        apply_fonts(control, fonts);
    }
}

} // namespace

// Qt draws every script from Unicode text, so the language's character set
// needs no place in the font.
void set_objet_on_form(QWidget* form, const QString& font_1, const QString& font_2, const QString& font_3)
{
    if (form == nullptr)
        return;
    apply_fonts(form, FontNames{font_1, font_2, font_3});
}
