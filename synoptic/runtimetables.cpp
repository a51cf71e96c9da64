/*
 * Draws live controller values on the boiler window from two tables of closures, one for the main
 * blocks and one for the solar block. Small factories turn control names, with a bit number or
 * field reader where needed, into Actions that take their values from a SynopticData and write
 * through a SynopticTarget. from_data_map copies the shared data map into such a SynopticData, and
 * aggiorna_runtime runs each table whose request cells are all read. The tables are built at first
 * use and kept, so whatever a closure captures must stay valid for as long as they do.
 */
#include "synoptic/runtimetables.h"

#include "core/texttable.h"
#include "core/valuedisplay.h"
#include "core/vocabulary.h"
#include "link/datamap_arrays.h"
#include "link/datamap_params.h"
#include "link/identity.h"
#include "link/statustexts.h"
#include "synoptic/synopticcolours.h"
#include "synoptic/timedbox.h"

namespace {

using D = SynopticData;
using T = SynopticTarget;
using Action = std::function<void(const D&, T&)>;
using Field = std::function<qint16(const D&)>;
using TextOf = std::function<QString(const D&)>;

const QString kCelsius = QStringLiteral("°C");

// The word is shifted as unsigned, so bit 31 comes down without copies of the sign; n must stay
// within 0 to 31.
bool bit_of(const D& d, int n) { return ((static_cast<quint32>(d.coils) >> n) & 1U) != 0; }

// The action kinds of the tables.
Action hidden(const char* array)
{
    // QLatin1String keeps the pointer and does not copy the characters, so the factories that take
    // a single name need a string literal or other storage that outlives the table.
    return [a = QLatin1String(array)](const D&, T& t) { t.set_shown(a, false); };
}

Action buttons(const char* array, int bit)
{
    return [a = QLatin1String(array), bit](const D& d, T& t) { t.set_buttons(a, bit_of(d, bit)); };
}

// when_set picks the polarity: false shows the control while the bit is clear, as for
// PIC_M_RTC_ONOFF and bit 15.
Action shown_when(const char* array, int bit, bool when_set)
{
    return [a = QLatin1String(array), bit, when_set](const D& d, T& t) { t.set_shown(a, bit_of(d, bit) == when_set); };
}

Action lamps(const char* array, int bit)
{
    return [a = QLatin1String(array), bit](const D& d, T& t) { t.set_lamps(a, bit_of(d, bit)); };
}

// A timed box fed with an on/off bit only: a steady "ON" or "OFF".
Action on_off_box(const char* array, int bit)
{
    return [a = QLatin1String(array), bit](const D& d, T& t) {
        const bool on = bit_of(d, bit);
        // A set bit gives (-1, 1, 0) and a clear one (0, 0, 0), so no real cycle times are passed.
        t.timed_box(a, on ? -1 : 0, on ? 1 : 0, 0);
    };
}

// The text is worked out once per refresh and goes to each array named. The index is passed on to
// set_text, which lets separate rows fill elements 0, 1 and 2 of Stato.
Action text(std::initializer_list<const char*> arrays, TextOf of, int index = -1)
{
    // The array behind an initializer_list ends with the call that made it, so the names are
    // copied into a list the closure owns.
    QStringList names;
    for (const char* a : arrays)
        names.append(QLatin1String(a));
    return [names, of, index](const D& d, T& t) {
        const QString s = of(d);
        for (const QString& a : names)
            t.set_text(a, s, index);
    };
}

// Builds on text: the raw reading, unit and scale go to valore_o_errore at each refresh, so boxes
// named together show the same string.
Action value(std::initializer_list<const char*> arrays, Field field, float scale, const QString& unit)
{
    return text(arrays, [field, scale, unit](const D& d) { return valore_o_errore(field(d), unit, scale); });
}

// Prints the raw number without valore_o_errore, so no unit or scale is applied.
Action integer(std::initializer_list<const char*> arrays, Field field, int index = -1)
{
    return text(arrays, [field](const D& d) { return QString::number(field(d)); }, index);
}

Action bar(const char* array, Field field)
{
    return [a = QLatin1String(array), field](const D& d, T& t) { t.set_bar(a, barra(field(d))); };
}

Action back(std::initializer_list<const char*> arrays, int bit, QColor on, QColor off)
{
    QStringList names;
    for (const char* a : arrays)
        names.append(QLatin1String(a));
    return [names, bit, on, off](const D& d, T& t) {
        for (const QString& a : names)
            t.set_back(a, bit_of(d, bit) ? on : off);
    };
}

// v is a reader and not a number because the closure is kept and must fetch the value afresh. The
// look is worked out once, so text and background agree across the named boxes.
Action spia(std::initializer_list<const char*> arrays, std::function<qint16(const D&)> v, bool modo, const QString& ch)
{
    QStringList names;
    for (const char* a : arrays)
        names.append(QLatin1String(a));
    return [names, v, modo, ch](const D& d, T& t) {
        const SpiaLook look = SET_STAT_spia(v(d), modo, ch);
        for (const QString& a : names) {
            t.set_text(a, look.text);
            t.set_back(a, look.back);
        }
    };
}

Action animation(const char* name, int bit)
{
    return [n = QLatin1String(name), bit](const D& d, T& t) { t.animation(n, bit_of(d, bit)); };
}

QString state_name(qint16 code) { return get_enum_string(code, STR_2_stato); }

QString set_point(qint16 v) { return QStringLiteral("Set:") + QString::number(v) + kCelsius; }

// The fuel of the recipe in use; an index with no recipe record shows the not-found text.
QString combustibile(const D& d)
{
    // The recipe index comes from the configuration, so both ends are checked before the cast: -1
    // and 5 stop here, 0 to 4 go on.
    if (d.ricetta < 0 || d.ricetta >= static_cast<int>(d.combustibile.size()))
        return kStringNotFound;
    return get_enum_string(d.combustibile[static_cast<size_t>(d.ricetta)], STR_modo_BIOMASSA);
}

QString set_caldaia(const D& d)
{
    // press_lavoro counts tenths of a bar, so 85 is formatted as 8.5. Without steam the
    // temperature set point is shown, as in "Set:65°C".
    if (d.steam)
        return QStringLiteral("Set:") + single_to_text(static_cast<float>(d.press_lavoro) / 10.0f) +
               QStringLiteral(" bar");
    return set_point(d.runtime.Tboiler_now);
}

// TEXT_user 0 to 11: field and unit by index (4 and 5 swapped against the record).
struct UserField {
    // A pointer to member names the field but no record, so the table can read whichever runtime2
    // copy is handed in.
    qint16 T_Stato_Runtime2::*field;
    const char* unit;
};
// An entry's position is the TEXT_user element it fills, so moving an entry moves its reading to
// another box.
const std::array<UserField, 12> kUserFields{{
    {&T_Stato_Runtime2::Temp_Mandata1, "°C"},
    {&T_Stato_Runtime2::Temp_Ritorno1, "°C"},
    {&T_Stato_Runtime2::Temp_Mandata2, "°C"},
    {&T_Stato_Runtime2::Temp_Ritorno2, "°C"},
    {&T_Stato_Runtime2::Umidita, "%"},
    {&T_Stato_Runtime2::Pressione_idraulica, "bar"},
    {&T_Stato_Runtime2::DAC_Vmix1, "%"},
    {&T_Stato_Runtime2::DAC_Vmix2, "%"},
    {&T_Stato_Runtime2::Temp_Mandata3, "°C"},
    {&T_Stato_Runtime2::Temp_Ritorno3, "°C"},
    {&T_Stato_Runtime2::Temp_Mandata4, "°C"},
    {&T_Stato_Runtime2::Temp_Ritorno4, "°C"},
}};

Action text_user()
{
    return [](const D& d, T& t) {
        for (int i = 0; i < static_cast<int>(kUserFields.size()); ++i) {
            const UserField& f = kUserFields[static_cast<size_t>(i)];
            // The units are read as UTF-8 because the degree sign takes two bytes there and must
            // arrive as one character.
            t.set_text(QStringLiteral("TEXT_user"), valore_o_errore(d.runtime2.*f.field, QString::fromUtf8(f.unit), 1.0f), i);
        }
    };
}

std::vector<RefreshRow> make_cyclic_rows()
{
    using R = T_Stato_Runtime;
    // rt and md wrap a record field as a Field, so a row names the field once and reads it from
    // the data of each refresh.
    const auto rt = [](qint16 R::*f) { return Field([f](const D& d) { return d.runtime.*f; }); };
    const auto md = [](qint16 T_Mdata_realtime::*f) { return Field([f](const D& d) { return d.mdata.*f; }); };
    // Actions run as written, and some share a control: in row 53 USR_STAT_Rsic gets its
    // background before its timed box values. Keep that order when editing a row.
    return {
        {1, {hidden("Wait_msg")}},
        {2, {buttons("ON_OFF_Biomassa", 0)}},
        {3, {buttons("ON_OFF_Gas", 1)}},
        {4, {buttons("Day_Night_mode", 10)}},
        {5, {buttons("ON_OFF_Chrono", 15)}},
        {6, {shown_when("PIC_M_RTC_ONOFF", 15, false)}},
        {7, {lamps("Spia_pompa_ricircolo", 16), on_off_box("USR_STAT_Pompa_ricircolo", 16)}},
        {8, {[](const D& d, T& t) { t.state_picture(d.runtime.Status_ID); }}},
        {9, {text({"Stato_Caldaia"}, [](const D& d) { return state_name(d.runtime.Status_ID); })}},
        {10, {[](const D& d, T& t) { t.status_panel(3, state_name(d.runtime.Status_ID)); }}},
        {11, {integer({"Stato"}, rt(&R::Ignition_tryes), 0)}},
        {12, {text({"Time_left"}, [](const D& d) { return tempo_rimanente(d.runtime.Time_left); })}},
        {13, {text({"Stato_succ"}, [](const D& d) { return state_name(d.runtime.Stato_succ); })}},
        {14, {value({"TXT_pres_camera"}, rt(&R::Chamber_pa), 1.0f, QStringLiteral("pa"))}},
        {15, {value({"TXT_lambda"}, rt(&R::Lambda), 0.01f, QStringLiteral("%"))}},
        {16, {value({"Temp_Fumi", "USR_Temp_Fumi"}, rt(&R::Texaust), 1.0f, kCelsius)}},
        {17, {value({"tmp_fiamma", "USR_tmp_fiamma"}, rt(&R::Tflame), 1.0f, kCelsius)}},
        {18, {value({"Temp_H2O_OUT", "USR_Temp_H2O_OUT"}, rt(&R::Tboiler), 1.0f, kCelsius)}},
        {19, {value({"Temp_H2O_IN", "USR_Temp_H2O_IN"}, rt(&R::Treturn), 1.0f, kCelsius)}},
        {20, {value({"TExter", "USR_TExter"}, rt(&R::Toutside), 1.0f, kCelsius)}},
        {21, {value({"TIntern", "USR_TIntern"}, rt(&R::Tinside), 1.0f, kCelsius)}},
        {22, {value({"Pres_Vapore", "USR_Pres_Vapore"}, rt(&R::Steam_Press), 0.1f, QStringLiteral("bar"))}},
        {23, {text({"Ore_lavoro_tot"}, [](const D& d) {
             // Numbers go in unpadded: 12 days, 5 hours and 7 minutes read "12 gg 5:7".
             return QStringLiteral("%1 gg %2:%3").arg(d.par.Ore_tot_giorni).arg(d.par.Ore_tot_ore).arg(d.par.Ore_tot_minuti);
         })}},
        {24, {text({"Ore_lavoro_parz"},
                   [](const D& d) { return QStringLiteral("%1:%2").arg(d.par.Ore_parz_ore).arg(d.par.Ore_parz_minuti); })}},
        {25, {value({"USR_Portata_LTora"}, rt(&R::Portata_Litri_H), 1.0f, QStringLiteral("l/h"))}},
        {26, {value({"Potenza_Ist_Kwh", "USR_Potenza_Ist_Kwh"}, rt(&R::Potenza_Istantanea_Kw_H), 1.0f,
                    QStringLiteral("Kw/h"))}},
        // The sum is taken wide, so the box shows the true number.
        {27, {text({"Stato"}, [](const D& d) { return QString::number(int{d.ricetta} + 1); }, 1)}},
        {28, {text({"Stato"}, combustibile, 2)}},
        {29, {text({"USR_M_Pompa1"}, [](const D& d) { return set_point(d.pompa1); })}},
        {30, {text({"tmp_caldaia"}, set_caldaia)}},
        {31, {text({"USR_tmp_caldaia"}, [](const D& d) { return set_point(d.runtime.Tboiler_now); })}},
        {32, {text_user()}},
        {33, {bar("Progressventola", md(&T_Mdata_realtime::Vent_primaria))}},
        {34, {spia({"Stat_ventola"}, md(&T_Mdata_realtime::Vent_primaria), false, QStringLiteral("%"))}},
        {35, {bar("Progressfumi", md(&T_Mdata_realtime::Vent_fumi))}},
        {36, {bar("Progresssecondaria", md(&T_Mdata_realtime::Vent_secondaria))}},
        {37, {bar("Progressterziaria", md(&T_Mdata_realtime::Vent_terziaria))}},
        {38, {bar("Progresscoclea1", md(&T_Mdata_realtime::Coclea1_out))}},
        {39, {bar("Progresscoclea2", md(&T_Mdata_realtime::Coclea2_out))}},
        {40, {bar("Perc_C1_C2_cald", md(&T_Mdata_realtime::Perc_C1_C2))}},
        {41, {animation("pompa1", 2), lamps("Spia_pompa1", 2), on_off_box("USR_STAT_Pompa1", 2)}},
        {42, {animation("pompa2", 3), lamps("Spia_pompa2", 3), on_off_box("USR_STAT_Pompa2", 3)}},
        {43, {lamps("Spia_pompa3", 17), on_off_box("USR_STAT_Pompa3", 17)}},
        {44, {animation("pompaSol", 4), lamps("Spia_pompa_solare", 4)}},
        {45, {shown_when("M_Gas", 5, true)}},
        {46, {animation("coclea1", 7), lamps("Spia_coclea1", 7)}},
        {47, {shown_when("PIC_M_ZENTA_OFF", 9, false), back({"TExter", "USR_TExter"}, 9, kBoxOn, kBoxOff)}},
        {48, {shown_when("PIC_Heating_Boiler", 13, true)}},
        {49, {spia({"Spia_cronotermo", "USR_Spia_cronotermo"}, [](const D& d) { return qint16(bit_of(d, 14) ? 1 : 0); },
                   true, QString()),
              shown_when("PIC_M_Cronotermo", 14, true)}},
        {50, {shown_when("PIC_M_Cold_start", 18, true)}},
        {51, {shown_when("PIC_M_Zenta_Tint", 19, true), back({"TIntern", "USR_TIntern"}, 19, kBoxOn, kBoxOff)}},
        {52, {shown_when("PIC_M_Clock_manten", 20, true)}},
        {53, {lamps("Spia_Rsic", 21), back({"USR_STAT_Rsic"}, 21, kLampOn, kBoxOff), on_off_box("USR_STAT_Rsic", 21)}},
        {54, {lamps("Spia_griglia_mobile", 25)}},
        {55, {animation("iniettore", 26), lamps("Spia_stellare", 26), back({"USR_STAT_stellare"}, 26, kLampOn, kBoxOff)}},
        {56, {lamps("Spia_agitatore_silos", 27)}},
        {57, {lamps("Spia_estrazione_ceneri", 28)}},
        {58, {lamps("Spia_Clean_filtro_fumi", 29), buttons("Clean_exchanger", 29),
              text({"PAR_Pulizia_min"}, [](const D& d) {
                  // Bit 29 also drives the lamp and the buttons of this row, so all three agree
                  // within one refresh.
                  return testo_pulizia(bit_of(d, 29), d.par.Minuti_ultima_pulizia, d.pausa_fascio_tubi);
              })}},
        {59, {text({"Spia_RESET_PILS"}, [](const D& d) { return bit_of(d, 30) ? QStringLiteral("Restarting...") : QString(); })}},
        {60, {text({"Text_emergenze"}, [](const D& d) {
             return testo_exception_status(d.exceptions) + testo_stato_runtime_bits(d.runtime.Signals);
         })}},
    };
}

std::vector<RefreshRow> make_solar_rows()
{
    using S = T_Stato_Runtime_solare;
    // Wraps fields of the solar record as rt and md do for theirs.
    const auto so = [](qint16 S::*f) { return Field([f](const D& d) { return d.solare.*f; }); };
    return {
        {1, {text({"Status_solare"}, [](const D& d) { return testo_solare(d.solare.Status_solare); })}},
        {2, {value({"TBoiler", "USR_TBoiler"}, so(&S::TBoiler), 1.0f, kCelsius)}},
        {3, {value({"TSolare", "USR_TSolare"}, so(&S::TSolare), 1.0f, kCelsius)}},
        {4, {value({"TAccumulo", "USR_TAccumulo"}, so(&S::TAccumulo), 1.0f, kCelsius)}},
    };
}

} // namespace

