#pragma once
// Fault texts of the drives on the controller's expansion bus. Every row of a
// fault list starts with its code ("9 = OCF: Overcurrent", "3: Overheat
// (oH)"); a code is looked up by that number, not by the row's position.

#include "core/texttable.h"

#include <QString>
#include <QtGlobal>

// The row of list that starts with code, whole; on a miss "(CODE:" code ")"
// and the not-found marker.
QString testo_codice(qint16 code, const TextTable& list);

// The Delta VFD row that starts with code; the not-found marker on a miss.
QString delta_fault_text(qint16 code);
