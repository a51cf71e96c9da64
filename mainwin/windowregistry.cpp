#include "mainwin/windowregistry.h"

#include "core/wait.h"

#include "coreui/windowframe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMdiArea>
#include <QCloseEvent>
#include <QCursor>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTimer>
#include <QEvent>
#include <QEventLoop>

#include <algorithm>

namespace {

// Ends a modal wait when the watched window is hidden.
class HideWatcher final : public QObject {
public:
    explicit HideWatcher(QEventLoop& loop) : loop_(loop) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            loop_.quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop& loop_;
};

} // namespace

void WindowRegistry::register_window(const QString& name, Factory factory, Kind kind)
{
    Entry& e = entries_[name];
    e.factory = std::move(factory);
    e.kind = kind;
}

QStringList WindowRegistry::names() const
{
    QStringList list = entries_.keys();
    list.sort();
    return list;
}

void WindowRegistry::on_unload(const QString& name, std::function<void()> action)
{
    unload_actions_.insert(name, std::move(action));
}

void WindowRegistry::on_close_refused(const QString& name, std::function<void()> action)
{
    refused_actions_.insert(name, std::move(action));
}

QWidget* WindowRegistry::loaded(const QString& name) const
{
    const auto it = entries_.constFind(name);
    return it == entries_.constEnd() ? nullptr : it->window.data();
}

namespace {

// The room of the window area: its viewport, once it is on screen.
QRect area_room(const QMdiArea* area)
{
    return area && area->isVisible() ? QRect(QPoint(0, 0), area->viewport()->size()) : QRect();
}

// The frame's size around a window of the given size.
QSize frame_size(const QSize& window, const QMdiArea* area)
{
    QMdiSubWindow probe;
    probe.setStyle(area->style());
    QStyle* style = probe.style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &probe);
    QStyleOptionTitleBar title;
    title.initFrom(&probe);
    const int title_height = style->pixelMetric(QStyle::PM_TitleBarHeight, &title, &probe);
    return {window.width() + 2 * border, window.height() + title_height + border};
}

