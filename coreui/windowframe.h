#pragma once
// A child window lives in a frame of the main window's MDI area; minimising
// or closing it acts on that frame. A window larger than the area sits in a
// scroll area inside its frame, and that frame is found too. A window outside
// the area is its own frame.

#include <QRect>
#include <QSize>

#include <functional>

class QWidget;

QWidget* window_frame(QWidget* window);

// The room the frame takes around the window it shows (title bar and
// borders); none for a window that is its own frame.
QSize frame_decoration(QWidget* window);

// The window's whole size with its frame's title bar and borders: the frame's
// size, or more where the window is larger than the frame shows.
QSize window_outer_size(QWidget* window);

// Sizes the window through its frame to the outer size wanted (title bar and
// borders included). A window inside a scroll area takes the size within the
// borders, and its frame is kept inside the window area (a maximised frame
// stays over the whole area). A window that grows beyond the area moves into
// a scroll area of its frame first, through the routine the program's window
// registry sets here.
void resize_window_frame(QWidget* window, const QSize& outer);
void set_frame_scroller(std::function<void(QWidget* window)> scroller);

// The frame's outer size that shows a window of that outer size whole within
// the room where it can: where the window is larger than the room one way,
// room for the scroll bar across the other, so no part of the window that
// would fit hides behind a bar.
QSize with_scroll_bars(const QSize& outer, const QRect& room, const QWidget* frame);

// The place wanted, moved (and where it is larger, shrunk) so that it lies
// whole inside the room available: a place stored on a larger or a second
// monitor, or a window designed beyond the room, comes back into sight.
QRect pulled_inside(const QRect& wanted, const QRect& room);

// Places a window of its own at the client place wanted, its frame (title bar
// and borders as far as they are known) pulled inside the room.
void place_inside(QWidget* window, const QRect& wanted, const QRect& room);
