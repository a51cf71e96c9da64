/*
 * Carries numbered sections of a setup file between the file and the record arrays. One builder
 * per kind of section ties key names to fields of a controller record and of its imported copy,
 * and both the writer and the reader use that same table, so a key added there reaches both
 * directions. Writers take an index from 0 and append text in one call; readers take the section
 * number from 1. The two valve modes are the exception: they share one register, so they are
 * packed and unpacked by hand outside the table.
 */
#include "setupfile/numberedsections.h"

#include "core/conversions.h"
#include "core/enumnames.h"
#include "core/programlog.h"
#include "link/compactcontroller.h"
#include "link/datamap_arrays.h"
#include "link/registermap.h"
#include "setupfile/setupbuffer.h"
#include "setupfile/setupkeys.h"
#include "setupfile/setupwriter.h"

namespace {

// The record at index i of an array, or a scratch record when the array has
// none there (the other side of a section still needs a target).
template <class R, std::size_t N> R& record_or_scratch(std::array<R, N>& array, int i)
{
    // Static because the keys keep pointers into the record after this call returns. There is one
    // scratch per record type and array length, so two out-of-range requests on arrays of the same
    // type and length get the same record.
    static R scratch;
    if (i >= 0 && i < static_cast<int>(N))
        return array[static_cast<std::size_t>(i)];
    // Emptied at each out-of-range request, so that values stored through an earlier section do
    // not turn up in this one.
    scratch = R{};
    return scratch;
}

// Number 1 is index 0 on both sides. The lengths L and F are separate, so a number can have a real
// record in one array and only the scratch record in the other. Both arrays must hold the same
// type R, since one member pointer serves both sides.
template <class R, std::size_t L, std::size_t F>
Keys<R> keys_of(SetupSection& s, std::array<R, L>& live, std::array<R, F>& file, int number)
{
    return Keys<R>(s, record_or_scratch(live, number - 1), record_or_scratch(file, number - 1));
}

// The base already ends in "%": "RTC_EVENTS%" with number 3 gives "RTC_EVENTS%3". The key list
// starts empty and is filled by the caller.
SetupSection numbered(const QString& base, int number)
{
    return SetupSection{base + QString::number(number), {}};
}

// Shared by codes 24 and 25, whose sections have the same key names; only the arrays and the
// section name tell them apart. A key added here appears in both.
template <class R, std::size_t L, std::size_t F>
void coclea_keys(SetupSection& s, std::array<R, L>& live, std::array<R, F>& file, int number)
{
    keys_of(s, live, file, number)
        .number("CLx0", &R::CLx0)
        .number("CLx1", &R::CLx1)
        .number("CLx4", &R::CLx4)
        .number("CLx5", &R::CLx5)
        .number("CLx7", &R::CLx7)
        .number("CLx9", &R::CLx9)
        .number("CPx0", &R::CPx0)
        .number("CPx1", &R::CPx1)
        .number("CPx4", &R::CPx4)
        .number("CPx5", &R::CPx5)
        .number("CPx7", &R::CPx7)
        .number("CPx9", &R::CPx9)
        .number("CVx1", &R::CVx1);
}

// Shared by codes 26 and 27 in the same way as coclea_keys by 24 and 25.
template <class R, std::size_t L, std::size_t F>
void pid_keys(SetupSection& s, std::array<R, L>& live, std::array<R, F>& file, int number)
{
    keys_of(s, live, file, number)
        .number("Kp", &R::Kp)
        .number("Ki", &R::Ki)
        .number("Kd", &R::Kd)
        .number("Campionamento", &R::Campionamento)
        .number("Limite_OUT_min", &R::Limite_OUT_min)
        .number("Limite_OUT_max", &R::Limite_OUT_max);
}

// Adds the keys of one recipe part to s. The quoted strings are the key names in the file, so
// changing one breaks the match with files written earlier, while a field can be renamed without
// touching its string. A code outside 20 to 28 adds nothing; sezione_ricetta turns such codes away
// beforehand.
void recipe_keys(SetupSection& s, int code, int number)
{
    switch (code) {
    case 20: {
        using R = T_Ricetta_comburente;
        keys_of(s, Ricetta_comburente, file_Ricetta_comburente, number)
            .number("VVx0", &R::VVx0)
            .number("VVx4", &R::VVx4)
            .number("VVx5", &R::VVx5)
            .number("VVx7", &R::VVx7)
            .number("VVx8", &R::VVx8)
            .number("VVx9", &R::VVx9)
            .number("VVx10", &R::VVx10)
            .number("VVx20", &R::VVx20);
        break;
    }
    case 21: {
        using R = T_Ricetta_secondaria;
        keys_of(s, Ricetta_secondaria, file_Ricetta_secondaria, number)
            .number("Vs0", &R::Vs0)
            .number("Vs4", &R::Vs4)
            .number("Vs5", &R::Vs5)
            .number("Vs7", &R::Vs7)
            .number("Vs8", &R::Vs8)
            .number("Vs9", &R::Vs9)
            .number("Vs10", &R::Vs10)
            .number("Vs20", &R::Vs20);
        break;
    }
    case 22: {
        using R = T_Ricetta_aspirazione;
        keys_of(s, Ricetta_aspirazione, file_Ricetta_aspirazione, number)
            .number("VAx0", &R::VAx0)
            .number("VAx4", &R::VAx4)
            .number("VAx5", &R::VAx5)
            .number("VAx6", &R::VAx6)
            .number("VAx7", &R::VAx7)
            .number("VAx8", &R::VAx8)
            .number("VAx9", &R::VAx9)
            .number("VAx9b", &R::VAx9b)
            .number("VAx10", &R::VAx10)
            .number("VAx20", &R::VAx20);
        break;
    }
    case 23: {
        using R = T_Ricetta_tempi;
        keys_of(s, Ricetta_tempi, file_Ricetta_tempi, number)
            .number("T0_Time_preriscaldo", &R::T0_Time_preriscaldo)
            .number("T2_Time_var", &R::T2_Time_var)
            .number("T3_Time_stabilizz", &R::T3_Time_stabilizz)
            .number("T4_Time_automan", &R::T4_Time_automan)
            .number("T5_Time_mantenim", &R::T5_Time_mantenim)
            .number("T6_Time_spegnim", &R::T6_Time_spegnim)
            .number("T8_Time_pulizia_acc", &R::T8_Time_pulizia_acc)
            .number("T9_Time_pulizia_speg", &R::T9_Time_pulizia_speg)
            .number("T10_Time_pulizia_pausa", &R::T10_Time_pulizia_pausa)
            .number("T11_Time_pulizia_lavoro", &R::T11_Time_pulizia_lavoro)
            .number("T12_Time_allarme", &R::T12_Time_allarme)
            .number("T14_Time_delay_man", &R::T14_Time_delay_man);
        break;
    }
    case 24:
        coclea_keys(s, Ricetta_coclea1, file_Ricetta_coclea1, number);
        break;
    case 25:
        coclea_keys(s, Ricetta_coclea2, file_Ricetta_coclea2, number);
        break;
    case 26:
        pid_keys(s, Ricetta_PID_vent, file_Ricetta_PID_vent, number);
        break;
    case 27:
        pid_keys(s, Ricetta_PID_coclee, file_Ricetta_PID_coclee, number);
        break;
    case 28: {
        using R = T_Ricetta_PID_gen;
        // P26_PID_Biomassa is bound with its name table enum_P26; the other four are plain
        // numbers.
        keys_of(s, Ricetta_PID_gen, file_Ricetta_PID_gen, number)
            .number("P42_PID_delta_second", &R::P42_PID_delta_second)
            .number("P43_PID_delta_terziaria", &R::P43_PID_delta_terziaria)
            .number("P11_PID_rapporto", &R::P11_PID_rapporto)
            .number("P41_PID_delta_aspir", &R::P41_PID_delta_aspir)
            .name("P26_PID_Biomassa", &R::P26_PID_Biomassa, enum_P26);
        break;
    }
    default:
        break;
    }
}

// The compact controller keeps the parts in a single record, so there is no number and no scratch
// record here. The section names are those of the ordinary recipe but the keys differ: code 20
// adds VVx5P1 and VVx5P2, code 22 has no VAx6, code 23 adds T1_Time_precarica, and code 24 has
// CPER in place of the CPx keys. Keep the two tables apart when changing either.
void recipe_keys_ML(SetupSection& s, int code)
{
    using ML = T_parametri_ML;
    Keys<ML> k(s, parametri_ML, file_parametri_ML);
    switch (code) {
    case 20:
        k.number("VVx0", &ML::VVx0)
            .number("VVx4", &ML::VVx4)
            .number("VVx5P1", &ML::VVx5P1)
            .number("VVx5P2", &ML::VVx5P2)
            .number("VVx5", &ML::VVx5)
            .number("VVx7", &ML::VVx7)
            .number("VVx8", &ML::VVx8)
            .number("VVx9", &ML::VVx9)
            .number("VVx10", &ML::VVx10)
            .number("VVx20", &ML::VVx20);
        break;
    case 22:
        k.number("VAx0", &ML::VAx0)
            .number("VAx4", &ML::VAx4)
            .number("VAx5P1", &ML::VAx5P1)
            .number("VAx5P2", &ML::VAx5P2)
            .number("VAx5", &ML::VAx5)
            .number("VAx7", &ML::VAx7)
            .number("VAx8", &ML::VAx8)
            .number("VAx9", &ML::VAx9)
            .number("VAx9b", &ML::VAx9b)
            .number("VAx10", &ML::VAx10)
            .number("VAx20", &ML::VAx20);
        break;
    case 23:
        k.number("T0_Time_preriscaldo", &ML::T0_Time_preriscaldo)
            .number("T1_Time_precarica", &ML::T1_Time_precarica)
            .number("T2_Time_var", &ML::T2_Time_var)
            .number("T3_Time_stabilizz", &ML::T3_Time_stabilizz)
            .number("T4_Time_automan", &ML::T4_Time_automan)
            .number("T5_Time_mantenim", &ML::T5_Time_mantenim)
            .number("T6_Time_spegnim", &ML::T6_Time_spegnim)
            .number("T8_Time_pulizia_acc", &ML::T8_Time_pulizia_acc)
            .number("T9_Time_pulizia_speg", &ML::T9_Time_pulizia_speg)
            .number("T10_Time_pulizia_pausa", &ML::T10_Time_pulizia_pausa)
            .number("T11_Time_pulizia_lavoro", &ML::T11_Time_pulizia_lavoro)
            .number("T12_Time_allarme", &ML::T12_Time_allarme)
            .number("T14_Time_delay_man", &ML::T14_Time_delay_man);
        break;
    case 24:
        k.number("CLx0", &ML::CLx0)
            .number("CLx1", &ML::CLx1)
            .number("CLx4", &ML::CLx4)
            .number("CLx5P1", &ML::CLx5P1)
            .number("CLx5P2", &ML::CLx5P2)
            .number("CLx5", &ML::CLx5)
            .number("CLx7", &ML::CLx7)
            .number("CLx9", &ML::CLx9)
            .number("CPER", &ML::CPER)
            .number("CVx1", &ML::CVx1);
        break;
    default:
        break;
    }
}

// The section builder and the presence test both take the name from these constants, so what is
// looked for in a file is what the writer puts there.
const QString kRtcBase = QStringLiteral("RTC_EVENTS%");
const QString kValveBase = QStringLiteral("MISCELATRICE%");

// The weekday and the command are bound with name tables, the hour and minute as plain numbers.
// The number is not checked here: outside the arrays the keys would point at scratch records, so
// the callers test the range first.
SetupSection rtc_section(int number)
{
    using R = T_Evento_RTC;
    SetupSection s = numbered(kRtcBase, number);
    keys_of(s, Evento_RTC, file_Evento_RTC, number)
        .number("HH", &R::HH)
        .number("MM", &R::MM)
        .name("Day_of_week", &R::Day_of_week, enum_giorni)
        .name("CMD", &R::CMD, enum_CMD_RTC);
    return s;
}

// Every valve key but the two modes, which share the first register.
SetupSection valve_section(int number)
{
    using R = T_Valvola_miscelatrice;
    SetupSection s = numbered(kValveBase, number);
    keys_of(s, RS485_Valvole_Miscelatrici, file_RS485_Valvole_Miscelatrici, number)
        .number("THM_miscelatr", &R::THM_miscelatr)
        .number("THX_miscelatr", &R::THX_miscelatr)
        .number("KP1_pendenza", &R::KP1_pendenza)
        .number("KG_corr_day", &R::KG_corr_day)
        .number("KN_corr_night", &R::KN_corr_night)
        .number("THV_miscelatr", &R::THV_miscelatr)
        .number("TV0_Time_Regolaz", &R::TV0_Time_Regolaz)
        .number("TV1_miscelatr", &R::TV1_miscelatr);
    return s;
}

// Builds the whole text first and passes it on in a single append, with the blank lines at its end
// to part it from whatever is appended next. The result is that of scrivi_setup; who names the
// calling function.
bool append_numbered(const SetupTarget& path, const QList<SetupSection>& sections, int blank_lines, const char* who,
                     bool no_data = false)
{
    IniWriter out;
    scrivi_sezioni(out, sections, no_data);
    for (int i = 0; i < blank_lines; ++i)
        out.line(QString());
    return scrivi_setup(path, out, SetupWrite::Append, who);
}

// True means the caller must stop. The bound last is itself allowed: with last 0, as for the
// compact recipe, only index 0 passes.
bool index_refused(int index, int last, const char* who)
{
    if (index >= 0 && index <= last)
        return false;
    write_log_program(QString::fromLatin1(who) + QStringLiteral("() ERROR: index ") + QString::number(index) +
                      QStringLiteral(" outside 0..") + QString::number(last) + QStringLiteral(", nothing written"));
    return true;
}

// Here the number counts from 1 while last_slot is an index from 0, hence the + 1: a last_slot of
// 10 lets 1 to 11 through. IMPORT_miscelatrice subscripts its array with number - 1 and relies on
// this test.
bool number_refused(int number, int last_slot, const char* who)
{
    if (number >= 1 && number <= last_slot + 1)
        return false;
    write_log_program(QString::fromLatin1(who) + QStringLiteral("() number ") + QString::number(number) +
                      QStringLiteral(" outside 1..") + QString::number(last_slot + 1) +
                      QStringLiteral(", section skipped"));
    return true;
}

// Both recipe writers ask here, so ordinary and compact files get the same spacing.
int blank_lines_after(int code)
{
    return code == 22 ? 2 : 1;
}

} // namespace