// A window larger than the window area opens in a scroll area of its own
// inside its frame: the frame is sized down to the area, so its title bar and
// close button are in sight, and the window keeps its size (and may change
// it, as the status windows do) behind the scroll bars. Closing the frame
// closes the window first, and the frame stays when the window refuses.
class ScrolledWindow final : public QScrollArea {
public:
    explicit ScrolledWindow(QWidget* window)
    {
        setObjectName(window->objectName() + QStringLiteral("_scroll"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(false);
        // Tab goes through the window's own controls, never onto the area.
        setFocusPolicy(Qt::NoFocus);
        setWindowTitle(window->windowTitle());
        setWindowIcon(window->windowIcon());
        setWidget(window);
        connect(window, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
        connect(window, &QWidget::windowIconChanged, this, &QWidget::setWindowIcon);
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (QWidget* w = widget(); w && !w->close()) {
            event->ignore();
            return;
        }
        event->accept();
    }
};

// Keeps the keyboard where it is, and the window in front in front, across
// a change of the window area the user did not make: frames sized to the
// area, a window moved into a scroll area of its frame (which takes the
// keyboard from the control it moves). The control that had the keyboard
// has it again, so a key next acts where the user left it, never on another
// window's button.
class KeyboardHold {
public:
    // While a hold is under way, the keyboard moves the user did not make.
    static inline int holds_under_way = 0;

    explicit KeyboardHold(QMdiArea* area)
        : area_(area)
        , away_(area && !area->window()->isActiveWindow())
        , had_(away_ ? area->window()->focusWidget() : QApplication::focusWidget())
        , front_(area && !away_ ? area->activeSubWindow() : nullptr)
    {
        ++holds_under_way;
    }
    KeyboardHold(const KeyboardHold&) = delete;
    KeyboardHold& operator=(const KeyboardHold&) = delete;
    ~KeyboardHold()
    {
        --holds_under_way;
        if (!area_)
            return;
        if (away_) {
            // The main window does not have the keyboard (the window manager
            // is resizing it): the control it gives the keyboard to when it
            // has it again is the one it had.
            if (had_ && area_->window()->focusWidget() != had_ && area_->isAncestorOf(had_) && had_->isVisible() &&
                had_->isEnabled())
                had_->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (front_ && area_->activeSubWindow() != front_ && !front_->isHidden() && !front_->isMinimized())
            area_->setActiveSubWindow(front_);
        if (!had_ || QApplication::focusWidget() == had_ || !had_->isEnabled() || had_->window() != area_->window())
            return;
        if (had_->isVisible()) {
            had_->setFocus(Qt::OtherFocusReason);
            return;
        }
        // Out of sight while its window lays itself out again: the keyboard
        // goes back once events have run, unless it was moved meanwhile.
        QPointer<QWidget> had = had_;
        QPointer<QWidget> left_on = QApplication::focusWidget();
        QTimer::singleShot(0, had_.data(), [had, left_on] {
            if (had && QApplication::focusWidget() == left_on && had->isVisible() && had->isEnabled())
                had->setFocus(Qt::OtherFocusReason);
        });
    }

private:
    QPointer<QMdiArea> area_;
    bool away_;
    QPointer<QWidget> had_;
    QPointer<QMdiSubWindow> front_;
};

// The frame of a registered child window: a close it passes on to its
// window and the window refuses (it stays, neither closed nor minimised)
// runs the refusal's action, which says why; going down to a bar runs the
// other action.
class ChildFrame final : public QMdiSubWindow {
public:
    ChildFrame(std::function<void()> refused, std::function<void()> minimised)
        : refused_(std::move(refused))
        , minimised_(std::move(minimised))
    {
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        QMdiSubWindow::closeEvent(event);
        if (!event->isAccepted() && !isMinimized() && !isHidden())
            refused_();
    }
    void changeEvent(QEvent* event) override
    {
        if (event->type() != QEvent::WindowStateChange) {
            QMdiSubWindow::changeEvent(event);
            return;
        }
        if (isMinimized()) {
            QMdiSubWindow::changeEvent(event);
            minimised_();
            return;
        }
        // Maximised or restored, the frame hides and shows its window for a
        // moment, which moves the keyboard on: it stays where it was.
        const KeyboardHold hold(mdiArea());
        QMdiSubWindow::changeEvent(event);
    }

private:
    std::function<void()> refused_;
    std::function<void()> minimised_;
};

// A window its frame shows whole moves into a scroll area of that frame when
// it grows beyond the window area (the boiler to its picture).
void scroll_in_frame(QWidget* window)
{
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (frame == nullptr || frame->widget() != window)
        return;
    const KeyboardHold hold(frame->mdiArea());
    auto* scrolled = new ScrolledWindow(window);
    frame->setWidget(scrolled);
    scrolled->show();
}

// A frame follows the window area as the main window changes size; the
// window in it keeps its own size throughout. When the area becomes smaller
// than the frame, the frame is sized down to it (its title bar and close
// button in sight) and the window scrolls inside it; when the area grows
// again, a frame that shows part of its window grows with it, up to the
// whole window.
void hold_to_area(QMdiSubWindow* frame, const QRect& room)
{
    if (room.isEmpty() || frame->isHidden() || frame->isMinimized() || frame->isMaximized())
        return;
    auto* scroll = qobject_cast<QScrollArea*>(frame->widget());
    QWidget* window = scroll ? scroll->widget() : frame->widget();
    if (window == nullptr)
        return;
    const bool cut = scroll != nullptr && (scroll->viewport()->width() < window->width() ||
                                           scroll->viewport()->height() < window->height());
    if (cut || !room.contains(frame->geometry()))
        resize_window_frame(window, window_outer_size(window));
}

// Runs an action on the watched window's activation and deactivation.
class ActivationWatcher final : public QObject {
public:
    ActivationWatcher(std::function<void(QEvent::Type)> action, QObject* parent)
        : QObject(parent)
        , action_(std::move(action))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
            action_(event->type());
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(QEvent::Type)> action_;
};

// Runs an action whenever the watched widget is shown or changes size.
class SizeWatcher final : public QObject {
public:
    SizeWatcher(std::function<void()> action, QObject* parent) : QObject(parent), action_(std::move(action)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            action_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

void fit_frame(QMdiSubWindow* frame, const QRect& designed, const QSize& wanted_size)
{
    // A designed place beyond the window area comes back into it, and a
    // window larger than the area is sized down to it.
    const QRect room = area_room(frame->mdiArea());
    frame->setGeometry(pulled_inside(QRect(designed.topLeft(), wanted_size), room));
}

// A window of its own opens over the middle of the window area, inside the
// screen, not wherever the system (or no window manager) would put it.
void place_over_area(QWidget* w, const QMdiArea* area)
{
    const QSize size = w->testAttribute(Qt::WA_Resized) ? w->size() : w->sizeHint();
    if (!area->isVisible() || size.isEmpty())
        return;
    QRect wanted(QPoint(0, 0), size);
    wanted.moveCenter(area->mapToGlobal(area->rect().center()));
    // Never above or left of the area: the menu bar stays in sight.
    const QPoint corner = area->mapToGlobal(QPoint(0, 0));
    wanted.moveTopLeft({std::max(wanted.left(), corner.x()), std::max(wanted.top(), corner.y())});
    place_inside(w, wanted, area->screen() ? area->screen()->availableGeometry() : QRect());
}

} // namespace

WindowRegistry::WindowRegistry(QMdiArea* area) : area_(area)
{
    set_frame_scroller(&scroll_in_frame);
    if (!area_)
        return;
    // A window that closes or goes down to a bar leaves the front to the one
    // used before it, not to the one opened first.
    area_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    // The frames follow the window area as it changes size. The watcher goes
    // with the registry, and the viewport forgets it then.
    auto* watcher = new SizeWatcher(
        [this] {
            if (away_)
                changed_while_away_ = true;
            const KeyboardHold hold(area_);
            const QRect room = area_room(area_);
            for (const Entry& e : std::as_const(entries_))
                if (e.frame)
                    hold_to_area(e.frame, room);
        },
        &context_);
    area_->viewport()->installEventFilter(watcher);
    QObject::connect(area_, &QMdiArea::subWindowActivated, &context_,
                     [this](QMdiSubWindow* frame) { came_to_front(frame); });
    QObject::connect(qApp, &QApplication::focusChanged, &context_,
                     [this](QWidget*, QWidget* now) { keyboard_moved(now); });
    // The area is told, as every widget of a window is, when its window
    // gains or loses the keyboard.
    area_->installEventFilter(
        new ActivationWatcher([this](QEvent::Type type) { main_window_activation(type); }, &context_));
}

void WindowRegistry::keyboard_moved(QWidget* now)
{
    if (KeyboardHold::holds_under_way > 0 || coming_back_ || now == nullptr || !area_ ||
        !area_->isAncestorOf(now) || qobject_cast<QMdiSubWindow*>(now))
        return;
    keyboard_ = now;
}

void WindowRegistry::main_window_activation(QEvent::Type type)
{
    if (type == QEvent::WindowDeactivate) {
        away_ = true;
        changed_while_away_ = false;
        front_when_away_ = front_;
        keyboard_when_away_ = keyboard_;
        return;
    }
    away_ = false;
    if (!changed_while_away_)
        return;
    changed_while_away_ = false;
    // The window manager gave the keyboard back after resizing the main
    // window: whatever the area's change brought forward or wherever the
    // keyboard went meanwhile, the window used last and its control have
    // it again, once the activation has run.
    coming_back_ = true;
    QMetaObject::invokeMethod(
        &context_,
        [this] {
            coming_back_ = false;
            if (!area_)
                return;
            QMdiSubWindow* front = front_when_away_;
            if (front && !front->isHidden() && !front->isMinimized() && area_->activeSubWindow() != front)
                area_->setActiveSubWindow(front);
            QWidget* had = keyboard_when_away_;
            if (had && front && front->isAncestorOf(had) && had->isVisible() && had->isEnabled() &&
                QApplication::focusWidget() != had)
                had->setFocus(Qt::OtherFocusReason);
            keyboard_ = QApplication::focusWidget();
        },
        Qt::QueuedConnection);
}

void WindowRegistry::came_to_front(QMdiSubWindow* frame)
{
    if (frame == nullptr)
        return; // between two: the one that went, and the next
    const QPointer<QMdiSubWindow> before = front_;
    front_ = frame;
    if (before == frame)
        return;
    // Brought to the front by the user (a click, a menu command): the
    // keyboard goes where the user put it. Left in front by the one before
    // it, closed or gone down to a bar: its content takes the keyboard, once
    // the frame has given it back where it last was.
    const bool before_went = before.isNull() || !area_->subWindowList().contains(before.data()) ||
                             before->isHidden() || before->isMinimized();
    if (before_went) {
        front_content_soon();
        return;
    }
    // The frame moves the keyboard as it becomes active, now or once events
    // have run.
    const QPointer<QWidget> clicked =
        QGuiApplication::mouseButtons() != Qt::NoButton ? QApplication::widgetAt(QCursor::pos()) : nullptr;
    keyboard_into_content(frame, clicked);
    QMetaObject::invokeMethod(
        &context_,
        [this, f = QPointer<QMdiSubWindow>(frame), clicked] {
            if (f)
                keyboard_into_content(f, clicked);
        },
        Qt::QueuedConnection);
}

void WindowRegistry::keyboard_into_content(QMdiSubWindow* frame, const QWidget* clicked)
{
    if (!area_ || frame != area_->activeSubWindow() || frame->isMinimized() || frame->widget() == nullptr)
        return;
    // The keyboard on the frame, in it or, the main window having it, on
    // nothing: into the content.
    QWidget* now = QApplication::focusWidget();
    if (now == nullptr ? !area_->window()->isActiveWindow() : now == clicked || !(now == frame || frame->isAncestorOf(now)))
        return;
    if (frame->widget()->isAncestorOf(now) && !qobject_cast<QAbstractButton*>(now))
        return;
    content_focus(frame->widget())->setFocus(Qt::OtherFocusReason);
}

void WindowRegistry::front_content_soon()
{
    QMetaObject::invokeMethod(
        &context_, [this] { focus_front_content(); }, Qt::QueuedConnection);
}

void WindowRegistry::focus_front_content(Qt::FocusReason reason)
{
    QMdiSubWindow* frame = area_ ? area_->activeSubWindow() : nullptr;
    if (frame && frame->isMinimized()) {
        // A window gone down to a bar leaves the front to the one last
        // in front before it that is not a bar.
        const QList<QMdiSubWindow*> order = area_->subWindowList(QMdiArea::ActivationHistoryOrder);
        const auto next = std::find_if(order.rbegin(), order.rend(), [](const QMdiSubWindow* f) {
            return !f->isMinimized() && !f->isHidden();
        });
        frame = next == order.rend() ? nullptr : *next;
        if (frame)
            area_->setActiveSubWindow(frame);
    }
    if (frame == nullptr || frame->widget() == nullptr)
        return;
    QWidget* now = QApplication::focusWidget();
    QWidget* content = content_focus(frame->widget());
    if (now == content || (now && frame->widget()->isAncestorOf(now) && !qobject_cast<QAbstractButton*>(now)))
        return;
    content->setFocus(reason);
}

bool WindowRegistry::is_window_of_its_own(const QWidget* window) const
{
    if (window == nullptr)
        return false;
    for (const Entry& e : entries_)
        if (e.kind == Kind::Outside && e.window == window)
            return true;
    return false;
}

WindowRegistry::Entry* WindowRegistry::load(const QString& name)
{
    const auto it = entries_.find(name);
    if (it == entries_.end())
        return nullptr;
    Entry& e = *it;
    if (e.window)
        return &e;
    QWidget* w = e.factory();
    if (!w)
        return nullptr;
    w->setObjectName(name);
    w->setAttribute(Qt::WA_DeleteOnClose);
    e.window = w;
    if (e.kind == Kind::Child) {
        // Windows are laid out at a designed place and size; the frame keeps
        // them, also for a window first shown minimised and restored later.
        const QRect designed = w->geometry();
        const QSize whole = frame_size(designed.size(), area_);
        const QRect room = area_room(area_);
        const bool larger = !designed.isEmpty() && !room.isEmpty() &&
                            (whole.width() > room.width() || whole.height() > room.height());
        // The frame may outlive the registry (the main window's area goes
        // after it): its calls into the registry end with it.
        const QPointer<QObject> registry_alive = &context_;
        auto* frame = new ChildFrame(
            [this, name, registry_alive] {
                if (!registry_alive)
                    return;
                if (const auto action = refused_actions_.value(name))
                    action();
            },
            [this, registry_alive] {
                if (registry_alive)
                    front_content_soon();
            });
        frame->setWidget(larger ? static_cast<QWidget*>(new ScrolledWindow(w)) : w);
        frame->setAttribute(Qt::WA_DeleteOnClose);
        area_->addSubWindow(frame);
        e.frame = frame;
        if (!designed.isEmpty())
            fit_frame(e.frame, designed, larger ? with_scroll_bars(whole, room, e.frame) : whole);
        hold_to_area(e.frame, room);
    } else {
        w->setParent(area_->window(), Qt::Window);
        place_over_area(w, area_);
    }
    // One rule for every window: once it is gone, however it closed (its own
    // close button, the title bar, the program), its frame goes too and its
    // unload action runs. The frame closes once events run, so a frame that
    // is itself being destroyed is left alone. The frame is held as a plain
    // object: while it destroys its children it is no longer a subwindow.
    QPointer<QObject> frame = e.frame.data();
    QObject::connect(w, &QObject::destroyed, &context_, [this, name, frame] {
        if (frame) {
            QMetaObject::invokeMethod(
                frame.data(),
                [frame] {
                    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame.data()))
                        sub->close();
                },
                Qt::QueuedConnection);
        }
        if (const auto action = unload_actions_.value(name))
            action();
    });
    return &e;
}

QWidget* WindowRegistry::show(const QString& name, bool to_front)
{
    Entry* e = load(name);
    if (!e)
        return nullptr;
    if (e->frame) {
        if (e->frame->isMinimized())
            e->frame->showNormal();
        else
            e->frame->show();
        if (to_front) {
            area_->setActiveSubWindow(e->frame);
            e->frame->raise();
        }
    } else {
        e->window->show();
        if (to_front) {
            e->window->raise();
            e->window->activateWindow();
        }
    }
    return e->window;
}

bool WindowRegistry::show_modal(const QString& name)
{
    Entry* e = load(name);
    if (!e)
        return false;
    QPointer<QWidget> top = e->frame ? static_cast<QWidget*>(e->frame.data()) : e->window.data();
    QPointer<QWidget> window = e->window;
    top->setWindowModality(Qt::ApplicationModal);
    if (wait_in_progress()) {
        // Opened on top of a wait or a step of the poll: the window is as
        // modal, but nothing here waits for it, so that wait goes on.
        top->show();
        top->raise();
        top->activateWindow();
        return true;
    }
    // The wait ends when the window is closed (it is destroyed then) or hidden.
    QEventLoop loop;
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    HideWatcher watcher(loop);
    top->installEventFilter(&watcher);
    top->show();
    top->raise();
    top->activateWindow();
    if (window && !window->isHidden())
        loop.exec();
    if (top)
        top->removeEventFilter(&watcher);
    return true;
}

QWidget* WindowRegistry::minimise(const QString& name)
{
    Entry* e = load(name);
    if (!e)
        return nullptr;
    if (e->frame)
        e->frame->showMinimized();
    else
        e->window->showMinimized();
    return e->window;
}

void WindowRegistry::unload(const QString& name)
{
    const auto it = entries_.find(name);
    if (it == entries_.end() || !it->window)
        return;
    // Closing runs the window's own close handling; it is destroyed once
    // events run, and a later show builds a new one.
    QWidget* top = it->frame ? static_cast<QWidget*>(it->frame.data()) : it->window.data();
    if (top->close()) {
        it->window = nullptr;
        it->frame = nullptr;
    }
}

void WindowRegistry::unload_in_order(const QStringList& names)
{
    for (const QString& name : names)
        unload(name);
}
