#include "linkui/tracebox.h"

#include <QPlainTextEdit>
#include <QScrollBar>

void TraceBox::append(const QString& text)
{
    length_ += text.size();
    QString shown = text;
    shown.remove(QLatin1Char('\r'));
    box_->moveCursor(QTextCursor::End);
    box_->insertPlainText(shown);
    box_->verticalScrollBar()->setValue(box_->verticalScrollBar()->maximum());
}

void TraceBox::set_text(const QString& text)
{
    length_ = text.size();
    QString shown = text;
    shown.remove(QLatin1Char('\r'));
    box_->setPlainText(shown);
}
