#include "coreui/windowframe.h"

#include <QAbstractScrollArea>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QWidget>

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

void place_inside(QWidget* window, const QRect& wanted, const QRect& room)
{
    // The frame's borders are known once the window exists on the screen.
    if (!window->testAttribute(Qt::WA_WState_Created))
        static_cast<void>(window->winId());
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                           frame.bottom() - client.bottom());
    const QRect inside = pulled_inside(QRect(wanted.topLeft(), wanted.size().grownBy(margins)), room);
    window->move(inside.topLeft());
    window->resize(inside.size().shrunkBy(margins));
}
