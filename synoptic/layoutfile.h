#pragma once
// The synoptic layout file: an ini-style text file in the schematic folder
// that holds, per panel, the picture's file name and the element string of
// every label, value box, user label and user box. The program reads the
// controller's own file, else the maker-and-model file, else the generic
// file, and writes only the controller's own file.

#include "core/readtext.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <vector>

// A key of the file and the control array whose element it describes.
struct LayoutKey {
    const char* key;
    const char* element;
};
// The 25 label keys and the 26 box keys, in file order.
const std::vector<LayoutKey>& layout_label_keys();
const std::vector<LayoutKey>& layout_box_keys();

constexpr int kLayoutUserElements = 12;
constexpr int kLayoutPanelPictures = 11;
// "Label_user" and "TEXT_user" keys of panel n: the name and 10 × n + j.
QString layout_user_label_key(int panel, int j);
QString layout_user_box_key(int panel, int j);

// The schematic folder: the data folder's "Schematic/".
QString schematic_path();

// The file names, in the order the load tries them: the controller's own
// (maker, "_", model, "_", serial), the maker-and-model file, the generic file.
QStringList layout_candidates(qint16 maker, qint16 model, const QString& serial);
QString own_layout_name(qint16 maker, qint16 model, const QString& serial);

// The serial of the identity record holds a controller's identity: a link
// that has closed leaves "***NONE***" there, and no link has ever left it empty.
bool is_controller_serial(const QString& serial);

// The file's text (Windows-1252) can hold every character of text.
bool fits_layout_file(const QString& text);

// A picture name the folder may hold: a bare file name, without "/", "\" or "..".
bool is_bare_file_name(const QString& name);
// The name part of a chosen path: blanks trimmed, what follows its last "\" or "/".
QString picture_name_of(const QString& path);

// The lines of a layout file as the load and the save both take them: a
// line ends at CR LF, LF or a CR alone, and is one item whatever commas it
// holds (blanks before it skipped; a line that begins with a double quote
// runs to the quote that closes it on that line). So a section or a key is
// found on the same line by every reader, and the first of two counts.
QString layout_item(const QString& line);
QStringList layout_text_items(const QString& text);

// Where a layout file holds a key, for the load's messages: the number (from
// 1) of the line that the field reader takes the key of the section from
// (names compared without regard to case, the first match), 0 when none.
int layout_line_number(const QByteArray& file, const QString& section, const QString& key);

// One line of a section to be written: the key and its value.
struct LayoutLine {
    QString key;
    QString value;
};
// The file with the given keys of the section set to their values and every
// other line left byte for byte as it was, in the file's own encoding. The
// line the field reader takes (the first section of the name, the first line
// of the key, names compared without regard to case) is replaced; a key the
// section lacks is added after its last line, a section the file lacks at the
// file's end.
QByteArray merge_layout_lines(const QByteArray& file, const QString& section, const std::vector<LayoutLine>& lines);

// A file that the merge above could not give back as it was: what the
// reader would lose (a UTF-16 file with an odd last byte), or a new value
// its encoding cannot hold (an ANSI file and a character outside
// Windows-1252). Empty when the merge is faithful.
QString layout_merge_problem(const QByteArray& file, const std::vector<LayoutLine>& lines);

// The value of a key in a section of the file as the field reader finds it
// (names compared without regard to case, the first match, the value
// trimmed); nothing when the section or the key is missing.
std::optional<QString> layout_value(const QByteArray& file, const QString& section, const QString& key);

// What one panel's section holds, element strings in file order.
struct LayoutPanel {
    QString picture;
    QStringList labels; // 25
    QStringList boxes;  // 26
    QStringList user_labels; // 12
    QStringList user_boxes;  // 12
};
// The whole file as written, CR LF line ends (or those given), in
// Windows-1252; a value the reader would not give back from its plain line
// (a picture name with a comma) is written as a whole quoted line.
QString layout_file_text(const std::vector<LayoutPanel>& panels, const QString& eol = QStringLiteral("\r\n"));
QByteArray layout_file_bytes(const std::vector<LayoutPanel>& panels);
// The line end of a file: LF where every line of it ends so, else CR LF.
QString layout_line_end(const QByteArray& file);
// The text in a form (the form of the file a layout was read from); nothing
// when the form is ANSI and Windows-1252 cannot hold the text.
std::optional<QByteArray> encode_layout_text(const QString& text, TextForm form);

// Why the lines of a layout file the field reader was given are no layout:
// no section of panel 0 (a damaged section line, or text of another
// encoding read as ANSI). Empty for a layout.
QString layout_lines_problem(const QStringList& lines);

// Reads a layout file into the shared text buffer as the field reader reads
// it: UTF-16 behind its mark in either order, UTF-8 with or without its
// mark, else ANSI, with CR LF or LF line ends, one line an item whatever
// commas it holds. The outcome: Loaded, Missing (no file, or empty: the
// next candidate is tried) or Unreadable (why in *why: the file is there
// and must never be written over).
enum class LayoutRead { Loaded, Missing, Unreadable };
LayoutRead import_layout_file(const QString& path, const QByteArray& bytes, QString* why);
