/*
 * Builds Qt key and focus events by hand and delivers them with sendEvent, so each has passed
 * through the field's event filters before the helper returns. Typed text is split into
 * characters, each mapped to a key code and sent as a press and release.
 */
#include "tests/datawindow/fieldinput.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

void press_key(QWidget* field, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &release);
}

namespace {

int key_of(QChar c)
{
    if (c == QLatin1Char('\b'))
        return Qt::Key_Backspace;
    if (c.isDigit())
        return Qt::Key_0 + c.digitValue();
    if (c == QLatin1Char('-'))
        return Qt::Key_Minus;
    if (c == QLatin1Char('.'))
        return Qt::Key_Period;
    if (c == QLatin1Char(','))
        return Qt::Key_Comma;
    if (c == QLatin1Char(' '))
        return Qt::Key_Space;
    // Qt's letter key codes equal the upper-case character, so 'a' gives 0x41, Qt::Key_A.
    return c.toUpper().unicode();
}

} // namespace

void type_text(QWidget* field, const QString& text)
{
    for (const QChar c : text)
        press_key(field, key_of(c), c == QLatin1Char('\b') ? QString(QChar(8)) : QString(c));
}

void leave_field(QWidget* field, Qt::FocusReason reason)
{
    QFocusEvent out(QEvent::FocusOut, reason);
    QApplication::sendEvent(field, &out);
}

void retype(QWidget* field, const QString& text)
{
    if (auto* box = qobject_cast<QLineEdit*>(field))
        box->selectAll();
    type_text(field, text);
}

void choose_entry(QComboBox* list, int index)
{
    list->showPopup();
    // setCurrentIndex doesn't emit activated, and choosing the entry already shown changes
    // nothing, so the signal is raised by hand.
    list->setCurrentIndex(index);
    // What the popup raises for an entry clicked in it.
    emit list->activated(index);
    list->hidePopup();
}
