#pragma once
// Places and sizes in twips, as the windows are designed: 15 twips a pixel.

#include <QRect>

class QWidget;

constexpr int kTwipsPerPixel = 15;

constexpr int twips_to_px(int twips)
{
    return twips / kTwipsPerPixel;
}
constexpr int px_to_twips(int px)
{
    return px * kTwipsPerPixel;
}

// Left, top, width and height in twips.
struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
};

void set_twips_geometry(QWidget* w, const TwipsRect& r);
TwipsRect twips_geometry(const QWidget* w);
