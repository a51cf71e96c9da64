#pragma once
// Language and ini-style text files: the shared line buffer, the loader, the
// ini lookup, numbered lists, downloaded files and small text helpers.

#include "core/texttable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// An array of lines whose first line has index 1; index 0 is never examined.
using LineArray = QStringList;

constexpr int kRigheFileSize = 800;

// The shared buffer: 800 lines, indices 1 to 800.
extern LineArray righe_file;

// A line array with indices 0 to last_index, all empty.
LineArray make_line_array(int last_index);

// Loads a language or text file into righe_file. 0 when not loaded, else the
// number of items stored plus 1. ANSI files decode with the language's code page.
int IMPORT_language_file(const QString& path);

// The items of an ANSI text file under the sequential reader's rules.
QList<QByteArray> ansi_items(const QByteArray& bytes);

// The items of an ini-style file whose keys each hold one value (the
// settings, the boiler layouts, the boiler option files), its bytes taken as
// read_text takes them (UTF-16 or UTF-8 where they are, else ANSI of the
// given code page). A line is one item, whatever commas it holds, ended by
// CR LF, LF or CR, so a value, or a comment after it, comes back whole. A
// line that begins with a double quote (the program writes a value with a
// comma so) is an item to the quote that closes it, kept with its quotes,
// two double quotes inside it standing for one, so get_field gives its value
// exactly as written; a comma after it starts another item.
QStringList ini_items(const QByteArray& bytes, int code_page = 1252);
QStringList ini_text_items(const QString& text);

// The key (trimmed) and the value of a line as get_field takes them: the
// value of a line kept whole between double quotes exactly as it stands
// inside them, any other value trimmed. Nothing for a line without "=".
struct IniKeyValue {
    QString key;
    QString value;
};
std::optional<IniKeyValue> ini_key_value(const QString& line);

// An item that is no setting: an empty one or a comment.
bool ini_blank_or_comment(const QString& item);

// The value of key in section of lines (from index 1), or the default.
QString get_field(const QString& section, const QString& key, const LineArray& lines,
                  const QString& default_value, bool log_missing_key);

// Reads keys STR_0, STR_1, ... of a section into table; the index of the last
// text stored, -1 when none (the table is then left untouched).
int load_string_list(const QString& section, const LineArray& lines, TextTable& table);

// Turns a downloaded file into lines 1..last of lines; CR and bytes outside
// 32..128 are dropped.
void convert_2_str_file(const QByteArray& bytes, LineArray& lines);

QString nome_file_valido(const QString& text);
QString campo_stringa(const QString& text, int n, const QString& separator);

// Whether an ini-style file can hold the text: its reader refuses a file with
// a NUL character in it, so no value may bring one.
bool ini_can_hold(const QString& text);

// Writes ini-style files the way the program's readers read them back: ANSI
// (or UTF-8 behind its byte-order mark, where every character must survive),
// CR LF line ends, and a line whose value holds a comma written whole between
// double quotes so the comma survives. With Quoting::Exact (for files read
// through ini_items) a value that the plain line would not give back as it is
// (a comma, a double quote, a line end, blanks at either end) is written as
// a whole quoted line with its double quotes doubled. A character the reader
// refuses (NUL) is never written: it is left out of its line.
class IniWriter {
public:
    enum class Encoding { Ansi, Utf8WithBom };
    enum class Quoting { Comma, Exact };
    explicit IniWriter(Encoding encoding = Encoding::Ansi, Quoting quoting = Quoting::Comma)
        : encoding_(encoding), quoting_(quoting) {}

    // The line of a key and its value, quoted as the quoting asks.
    static QString value_line(const QString& key, const QString& value, Quoting quoting);

    void section(const QString& name);
    void value(const QString& key, const QString& value);
    void line(const QString& text);
    QByteArray bytes(int code_page = 1252) const;
    // Replaces the file whole (or leaves it as it was); owner_only creates it
    // readable by its owner alone. error receives the system's reason.
    bool save(const QString& path, bool owner_only, QString* error = nullptr) const;

private:
    Encoding encoding_;
    Quoting quoting_;
    QStringList lines_;
};
