#pragma once
// The trace box of the connection windows: a read-only text box that the
// link appends to and replaces, shown without CR, and the length of the text
// as the link wrote it (CR LF counts two).
//
// A line that would take the box past kTraceBoxLimit empties it first, so the
// box never holds more. Lines go into the box's document at once (its text is
// always current), while painting and laying the lines out are held back and
// done at most once per kTracePaintMs: a busy link writes a line per frame,
// and laying out and repainting the box for each would cost more than the
// frame itself.

#include <QPointer>
#include <QString>

class QPlainTextEdit;
class TracePainter;

constexpr int kTracePaintMs = 100;

class TraceBox {
public:
    TraceBox() = default;
    explicit TraceBox(QPlainTextEdit* box);
    void append(const QString& text);
    void set_text(const QString& text);
    qsizetype length() const { return length_; }

private:
    QPlainTextEdit* box_ = nullptr;
    QPointer<TracePainter> painter_;
    qsizetype length_ = 0;
};