QString nome_sezione_ricetta(int code)
{
    // Ordered by code, entry 0 being code 20 and entry 8 code 28. The range test below must come
    // before the subscript and must follow any change in the list's length.
    static const char* const names[] = {"RICETTE_COMBURENTE%", "RICETTE_SECONDARIA%", "RICETTE_ASPIRAZIONE%",
                                        "RICETTE_TEMPI%",      "RICETTE_COCLEA1%",    "RICETTE_COCLEA2%",
                                        "RICETTE_PID_VENT%",   "RICETTE_PID_COCLEE%", "RICETTE_PID_GEN%"};
    if (code < 20 || code > 28)
        return {};
    return QString::fromLatin1(names[code - 20]);
}

// Gives a list of one section, or an empty list that EXPORT_ricetta takes as a refusal. Only the
// code is tested here; the number is left to the callers.
QList<SetupSection> sezione_ricetta(int code, int number)
{
    if (nome_sezione_ricetta(code).isEmpty())
        return {};
    SetupSection s = numbered(nome_sezione_ricetta(code), number);
    recipe_keys(s, code, number);
    return {s};
}

QList<SetupSection> sezione_ricetta_ML(int code)
{
    // This test is narrower than the one in nome_sezione_ricetta: code 21, say, has a name there
    // but no keys in recipe_keys_ML, and would otherwise yield a section without keys.
    if (code != 20 && code != 22 && code != 23 && code != 24)
        return {};
    SetupSection s = numbered(nome_sezione_ricetta(code), 1);
    recipe_keys_ML(s, code);
    return {s};
}

