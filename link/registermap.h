#pragma once
// The holding registers the connected controller has: the blocks of its
// protocol version's register map, cut to the lengths that version gives them,
// the blocks its feature flags declare (solar circuit, climate control) and
// the repeated records it counts (recipes, clock events, mixing valves).
// Judged from scheda_connessa as the log-in filled it; no link, no register.

#include <QString>

#include <optional>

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
