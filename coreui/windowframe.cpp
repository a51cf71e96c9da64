#include "coreui/windowframe.h"

#include <QMdiSubWindow>
#include <QWidget>

#include <algorithm>

QWidget* window_frame(QWidget* window)
{
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        return frame;
    return window;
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
