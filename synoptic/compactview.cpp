/*
 * Copies the decoded values of the compact controller into one record and writes that record onto
 * the boiler window through a SynopticTarget. from_data_map fills the record from the global data
 * map; aggiorna_runtime_ML then draws only from the record. Two tables pair each measured value
 * with the boxes that show it, and single status bits drive the lamps, buttons and animations. A
 * refresh runs only when the cyclic cell reports its blocks read, and it ends by clearing the
 * armed flag.
 */
#include "synoptic/compactview.h"

#include "core/texttable.h"
#include "core/valuedisplay.h"
#include "link/compactcontroller.h"
#include "link/datamap_runtime.h"
#include "synoptic/timedbox.h"

#include <span>

namespace {

const QString kCelsius = QStringLiteral("°C");

// The cast to unsigned keeps the shift well defined when the top bit is set; n must lie between 0
// and 31.
bool bit(const CompactData& d, int n) { return ((static_cast<quint32>(d.inputs) >> n) & 1U) != 0; }

QString set_point(qint16 v) { return QStringLiteral("Set:") + QString::number(v) + kCelsius; }

// One value on every element of each array named.
struct ValueRow {
    // The names live as long as the tables below, because each list is initialized in place within
    // a namespace-scope table. A row filled in later from a temporary list would point at names
    // that are gone.
    std::initializer_list<const char*> arrays;
    qint16 CompactData::*field; // nullptr: the controller has no such value
    float scale;
    const char* unit;
};

const ValueRow kValues[] = {
    {{"TXT_pres_camera"}, &CompactData::pres_camera, 1.0f, "pas"},
    {{"Temp_Fumi", "USR_Temp_Fumi"}, &CompactData::temp_fumi, 1.0f, "°C"},
    {{"tmp_fiamma", "USR_tmp_fiamma"}, nullptr, 1.0f, "°C"},
    {{"Temp_H2O_OUT", "USR_Temp_H2O_OUT"}, &CompactData::temp_caldaia, 1.0f, "°C"},
    {{"Temp_H2O_IN", "USR_Temp_H2O_IN"}, nullptr, 1.0f, "°C"},
    {{"TExter", "USR_TExter"}, nullptr, 1.0f, "°C"},
    {{"TIntern", "USR_TIntern"}, nullptr, 1.0f, "°C"},
    {{"Pres_Vapore", "USR_Pres_Vapore"}, nullptr, 0.1f, "bar"},
    {{"USR_Portata_LTora"}, nullptr, 1.0f, "l/h"},
    {{"Potenza_Ist_Kwh", "USR_Potenza_Ist_Kwh"}, nullptr, 1.0f, "Kw/h"},
};

const ValueRow kSolarValues[] = {
    {{"TBoiler", "USR_TBoiler"}, &CompactData::temp_boiler, 1.0f, "°C"},
    {{"TSolare", "USR_TSolare"}, nullptr, 1.0f, "°C"},
};

void put_values(std::span<const ValueRow> rows, const CompactData& d, SynopticTarget& t)
{
    for (const ValueRow& row : rows) {
        // A row without a field takes the "not configured" code through the same formatting call,
        // so such boxes are rewritten at each refresh and keep no older value.
        const qint16 v = row.field ? d.*row.field : kNotConfigured;
        const QString text = valore_o_errore(v, QString::fromUtf8(row.unit), row.scale);
        for (const char* array : row.arrays)
            t.set_text(QLatin1String(array), text);
    }
}

// A lamp array and the animation that follow one status bit.
void part(const CompactData& d, SynopticTarget& t, int n, const char* lamps, const char* animation)
{
    const bool on = bit(d, n);
    t.animation(QLatin1String(animation), on);
    t.set_lamps(QLatin1String(lamps), on);
}

} // namespace

CompactData CompactData::from_data_map()
{
    CompactData d;
    d.temp_fumi = ML_Temp_fumi;
    d.temp_caldaia = ML_Temp_caldaia;
    d.temp_boiler = ML_Temp_boiler;
    d.stato = ML_stato;
    d.pres_camera = ML_Pres_camera;
    d.o2 = ML_O2;
    d.lambda = ML_lambda;
    d.tot_giorni = parametri_ML.tot_giorni;
    d.tot_ore = parametri_ML.tot_ore;
    d.tot_minuti = parametri_ML.tot_minuti;
    d.parz_ore = parametri_ML.parz_ore;
    d.parz_minuti = parametri_ML.parz_minuti;
    d.pompa1 = parametri_ML.Pompa1;
    d.th_caldaia = parametri_ML.TH_caldaia;
    d.inputs = input_status;
    d.allarmi = ML_testo_allarmi();
    return d;
}

