#pragma once
// Driving a window's fields as a user does: keys through the window's
// filters, the focus leaving a field, a list dropping down. Events are sent
// straight to the control, so no window needs to be shown or active.

#include <QString>
#include <Qt>

class QComboBox;
class QWidget;

// Sends one key press with its text; true when the control received it
// (the window's filter did not discard it).
void press_key(QWidget* field, int key, const QString& text = QString());
// Types every character of text as a key press (Backspace for "\b").
void type_text(QWidget* field, const QString& text);
// The field loses the focus for the reason given (Tab by default).
void leave_field(QWidget* field, Qt::FocusReason reason = Qt::TabFocusReason);
// Select-all then type: replaces what the field shows.
void retype(QWidget* field, const QString& text);
// The list dropped down and the entry of that index chosen in it (the same
// entry it showed, or another).
void choose_entry(QComboBox* list, int index);
