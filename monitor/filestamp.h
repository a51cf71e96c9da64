#pragma once
// The time stamp in the names of the files the monitoring windows write.

#include <QDateTime>
#include <QString>

// Year, month, day, hour, minute and second of a local time joined by "_",
// without leading zeros ("2024_3_5_9_7_3").
QString file_time_stamp(const QDateTime& local);
