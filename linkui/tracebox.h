#pragma once
// The trace box of the connection windows: a read-only text box that the
// link appends to and replaces, shown without CR, and the length of the text
// as the link wrote it (CR LF counts two), which the poll ticks test.

#include <QString>

class QPlainTextEdit;

class TraceBox {
public:
    explicit TraceBox(QPlainTextEdit* box) : box_(box) {}
    void append(const QString& text);
    void set_text(const QString& text);
    qsizetype length() const { return length_; }

private:
    QPlainTextEdit* box_;
    qsizetype length_ = 0;
};
