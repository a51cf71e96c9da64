#include "coreui/windowframe.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// The frame holding the window directly, or holding the scroll area whose
// viewport holds it; never the frame of a window further out.
QMdiSubWindow* mdi_frame(QWidget* window)
{
    if (window == nullptr || window->isWindow())
        return nullptr;
    QWidget* parent = window->parentWidget();
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parent))
        return frame;
    auto* scroll = parent ? qobject_cast<QAbstractScrollArea*>(parent->parentWidget()) : nullptr;
    if (scroll == nullptr || scroll->viewport() != parent)
        return nullptr;
    auto* frame = qobject_cast<QMdiSubWindow*>(scroll->parentWidget());
    return frame != nullptr && frame->widget() == scroll ? frame : nullptr;
}

std::function<void(QWidget*)>& frame_scroller()
{
    static std::function<void(QWidget*)> scroller;
    return scroller;
}

// The borders round a window of its own, as far as the window manager has
// told them (none before it has framed the window, and without one).
QMargins frame_margins(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

// The client area that puts the frame at the place wanted, pulled inside the room.
QRect client_inside(const QRect& wanted, const QRect& room, const QMargins& margins)
{
    return pulled_inside(QRect(wanted.topLeft(), wanted.size().grownBy(margins)), room)
        .marginsRemoved(margins);
}

// Takes a window's place again once the window manager has framed it on
// the screen and told its frame's borders (at its first showing or at the
// move that framing brings). Without a window manager there are no borders,
// and the place taken before the window showed stands: the watch ends a
// while after the first showing, so a later move is the user's own.
class PlaceWhenFramed final : public QObject {
public:
    PlaceWhenFramed(QWidget* window, const QRect& wanted, const QRect& room)
        : QObject(window)
        , window_(window)
        , wanted_(wanted)
        , room_(room)
    {
        setObjectName(kName);
        window->installEventFilter(this);
        watch_native();
    }
    // The one a window has, if any.
    static QObject* of(QWidget* window)
    {
        return window->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Show)
            watch_native();
        else if (watched == native_ && native_->isExposed() &&
                 (event->type() == QEvent::Expose || event->type() == QEvent::Move ||
                  event->type() == QEvent::Resize))
            framed();
        return false;
    }

private:
    // How long after its first showing a window manager may take to frame it.
    static constexpr int kFramingMs = 5000;
    static inline const QString kName = QStringLiteral("place_when_framed");

    void watch_native()
    {
        if (QWindow* handle = window_->windowHandle(); handle && handle != native_) {
            native_ = handle;
            handle->installEventFilter(this);
        }
    }
    void framed()
    {
        if (!shown_) {
            shown_ = true;
            QTimer::singleShot(kFramingMs, this, &QObject::deleteLater);
        }
        const QMargins margins = frame_margins(window_);
        if (margins.isNull())
            return;
        // A maximised or minimised window keeps the place of its state.
        if (window_->windowState() == Qt::WindowNoState) {
            const QRect client = client_inside(wanted_, room_, margins);
            if (window_->geometry() != client)
                window_->setGeometry(client);
        }
        native_->removeEventFilter(this);
        window_->removeEventFilter(this);
        deleteLater();
    }

    QWidget* window_;
    QPointer<QWindow> native_;
    QRect wanted_;
    QRect room_;
    bool shown_ = false;
};

bool acts_on_a_key(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) != nullptr;
}

} // namespace

QWidget* window_frame(QWidget* window)
{
    if (QMdiSubWindow* frame = mdi_frame(window))
        return frame;
    return window;
}

QSize frame_decoration(QWidget* window)
{
    const QMdiSubWindow* frame = mdi_frame(window);
    if (frame == nullptr || frame->widget() == nullptr)
        return {0, 0};
    return frame->size() - frame->widget()->size();
}

QSize window_outer_size(QWidget* window)
{
    return window->size() + frame_decoration(window);
}