// Index 0 with code 20 becomes section "RICETTE_COMBURENTE%1". Both refusals come before the
// append, so a bad index or code leaves the file as it was. Only the index is logged here; a code
// without a section just returns false.
bool EXPORT_ricetta(const SetupTarget& path, qint16 index, qint16 code, bool no_data)
{
    if (index_refused(index, kRicetteLast, "EXPORT_ricetta"))
        return false;
    const QList<SetupSection> s = sezione_ricetta(code, index + 1);
    if (s.isEmpty())
        return false;
    return append_numbered(path, s, blank_lines_after(code), "EXPORT_ricetta", no_data);
}

bool EXPORT_ricetta_ML(const SetupTarget& path, qint16 index, qint16 code)
{
    // There is one compact record, so 0 is the only valid index, and the index plays no further
    // part.
    if (index_refused(index, 0, "EXPORT_ricetta_ML"))
        return false;
    const QList<SetupSection> s = sezione_ricetta_ML(code);
    if (s.isEmpty())
        return false;
    return append_numbered(path, s, blank_lines_after(code), "EXPORT_ricetta_ML");
}

bool EXPORT_rtc_event(const SetupTarget& path, qint16 index)
{
    // No event past those below the clock's registers goes into a file.
    if (index_refused(index, kClockEventRoom - 1, "EXPORT_rtc_event"))
        return false;
    return append_numbered(path, {rtc_section(index + 1)}, 1, "EXPORT_rtc_event");
}

