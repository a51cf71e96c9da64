#pragma once
// The boiler window's picture selector, kept below the windows that reset it
// (the boiler window itself and the TCP connection window).

#include <QtGlobal>

#include <array>

// 0: index of the picture on show (the chosen built-in set first, then the
// layout pictures); 1: how many pictures there are to choose from.
extern std::array<qint16, 2> schema_caldaia;

// Back to the first picture of one.
void reset_schema_caldaia();
