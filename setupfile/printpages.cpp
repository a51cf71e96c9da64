/*
 * Prints the opening pages of the setup onto a line printer, turning stored records into headings,
 * KEY=value lines and parameter tables. The tables pair a printed code and a label with a pointer
 * to the record field, a number or name format and two limit texts, so the generic row printer can
 * work from data alone. Pages that show labels first load a label set, because label_text is given
 * no set and depends on the one loaded last. The clock and valve pages take a zero-based index,
 * check it before touching the printer and report failure to the caller. Nothing here chooses
 * between controller and file: print_identity brings the controller's identity into the imported
 * header's layout, and from then on the pages treat both alike.
 */
#include "setupfile/printpages.h"

#include "core/conversions.h"
#include "core/enumnames.h"
#include "core/makers.h"
#include "core/vocabulary.h"
#include "link/identity.h"
#include "link/registermap.h"
#include "setupfile/printframe.h"

#include <algorithm>
#include <array>

namespace {

// True becomes -1, not 1, because the readers of the header compare with -1: a stored 1 would make
// true_false print "=False".
qint16 flag(bool on) {
    return on ? -1 : 0;
}

// Only exactly -1 counts as true. An imported 0 and an imported -32000 both print "=False", so an
// absent flag looks like one that is off.
QString true_false(const char* name, qint16 value) {
    return QLatin1String(name) + (value == -1 ? QStringLiteral("=True") : QStringLiteral("=False"));
}

// Elements 0 to 3 are printed from left to right. Chaining arg is sound here because the inserted
// texts are plain numbers and can't introduce a new % marker for the next call to replace.
QString address(const T_indirizzo_IP& ip) {
    return QStringLiteral("%1.%2.%3.%4").arg(ip[0]).arg(ip[1]).arg(ip[2]).arg(ip[3]);
}

using ImpostazioniRow = ParmRow<T_config_Impostazioni>;
using TemperatureRow = ParmRow<T_config_temperature>;
using ValveRow = ParmRow<T_Valvola_miscelatrice>;
using I = T_config_Impostazioni;
using T = T_config_temperature;
using V = T_Valvola_miscelatrice;

// clang-format off
// The rows after R1. S00 is always a pressure and prints no limits, like the
// presets when they are pressures.
const std::array<ImpostazioniRow, 5> kImpostazioniRows{{
    {"A2", {"Temperature", "Pompa1", "A2 Temperatura ON pompa 1:"}, &I::Pompa1, scaled(1, "°C"), "30", "80"},
    {"A1", {"Temperature", "TH_caldaia", "A1 Temperatura set caldaia:"}, &I::TH_caldaia, scaled(1, "°C"), "F40", "F41"},
    {"LNG", {"VARIE", "Language", "Lingua:"}, &I::Language, names(&enum_Language), "", ""},
    {"S00", {"Temperature", "S00_Pressione_caldaia", "S00 Pressione caldaia:"}, &I::S00_Press_lavoro,
     scaled(0.1F, "Bar"), "", ""},
    {"A3", {"Temperature", "A3_Pompa_ricircolo", "A3 Temperatura OFF pompa ricircolo:"}, &I::A3_Pompa_ricircolo,
     scaled(1, "°C"), "30", "80"},
}};

// Shared by the two preset tables below, so a preset keeps the same label whether it is printed as
// a pressure or as a temperature.
constexpr LabelRef kPresetLabels[4] = {
    {"Temperature", "Preset1_A01_S00", "PS1 Preimpostazione 1:"},
    {"Temperature", "Preset2_A01_S00", "PS2 Preimpostazione 2:"},
    {"Temperature", "Preset3_A01_S00", "PS3 Preimpostazione 3:"},
    {"Temperature", "Preset4_A01_S00", "PS4 Preimpostazione 4:"},
};

// A steam boiler's presets are pressures without limits, any other boiler's
// temperatures between the boiler limits.
const std::array<ImpostazioniRow, 4> kPresetRowsSteam{{
    {"PS1", kPresetLabels[0], &I::Preset_1, scaled(0.1F, "bar"), "", ""},
    {"PS2", kPresetLabels[1], &I::Preset_2, scaled(0.1F, "bar"), "", ""},
    {"PS3", kPresetLabels[2], &I::Preset_3, scaled(0.1F, "bar"), "", ""},
    {"PS4", kPresetLabels[3], &I::Preset_4, scaled(0.1F, "bar"), "", ""},
}};
// F40 and F41 are printed as codes, not replaced by their values; the reader finds the values in
// the rows of those names on the temperature page. The factor is 1 here and 0.1 in the steam
// table, so a stored 75 reads 75 °C here and 7.5 bar there.
const std::array<ImpostazioniRow, 4> kPresetRowsTemperature{{
    {"PS1", kPresetLabels[0], &I::Preset_1, scaled(1, "°C"), "F40", "F41"},
    {"PS2", kPresetLabels[1], &I::Preset_2, scaled(1, "°C"), "F40", "F41"},
    {"PS3", kPresetLabels[2], &I::Preset_3, scaled(1, "°C"), "F40", "F41"},
    {"PS4", kPresetLabels[3], &I::Preset_4, scaled(1, "°C"), "F40", "F41"},
}};

// The order of the general-parameters window, not the register order; F29
// carries the label that window gives it.
const std::array<TemperatureRow, 14> kTemperatureRows{{
    {"F16", {"Temperature", "F16_TH_Fumi_off", "F16 Temperatura fumi OFF:"}, &T::F16_TH_Fumi_off, scaled(1, "°C"), "30",
     "F18 - 10°"},
    {"F18", {"Temperature", "F18_TH_Fumi_on", "F18 Temperatura fumi ON:"}, &T::F18_TH_Fumi_on, scaled(1, "°C"),
     "F16 + 10°C", "F21"},
    {"F19", {"Temperature", "F19_TH_Fumi_Delta", "F19 Delta Temp.start freddo:"}, &T::F19_TH_Fumi_Delta,
     scaled(1, "°C"), "0°C", "60°C"},
    {"F21", {"Temperature", "F21_TH_Fumi_fast", "F21 Temperatura fumi Fast:"}, &T::F21_TH_Fumi_fast, scaled(1, "°C"),
     "F18", "F22 - 20°"},
    {"F22", {"Temperature", "F22_TH_Fumi_max", "F22 Temperatura fumi MAX:"}, &T::F22_TH_Fumi_max, scaled(1, "°C"),
     "F21 + 20°", "900"},
    {"A04", {"Temperature", "A04_TH_Caldaia_sicur", "A04 Temperatura caldaia sicurezza:"}, &T::A04_TH_Caldaia_sicur,
     scaled(1, "°C"), "40", "90"},
    {"A05", {"Temperature", "A05_Delta_modulazione", "A05 Delta modulazione:"}, &T::A05_Delta_modulazione,
     scaled(1, "°C"), "0", "15"},
    {"A10", {"Temperature", "A10_Delta_pompe", "A10 Isteresi ON/OFF pompe:"}, &T::A10_Delta_pompe, scaled(1, "°C"),
     "0", "15"},
    {"A06", {"Temperature", "A06_TH_Caldaia_alarm", "A06 temperatura caldaia allarme:"}, &T::A06_TH_Caldaia_alarm,
     scaled(1, "°C"), "90", "95"},
    {"F40", {"Temperature", "F40_TH_Caldaia_min", "F40 Th caldaia MIN:"}, &T::F40_TH_Caldaia_min, scaled(1, "°C"),
     "40", "70"},
    {"F41", {"Temperature", "F41_TH_Caldaia_max", "F41 Th caldaia MAX:"}, &T::F41_TH_Caldaia_max, scaled(1, "°C"),
     "71", "85"},
    {"FF1", {"Temperature", "FF1_TEST_Fiamma_on", "TF Test fiamma:"}, &T::FF1_TEST_Fiamma_on, names(&enum_OFF_ON),
     "Off", "On"},
    {"F28", {"Temperature", "F28_TH_Fiamma_on", "F28 Temperatura fiamma ON:"}, &T::F28_TH_Fiamma_on, scaled(1, "°C"),
     "150", "900"},
    {"F29", {"Temperature", "F29_TH_Fiamma_fast", "F31 Temperatura fiamma Fast:"}, &T::F29_TH_Fiamma_fast,
     scaled(1, "°C"), "150", "900"},
}};
const std::array<ParmBlock<T_config_temperature>, 1> kTemperature{{
    {{"", {"Temperature", "Frame_impostazioni", "Temperature"}, true}, kTemperatureRows},
}};

// VM0 and PMP read the same register, one from each byte: a stored 258 (1 × 256 + 2) gives mode 2
// for VM0 and mode 1 for PMP. Without the byte choice both names would be looked up with 258. The
// rows that name no part take the whole register, so a TV1 with time 3 and factor 5 prints as 773.
const std::array<ValveRow, 10> kValveRows{{
    {"VM0", {"MIXVALVE", "VM0_modo", "Modo operativo:"}, &V::VM0_PMP_modo, names(&enum_VM0), "", "",
     RegisterPart::LowByte},
    {"PMP", {"MIXVALVE", "MOD_pumps", "MP modo pompe gemellate:"}, &V::VM0_PMP_modo, names(&enum_PMP), "", "",
     RegisterPart::HighByte},
    {"THM", {"MIXVALVE", "THM_miscelatr", "THM Temperatura MIN uscita:"}, &V::THM_miscelatr, integer(), "5", "30"},
    {"THX", {"MIXVALVE", "THX_miscelatr", "THX Temperatura MAX uscita:"}, &V::THX_miscelatr, integer(), "30", "80"},
    {"KP1", {"MIXVALVE", "KP1_pendenza", "KP1 pendenza:"}, &V::KP1_pendenza, integer(), "0", "30"},
    {"KG", {"MIXVALVE", "KG_corr_day", "KG Correzione giorno:"}, &V::KG_corr_day, integer(), "-10", "50"},
    {"KN", {"MIXVALVE", "KN_corr_night", "KN Correzione notte:"}, &V::KN_corr_night, integer(), "-30", "30"},
    {"THV", {"MIXVALVE", "THV_miscelatr", "THV temperatura uscita fissa:"}, &V::THV_miscelatr, integer(), "", ""},
    {"TV0", {"MIXVALVE", "TV0_Time_Regolaz", "TV0 tempo lavoro (500msec) regolazione:"}, &V::TV0_Time_Regolaz,
     integer(), "1", "6"},
    // The whole register, as the setup file holds it: twin-pump time × 256 plus the factor.
    {"TV1", {"MIXVALVE", "TV1_miscelatr", "TV1 fattore moltiplicativo per la pausa regolazione:"},
     &V::TV1_miscelatr, integer(), "1", "10"},
}};
// clang-format on

} // namespace

