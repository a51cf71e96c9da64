#pragma once
// Window texts. Each window describes its texts as one table of entries
// {section, key, default text, target, path}; set_window_language loads the
// window's language file and puts every entry's text on its target, found by
// objectName under the window. When no file loads, every caption stays as the
// window was built, but for a designer's name, which takes the entry's
// built-in text. Controls no entry names are never touched.

#include "core/textfile.h"

#include <QString>
#include <QStringList>

#include <span>

class QWidget;

// How a text reaches its control. Qt controls hold Unicode text, so the
// paths differ only in the conversion made before the text is set.
enum class TextPath {
    Unicode,  // set_unicode_caption: the window, frames, buttons, check boxes
    CodePage, // converti_testo_lingua, then the caption: labels and tabs
    Plain,    // the text as read, set as the caption
};

struct TextTarget {
    enum class Kind {
        Window,       // the window's own caption
        Control,      // one control, by objectName
        Element,      // element index of a control array ("Name_index")
        EveryElement, // every element of a control array, 0 up to the first missing
        Tab,          // tab number (from 1) of a tab bar or tab widget
        ComboItem,    // row index (from 0) of a combo box
    };
    Kind kind = Kind::Window;
    const char* name = "";
    int index = 0;

    bool operator==(const TextTarget& other) const;
};

constexpr TextTarget on_window() { return {TextTarget::Kind::Window, "", 0}; }
constexpr TextTarget on_control(const char* name) { return {TextTarget::Kind::Control, name, 0}; }
constexpr TextTarget on_element(const char* array, int index)
{
    return {TextTarget::Kind::Element, array, index};
}
constexpr TextTarget on_every_element(const char* array)
{
    return {TextTarget::Kind::EveryElement, array, 0};
}
constexpr TextTarget on_tab(const char* tab_strip, int number)
{
    return {TextTarget::Kind::Tab, tab_strip, number};
}
constexpr TextTarget on_combo_item(const char* combo, int row)
{
    return {TextTarget::Kind::ComboItem, combo, row};
}

// The target as a reader names it: "(window)", "Label_temp(0)", "Label_VP(*)",
// "TabStrip1 tab 12", "LB_mode row 2", or the control's name.
QString target_text(const TextTarget& target);

struct WindowText {
    const char* section;
    const char* key;
    const char* default_text; // UTF-8
    TextTarget target;
    TextPath path;
    // Read instead of key while the connected controller reports steam
    // functions; nullptr when the entry has one key.
    const char* steam_key = nullptr;
};

// A caption a window is built with where it differs from the entry's default
// text, or for a control no entry names.
struct InitialCaption {
    TextTarget target;
    const char* caption; // UTF-8
};

// A language file: the language folder, a prefix, "_" and each name, ".",
// the language code. A name holding "/", "\" or ".." would lead out of the
// language folder, so such a file is refused and never loads.
struct TextFile {
    QString path;
    bool refused = false;
};

TextFile text_file(const QString& prefix, const QStringList& names = {});

// The boiler maker's and model's names of the connected controller
// ("ID_NOT_FOUND" for a code the tables do not hold, so both while no
// controller is connected).
QStringList connected_maker_model();

// IMPORT_language_file of the file; a refused file logs the loader's
// "Unable to open" line and gives 0.
int load_text_file(const TextFile& file);

// One window's texts: the prefix of its files, whether a file named after the
// connected controller's maker and model is tried first, and its entries in
// the order they are read.
struct WindowTextSet {
    const char* prefix;
    bool maker_model_file;
    std::span<const WindowText> entries;
};

// Loads the window's file (the maker-and-model file first where the window
// has one, then the general file; only the first that loads counts) and
// applies the entries; the steam keys are chosen by the connected
// controller's flag at this moment. False when no file loads: the captions
// the window is built with stay, except a designer's name ("Frame3",
// "Form1", "Label user"), which gives way to the entry's built-in text.
bool set_window_language(QWidget* window, const WindowTextSet& texts);

// The key an entry is read under.
const char* text_key(const WindowText& entry, bool steam);

// Reads every entry from lines in order (get_field with its default and the
// missing-key log line) and puts the text on its target. Where two entries of
// different built-in texts share a key, the later one shows its own built-in
// text: one key cannot carry two meanings.
void apply_window_texts(QWidget* window, std::span<const WindowText> entries, const LineArray& lines,
                        bool steam);

// Whether a caption is a name the designer gave a control rather than a text
// for the user: "Form1", "Frame3", "Label3", "Command1", "Label user".
bool is_design_name(const QString& caption);

// Puts the entry's built-in text on every target that shows a designer's
// name, reading no file.
void apply_built_in_texts(QWidget* window, std::span<const WindowText> entries);

// Puts one text on a target by the path; a missing target is passed over.
void put_window_text(QWidget* window, const TextTarget& target, TextPath path, const QString& text);

// Gives every target its built caption: the entry's default text unless
// captions names another one; captions for targets no entry names are set too.
void apply_initial_captions(QWidget* window, std::span<const WindowText> entries,
                            std::span<const InitialCaption> captions);

// The caption a target shows now (element 0 of an array target); empty for a
// target the window does not hold.
QString target_caption(const QWidget* window, const TextTarget& target);

// The targets of the entries that the window does not hold (an array target
// needs element 0), in target_text form.
QStringList missing_text_targets(const QWidget* window, std::span<const WindowText> entries);
