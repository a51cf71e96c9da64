#pragma once
// The live refresh of the compact controller on the RS485 line: its decoded
// values go into every box, lamp and state field of the boiler window that it
// can fill; the fields it has no value for read "not configured", and the
// full-size fields of the compact panel (fan bars, fan box, recipe) stay
// empty, so no value of another controller is shown.

#include "datawindow/requestcells.h"
#include "synoptic/runtimetables.h"

#include <QString>
#include <QtGlobal>

// What the refresh reads of the compact controller's decoded answers.
struct CompactData {
    qint16 temp_fumi = 0;
    qint16 temp_caldaia = 0;
    qint16 temp_boiler = 0;
    qint16 stato = 0;
    qint16 pres_camera = 0;
    qint16 o2 = 0;     // 0.01 %
    qint16 lambda = 0; // 0.01
    qint16 tot_giorni = 0;
    qint16 tot_ore = 0;
    qint16 tot_minuti = 0;
    qint16 parz_ore = 0;
    qint16 parz_minuti = 0;
    qint16 pompa1 = 0;     // pump 1 set point
    qint16 th_caldaia = 0; // boiler set point
    qint32 inputs = 0;     // status bits
    QString allarmi;       // names of the set alarm bits, each ending in CR LF

    // The compact controller's records as they stand.
    static CompactData from_data_map();
};

// The value code the display writes as "not configured".
constexpr qint16 kNotConfigured = -32001;

// The oxygen value, two blanks, the lambda value and "L" (650 and 145 give
// "6.5  1.45 L").
QString testo_lambda(qint16 o2, qint16 lambda);
// "12 gg 3:5"
QString ore_totali(qint16 giorni, qint16 ore, qint16 minuti);

// One refresh: nothing unless the cyclic cell holds 2 (a complete poll
// cycle); then the cell is asked for again, the window updated in order and
// the command-armed flag cleared.
void aggiorna_runtime_ML(const RequestCells& cyclic, const CompactData& data, SynopticTarget& target,
                         bool& comando_armato);
