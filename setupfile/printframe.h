#pragma once
// What every printed setup page shares: its label file, its heading, the
// parameter table (header, rows, rule line) and the clock-event table.
//
// A parameter table has five cells: the code centred in 10, a bar at column
// 10, the description centred in 50 at 8 points (60 at 10 points in the
// header), a bar at 60, the minimum centred in 15, a bar at 75, the value
// centred in 25, a bar at 105, the maximum centred in 15 and a bar at 120.
// Columns are average characters of the 10-point font; the cells are padded
// with blanks, which are narrower, so a padded cell ends before its column.
// A description too long for its cell goes on at column 60 of the next line.

#include "core/texttable.h"
#include "setupfile/lineprinter.h"

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <span>

// Average characters of the 10-point font a sheet must hold across: the last
// bar stands at column 120.
constexpr int kPrintedColumns = 122;

// Loads the label file "<prefix>_<variant>" of the language folder, or the
// plain "<prefix>" file when that one does not load. A variant holding "/",
// "\" or ".." never loads.
void load_labels_with_variant(const QString& prefix, const QString& variant);
// Loads the label file "<name>" of the language folder.
void load_labels_fixed(const QString& name);

// A text of the loaded label file, or its default (UTF-8). Without a section
// the default is a fixed text, never looked up.
struct LabelRef {
    const char* section;
    const char* key;
    const char* fallback;
};
QString label_text(const LabelRef& label);

// True when index is a slot of an array of the size; otherwise writes
// "<page>() ERROR index ..." to the program log.
bool index_within(const char* page, int index, std::size_t size);

// 160 "-", ended.
void print_rule(LinePrinter& printer);
// A page heading at 12 points, bold and italic, on a line of its own (after a
// blank line when asked); the font is then 10 points, plain.
void print_heading(LinePrinter& printer, const QString& heading, bool blank_line_before);

void print_parm_header(LinePrinter& printer);
void print_parm_row(LinePrinter& printer, const QString& code, const QString& description,
                    const QString& value, const QString& minimum, const QString& maximum);

void print_rtc_header(LinePrinter& printer);
void print_rtc_row(LinePrinter& printer, qint16 number, qint16 hour, qint16 minute, const QString& day,
                   const QString& command);

// How a row shows its value: the scaled number and its unit (or a reserved
// error's text), the plain signed number, or the name at its index in a list.
struct ValueDisplay {
    enum class Kind { Scaled, Integer, Name };
    Kind kind = Kind::Integer;
    float scale = 1.0F;
    const char* unit = ""; // UTF-8
    const TextTable* names = nullptr;
};

constexpr ValueDisplay scaled(float scale, const char* unit) {
    return {ValueDisplay::Kind::Scaled, scale, unit, nullptr};
}
constexpr ValueDisplay integer() {
    return {};
}
constexpr ValueDisplay names(const TextTable* list) {
    return {ValueDisplay::Kind::Name, 1.0F, "", list};
}

QString shown_value(qint16 value, const ValueDisplay& display);
// The entry of the list at the value, the number of a value the list does not
// name, or "Not data" for -32000.
QString shown_name(qint16 value, const TextTable& names);

// Which part of a register a row shows.
enum class RegisterPart { Whole, LowByte, HighByte };

// One row of a printed parameter table over a record of type R.
template <class R> struct ParmRow {
    const char* code;
    LabelRef label;
    qint16 R::*field;
    ValueDisplay display;
    const char* minimum;
    const char* maximum;
    RegisterPart part = RegisterPart::Whole;
};

// The register, or one of its bytes; -32000 (no data) in every part.
qint16 register_part(qint16 value, RegisterPart part);

template <class R> void print_rows(LinePrinter& printer, std::span<const ParmRow<R>> rows, const R& record) {
    for (const ParmRow<R>& row : rows) {
        const qint16 value = register_part(record.*(row.field), row.part);
        print_parm_row(printer, QString::fromUtf8(row.code), label_text(row.label),
                       shown_value(value, row.display), QString::fromUtf8(row.minimum),
                       QString::fromUtf8(row.maximum));
    }
}

// A table's heading: a fixed text before a label, printed after a blank line
// unless the table follows the previous one directly.
struct BlockHeading {
    const char* prefix;
    LabelRef label;
    bool blank_line_before;
};

// A heading and its rows over a record of type R.
template <class R> struct ParmBlock {
    BlockHeading heading;
    std::span<const ParmRow<R>> rows;
};

QString heading_text(const BlockHeading& heading);

// Each block: its heading, the table header, its rows and a rule line.
template <class R>
void print_blocks(LinePrinter& printer, std::span<const ParmBlock<R>> blocks, const R& record) {
    for (const ParmBlock<R>& block : blocks) {
        print_heading(printer, heading_text(block.heading), block.heading.blank_line_before);
        print_parm_header(printer);
        print_rows(printer, block.rows, record);
        print_rule(printer);
    }
}
