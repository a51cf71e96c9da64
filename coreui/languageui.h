#pragma once
// Putting language texts and the settings' fonts on a window's controls.

#include <QString>

class QObject;
class QWidget;

// Sets the caption of a control: the title of a window or group box, the text
// of a button, label, text box or action, the title of a menu. No control:
// nothing happens.
void set_unicode_caption(QObject* control, const QString& text);

// Gives every control of the window the font name of its kind: text boxes and
// combo boxes font_1; check boxes, labels and group boxes font_2; push
// buttons, tab bars and grids font_3. Other controls keep their font.
void set_objet_on_form(QWidget* form, const QString& font_1, const QString& font_2, const QString& font_3);