QString testo_lambda(qint16 o2, qint16 lambda)
{
    return valore_o_errore(o2, QString(), 0.01f) + QLatin1Char(' ') +
           valore_o_errore(lambda, QStringLiteral("L"), 0.01f);
}

QString ore_totali(qint16 giorni, qint16 ore, qint16 minuti)
{
    // The numbers are not padded: 3 hours and 5 minutes read "3:5".
    return QStringLiteral("%1 gg %2:%3").arg(giorni).arg(ore).arg(minuti);
}

void aggiorna_runtime_ML(const RequestCells& cyclic, const CompactData& d, SynopticTarget& t, bool& comando_armato)
{
    if (!cyclic.all_read())
        return;
    // Asked before the drawing starts; what follows reads the values from d and not from the data
    // map, so the request changes nothing in this refresh.
    cyclic.ask();
    t.set_shown(QStringLiteral("Wait_msg"), false);
    t.set_buttons(QStringLiteral("ON_OFF_ML_Biomassa"), bit(d, 8));
    t.set_lamps(QStringLiteral("Spia_pompa_ricircolo"), bit(d, 5));
    t.state_picture(d.stato);
    const QString state = get_enum_string(d.stato, ML_stati);
    t.set_text(QStringLiteral("Stato_Caldaia"), state);
    // The status panel repeats the text of the Stato_Caldaia box, so both come from one lookup.
    t.status_panel(3, state);
    put_values(kValues, d, t);
    t.set_text(QStringLiteral("TXT_lambda"), testo_lambda(d.o2, d.lambda));
    t.set_text(QStringLiteral("Ore_lavoro_tot"), ore_totali(d.tot_giorni, d.tot_ore, d.tot_minuti));
    t.set_text(QStringLiteral("Ore_lavoro_parz"), QStringLiteral("%1:%2").arg(d.parz_ore).arg(d.parz_minuti));
    t.set_text(QStringLiteral("USR_M_Pompa1"), set_point(d.pompa1));
    t.set_text(QStringLiteral("tmp_caldaia"), set_point(d.th_caldaia));
    t.set_text(QStringLiteral("USR_tmp_caldaia"), set_point(d.th_caldaia));
    part(d, t, 0, "Spia_pompa1", "pompa1");
    part(d, t, 10, "Spia_pompa2", "pompa2");
    part(d, t, 4, "Spia_coclea1", "coclea1");
    // Bit 2 alone decides the text and colour of both thermostat boxes and, below, whether the
    // thermostat picture shows.
    const SpiaLook crono = SET_STAT_spia(bit(d, 2) ? 1 : 0, true, QString());
    for (const char* array : {"Spia_cronotermo", "USR_Spia_cronotermo"}) {
        t.set_text(QLatin1String(array), crono.text);
        t.set_back(QLatin1String(array), crono.back);
    }
    t.set_shown(QStringLiteral("PIC_M_Cronotermo"), bit(d, 2));
    // The ten input lamps show bits 0 to 9 as they stand, so bits 0, 2, 4, 5 and 8 appear here as
    // well as in the parts they drive above.
    for (int i = 0; i < 10; ++i)
        t.set_lamp(QStringLiteral("Inp"), i, bit(d, i));
    t.set_text(QStringLiteral("Text_emergenze"), d.allarmi);
    t.set_text(QStringLiteral("Status_solare"), QStringLiteral("--"));
    put_values(kSolarValues, d, t);
    // The compact controller has no fan, air or recipe values of its own:
    // these full-size fields show nothing rather than another controller's.
    for (const char* bar : {"Progressventola", "Progressfumi", "Progresssecondaria", "Progressterziaria"})
        t.set_bar(QLatin1String(bar), 0);
    const SpiaLook fan = SET_STAT_spia(0, false, QStringLiteral("%"));
    t.set_text(QStringLiteral("Stat_ventola"), fan.text);
    t.set_back(QStringLiteral("Stat_ventola"), fan.back);
    t.set_text(QStringLiteral("Stato"), QString(), 1);
    // Cleared last, and only by a full refresh: the early return above leaves a window armed by a
    // click armed until the next complete poll.
    comando_armato = false;
}
