#include "datawindow/editdiscipline.h"

#include "datawindow/fieldkeys.h"
#include "datawindow/optionlist.h"
#include "datawindow/typedpaste.h"

#include "coreui/windowframe.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>

#include <utility>

namespace {

// Whether the user is acting now: a key or a mouse button of the program's
// is being handled, with what it posted for the moment after. A change of
// the keyboard made meanwhile is the user's; one made at any other time (the
// window manager resizing the main window, the area moving a window into a
// scroll area of its frame, an activation) is not.
class UserActs final : public QObject {
public:
    static bool now()
    {
        // One for the application, made with the first window that asks.
        static QPointer<UserActs> acts;
        if (!acts)
            acts = new UserActs(qApp);
        return acts->acting_;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            acting_ = true;
            // Over once what the act posted has run: a posted event of the
            // lowest priority goes after every other one posted until then.
            if (!over_posted_) {
                over_posted_ = true;
                QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::LowEventPriority);
            }
            break;
        default:
            break;
        }
        return false;
    }
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        over_posted_ = false;
        // A press not yet released: the act goes on.
        acting_ = QGuiApplication::mouseButtons() != Qt::NoButton;
        if (acting_) {
            over_posted_ = true;
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::LowEventPriority);
        }
        return true;
    }

private:
    explicit UserActs(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

    bool acting_ = false;
    bool over_posted_ = false;
};

// The field lost the keyboard to the user's own act: a key that moves on or
// a click while it is in sight, or anything done while the user acts (a
// window brought forward by the keys or the menu). A field out of sight (its
// window hidden for a moment or moved into a scroll area of its frame) hands
// the keyboard on by itself, whatever reason it gives.
bool users_move(const QWidget* field, Qt::FocusReason reason)
{
    const bool moving_key = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                            reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
    const bool out_of_sight = !field->isVisible() && field->window()->isVisible();
    return (moving_key && !out_of_sight) || UserActs::now();
}

} // namespace

EditDiscipline::EditDiscipline(QWidget* window, Leave leave, Restore restore)
    : QObject(window), window_(window), leave_(std::move(leave)), restore_(std::move(restore))
{
    window_->installEventFilter(this);
    UserActs::now();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focus_moved(now); });
}

void EditDiscipline::watch(QLineEdit* box)
{
    connect(box, &QLineEdit::textEdited, this, [this, box] { arm(box); });
    // What is pasted or dropped into the box passes its key filter as typing.
    if (!box->property("typed_paste").toBool()) {
        box->setProperty("typed_paste", true);
        new TypedPaste(box);
    }
    TypedPaste::set_dropped(box, [this, box] { dropped_into(box); });
    // A box without a length of its own takes what a value's text needs.
    if (box->maxLength() == kLineEditDefaultLength)
        box->setMaxLength(kValueBoxLength);
}

