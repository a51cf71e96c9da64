#pragma once
// The live refresh of the full-size controller: which blocks of the
// controller data map go into which controls of the boiler window, and how
// each is shown. The tables are data; a SynopticTarget carries the result to
// the window (or to a test's record).

#include "datawindow/requestcells.h"
#include "link/datamap_runtime.h"

#include <QColor>
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>
#include <vector>

// What the refresh reads of the controller data map.
struct SynopticData {
    T_Stato_Runtime runtime;
    T_Stato_Runtime2 runtime2;
    T_Mdata_realtime mdata;
    T_Par_correnti par;
    T_Stato_Runtime_solare solare;
    qint32 coils = 0;
    qint32 exceptions = 0;
    qint16 ricetta = 0;            // recipe in use, from 0
    qint16 pompa1 = 0;             // pump 1 set point
    qint16 press_lavoro = 0;       // working steam pressure, 0.1 bar
    qint16 pausa_fascio_tubi = 0;  // pause between exchanger cleanings, minutes
    std::array<qint16, 5> combustibile{}; // fuel code of recipes 0 to 4
    bool steam = false;            // the controller supports steam

    // The data map and identity record as they stand.
    static SynopticData from_data_map();
};

// Where the refresh writes. Every operation acts on every element of the
// named control array (a single control is an array of one).
class SynopticTarget {
public:
    virtual ~SynopticTarget() = default;
    // index -1: every element.
    virtual void set_text(const QString& array, const QString& text, int index = -1) = 0;
    virtual void set_back(const QString& array, const QColor& colour) = 0;
    virtual void set_lamps(const QString& array, bool on) = 0;
    // One element of a lamp array.
    virtual void set_lamp(const QString& array, int index, bool on) = 0;
    // The OFF (0) / ON (1) pair: only the button that changes the state is enabled.
    virtual void set_buttons(const QString& array, bool bit) = 0;
    virtual void set_shown(const QString& array, bool shown) = 0;
    // A bar of 0 to 100.
    virtual void set_bar(const QString& array, int value) = 0;
    virtual void timed_box(const QString& array, qint32 en, qint16 TL, qint16 TP) = 0;
    virtual void animation(const QString& name, bool on) = 0;
    virtual void state_picture(qint16 code) = 0;
    virtual void status_panel(int n, const QString& text) = 0;
};

// One row of a refresh table: its number, and what it writes.
struct RefreshRow {
    int number;
    std::vector<std::function<void(const SynopticData&, SynopticTarget&)>> actions;
};

const std::vector<RefreshRow>& cyclic_rows();
const std::vector<RefreshRow>& solar_rows();

// Applies a table in its order.
void apply_rows(const std::vector<RefreshRow>& rows, const SynopticData& data, SynopticTarget& target);

// The text rules of the tables, for the window's other users.
QString tempo_rimanente(qint16 seconds);            // 125 gives "2:5"
QString testo_pulizia(bool cleaning, qint16 minutes, qint16 pause);
QString testo_solare(qint16 status);
int barra(qint16 value);                            // clamped to 0 to 100

// One refresh: the cyclic table once its blocks are read, the solar table
// once its block is read (each is asked for again first); the command-armed
// flag is cleared in any case.
void aggiorna_runtime(const RequestCells& cyclic, const RequestCells& solar, const SynopticData& data,
                      SynopticTarget& target, bool& comando_armato);
