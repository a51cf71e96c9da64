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
