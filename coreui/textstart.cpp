#include "coreui/textstart.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>

namespace {

// Every text box is polished once, before it first shows: from then on each
// new text that does not come from the user's typing puts the cursor at the start.
class FilledTextStart final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish) {
            if (auto* box = qobject_cast<QLineEdit*>(watched))
                follow(box);
        }
        return false;
    }

private:
    // A text the user typed leaves the box modified; one the program set does not.
    static void to_start(QLineEdit* box)
    {
        if (!box->isModified())
            box->setCursorPosition(0);
    }
    static void follow(QLineEdit* box)
    {
        QObject::connect(box, &QLineEdit::textChanged, box, [box] { to_start(box); });
        to_start(box);
    }
};

} // namespace

void show_start_of_filled_texts()
{
    static QPointer<FilledTextStart> filter;
    if (!filter.isNull() || QCoreApplication::instance() == nullptr)
        return;
    filter = new FilledTextStart(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}
