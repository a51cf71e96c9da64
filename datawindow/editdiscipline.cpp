#include "datawindow/editdiscipline.h"

#include "datawindow/fieldkeys.h"
#include "datawindow/optionlist.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>

EditDiscipline::EditDiscipline(QWidget* window, Leave leave) : QObject(window), window_(window), leave_(std::move(leave))
{
    window_->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focus_moved(now); });
}

void EditDiscipline::arm(QWidget* field)
{
    armed_ = true;
    field_ = field;
}

void EditDiscipline::disarm()
{
    armed_ = false;
    field_ = nullptr;
    held_ = nullptr;
}

bool EditDiscipline::armed_for(const QWidget* field) const
{
    // Armed with no field named: by the window's own code, for the next leaving.
    return armed_ && (!field_ || field_ == field);
}

bool EditDiscipline::left_by(QWidget* field, const QFocusEvent* event)
{
    if (leaving_ || !leaves_field(event->reason()))
        return false;
    if (const auto* list = qobject_cast<const OptionList*>(field); list && list->popup_open())
        return false;
    // The focus already sits where it goes: on the window's own frame the
    // field is held until it is clear whether the window stays.
    QWidget* now = QApplication::focusWidget();
    if (now && now != window_ && now->isAncestorOf(window_)) {
        held_ = field;
        return false;
    }
    held_ = nullptr;
    return true;
}

void EditDiscipline::focus_moved(QWidget* now)
{
    if (!held_)
        return;
    if (leaving_ || now == held_) {
        held_ = nullptr;
        return;
    }
    // Still on the frame, or away from the program for a while.
    if (!now || (now != window_ && now->isAncestorOf(window_)))
        return;
    QWidget* field = held_;
    held_ = nullptr;
    leave_(field);
}

bool EditDiscipline::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        leaving_ = false;
        break;
    case QEvent::Close:
        // A window that refuses to close stays in use.
        QMetaObject::invokeMethod(
            this, [this] { leaving_ = window_->isHidden(); }, Qt::QueuedConnection);
        [[fallthrough]];
    case QEvent::Hide:
        // What was not left goes with the window.
        leaving_ = true;
        disarm();
        break;
    default:
        break;
    }
    return false;
}
