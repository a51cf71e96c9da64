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

// A window of its own as its place is kept: the top left corner of its frame
// (the title bar and borders a window manager draws round it; none without
// one) and the size of its client area.
QRect frame_place(const QWidget* window);

// Places a window of its own: its frame's top left corner at the place
// wanted, its client area of the size wanted, the whole frame pulled (and
// where it is larger, shrunk) inside the room. The frame's borders are known
// once the window manager has framed the window on the screen: until then
// they count as none, and the place is taken again with them when the
// window first shows.
void place_inside(QWidget* window, const QRect& wanted, const QRect& room);
// The place (its frame's corner, its client area's size) place_inside gives
// the window with the borders its window manager has told so far.
QRect placed_inside(const QWidget* window, const QRect& wanted, const QRect& room);

// Where the keyboard goes in a window it comes back to (the window in front
// once another has closed): the control it was on, unless that is a button,
// which Enter or Space would press; else the first control Tab reaches that
// is not a button; else the window itself.
QWidget* content_focus(QWidget* window);
