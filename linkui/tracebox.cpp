#include "linkui/tracebox.h"

#include "link/linkports.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

// Holds the box back while lines come in: its document takes each line at
// once, but the box neither paints nor lays the lines out for its scroll bar
// (its document layout's signals are held). When the interval ends the box
// catches up once, shows its last line and paints.
class TracePainter final : public QObject {
public:
    explicit TracePainter(QPlainTextEdit* box) : QObject(box), box_(box)
    {
        timer_.setSingleShot(true);
        timer_.setInterval(kTracePaintMs);
        connect(&timer_, &QTimer::timeout, this, &TracePainter::release);
    }

    // The text changed: hold the box back until the end of the interval.
    void added()
    {
        if (timer_.isActive())
            return;
        box_->setUpdatesEnabled(false);
        box_->document()->documentLayout()->blockSignals(true);
        timer_.start();
    }

private:
    void release()
    {
        QAbstractTextDocumentLayout* layout = box_->document()->documentLayout();
        layout->blockSignals(false);
        emit layout->documentSizeChanged(layout->documentSize());
        box_->verticalScrollBar()->setValue(box_->verticalScrollBar()->maximum());
        box_->setUpdatesEnabled(true);
    }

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
    if (painter_)
        painter_->added();
}
