#include "mainwin/windowregistry.h"

#include "coreui/windowframe.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionTitleBar>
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

QWidget* WindowRegistry::loaded(const QString& name) const
{
    const auto it = entries_.constFind(name);
    return it == entries_.constEnd() ? nullptr : it->window.data();
}

namespace {

void fit_frame(QMdiSubWindow* frame, const QRect& designed)
{
    QStyle* style = frame->style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, frame);
    QStyleOptionTitleBar title;
    title.initFrom(frame);
    const int title_height = style->pixelMetric(QStyle::PM_TitleBarHeight, &title, frame);
    const QRect wanted(designed.x(), designed.y(), designed.width() + 2 * border, designed.height() + title_height + border);
    // A designed place beyond the window area comes back into it, and a
    // window larger than the area is sized down to it, so its title bar and
    // close button are in sight.
    QMdiArea* area = frame->mdiArea();
    const QRect room = area ? QRect(QPoint(0, 0), area->viewport()->size()) : QRect();
    frame->setGeometry(pulled_inside(wanted, room));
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
        e.frame = area_->addSubWindow(w);
        e.frame->setAttribute(Qt::WA_DeleteOnClose);
        if (!designed.isEmpty())
            fit_frame(e.frame, designed);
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