// Does not go through append_numbered, because its first two keys are halves of one register and
// have no entry in the key table.
bool EXPORT_miscelatrice(const SetupTarget& path, qint16 index)
{
    if (index_refused(index, kValvoleLast, "EXPORT_miscelatrice"))
        return false;
    // The subscript is unchecked and depends on the refusal above.
    const qint16 modes = RS485_Valvole_Miscelatrici[static_cast<std::size_t>(index)].VM0_PMP_modo;
    const SetupSection rest = valve_section(index + 1);
    IniWriter out;
    out.section(rest.name);
    // A register without data has no bytes either: both modes are no data.
    const auto mode = [modes](int byte, const TextTable& names) {
        return enum_string_or_number(modes == kNoData ? kNoData : get_byte(modes, byte), names);
    };
    // Byte 0 of the register is the valve mode and byte 1 the pump mode; IMPORT_miscelatrice has
    // to join them in the same places.
    out.value(QStringLiteral("VM0_modo"), mode(0, enum_VM0));
    out.value(QStringLiteral("PMP_modo"), mode(1, enum_PMP));
    // Values come from the controller's side of each key and are written as plain numbers. A key
    // bound with a name table in valve_section would lose its names here, so such a key needs its
    // own handling like the modes above.
    for (const SetupKey& k : rest.keys)
        out.value(k.key, testo_numero(*k.live));
    out.line(QString());
    return scrivi_setup(path, out, SetupWrite::Append, "EXPORT_miscelatrice");
}