void set_frame_scroller(std::function<void(QWidget* window)> scroller)
{
    frame_scroller() = std::move(scroller);
}

void resize_window_frame(QWidget* window, const QSize& outer)
{
    QMdiSubWindow* frame = mdi_frame(window);
    if (frame == nullptr) {
        window->resize(outer);
        return;
    }
    const QMdiArea* area = frame->mdiArea();
    const QRect room = area ? QRect(QPoint(0, 0), area->viewport()->size()) : QRect();
    const QSize decoration = frame_decoration(window);
    if (frame->widget() == window) {
        const bool fits = room.isEmpty() || (outer.width() <= room.width() && outer.height() <= room.height());
        if (fits || !frame_scroller()) {
            frame->setGeometry(pulled_inside(QRect(frame->pos(), outer), room));
            return;
        }
        frame_scroller()(window);
        frame = mdi_frame(window);
        if (frame == nullptr || frame->widget() == window) {
            window_frame(window)->resize(outer);
            return;
        }
    }
    // The window keeps the whole size behind the scroll bars; the frame shows
    // as much of it as the window area holds, its title bar in sight. A
    // maximised frame stays as it is, over the whole area.
    window->resize(outer - decoration);
    if (frame->isMaximized())
        return;
    frame->setGeometry(pulled_inside(QRect(frame->pos(), with_scroll_bars(outer, room, frame)), room));
}

QSize with_scroll_bars(const QSize& outer, const QRect& room, const QWidget* frame)
{
    if (room.isEmpty())
        return outer;
    const int bar = frame->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, frame);
    QSize size = outer;
    bool wide = false;
    bool tall = false;
    // A bar for one way can make the other needed: twice over settles it.
    for (int pass = 0; pass < 2; ++pass) {
        if (!wide && size.width() > room.width()) {
            wide = true;
            size.rheight() += bar;
        }
        if (!tall && size.height() > room.height()) {
            tall = true;
            size.rwidth() += bar;
        }
    }
    return size;
}

QRect pulled_inside(const QRect& wanted, const QRect& room)
{
    if (room.isEmpty())
        return wanted;
    const int width = std::min(wanted.width(), room.width());
    const int height = std::min(wanted.height(), room.height());
    const int left = std::clamp(wanted.left(), room.left(), room.left() + room.width() - width);
    const int top = std::clamp(wanted.top(), room.top(), room.top() + room.height() - height);
    return {left, top, width, height};
}

QRect frame_place(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    return {handle ? handle->framePosition() : window->pos(), window->size()};
}

void place_inside(QWidget* window, const QRect& wanted, const QRect& room)
{
    delete PlaceWhenFramed::of(window);
    const QRect client = client_inside(wanted, room, frame_margins(window));
    if (window->windowHandle()) {
        window->setGeometry(client);
    } else {
        // A window not yet on the screen is moved by its frame's corner: the
        // window manager puts the frame there when it frames it.
        window->move(client.topLeft());
        window->resize(client.size());
    }
    if (!window->windowHandle() || !window->windowHandle()->isExposed())
        new PlaceWhenFramed(window, wanted, room);
}

QRect placed_inside(const QWidget* window, const QRect& wanted, const QRect& room)
{
    const QMargins margins = frame_margins(window);
    const QRect client = client_inside(wanted, room, margins);
    return {client.topLeft() - QPoint(margins.left(), margins.top()), client.size()};
}

QWidget* content_focus(QWidget* window)
{
    QWidget* was = window->focusWidget();
    if (was && was != window && window->isAncestorOf(was) && was->isEnabled() && !was->isHidden() &&
        !acts_on_a_key(was))
        return was;
    for (QWidget* c = window->nextInFocusChain(); c && c != window; c = c->nextInFocusChain()) {
        if (window->isAncestorOf(c) && (c->focusPolicy() & Qt::TabFocus) && c->isEnabled() &&
            c->isVisibleTo(window) && !acts_on_a_key(c))
            return c;
    }
    return window;
}