// The result is a separate record filled once, so pages that receive it keep showing the same
// identity even if the controller's record changes later. Fields that aren't assigned here keep
// the defaults of T_header_parm.
T_header_parm print_identity(const info_scheda& identity) {
    T_header_parm h;
    h.SERIAL = identity.serial;
    h.FW_VER = identity.Firmware_ver;
    h.FW_MODBUS = identity.Modbus_protocol_ver;
    h.HW_REW = identity.tipo_scheda;
    h.MAX_EVENTI = identity.MAX_EVENTI;
    h.MAX_LOG_DATI = identity.MAX_LOG_DATI;
    h.MAX_RICETTE = identity.MAX_RICETTE;
    h.MAX_VALV_MISCEL = identity.MAX_VALV_MISCEL;
    h.MAX_RTC_PROG = identity.MAX_RTC_PROG;
    // The capabilities need converting because the source holds them as true or false, while
    // PRINT_header tests for -1 and PRINT_impostazioni for non-zero.
    h.PID_SUPPORTED = flag(identity.PID_SUPPORTED);
    h.SOLAR_SUPPORTED = flag(identity.SOLAR_SUPPORTED);
    h.VALV_MISCEL_SUPPORTED = flag(identity.VALV_MISCEL_SUPPORTED);
    h.ZENTA_SUPPORTED = flag(identity.ZENTA_SUPPORTED);
    h.STEAM_SUPPORTED = flag(identity.STEAM_SUPPORTED);
    h.CUST_ID = identity.costruttore;
    h.BOIL_ID = identity.modello;
    return h;
}

