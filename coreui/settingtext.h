#pragma once
// Boxes whose text becomes a setting of the settings file. The file's reader
// refuses a file holding a NUL character, so such a box refuses a text that
// holds one (typed, pasted or dropped) as a whole, keeps what it had, and
// says why.

class QLineEdit;
class QWidget;

// The word the box says when it refuses a text.
extern const char* const kSettingTextRefused;

void refuse_unkeepable_setting_text(QLineEdit* box);
// The same for every line box in window (those of editable lists included)
// that does not judge its text already.
void refuse_unkeepable_setting_text_in(QWidget* window);
