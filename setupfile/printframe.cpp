/*
 * Draws the tables of the printed setup on a LinePrinter and turns 16-bit register values into the
 * text of their cells. A value goes through register_part to pick a byte, then shown_value to
 * become text, then a row printer that centres it and moves on to the next bar. Labels are looked
 * up in righe_file, which the pages share, so a page has to load its label file before it prints a
 * heading or a row. The functions that change the font leave it at 10 points, the size the bar
 * columns are counted in.
 */
#include "setupfile/printframe.h"

#include "core/conversions.h"
#include "core/programlog.h"
#include "core/textfile.h"
#include "core/valuedisplay.h"
#include "datawindow/windowtexts.h"

#include <initializer_list>
#include <iterator>

namespace {

QString centred(const QString& text, qint16 width) {
    return centra_testo(text, QStringLiteral(" "), width);
}

// A bar at the column; ends the line when asked.
void bar(LinePrinter& printer, int column, bool end_line = false) {
    // The tab places the bar, not the padding before it, so bars line up whatever the cell holds.
    printer.tab(column);
    printer.print(QStringLiteral("|"), end_line);
}

// A text centred in its cell and the bar after it; the last bar ends the line.
struct Cell {
    QString text;
    qint16 width;
    int bar;
};

// Cells are given left to right with rising bar columns. An empty list prints nothing and does not
// end the line.
void print_cells(LinePrinter& printer, std::initializer_list<Cell> cells) {
    for (const Cell& cell : cells) {
        printer.text(centred(cell.text, cell.width));
        // The last cell is found by its address in the list, so the loop variable must stay a
        // reference; a copy would never match and the line would not end.
        bar(printer, cell.bar, &cell == std::end(cells) - 1);
    }
}

} // namespace

void load_labels_with_variant(const QString& prefix, const QString& variant) {
    // A result below 1 counts as not loaded. The second call's result is not checked, since each
    // LabelRef brings a default text.
    if (load_text_file(text_file(prefix, {variant})) < 1)
        load_text_file(text_file(prefix));
}

void load_labels_fixed(const QString& name) {
    load_text_file(text_file(name));
}

QString label_text(const LabelRef& label) {
    // The return comes before the key is read, so a fixed text may leave its key null too.
    if (label.section == nullptr)
        return QString::fromUtf8(label.fallback);
    return get_field(QString::fromUtf8(label.section), QString::fromUtf8(label.key), righe_file,
                     QString::fromUtf8(label.fallback), true);
}

bool index_within(const char* page, int index, std::size_t size) {
    // With a size of 12, indexes 0 to 11 pass; 12 and -1 are logged and refused.
    if (index >= 0 && static_cast<std::size_t>(index) < size)
        return true;
    // The size is made signed before 1 is taken off: an empty array logs 0..-1 instead of a huge
    // unsigned number.
    write_log_program(QStringLiteral("%1() ERROR index %2 outside 0..%3")
                          .arg(QLatin1String(page))
                          .arg(index)
                          .arg(static_cast<qlonglong>(size) - 1));
    return false;
}

QString heading_text(const BlockHeading& heading) {
    return QString::fromUtf8(heading.prefix) + label_text(heading.label);
}

void print_rule(LinePrinter& printer) {
    // An empty text centred with "-" as its filler leaves nothing but dashes.
    printer.line(centra_testo(QString(), QStringLiteral("-"), 160));
}

void print_heading(LinePrinter& printer, const QString& heading, bool blank_line_before) {
    printer.set_font_size(12);
    printer.set_bold(true);
    printer.set_italic(true);
    printer.line(blank_line_before ? QStringLiteral("\r\n") + heading : heading);
    // Tables that follow rely on this reset, as they set no font of their own before the header.
    printer.set_font_size(10);
    printer.set_bold(false);
    printer.set_italic(false);
}

// The bar columns are repeated in print_parm_row and nothing else ties the two, so a change to one
// needs the same change in the other.
void print_parm_header(LinePrinter& printer) {
    print_rule(printer);
    print_cells(printer, {{QStringLiteral("Parm"), 10, 10},
                          {QStringLiteral("Description"), 60, 60},
                          {QStringLiteral("MIN"), 15, 75},
                          {QStringLiteral("Curr.val."), 25, 105},
                          {QStringLiteral("MAX"), 15, 120}});
    print_rule(printer);
}

// The arguments come as value, minimum, maximum, but the cells are drawn as minimum, value,
// maximum to match the header.
void print_parm_row(LinePrinter& printer, const QString& code, const QString& description,
                    const QString& value, const QString& minimum, const QString& maximum) {
    printer.text(centred(code, 10));
    bar(printer, 10);
    printer.set_font_size(8);
    printer.text(centred(description, 50));
    printer.set_font_size(10);
    bar(printer, 60);
    print_cells(printer, {{minimum, 15, 75}, {value, 25, 105}, {maximum, 15, 120}});
}

void print_rtc_header(LinePrinter& printer) {
    printer.set_font_size(12);
    printer.set_italic(true);
    printer.set_bold(true);
    printer.line(QStringLiteral("\r\nProgrammi RTC"));
    printer.set_italic(false);
    printer.set_bold(false);
    printer.set_font_size(10);
    print_rule(printer);
    print_cells(printer, {{QStringLiteral("No"), 5, 10},
                          {QStringLiteral("Time"), 20, 30},
                          {QStringLiteral("Day"), 30, 80},
                          {QStringLiteral("CMD"), 20, 115}});
    print_rule(printer);
}

// Bars 10, 30, 80 and 115 must stay the same as in print_rtc_header.
void print_rtc_row(LinePrinter& printer, qint16 number, qint16 hour, qint16 minute, const QString& day,
                   const QString& command) {
    print_cells(printer, {{QString::number(number), 5, 10},
                          {QString::number(hour) + QLatin1Char(':') + QString::number(minute), 20, 30},
                          {day, 30, 80},
                          {command, 20, 115}});
}

// A display of kind Name must carry a table, because the pointer is followed without a test. A
// default-built display is Integer and prints the signed number.
QString shown_value(qint16 value, const ValueDisplay& display) {
    switch (display.kind) {
    case ValueDisplay::Kind::Scaled:
        return valore_o_errore(value, QString::fromUtf8(display.unit), display.scale);
    case ValueDisplay::Kind::Name:
        return shown_name(value, *display.names);
    case ValueDisplay::Kind::Integer:
        break;
    }
    return QString::number(value);
}

QString shown_name(qint16 value, const TextTable& names) {
    // As the windows show it: nothing read is "Not data"; a value the list
    // does not name is its own number, never another value's name.
    if (value == kNoData)
        return kNotData;
    // With three names, 2 gives the last name, while 3 and -1 come out as numbers.
    if (value < 0 || value >= names.size())
        return QString::number(value);
    return names.at(value);
}

// The no-data test has to come before the split: -32000 is 0x8300, and its bytes 0x00 and 0x83
// would look like real readings.
qint16 register_part(qint16 value, RegisterPart part) {
    // A register without data has no bytes either.
    if (value == kNoData)
        return value;
    switch (part) {
    case RegisterPart::LowByte:
        return static_cast<qint16>(get_byte(value, 0));
    case RegisterPart::HighByte:
        return static_cast<qint16>(get_byte(value, 1));
    case RegisterPart::Whole:
        break;
    }
    return value;
}