// The keys before the equals signs are fixed text and stay the same in every language; only the
// heading goes through the labels. The valve, recipe and event lists must arrive ready to print,
// since they are appended unchanged.
void PRINT_header(LinePrinter& printer, const T_header_parm& identity, const QString& valves,
                  const QString& recipes, const QString& events, const QString& variant) {
    // Must come before label_text: the FORM/form_caption pair is also used by the network and
    // valve pages, and the loaded set decides whose caption it yields.
    load_labels_with_variant(QStringLiteral("pargen"), variant);
    print_heading(printer, label_text({"FORM", "form_caption", "Parametri generali"}), false);
    printer.line(QStringLiteral("SERIAL=") + identity.SERIAL);
    printer.line(QStringLiteral("FW_VER=") + identity.FW_VER);
    printer.line(QStringLiteral("FW_MODBUS=") + identity.FW_MODBUS);
    printer.line(true_false("PID_SUPPORTED", identity.PID_SUPPORTED));
    printer.line(true_false("SOLAR_SUPPORTED", identity.SOLAR_SUPPORTED));
    // The maximum and the list of valves make sense only with the capability, so they are printed
    // for -1 alone. Any other value takes the else branch, which passes a literal 0 and prints
    // "=False".
    if (identity.VALV_MISCEL_SUPPORTED == -1) {
        printer.line(true_false("VALV_MISCEL_SUPPORTED", -1));
        printer.line(QStringLiteral("MAX_VALV_MISCEL=") + QString::number(identity.MAX_VALV_MISCEL));
        printer.line(QStringLiteral("VMISC_PRESENTI=") + valves);
    } else {
        printer.line(true_false("VALV_MISCEL_SUPPORTED", 0));
    }
    printer.line(true_false("ZENTA_SUPPORTED", identity.ZENTA_SUPPORTED));
    // Unlike the other capabilities, steam gets no "=False" line: for any value but -1 the line is
    // left out.
    if (identity.STEAM_SUPPORTED == -1)
        printer.line(true_false("STEAM_SUPPORTED", -1));
    // The revision is stored as a number and looked up in tipi_dispositivo, so the page shows the
    // board's name.
    printer.line(QStringLiteral("Hardware revision=") + get_enum_string(identity.HW_REW, tipi_dispositivo));
    printer.line(QStringLiteral("MAX RICETTE=") + QString::number(identity.MAX_RICETTE));
    printer.line(QStringLiteral("RICETTE PRESENTI=") + recipes);
    printer.line(QStringLiteral("MAX RTC PROGRAMS=") + QString::number(identity.MAX_RTC_PROG));
    printer.line(QStringLiteral("RTC PRESENTI=") + events);
}

