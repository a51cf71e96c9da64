#include "linkui/tracebox.h"

#include "link/linkports.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

// Holds the box's painting back while lines come in; when the interval ends
// the box shows its last line and paints once.
class TracePainter final : public QObject {
public:
    explicit TracePainter(QPlainTextEdit* box) : QObject(box), box_(box)
    {
        timer_.setSingleShot(true);
        timer_.setInterval(kTracePaintMs);
        connect(&timer_, &QTimer::timeout, this, &TracePainter::release);
    }

    // A line was added: scroll to it now when nobody sees the box, else at
    // the end of the interval.
    void added()
    {
        if (!box_->isVisible()) {
            scroll_to_end();
            return;
        }
        if (timer_.isActive())
            return;
        box_->setUpdatesEnabled(false);
        timer_.start();
    }

private:
    void release()
    {
        scroll_to_end();
        box_->setUpdatesEnabled(true);
    }
    void scroll_to_end() { box_->verticalScrollBar()->setValue(box_->verticalScrollBar()->maximum()); }

    QPlainTextEdit* box_;
    QTimer timer_;
};

namespace {

// The box shows a CR LF line end as one line break.
QString shown(const QString& text)
{
    QString out = text;
    out.remove(QLatin1Char('\r'));
    return out;
}

} // namespace

TraceBox::TraceBox(QPlainTextEdit* box) : box_(box)
{
    if (!box_)
        return;
    painter_ = new TracePainter(box_);
    // The box is read-only: nothing to undo, so nothing to record.
    box_->document()->setUndoRedoEnabled(false);
}

void TraceBox::append(const QString& text)
{
    if (!box_)
        return;
    if (length_ + text.size() > kTraceBoxLimit)
        set_text(QString());
    length_ += text.size();
    QTextCursor end(box_->document());
    end.movePosition(QTextCursor::End);
    end.insertText(shown(text));
    if (painter_)
        painter_->added();
}

void TraceBox::set_text(const QString& text)
{
    if (!box_)
        return;
    length_ = text.size();
    box_->setPlainText(shown(text));
}
