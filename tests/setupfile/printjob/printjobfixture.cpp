/*
 * Lets a test answer the printer dialog from a preset field, and reads headings and clock-event
 * numbers back out of a recorded printout. A Record answer hands out a new forwarding document, so
 * what it receives lands in the one recording the dialog object owns. The two readers match
 * regular expressions against the recording's lines, so they depend on its exact markup.
 */
#include "tests/setupfile/printjob/printjobfixture.h"

#include <QPrinter>
#include <QRegularExpression>

namespace {

// A document that writes into the test's recording printer, which outlives it.
class IntoRecording final : public LinePrinter {
public:
    explicit IntoRecording(RecordingLinePrinter& to) : to_(to) {}

    void print(const QString& text, bool end_line) override { to_.print(text, end_line); }
    void tab(int column) override { to_.tab(column); }
    void set_font_name(const QString& family) override { to_.set_font_name(family); }
    void set_font_size(int points) override { to_.set_font_size(points); }
    void set_bold(bool on) override { to_.set_bold(on); }
    void set_italic(bool on) override { to_.set_italic(on); }
    QStringList font_families() const override { return to_.font_families(); }
    void end_document() override { to_.end_document(); }
    void abort_document() override { to_.abort_document(); }

private:
    RecordingLinePrinter& to_;
};

} // namespace

DocumentoStampa AnsweringPrinterDialog::apri_documento(QWidget*)
{
    ++asked;
    switch (answer) {
    case Answer::Record:
        return {false, std::make_unique<IntoRecording>(recording)};
    case Answer::Cancel:
        // Neither this nor a failed start has a document; the first member alone tells them apart.
        return {true, nullptr};
    case Answer::Fail:
        return {false, nullptr};
    case Answer::Make:
        return {false, documento_su(make())};
    }
    return {true, nullptr};
}

QStringList headings(const RecordingLinePrinter& recording)
{
    // The quoted text after {bold on}, escaped characters included.
    static const QRegularExpression bold(QStringLiteral(R"re(\{bold on\}[^"]*"((?:[^"\\]|\\.)*)")re"));
    QStringList out;
    for (const QString& line : recording.lines()) {
        const QRegularExpressionMatch m = bold.match(line);
        if (m.hasMatch())
            out << m.captured(1).remove(QStringLiteral("\\r\\n"));
    }
    return out;
}

QStringList rtc_rows(const RecordingLinePrinter& recording)
{
    // The padded number must be followed by a tab to column 10.
    static const QRegularExpression row(QStringLiteral(R"re(^\{size 10\} \{bold off\} \{italic off\} " *(\d+) *" @10)re"));
    QStringList out;
    for (const QString& line : recording.lines()) {
        const QRegularExpressionMatch m = row.match(line);
        if (m.hasMatch())
            out << m.captured(1);
    }
    return out;
}