// The first parameter is called lan because one called address would hide the address() helper
// that the lambda below relies on.
void PRINT_network(LinePrinter& printer, const T_config_LAN_config& lan, const T_config_server& server) {
    load_labels_fixed(QStringLiteral("network"));
    print_heading(printer, label_text({"FORM", "form_caption", "Configurazione scheda Ethernet"}), false);
    // Addresses of records that were not sent print as no data, as the
    // numbers beside them do.
    const bool sent = network_records_sent(server);
    // One test on the server record decides for the addresses of both records. When it fails, the
    // five address lines show the kNoData number instead of four parts joined by dots.
    const auto shown = [sent](const T_indirizzo_IP& ip) { return sent ? address(ip) : QString::number(kNoData); };
    printer.line(QStringLiteral("IP ADDRESS=") + shown(lan.IP_ADDRESS));
    printer.line(QStringLiteral("IP NETMASK=") + shown(lan.IP_NETMASK));
    printer.line(QStringLiteral("IP GATEWAY=") + shown(lan.IP_GATEWAY));
    printer.line(QStringLiteral("IP Server NTP=") + shown(server.IP_NTP_SRV));
    printer.line(QStringLiteral("TIME ZONE=") + QString::number(server.TIME_ZONE));
    printer.line(QStringLiteral("IP SQL SERVER=") + shown(server.IP_SQL_SRV));
    printer.line(QStringLiteral("PORT SQL UDP=") + QString::number(server.PORT_SQL_UDP));
    printer.line(QStringLiteral("PORT SQL REFR=") + QString::number(server.PORT_SQL_REFR));
}

