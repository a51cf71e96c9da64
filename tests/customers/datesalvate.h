#pragma once
// Stored UTC dates of a customer and what they stand for in local time, one
// hour east of UTC: the dates the editor shows in its shortest and longest
// forms.

#include <QDateTime>

struct DataSalvata {
    const char* utc;
    QDateTime locale;
};

inline const DataSalvata kDateSalvate[] = {
    {"2026-03-04 23:00:00", {QDate(2026, 3, 5), QTime(0, 0)}},     // midnight
    {"2025-12-31 23:00:00", {QDate(2026, 1, 1), QTime(0, 0)}},     // 1 January, midnight
    {"2026-12-31 09:00:00", {QDate(2026, 12, 31), QTime(10, 0)}},  // 31 December
    {"2026-07-09 16:04:05", {QDate(2026, 7, 9), QTime(17, 4, 5)}}, // seconds, afternoon
    {"2026-03-05 00:00:00", {QDate(2026, 3, 5), QTime(1, 0)}},
    {"1969-12-31 23:00:00", {QDate(1970, 1, 1), QTime(0, 0)}}, // an empty box saved
    {"1970-01-01 00:00:00", {QDate(1970, 1, 1), QTime(1, 0)}}, // never, as the replica stores it
};
