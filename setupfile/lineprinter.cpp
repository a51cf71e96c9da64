/*
 * Chooses a print font and records print operations as text. Operations pass through token() onto
 * one open line, parted by blanks, and only print() with end_line closes it, so a font change or
 * {end} after a closed line starts the next transcript line.
 */
#include "setupfile/lineprinter.h"

#include <utility>

QString choose_printer_font(const QStringList& families) {
    for (const QString& family : families) {
        // A prefix match: "Arial Black" is taken if the list has it before "Arial".
        if (family.startsWith(QLatin1String("Arial"), Qt::CaseSensitive))
            return family;
    }
    return QStringLiteral("DejaVu Sans");
}

RecordingLinePrinter::RecordingLinePrinter(QStringList families) : families_(std::move(families)) {}

void RecordingLinePrinter::token(const QString& t) {
    if (!open_.isEmpty())
        open_ += QLatin1Char(' ');
    open_ += t;
}

void RecordingLinePrinter::print(const QString& text, bool end_line) {
    QString quoted = text;
    // Backslashes are doubled before the other replacements; done later, this would also double
    // those that the quote, CR and LF escapes add. A CR LF inside the text stays in the quotes and
    // starts no new transcript line.
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('"'), QLatin1String("\\\""));
    quoted.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    quoted.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    token(QLatin1Char('"') + quoted + QLatin1Char('"'));
    if (end_line) {
        lines_.append(open_);
        open_.clear();
    }
}

void RecordingLinePrinter::tab(int column) {
    token(QStringLiteral("@%1").arg(column));
}

void RecordingLinePrinter::set_font_name(const QString& family) {
    token(QStringLiteral("{font %1}").arg(family));
}

void RecordingLinePrinter::set_font_size(int points) {
    token(QStringLiteral("{size %1}").arg(points));
}

void RecordingLinePrinter::set_bold(bool on) {
    token(on ? QStringLiteral("{bold on}") : QStringLiteral("{bold off}"));
}

void RecordingLinePrinter::set_italic(bool on) {
    token(on ? QStringLiteral("{italic on}") : QStringLiteral("{italic off}"));
}

void RecordingLinePrinter::end_document() {
    token(QStringLiteral("{end}"));
}

void RecordingLinePrinter::abort_document() {
    token(QStringLiteral("{abort}"));
}

QString RecordingLinePrinter::transcript() const {
    QString all;
    for (const QString& l : lines_)
        all += l + QLatin1Char('\n');
    return all + open_;
}

void RecordingLinePrinter::clear() {
    lines_.clear();
    open_.clear();
}