void IMPORT_ricetta(qint16 number, qint16 code)
{
    // The code is tested first, so one without a section returns with no log line, and a number
    // out of range is logged only for a valid code. The number goes on unchanged, since sections
    // count from 1 as well.
    if (nome_sezione_ricetta(code).isEmpty() || number_refused(number, kFileRicetteLast, "IMPORT_ricetta"))
        return;
    leggi_sezioni(sezione_ricetta(code, number), "IMPORT_ricetta");
}

// One part is enough: a file with only "RICETTE_TEMPI%4" holds recipe 4. True therefore does not
// mean that all nine sections are there.
bool ricetta_nel_file(int number)
{
    for (int code = 20; code <= 28; ++code) {
        if (sezione_presente(nome_sezione_ricetta(code) + QString::number(number)))
            return true;
    }
    return false;
}

// The number is not tested against the import's room, so an event past kClockEventRoom can be
// reported as present although IMPORT_rtc_event refuses it.
bool evento_rtc_nel_file(int number)
{
    return sezione_presente(kRtcBase + QString::number(number));
}

bool valvola_nel_file(int number)
{
    return sezione_presente(kValveBase + QString::number(number));
}

void IMPORT_ricetta_ML(qint16 code)
{
    leggi_sezioni(sezione_ricetta_ML(code), "IMPORT_ricetta_ML");
}

void IMPORT_rtc_event(qint16 number)
{
    if (number_refused(number, kClockEventRoom - 1, "IMPORT_rtc_event"))
        return;
    leggi_sezioni({rtc_section(number)}, "IMPORT_rtc_event");
}

// Reads the two modes by hand and joins them into the first register, then lets leggi_sezioni fill
// the other fields from the key table.
void IMPORT_miscelatrice(qint16 number)
{
    if (number_refused(number, kFileValvoleLast, "IMPORT_miscelatrice"))
        return;
    const SetupSection rest = valve_section(number);
    const QString off = get_enum_string(0, enum_VM0);
    const int valve_mode = enum_index_or_number(campo_setup(rest.name, QStringLiteral("VM0_modo"), off), enum_VM0);
    const int pump_mode = enum_index_or_number(campo_setup(rest.name, QStringLiteral("PMP_modo"), off), enum_PMP);
    T_Valvola_miscelatrice& slot = file_RS485_Valvole_Miscelatrici[static_cast<std::size_t>(number - 1)];
    // Each mode is one byte of the register: a name not in its table, the
    // no-data marker or a number outside 0-255 leaves the register no data.
    const auto byte = [](int v) { return v >= 0 && v <= 255; };
    // Both modes must fit, since a register can be marked as no data only as a whole: valve mode 1
    // with pump mode 300 loses the valve mode too.
    if (!byte(valve_mode) || !byte(pump_mode)) {
        write_log_program(QStringLiteral("IMPORT_miscelatrice() ERROR: [") + rest.name +
                          QStringLiteral("] valve or pump mode not in its table, first register read as -32000"));
        slot.VM0_PMP_modo = kNoData;
    } else {
        // The casts lose nothing, as both values have just been found within 0 to 255. Pump first
        // and valve second is the order that must match the bytes EXPORT_miscelatrice takes apart.
        slot.VM0_PMP_modo = bytes_to_int(static_cast<quint8>(pump_mode), static_cast<quint8>(valve_mode));
    }
    // Runs even when the modes were refused: a bad mode costs only the first register, not the
    // rest of the valve.
    leggi_sezioni({rest}, "IMPORT_miscelatrice");
}
