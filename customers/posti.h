#pragma once
// Placing a panel's controls at their design places in twips.

#include "customers/filtricampi.h"

#include <QString>

constexpr int kAltezzaCasella = 315;

inline int px(int twips)
{
    return twips / kTwipsPerPixel;
}

// Names w and places it; sizes in twips.
template <typename W> W* posto(W* w, const char* nome, int left, int top, int width, int height = kAltezzaCasella)
{
    w->setObjectName(QLatin1String(nome));
    w->setGeometry(px(left), px(top), px(width), px(height));
    return w;
}
