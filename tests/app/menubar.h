#pragma once
// The program's main window seen on the screen of the test's X server: it
// takes input once its splash has gone, and its menu bar shows it: the title
// of its first menu is drawn dark on the light bar (grey while the window is
// disabled).

#include "tests/support/xserver.h"

#include <QImage>

inline bool menu_bar_enabled(XServer& x, std::uint32_t main_window)
{
    const QRect file_title(x.geometry(main_window).topLeft() + QPoint(2, 1), QSize(30, 16));
    const QImage image = x.grab(file_title);
    bool dark = false;
    bool light = false;
    for (int py = 0; py < image.height(); ++py)
        for (int px = 0; px < image.width(); ++px) {
            dark = dark || qGray(image.pixel(px, py)) < 80;
            light = light || qGray(image.pixel(px, py)) > 200;
        }
    return dark && light;
}
