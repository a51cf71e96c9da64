#pragma once
// The boiler option file: per boiler maker and model, which of nine optional
// parts the boiler has, and the names of the boiler's own signal-name and
// alarm-text files. Read at every connection, written by the options dialog.

#include "core/textfile.h"

#include <QString>
#include <QtGlobal>

// The values of the last option file read or saved. A flag other than 0 means
// the part is present.
struct OpzioniCaldaia {
    qint16 opzione_Coclea2 = 0;     // second auger
    qint16 opzione_Stellare = 0;    // rotary valve or injector
    qint16 opzione_secondaria = 0;  // secondary-air fan
    qint16 opzione_aspiratore = 0;  // flue-gas suction valve
    qint16 opzione_griglia = 0;     // moving grate
    qint16 opzione_ceneri = 0;      // ash extractor
    qint16 opzione_scambiatore = 0; // heat-exchanger cleaning
    qint16 opzione_Lambda = 0;      // lambda probe
    qint16 opzione_pressione = 0;   // combustion-chamber pressure sensor
    QString CUSTOM_SIGNAL_FILE;     // the boiler's own signal names
    QString CUSTOM_ALARM_FILE;      // the boiler's own alarm texts
};

extern OpzioniCaldaia opzioni_caldaia;

// The items of the option file as last read, indices 1 to 100.
constexpr int kRigheOpzioniSize = 100;
extern LineArray righe_opzioni;

// "Setups/mnu_setup_<maker>_<model>.ini" in the data folder.
QString boiler_options_path(int costruttore, int modello);

// Reads the option file at path; a missing or unreadable file, or one of
// more than 100 items, counts as no file.
void carica_opzioni_caldaia(const QString& path);

// Sets the values from righe_opzioni, or the defaults when the file is missing.
void leggi_opzioni_caldaia(bool file_mancante);

// Writes the option file from the current values; a failure is shown to the user.
void salva_opzioni_caldaia(const QString& path);
