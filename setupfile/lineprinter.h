#pragma once
// The printer as the printed setup sees it: a line printer that prints texts
// one after another on the current line, ends lines, moves to text columns
// counted in average character widths of the current font, and changes the
// font's size, bold and italic. Sheets break by themselves when full; nothing
// asks for a new sheet.
//
// Two backends: PainterLinePrinter (setupfile/painterprinter.h) draws on a
// printer or PDF file, RecordingLinePrinter below writes every operation into
// a transcript.

#include <QString>
#include <QStringList>

class LinePrinter {
public:
    virtual ~LinePrinter() = default;

    // Prints the text after what the line holds; ends the line afterwards when
    // end_line. Every CR LF inside the text ends the line at that point, so a
    // text that starts with CR LF after an ended line leaves a blank line.
    virtual void print(const QString& text, bool end_line) = 0;
    // Moves to column n (1 is the left margin) in average character widths of
    // the current font; a line already past it goes on at column n of the
    // next line.
    virtual void tab(int column) = 0;

    virtual void set_font_name(const QString& family) = 0;
    virtual void set_font_size(int points) = 0;
    virtual void set_bold(bool on) = 0;
    virtual void set_italic(bool on) = 0;
    // The font names the printer offers, in its own order.
    virtual QStringList font_families() const = 0;

    // Ends the document and hands it on; abort drops it.
    virtual void end_document() = 0;
    virtual void abort_document() = 0;

    void line(const QString& text) { print(text, true); }
    void text(const QString& text) { print(text, false); }
};

// The first family that begins with "Arial" (as written, upper and lower
// case); "DejaVu Sans" when none does. The printed tables need a proportional
// face whose blank is narrower than its average character.
QString choose_printer_font(const QStringList& families);

// Writes each operation into a transcript, one transcript line per printed
// line: quoted texts (CR and LF written as \r and \n), "@n" for a move to
// column n, and "{size n}", "{bold on}", "{italic off}", "{font name}",
// "{end}" and "{abort}" where the state changes.
class RecordingLinePrinter final : public LinePrinter {
public:
    explicit RecordingLinePrinter(QStringList families = {QStringLiteral("DejaVu Sans")});

    void print(const QString& text, bool end_line) override;
    void tab(int column) override;
    void set_font_name(const QString& family) override;
    void set_font_size(int points) override;
    void set_bold(bool on) override;
    void set_italic(bool on) override;
    QStringList font_families() const override { return families_; }
    void end_document() override;
    void abort_document() override;

    // The transcript, each line ended by "\n"; an open line at its end is
    // included without one.
    QString transcript() const;
    // The ended lines only.
    const QStringList& lines() const { return lines_; }
    void clear();

private:
    void token(const QString& t);

    QStringList families_;
    QStringList lines_;
    QString open_;
};
