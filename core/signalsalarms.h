#pragma once
// Signal names and alarm texts of the connected boiler: the boiler's own
// files named in its option file, else the language's default files.
// Reloaded at every connection.

#include <functional>

// STR_signals back to "Signal 1" ... "Signal 32".
void segnali_default();

// Reloads STR_signals and STR_alarm from the boiler's custom files or the
// language defaults; in service mode ends with export_signal_ID.
void carica_segnali_allarmi();

// The alarm half of the reload: the custom alarm file, else "ext_alarms.".
// The table is expected to hold its built-in rows already.
void carica_allarmi();

// Writes the signal names for the maker's database; installed by the
// customer database, empty until then. Called in service mode only.
extern std::function<void()> export_signal_ID;
