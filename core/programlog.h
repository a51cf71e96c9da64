#pragma once
// The program log: one plain-text file per local day in "Log_program" under
// the data folder, one "h:m: text" line per call, opened and closed each time.

#include <QDateTime>
#include <QString>

void write_log_program(const QString& text);

// Path of the log file for a local date ("Log_program/2025_3_7.txt").
QString program_log_path(const QDate& day);
// The line written for a text at a local time, without its line end.
QString program_log_line(const QTime& time, const QString& text);
