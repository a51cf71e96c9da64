#pragma once
// A read-only value box of the monitor windows: keeps the text exactly as
// written (CR LF line ends included) and shows it with plain line breaks;
// the user cannot type into it.

#include <QColor>
#include <QPlainTextEdit>
#include <QString>

class ReadoutBox : public QPlainTextEdit {
public:
    explicit ReadoutBox(QWidget* parent = nullptr, bool multi_line = true);

    void setText(const QString& text);
    void append_text(const QString& more) { setText(text_ + more); }
    QString text() const { return text_; }

    void set_text_colour(const QColor& colour);
    QColor text_colour() const;
    void set_background(const QColor& colour);
    QColor background() const;
    void set_centred(bool centred);

private:
    QString text_;
    bool centred_ = false;
};

// The window-text colour of the system, the colour a box's text starts with.
QColor window_text_colour();
