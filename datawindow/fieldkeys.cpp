/*
 * Sorts keys and focus losses for the field handlers and keeps decimal points out of whole-number
 * boxes. The filter swallows the point and remembers the word said about it. As the box is left,
 * entry_refused repeats that word once and clears it, so a caller must ask before it writes.
 */
#include "datawindow/fieldkeys.h"

#include "datawindow/entryvalue.h"
#include "datawindow/writepath.h"

#include <QKeyEvent>
#include <QLineEdit>

bool navigation_key(int key)
{
    return key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

bool leaves_field(Qt::FocusReason reason)
{
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
           reason != Qt::MenuBarFocusReason;
}

int tag_register(const QWidget* box)
{
    bool numbered = false;
    // A missing or non-numeric Tag fails the conversion and gives -1; "12" gives 12.
    const int reg = box->property("Tag").toString().toInt(&numbered);
    return numbered ? reg : -1;
}

QChar typed_point(const QKeyEvent* key)
{
    const QString text = key->text();
    if (text.size() != 1 || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ||
        !typed_decimal_point(text.front(), display_separator()))
        return QChar();
    return text.front();
}

WholeNumberPoint::WholeNumberPoint(QLineEdit* box) : QObject(box), box_(box)
{
    box_->installEventFilter(this);
}

bool WholeNumberPoint::entry_refused(QLineEdit* box)
{
    for (QObject* child : box->children()) {
        // The constructor made the box the filter's parent, so it is found here; dynamic_cast
        // needs no Q_OBJECT, which the class lacks.
        auto* watch = dynamic_cast<WholeNumberPoint*>(child);
        if (!watch || watch->word_.isEmpty())
            continue;
        say_refusal(watch->word_, box);
        watch->word_.clear();
        return true;
    }
    return false;
}

bool WholeNumberPoint::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != box_ || event->type() != QEvent::KeyPress || box_->isReadOnly())
        return false;
    const QChar point = typed_point(static_cast<QKeyEvent*>(event));
    if (point.isNull())
        return false;
    // Kept while typing goes on: "2.5" would leave 25 in the box, a value the user never meant.
    word_ = whole_numbers_word(box_, tag_register(box_), point);
    say_refusal(word_, box_);
    return true;
}
