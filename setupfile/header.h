#pragma once
// The setup file's header section GLOBAL: the identity and capabilities of
// the controller a file was taken from, written on export and read (and
// accepted or refused) on import into file_header_parm and the list texts.

#include "setupfile/setupwriter.h"

#include <QString>

class QTime;

// The locale's long time without a time-zone name.
QString long_time(const QTime& time);

// The header lines for the connected controller and the export's number
// lists (as typed), with the date and time of the clock service.
IniWriter testo_header_parm(const QString& valve_list, const QString& recipe_list, const QString& event_list);

// Creates the file (or empties it) and writes the header; false when the file
// could not be written (the error was shown).
bool EXPORT_header_parm(const SetupTarget& path, const QString& valve_list, const QString& recipe_list,
                        const QString& event_list);

// Reads section GLOBAL of the loaded file into file_header_parm and the three
// list texts; -1 when the header is acceptable, 0 when it is refused.
qint16 IMPORT_header_parm();
