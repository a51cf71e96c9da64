#pragma once
// The date and time of a record of the local logs as it was stored.

#include <QDateTime>
#include <QVariant>

// The stored date and time as the controller reported them: the fields of the
// stored text, never moved by the computer's zone (the hour its clocks skip
// in spring is the controller's all the same); invalid when the value holds
// no date.
QDateTime stored_log_time(const QVariant& stored);
