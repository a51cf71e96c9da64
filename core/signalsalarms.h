#pragma once
// Signal names and alarm texts of the connected boiler: the boiler's own
// files named in its option file, else the language's default files.
// Reloaded at every connection.

#include <functional>

#include <QString>
#include <QStringList>

// Custom signal and alarm files the user chose in the options window, by
// their full paths, and those in use at the last shut-down (the settings
// file's CUSTOM_*_FILE lines). Reset by tests.
extern QStringList file_personalizzati_scelti;
// Adds a full path to the files the user chose; anything else is ignored.
void scegli_file_personalizzato(const QString& path);

// Where a custom file is read from: a file the user chose, from its own path;
// any other name (one read from a boiler option file) from the data folder,
// and only a plain file name: with "/", "\" or ".." it is refused (empty).
QString percorso_file_personalizzato(const QString& name);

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
