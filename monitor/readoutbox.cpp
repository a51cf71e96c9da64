/*
 * Keeps two versions of a box's content: text_ holds the string as given, and the document holds a
 * copy without carriage returns and without one final line feed. Calls to setText, append_text and
 * set_centred meet in setText, which rebuilds the document only when something may have changed.
 * Colours live in the widget's palette, so they stay when the text is replaced.
 */
#include "monitor/readoutbox.h"

#include <QApplication>
#include <QTextBlockFormat>
#include <QTextCursor>

ReadoutBox::ReadoutBox(QWidget* parent, bool multi_line) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(multi_line ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    document()->setDocumentMargin(1);
    set_text_colour(window_text_colour());
}

void ReadoutBox::setText(const QString& text)
{
    // An empty document is always filled again, so set_centred gets its block format applied even
    // when the text is empty.
    if (text == text_ && !document()->isEmpty())
        return;
    text_ = text;
    QString shown = text;
    shown.remove(QLatin1Char('\r'));
    if (shown.endsWith(QLatin1Char('\n')))
        shown.chop(1);
    setPlainText(shown);
    if (centred_) {
        QTextCursor cursor(document());
        cursor.select(QTextCursor::Document);
        QTextBlockFormat format;
        format.setAlignment(Qt::AlignHCenter);
        cursor.mergeBlockFormat(format);
    }
}

void ReadoutBox::set_text_colour(const QColor& colour)
{
    QPalette p = palette();
    p.setColor(QPalette::Text, colour);
    setPalette(p);
}

QColor ReadoutBox::text_colour() const
{
    return palette().color(QPalette::Text);
}

void ReadoutBox::set_background(const QColor& colour)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, colour);
    setPalette(p);
}

QColor ReadoutBox::background() const
{
    return palette().color(QPalette::Base);
}

void ReadoutBox::set_centred(bool centred)
{
    centred_ = centred;
    const QString t = text_;
    // Cleared so that setText does not take the unchanged text for a repeat and return early.
    text_.clear();
    setText(t);
}

QColor window_text_colour()
{
    return QApplication::palette().color(QPalette::Text);
}
