#pragma once
// The controller's clock words (registers 8100 to 8104): what the clock
// window writes to set the controller's clock from a local date and time.

#include <QDateTime>
#include <QtGlobal>

#include <array>

constexpr int kClockFirstRegister = 8100;
constexpr int kClockWords = 5;

// 8100 minute/second, 8101 day/hour, 8102 weekday (Monday 0)/month,
// 8103 year, 8104 the controller's own word as last read; high byte first.
std::array<qint16, kClockWords> clock_words(const QDateTime& local, qint16 registro_8104);