// The result is a copy, so a refresh draws from one set of values, and later changes to the data
// map show only after a new copy is taken.
SynopticData SynopticData::from_data_map()
{
    SynopticData d;
    d.runtime = Stato_Runtime;
    d.runtime2 = Stato_Runtime2;
    d.mdata = Mdata_realtime;
    d.par = Par_correnti;
    d.solare = Stato_Runtime_solare;
    d.coils = coils_status;
    d.exceptions = exception_status;
    d.ricetta = config_Impostazioni.ricetta;
    d.pompa1 = config_Impostazioni.Pompa1;
    d.press_lavoro = config_Impostazioni.S00_Press_lavoro;
    d.pausa_fascio_tubi = config_ausiliari.P56_Pau_Fascio_tubi;
    // The loop follows the length of d.combustibile, so Ricetta_PID_gen needs at least that many
    // records, five at present.
    for (size_t i = 0; i < d.combustibile.size(); ++i)
        d.combustibile[i] = Ricetta_PID_gen[i].P26_PID_Biomassa;
    d.steam = scheda_connessa.STEAM_SUPPORTED;
    return d;
}

const std::vector<RefreshRow>& cyclic_rows()
{
    // The first call builds the rows and later calls return the same vector, so callers may keep
    // the reference while the program runs.
    static const std::vector<RefreshRow> rows = make_cyclic_rows();
    return rows;
}