// The R1 row is written by hand, outside the tables, because its value is shifted by one and its
// upper limit comes from the identity, which a fixed table row can't express.
void PRINT_impostazioni(LinePrinter& printer, const T_header_parm& identity,
                        const T_config_Impostazioni& record, const QString& variant) {
    load_labels_with_variant(QStringLiteral("pargen"), variant);
    print_heading(printer, label_text({"Temperature", "Frame_temperature", "Impostazioni funzionamento"}),
                  true);
    print_parm_header(printer);
    // The stored recipe counts from 0 and the printed one from 1: with MAX_RICETTE at 10, a stored
    // 0 prints as 1 and a stored 9 as 10, which fits the printed limits 1 and 10.
    print_parm_row(printer, QStringLiteral("R1"), label_text({"Temperature", "Ricetta", "Ricetta in uso:"}),
                   QString::number(record.ricetta + 1), QStringLiteral("1"),
                   QString::number(identity.MAX_RICETTE));
    print_rows<T_config_Impostazioni>(printer, kImpostazioniRows, record);
    // Both -1 and an imported -32000 select the pressure rows; only 0 selects temperatures. The
    // two tables must keep the same number of rows, since arrays of different sizes are different
    // types and the conditional would no longer compile.
    print_rows<T_config_Impostazioni>(
        printer, identity.STEAM_SUPPORTED != 0 ? kPresetRowsSteam : kPresetRowsTemperature, record);
    // Drawn once, after the presets, so that R1, the fixed rows and the presets read as one table.
    print_rule(printer);
}

// Heading and rows both come from the block table. This page also shows F40 and F41, the values
// that the preset limits refer to by code.
void PRINT_temperature(LinePrinter& printer, const T_config_temperature& record, const QString& variant) {
    load_labels_with_variant(QStringLiteral("pargen"), variant);
    print_blocks<T_config_temperature>(printer, kTemperature, record);
}

// Prints a single row without heading or labels, so the caller calls it once per event. The usable
// range ends at the smaller of the array size and kClockEventRoom: with 20 events and room for 16,
// index 15 would be the last accepted.
bool PRINT_rtc_event(LinePrinter& printer, int index, std::span<const T_Evento_RTC> events) {
    // No event past those below the clock's registers is printed.
    if (!index_within("PRINT_rtc_event", index, std::min<std::size_t>(events.size(), kClockEventRoom)))
        return false;
    // The font is set again for each row, because whatever was printed before may have left
    // another size or style in force.
    printer.set_font_size(10);
    printer.set_bold(false);
    printer.set_italic(false);
    const T_Evento_RTC& event = events[static_cast<std::size_t>(index)];
    // Events are numbered from 1 on paper, so index 0 prints as event 1. Day and command are
    // stored as numbers and turned into names here.
    print_rtc_row(printer, static_cast<qint16>(index + 1), event.HH, event.MM,
                  shown_name(event.Day_of_week, STR_giorni_SETT), shown_name(event.CMD, STR_funzione_orologio));
    return true;
}

// The index is checked before the labels are loaded, so a refused call changes neither the paper
// nor the label set. The check also guards the array access at the end, which has none of its own.
bool PRINT_miscelatrice(LinePrinter& printer, int index, std::span<const T_Valvola_miscelatrice> valves) {
    if (!index_within("PRINT_miscelatrice", index, valves.size()))
        return false;
    load_labels_fixed(QStringLiteral("MixValve"));
    // The heading is assembled by hand because it carries the valve's number, counted from 1:
    // index 1 with the default caption gives "Valvole miscelatrici n.2:".
    print_heading(printer,
                  label_text({"FORM", "form_caption", "Valvole miscelatrici"}) + QStringLiteral(" n.") +
                      QString::number(index + 1) + QLatin1Char(':'),
                  true);
    print_parm_header(printer);
    print_rows<T_Valvola_miscelatrice>(printer, kValveRows, valves[static_cast<std::size_t>(index)]);
    return true;
}
