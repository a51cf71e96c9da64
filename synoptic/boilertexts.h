#pragma once
// Texts of the boiler window: the file "caldaia" of the language folder puts
// the window caption, the frames, the emergency-restart button and the
// captions of the panels and pictures in the user's language; the user label
// file named after the connected boiler's maker, model and serial names the
// twelve user values. Also the three choice lists of the layout editor and the
// display-only boxes that drop every typed character.

#include "datawindow/windowtexts.h"

#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

// One text of the window file: every element of array (or the single control
// when single), then the caption label of the layout picture where usr names
// one. One lookup per key.
struct BoilerText {
    const char* section;
    const char* key;
    const char* default_text; // UTF-8
    const char* array;        // nullptr: the window's caption
    const char* usr = nullptr;
    TextPath path = TextPath::CodePage;
    bool single = false;
};

const std::vector<BoilerText>& boiler_texts();

// The user labels and the key each reads in the user label file.
constexpr int kUserLabels = 12;
QString user_label_key(int index); // "Label_user" and the index

// The layout picture's caption labels: a caption and the box it stands above.
struct LayoutCaption {
    const char* name;
    const char* box;
    const char* caption; // UTF-8
};
const std::vector<LayoutCaption>& layout_captions();

// The captions of the built-in pictures' value boxes: the caption array
// that names the value of a box array, and its built-in caption.
struct PictureCaption {
    const char* box;
    const char* caption_array;
    const char* caption; // UTF-8
};
const std::vector<PictureCaption>& picture_captions();

// The user label file's name parts: the maker's and the model's names and the
// serial of the controller connected now.
QStringList user_label_names();

// The window's set_language: the window file (texts keep their built-in
// captions when it does not load), the layout editor's lists, then the user
// labels.
void set_boiler_language(QWidget* window);

// The editor's three lists, emptied, filled and their first entry selected.
void fill_property_lists(QWidget* window);

// The display-only boxes: each drops every typed character (Backspace and
// Enter included) and lets the navigation keys act.
const std::vector<const char*>& read_only_boxes();
void make_read_only(QWidget* box);