const std::vector<RefreshRow>& solar_rows()
{
    static const std::vector<RefreshRow> rows = make_solar_rows();
    return rows;
}

void apply_rows(const std::vector<RefreshRow>& rows, const SynopticData& data, SynopticTarget& target)
{
    // row.number neither sorts nor selects; the position in the vector decides, and a later row
    // can overwrite what an earlier one wrote.
    for (const RefreshRow& row : rows)
        for (const auto& action : row.actions)
            action(data, target);
}

QString tempo_rimanente(qint16 seconds)
{
    // Neither part is padded and the sign stays on both: 60 gives "1:0" and -65 gives "-1:-5".
    return QString::number(seconds / 60) + QLatin1Char(':') + QString::number(seconds % 60);
}

QString testo_pulizia(bool cleaning, qint16 minutes, qint16 pause)
{
    // Taken wide, so the no-data value shows the true difference.
    const int since = int{minutes} - int{pause};
    // Tested first, so the pause rules below count only between cleanings. With minutes 130 and
    // pause 120, both this text and "Pause at" show 10.
    if (cleaning)
        return QStringLiteral("Cleaning cicle %1 min").arg(since);
    // With no pause set, or one not yet used up, the plain minutes are shown: minutes 50 and pause
    // 120 give "50 min ".
    if (pause < 1 || minutes < pause)
        return QStringLiteral("%1 min ").arg(minutes);
    return QStringLiteral("Pause at: %1 min ").arg(since);
}

QString testo_solare(qint16 status)
{
    static const char* const kTexts[] = {"Off", "On", "Max temperatura boiler", "Emergenza temperatura solare",
                                         "Bassa temperatura solare", "Protezione ghiaccio solare"};
    // The bound 5 is the last index of kTexts and must move with it; other codes give an empty
    // text instead of reading past the array.
    if (status < 0 || status > 5)
        return {};
    return QLatin1String(kTexts[status]);
}

int barra(qint16 value)
{
    // -5 gives 0, 40 stays 40 and 130 gives 100.
    return qBound(0, int{value}, 100);
}

// The two groups are tested separately, so one can be drawn while the other still waits, and an
// unfinished group leaves its controls as they were. Nothing here reloads data, so the caller must
// take its copy beforehand.
void aggiorna_runtime(const RequestCells& cyclic, const RequestCells& solar, const SynopticData& data,
                      SynopticTarget& target, bool& comando_armato)
{
    if (cyclic.all_read()) {
        cyclic.ask();
        apply_rows(cyclic_rows(), data, target);
    }
    if (solar.all_read()) {
        solar.ask();
        apply_rows(solar_rows(), data, target);
    }
    comando_armato = false;
}
