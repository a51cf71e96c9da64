#pragma once
// The holding registers the connected controller has: the blocks of its
// protocol version's register map, cut to the lengths that version gives them,
// the blocks its feature flags declare (solar circuit, climate control) and
// the repeated records it counts (recipes, clock events, mixing valves).
// Judged from scheda_connessa as the log-in filled it; no link, no register.

#include <QList>
#include <QString>

#include <optional>

// The clock events lie four registers each from 8000, below the clock's date
// and time at 8100: 25 of them have registers of their own. Whatever a
// controller reports or a setup file holds, only these are read, saved,
// offered, printed and written; the others are left out and said so.
constexpr int kClockEventsBase = 8000;
constexpr int kClockEventsEnd = 8100; // the clock's first register
constexpr int kClockEventRegisters = 4;
constexpr int kClockEventRoom = (kClockEventsEnd - kClockEventsBase) / kClockEventRegisters;

// The clock events taken of a source that reports count of them.
inline int clock_events_taken(int count)
{
    return count < 0 ? 0 : count < kClockEventRoom ? count : kClockEventRoom;
}
// The numbers (from 1) past the room of a source that reports count events.
QList<int> clock_events_past_room(int count);
// The one line a job says of the events numbers (past the room) it leaves
// out; empty when there are none.
QString clock_events_left_out(const QList<int>& numbers);

// Nothing when the connected controller has the register; else why not, in
// one line.
std::optional<QString> register_missing(int reg);

inline bool controller_has_register(int reg)
{
    return !register_missing(reg).has_value();
}

// The repeated records, counted by the log-in.
enum class RepeatedRecord { Recipe, ClockEvent, MixingValve };

// Nothing when the connected controller has record n (from 0) of the kind;
// else why not, in one line. A clock event whose registers would reach the
// date-and-time block is never the controller's.
std::optional<QString> record_missing(RepeatedRecord kind, int n);
