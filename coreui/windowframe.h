#pragma once
// A child window lives in a frame of the main window's MDI area; minimising
// or closing it acts on that frame. A window outside the area is its own frame.

class QWidget;

QWidget* window_frame(QWidget* window);