void EditDiscipline::watch(OptionList* list)
{
    connect(list, &OptionList::chosen, this, [this, list] { arm(list); });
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

bool EditDiscipline::held(const QWidget* field) const
{
    if (!field)
        return false;
    if (editing(field) || field == in_use_ || field == held_ || field->hasFocus())
        return true;
    const auto* list = qobject_cast<const OptionList*>(field);
    return list && list->popup_open();
}

bool EditDiscipline::left_by(QWidget* field, const QFocusEvent* event)
{
    if (leaving_ || !leaves_field(event->reason()))
        return false;
    if (const auto* list = qobject_cast<const OptionList*>(field); list && list->popup_open())
        return false;
    // The focus already sits where it goes: on the window's own frame the
    // field is held until it is clear whether the window stays.
    if (on_frame(QApplication::focusWidget())) {
        held_ = field;
        return false;
    }
    // Moved by the window manager or the area, not by the user: the field is
    // held, and left only when the user moves the keyboard on from where it
    // went (mostly it comes straight back).
    if (!users_move(field, event->reason())) {
        held_ = field;
        return false;
    }
    held_ = nullptr;
    if (in_use_ == field)
        in_use_ = nullptr;
    return true;
}

bool EditDiscipline::on_frame(const QWidget* now) const
{
    // The frame (its title bar) or what holds it. Whatever lies inside the
    // frame (a scroll area around the window, the window itself) is in the
    // window: the focus there has left the field.
    const QWidget* frame = window_frame(window_);
    return now && (now == frame || (now != window_ && now->isAncestorOf(frame)));
}

void EditDiscipline::restore(QWidget* field)
{
    if (field && restore_)
        restore_(field);
}

void EditDiscipline::window_ending()
{
    window_->removeEventFilter(this);
    qApp->removeEventFilter(this);
    awaiting_release_ = false;
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    leave_ = {};
    restore_ = {};
}

void EditDiscipline::dropped_into(QLineEdit* box)
{
    if (leaving_)
        return;
    // Another field edited and not left (its window was not the active
    // one, so the focus could not leave it): left now, as a click into this
    // box would leave it.
    if (armed_ && field_ && field_ != box) {
        QPointer<QWidget> other = field_;
        if (in_use_ == other)
            in_use_ = nullptr;
        if (held_ == other)
            held_ = nullptr;
        leave_(other);
    }
    in_use_ = box;
    dropped_ = box->hasFocus() ? nullptr : box;
}

void EditDiscipline::focus_moved(QWidget* now)
{
    // A box dropped into before its window had the focus: the focus coming to
    // it makes it a field like any other; going to another control of the
    // program (in any window, its frame aside) leaves it.
    if (dropped_ && now && !leaving_) {
        if (now == dropped_) {
            dropped_ = nullptr;
        } else if (!on_frame(now) && UserActs::now()) {
            left(std::exchange(dropped_, nullptr));
        }
    }
    if (now && now != window_ && window_->isAncestorOf(now) && !leaving_)
        in_use_ = now;
    if (!held_)
        return;
    if (leaving_ || now == held_) {
        held_ = nullptr;
        return;
    }
    // Still on the frame, or away from the program for a while, or moved
    // on by the window manager or the area rather than by the user.
    if (!now || on_frame(now) || !UserActs::now())
        return;
    // The press on the frame is not over: the frame moves the focus into its
    // window as it becomes the active child window, and the release may yet
    // close the window (its close box). Judged once the press is over.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        await_release();
        return;
    }
    left(std::exchange(held_, nullptr));
}

void EditDiscipline::left(QWidget* field)
{
    if (in_use_ == field)
        in_use_ = nullptr;
    if (leave_ && field)
        leave_(field);
}

void EditDiscipline::await_release()
{
    if (!awaiting_release_)
        qApp->installEventFilter(this);
    awaiting_release_ = true;
}

void EditDiscipline::press_over()
{
    // The release has been handled: a window it closed dropped the field
    // with its edit; a window that stays has the focus where the press left
    // it, and the field is left when that is another control.
    qApp->removeEventFilter(this);
    awaiting_release_ = false;
    if (leaving_ || !held_)
        return;
    QWidget* now = QApplication::focusWidget();
    if (now == held_ || !now || on_frame(now))
        return;
    left(std::exchange(held_, nullptr));
}

void EditDiscipline::drop_edit()
{
    // What was not left goes with the window; the fields show the device's
    // values again, not the dropped text.
    QPointer<QWidget> edited = armed_ ? field_ : nullptr;
    QPointer<QWidget> in_use = in_use_;
    QPointer<QWidget> held = held_;
    disarm();
    in_use_ = nullptr;
    dropped_ = nullptr;
    for (QWidget* field : {edited.data(), in_use.data(), held.data()})
        restore(field);
}

bool EditDiscipline::eventFilter(QObject* watched, QEvent* event)
{
    if (awaiting_release_ && event->type() == QEvent::MouseButtonRelease &&
        QGuiApplication::mouseButtons() == Qt::NoButton)
        QMetaObject::invokeMethod(this, &EditDiscipline::press_over, Qt::QueuedConnection);
    if (watched != window_)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        // Shown again after a moment's hide: the focus the frame moves
        // meanwhile is no leaving until events have run.
        if (!hidden_for_a_moment_)
            leaving_ = false;
        break;
    case QEvent::Close:
        // A window that refuses to close stays in use.
        QMetaObject::invokeMethod(
            this, [this] { leaving_ = window_->isHidden(); }, Qt::QueuedConnection);
        leaving_ = true;
        drop_edit();
        break;
    case QEvent::Hide:
        // Hidden for a moment while its frame is maximised, restored or
        // moved into a scroll area, the window is in use all along: what is
        // being typed stays. Still hidden once events have run (minimised,
        // hidden with the main window), it goes with its edit.
        leaving_ = true;
        if (hidden_for_a_moment_)
            break;
        hidden_for_a_moment_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                hidden_for_a_moment_ = false;
                if (!leaving_)
                    return;
                if (window_->isVisible()) {
                    leaving_ = false;
                    return;
                }
                drop_edit();
            },
            Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return false;
}
