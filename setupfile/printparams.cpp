/*
 * Prints the remaining parameter pages from constant tables, with hardly any code per page. A row
 * ties a printed code and a label to a field of the record through a member pointer, and adds the
 * format and two limit texts; a block puts a heading over a group of rows. Each page function
 * loads its label set and then hands its blocks and the caller's record to print_blocks. That
 * order matters, because labels are resolved against the set loaded last, a state shared with the
 * other pages. The limits are text for the reader: nothing here compares a value with them.
 */
#include "setupfile/printparams.h"

#include "core/enumnames.h"
#include "core/vocabulary.h"
#include "setupfile/printframe.h"

#include <array>

// The rows of each page in the order and with the labels of the parameter
// windows. The Agitatore silos block follows the previous rule line directly;
// the functional page's "Motor:" heading is the same in every language; the
// solar rows S10 to S13 take their labels from the window's keys
// S1_DTO_POMPA2 and the others; the climate page prints KKP1 from the key
// KP1_pendenza and keeps the window's default label of KKN. PR80 shows the
// sensor's display name, PI80 the setup file's value name.

namespace {

// clang-format off
const std::array<ParmRow<T_config_ausiliari>, 2> kAusiliariRows1{{
    {"P50", {"STELLARE", "P50_Pre_stellare", "P50 anticipo pre accensione:"}, &T_config_ausiliari::P50_Pre_stellare, scaled(1, "sec"), "0", "120"},
    {"P51", {"STELLARE", "P51_Post_stellare", "P51 ritardo post spegnimento:"}, &T_config_ausiliari::P51_Post_stellare, scaled(1, "sec"), "0", "120"},
}};
// Rows are grouped by device, not by number, which is why P59 to P61 stand here, ahead of P54 to
// P57 in later blocks. P61 is a choice from a name list, so it has no numeric range and its limits
// stay empty.
const std::array<ParmRow<T_config_ausiliari>, 5> kAusiliariRows2{{
    {"P52", {"SILOS", "P52_Lav_agitatore", "P52 Lavoro agitatore:"}, &T_config_ausiliari::P52_Lav_agitatore, scaled(1, "sec"), "0", "300"},
    {"P53", {"SILOS", "P53_Pau_agitatore", "P53 Pausa agitatore:"}, &T_config_ausiliari::P53_Pau_agitatore, scaled(1, "sec"), "0", "300"},
    {"P59", {"SILOS", "P59_ritardo_livello", "P59 Ritardo sensore livello:"}, &T_config_ausiliari::P59_ritardo_livello, scaled(1, "sec"), "0", "500"},
    {"P60", {"SILOS", "P60_Scuote_agitatore", "P60 Lavoro riserva:"}, &T_config_ausiliari::P60_Scuote_agitatore, scaled(1, "sec"), "0", "500"},
    {"P61", {"SILOS", "P61_Modo_riserva", "P61 Modo riserva:"}, &T_config_ausiliari::P61_Modo_riserva, names(&STR_RES_MODE), "", ""},
}};
// Work and pause times come in pairs for the phases 0, 5 and 11. The printed code and the label
// key differ by an x: GL0 is looked up as GLx0, so the key can't be derived from the code.
const std::array<ParmRow<T_config_ausiliari>, 6> kAusiliariRows3{{
    {"GL0", {"GRIGLIA", "GLx0", "GL0 Lavoro accensione:"}, &T_config_ausiliari::GLx0, scaled(1, "sec"), "0", "300"},
    {"GP0", {"GRIGLIA", "GPx0", "GP0 Pausa accensione:"}, &T_config_ausiliari::GPx0, scaled(1, "sec"), "0", "300"},
    {"GL5", {"GRIGLIA", "GLx5", "GL5 Lavoro PID/Normale:"}, &T_config_ausiliari::GLx5, scaled(1, "sec"), "0", "300"},
    {"GP5", {"GRIGLIA", "GPx5", "GP5 Pausa PID/Normale:"}, &T_config_ausiliari::GPx5, scaled(1, "sec"), "0", "300"},
    {"GL11", {"GRIGLIA", "GLx11", "GL11 Lavoro pulizia finale:"}, &T_config_ausiliari::GLx11, scaled(1, "sec"), "0", "300"},
    {"GP11", {"GRIGLIA", "GPx11", "GP11 Pausa pulizia finale:"}, &T_config_ausiliari::GPx11, scaled(1, "sec"), "0", "300"},
}};
// Work times are in seconds and pause times in minutes, both with factor 1: a stored 5 prints as 5
// sec in P54 and as 5 min in P55. The unit text is all that tells them apart, so it must follow
// the field when rows are moved or copied.
const std::array<ParmRow<T_config_ausiliari>, 6> kAusiliariRows4{{
    {"P54", {"CENERI", "P54_Lav_ceneri", "P54 Lavoro estrattore ceneri:"}, &T_config_ausiliari::P54_Lav_ceneri, scaled(1, "sec"), "0", "300"},
    {"P55", {"CENERI", "P55_Pau_ceneri", "P55 Pausa estrattore ceneri:"}, &T_config_ausiliari::P55_Pau_ceneri, scaled(1, "min"), "0", "300"},
    {"P63", {"CENERI", "P63_Lav_ceneri", "P63 Lavoro estrattore ceneri 2:"}, &T_config_ausiliari::P63_Lav_ceneri, scaled(1, "sec"), "0", "300"},
    {"P64", {"CENERI", "P64_Pau_ceneri", "P64 Pausa estrattore ceneri 2:"}, &T_config_ausiliari::P64_Pau_ceneri, scaled(1, "min"), "0", "300"},
    {"P65", {"CENERI", "P65_Lav_ceneri", "P65 Lavoro estrattore ceneri 3:"}, &T_config_ausiliari::P65_Lav_ceneri, scaled(1, "sec"), "0", "300"},
    {"P66", {"CENERI", "P66_Pau_ceneri", "P66 Pausa estrattore ceneri 3:"}, &T_config_ausiliari::P66_Pau_ceneri, scaled(1, "min"), "0", "300"},
}};
// Here both the interval and the cleaning time are in minutes, unlike the ash rows above, where
// the work time is in seconds. P62 prints a name from its list.
const std::array<ParmRow<T_config_ausiliari>, 3> kAusiliariRows5{{
    {"P56", {"SCAMBIATORE", "P56_Pau_Fascio_tubi", "P56 Intervallo pulizia:"}, &T_config_ausiliari::P56_Pau_Fascio_tubi, scaled(1, "min"), "0", "1000"},
    {"P57", {"SCAMBIATORE", "P57_Lav_Fascio_tubi", "P57 lavoro pulizia:"}, &T_config_ausiliari::P57_Lav_Fascio_tubi, scaled(1, "min"), "0", "120"},
    {"P62", {"SCAMBIATORE", "P62_Pulizia_notturna", "P62 orario pulizia:"}, &T_config_ausiliari::P62_Pulizia_notturna, names(&STR_P62_ExClean), "", ""},
}};
// The order of the entries is the order on paper. Heading and rows are matched only by standing in
// the same entry, and the third and fourth row arrays have the same type, so swapping them would
// compile and print grate times under the ash heading. The flag is false for the silo block alone,
// which has to follow the previous rule line directly.
const std::array<ParmBlock<T_config_ausiliari>, 5> kAusiliari{{
    {{"", {"STELLARE", "Frame_stellare", "Valvola stellare / Iniettore camera"}, true}, kAusiliariRows1},
    {{"", {"SILOS", "Frame_agitatore", "Agitatore silos"}, false}, kAusiliariRows2},
    {{"", {"GRIGLIA", "Frame_griglia_mobile", "Griglia mobile"}, true}, kAusiliariRows3},
    {{"", {"CENERI", "Frame_estrazione", "Estrazione ceneri"}, true}, kAusiliariRows4},
    {{"", {"SCAMBIATORE", "Frame_scambiatore", "Pulizia fascio tubiero e filtro fumi"}, true}, kAusiliariRows5},
}};

// The section in a label reference serves only to find the text: P9 is looked up under Temperature
// and K1 under VARIE, yet both print below the start/stop heading of their block. The array size
// is written out, so it has to change with the rows: one entry too many doesn't compile, while one
// too few leaves an empty row at the end of the table.
const std::array<ParmRow<T_parametri_funzionali>, 13> kFunzionaliRows1{{
    {"P2", {"START_STOP", "P2_Tentativi_accensione", "P2 Tentativi accensione:"}, &T_parametri_funzionali::P2_Tentativi_accensione, integer(), "1", "5"},
    {"P3", {"START_STOP", "P3_Modo_OFF_ta", "P3 Modo OFF TA:"}, &T_parametri_funzionali::P3_Modo_OFF_ta, names(&STR_modo_OFF), "", ""},
    {"P8", {"START_STOP", "P8_Spegnimento", "P8 Modo OFF:"}, &T_parametri_funzionali::P8_Spegnimento, names(&STR_modo_PULIZIA), "", ""},
    {"C1", {"START_STOP", "C1_RTC_enable", "C1 Chrono enable:"}, &T_parametri_funzionali::C1_RTC_enable, names(&STR_OFF_ON), "", ""},
    {"P23", {"START_STOP", "P23_Backup_caldaia", "P23 Backup Gas:"}, &T_parametri_funzionali::P23_Backup_caldaia, names(&STR_modo_BACKUP), "", ""},
    {"P9", {"Temperature", "P9_Time_TH_non_ON", "P9 Timer coclee PID low:"}, &T_parametri_funzionali::P9_Time_TH_non_ON, integer(), "5", "300"},
    {"K1", {"VARIE", "K1_Portata_oraria", "K1 Portata oraria pompa/vent L/h MC/h:"}, &T_parametri_funzionali::K1_Portata_oraria, integer(), "0", "32000"},
    {"GR1", {"VARIE", "GR1_save_grafici", "GR1 intervallo aggiornamento dati grafici:"}, &T_parametri_funzionali::GR1_save_grafici, integer(), "1", "10"},
    {"PT1", {"START_STOP", "PT1_modo_portello", "PT1 Modo portello:"}, &T_parametri_funzionali::PT1_modo_portello, names(&STR_PT1_modo_portello), "", ""},
    {"CM1", {"START_STOP", "CM1_CLOCK_mantenimento", "CM1 ingresso orologio:"}, &T_parametri_funzionali::CM1_CLOCK_mantenimento, names(&STR_CM1_CLOCK_mantenimento), "", ""},
    {"PC1", {"START_STOP", "PC1_modo_coclee", "PC1 Modo coclee:"}, &T_parametri_funzionali::PC1_modo_coclee, names(&lista_modo_uscite), "", ""},
    {"PC2", {"VARIE", "PC2_MinSPD_coclee", "PC2 velocità minima coclee:"}, &T_parametri_funzionali::PC2_MinSPD_coclee, integer(), "0", "100"},
    {"P10", {"BST_PID", "P10_PLC_PID_mode", "P10 Modo BST/PID:"}, &T_parametri_funzionali::P10_PLC_PID_mode, names(&STR_BST_PID), "", ""},
}};
// All four values are percentages with factor 1, so a stored 35 prints as 35 %. P30 takes its
// label from the Temperature section although it is printed with the fan rows.
const std::array<ParmRow<T_parametri_funzionali>, 4> kFunzionaliRows2{{
    {"P12", {"BST_PID", "P12_Min_Ventola", "P12 Stallo ventilatore comburente:"}, &T_parametri_funzionali::P12_Min_Ventola, scaled(1, "%"), "0", "100"},
    {"P13", {"BST_PID", "P13_Min_Aspirazione", "P13 Stallo ventilatore aspirazione:"}, &T_parametri_funzionali::P13_Min_Aspirazione, scaled(1, "%"), "0", "100"},
    {"P15", {"BST_PID", "P15_Min_Secondaria", "P15 Stallo vent secondaria:"}, &T_parametri_funzionali::P15_Min_Secondaria, scaled(1, "%"), "0", "100"},
    {"P30", {"Temperature", "P30_VxSalto", "P30 Velocità ventilatore salto:"}, &T_parametri_funzionali::P30_VxSalto, scaled(1, "%"), "0", "100"},
}};
// The second heading has null section and key, so there is nothing to look up and the third
// member, normally the default text, is the heading itself. Giving it a key would make it depend
// on the loaded label set.
const std::array<ParmBlock<T_parametri_funzionali>, 2> kFunzionali{{
    {{"", {"START_STOP", "Frame_modoStartStop", "Modo start/stop"}, true}, kFunzionaliRows1},
    {{"", {nullptr, nullptr, "Motor:"}, true}, kFunzionaliRows2},
}};

// L01 is stored in tenths: a stored 85 prints as 8.5 %. Its limits 0.5 and 21.0 are written in the
// printed unit, not in the stored one, and a new scaled row should do the same to stay comparable
// with its value.
const std::array<ParmRow<T_config_Sonde>, 5> kSondeRows1{{
    {"L00", {"LAMBDA", "L00_Lambda_mode", "L00 modo operativo:"}, &T_config_Sonde::L00_Lambda_mode, names(&STR_Lambda), "", ""},
    {"L01", {"LAMBDA", "L01_Set_o2", "L01 Set O2 riferimento:"}, &T_config_Sonde::L01_Set_o2, scaled(0.1F, "%"), "0.5", "21.0"},
    {"L03", {"LAMBDA", "L03_Range_primaria", "L03 Range regolazione primaria:"}, &T_config_Sonde::L03_Range_primaria, scaled(1, "%"), "0", "100"},
    {"L04", {"LAMBDA", "L04_Range_secondaria", "L04 Range regolazione secondaria:"}, &T_config_Sonde::L04_Range_secondaria, scaled(1, "%"), "0", "100"},
    {"L05", {"LAMBDA", "L05_Range_coclee", "L05 Range regolazione coclee:"}, &T_config_Sonde::L05_Range_coclee, scaled(1, "%"), "0", "100"},
}};
// The field names carry no L number, so this table is where L31 is tied to Kp, L32 to Ki and so
// on. The three coefficients print as stored, without scaling: a stored 50 appears as 50, and the
// label's (0,01) tells the reader that it means 0.50. L35 has a negative lower limit, because the
// output correction can go below zero.
const std::array<ParmRow<T_config_Sonde>, 6> kSondeRows2{{
    {"L31", {"LAMBDA", "L31_Kp", "L31 Coefficente Kp (0,01):"}, &T_config_Sonde::Kp, integer(), "0", "100"},
    {"L32", {"LAMBDA", "L32_Ki", "L32 Coefficente Ki (0,01):"}, &T_config_Sonde::Ki, integer(), "0", "200"},
    {"L33", {"LAMBDA", "L33_Kd", "L33 Coefficente Kd (0,01):"}, &T_config_Sonde::Kd, integer(), "0", "200"},
    {"L34", {"LAMBDA", "L34_Campionamento", "L34 Campionamento (200ms):"}, &T_config_Sonde::Campionamento, scaled(1, "x250ms"), "1", "100"},
    {"L35", {"LAMBDA", "L35_Limite_OUT_min", "L35 Limite MIN uscita:"}, &T_config_Sonde::Limite_OUT_min, scaled(1, "%"), "-100", "0"},
    {"L36", {"LAMBDA", "L36_Limite_OUT_max", "L36 Limite MAX uscita:"}, &T_config_Sonde::Limite_OUT_max, scaled(1, "%"), "0", "100"},
}};
// PR04 stands before PR01 on purpose, since the order is that of the window and not of the codes.
// The label key of PR80 begins with LB_, while the other rows use the name of their field as key.
// PR81 is an offset in millivolts and may be negative, from -300 to 300.
const std::array<ParmRow<T_config_Sonde>, 12> kSondeRows3{{
    {"PR00", {"PRESS_CAMERA", "PR00_Test_acc", "PR00 Test ChkUp:"}, &T_config_Sonde::PR00_Test_acc, names(&STR_PR00_prescam), "", ""},
    {"PR04", {"PRESS_CAMERA", "PR04_Set_press", "PR04 Set press.riferimento accensione:"}, &T_config_Sonde::PR04_Set_press, scaled(1, "pa"), "0", "200"},
    {"PR01", {"PRESS_CAMERA", "PR01_Set_press", "PR01 Set press.riferimento NOR/PID:"}, &T_config_Sonde::PR01_Set_press, scaled(1, "pa"), "0", "200"},
    {"PR02", {"PRESS_CAMERA", "PR02_Range_press", "PR02 Range pressione:"}, &T_config_Sonde::PR02_Range_press, scaled(1, "pa"), "3", "30"},
    {"PR03", {"PRESS_CAMERA", "PR03_aspira_adj", "PR03 Campionamento:"}, &T_config_Sonde::PR03_aspira_adj, scaled(1, "sec"), "1", "30"},
    {"PR30", {"PRESS_CAMERA", "PR30_Press_min", "PR30 Pressione MIN:"}, &T_config_Sonde::PR30_Press_min, scaled(1, "pa"), "1", "200"},
    {"PR31", {"PRESS_CAMERA", "PR31_Press_max", "PR31 Pressione MAX:"}, &T_config_Sonde::PR31_Press_max, scaled(1, "pa"), "100", "200"},
    {"PR40", {"PRESS_CAMERA", "PR40_Time_allar", "PR40 Ritardo errore pressione:"}, &T_config_Sonde::PR40_Time_allar, scaled(1, "sec"), "10", "900"},
    {"PR50", {"PRESS_CAMERA", "PR50_VAmin", "PR50 Vel.Aspirazione MIN:"}, &T_config_Sonde::PR50_VAmin, scaled(1, "%"), "0", "100"},
    {"PR51", {"PRESS_CAMERA", "PR51_VAmax", "PR51 Vel.Aspirazione MAX:"}, &T_config_Sonde::PR51_VAmax, scaled(1, "%"), "0", "100"},
    {"PR80", {"PRESS_CAMERA", "LB_PR80_Tipo_Sensore", "PR80 Tipo sensore:"}, &T_config_Sonde::PR80_Probe_type, names(&lista_sonde_press_camera), "", ""},
    {"PR81", {"PRESS_CAMERA", "PR81_Offset_sensore_0pa", "PR81 Offset sensore 0 pa:"}, &T_config_Sonde::PR81_Offset_sensore_0pa, scaled(1, "mV"), "-300", "300"},
}};
// The two pressures are stored in tenths of a bar, so a stored 15 prints as 1.5 Bar, with limits
// given in bar. The delay PI40 is in whole seconds and must keep factor 1.
const std::array<ParmRow<T_config_Sonde>, 4> kSondeRows4{{
    {"PI30", {"PRESS_IDRAULICA", "PI30_Press_min", "PI30 Pressione minima:"}, &T_config_Sonde::PI30_Press_min, scaled(0.1F, "Bar"), "0", "2.0"},
    {"PI31", {"PRESS_IDRAULICA", "PI31_Press_max", "PI31 Pressione massima:"}, &T_config_Sonde::PI31_Press_max, scaled(0.1F, "Bar"), "0.5", "20.0"},
    {"PI40", {"PRESS_IDRAULICA", "PI40_Time_allar", "PI40 Ritardo errore pressione:"}, &T_config_Sonde::PI40_Time_allar, scaled(1, "sec"), "0", "900"},
    {"PI80", {"PRESS_IDRAULICA", "PI80_Probe_type", "PI80 Tipo sensore:"}, &T_config_Sonde::PI80_Probe_type, names(&enum_PI80), "", ""},
}};
// The lambda rows are split into two tables whose headings share one label. The prefix sets the
// second apart: with the default text it reads "PID Sonda Lambda". The prefix carries its own
// trailing space, without which the words would run together.
const std::array<ParmBlock<T_config_Sonde>, 4> kSonde{{
    {{"", {"LAMBDA", "Frame_Lambda", "Sonda Lambda"}, true}, kSondeRows1},
    {{"PID ", {"LAMBDA", "Frame_Lambda", "Sonda Lambda"}, true}, kSondeRows2},
    {{"", {"PRESS_CAMERA", "Frame_pressometro", "Pressione camera combustione"}, true}, kSondeRows3},
    {{"", {"PRESS_IDRAULICA", "Frame_pressione_idraulica", "Pressione circuito idraulico"}, true}, kSondeRows4},
}};

// The member pointer alone decides which value is printed; code and label are just text beside it.
// That matters here because the field names lack the S numbers and resemble each other: S1 reads
// DTO, S10 DTO_POMPA2 and S12 DTO_POMPA3. A wrong pointer would still compile and print a
// believable temperature. S9 picks a name from a list, so it has no limits.
const std::array<ParmRow<T_config_Solare>, 12> kSolareRows1{{
    {"S1", {"SOLARE", "S1_DTO", "S1 Delta T ON:"}, &T_config_Solare::DTO, scaled(1, "°C"), "6", "15"},
    {"S2", {"SOLARE", "S2_DTF", "S2 Delta T OFF:"}, &T_config_Solare::DTF, scaled(1, "°C"), "1", "6"},
    {"S3", {"SOLARE", "S3_Temp_EM", "S3 Sol.HIGH temp:"}, &T_config_Solare::Temp_EM, scaled(1, "°C"), "120", "170"},
    {"S5", {"SOLARE", "S5_Temp_CMN", "S5 Sol.LOW temp:"}, &T_config_Solare::Temp_CMN, scaled(1, "°C"), "10", "60"},
    {"S6", {"SOLARE", "S6_Temp_CFR", "S6 Sol ICE temp:"}, &T_config_Solare::Temp_CFR, scaled(1, "°C"), "-5", "5"},
    {"S7", {"SOLARE", "S7_Temp_SMX", "S7 Temp.max boiler:"}, &T_config_Solare::Temp_SMX, scaled(1, "°C"), "45", "105"},
    {"S8", {"SOLARE", "S8_Temp_CALD", "S8 MIN reintegro:"}, &T_config_Solare::Temp_CALD, scaled(1, "°C"), "45", "95"},
    {"S9", {"SOLARE", "S9_Modo_reintegro", "S9 Modo reintegro:"}, &T_config_Solare::Modo_reintegro, names(&STR_modo_REINTEGRO), "", ""},
    {"S10", {"SOLARE", "S1_DTO_POMPA2", "S10 Delta T ON pompa 2 boiler:"}, &T_config_Solare::DTO_POMPA2, scaled(1, "°C"), "15", "40"},
    {"S11", {"SOLARE", "S2_DTF_POMPA2", "S11 Delta T OFF pompa 2 boiler:"}, &T_config_Solare::DTF_POMPA2, scaled(1, "°C"), "1", "15"},
    {"S12", {"SOLARE", "S1_DTO_POMPA3", "S12 Delta T ON pompa 3 puffer:"}, &T_config_Solare::DTO_POMPA3, scaled(1, "°C"), "15", "40"},
    {"S13", {"SOLARE", "S2_DTF_POMPA3", "S13 Delta T OFF pompa 3 puffer:"}, &T_config_Solare::DTF_POMPA3, scaled(1, "°C"), "1", "15"},
}};
// A single block still goes into an array, so that this page can use print_blocks in the same way
// as the pages with several.
const std::array<ParmBlock<T_config_Solare>, 1> kSolare{{
    {{"", {"SOLARE", "Frame_solare", "Solare"}, true}, kSolareRows1},
}};

// The slope and the day and night corrections repeat the limits of KP1, KG and KN on the
// mixing-valve page (0 to 30, -10 to 50, -30 to 30). The two tables are independent, so a changed
// range has to be entered in both. The corrections carry °C here and no unit there, while the
// slope is a bare number in both.
const std::array<ParmRow<T_RS485_Zentacontrol>, 7> kZentacontrolRows1{{
    {"KK0", {"ZENTA", "KK0_giorno", "KK0 Temperatura OFF giorno:"}, &T_RS485_Zentacontrol::KK0_giorno, scaled(1, "°C"), "0", "30"},
    {"KK1", {"ZENTA", "KK1_notte", "KK1 Temperatura OFF notte:"}, &T_RS485_Zentacontrol::KK1_notte, scaled(1, "°C"), "0", "30"},
    {"KKP1", {"ZENTA", "KP1_pendenza", "KP1 pendenza:"}, &T_RS485_Zentacontrol::KKP1_pendenza, integer(), "0", "30"},
    {"KKG", {"ZENTA", "KG_corr_day", "KG Correzione giorno:"}, &T_RS485_Zentacontrol::KKG_corr_day, scaled(1, "°C"), "-10", "50"},
    {"KKN", {"ZENTA", "KN_corr_night", "KG Correzione notte:"}, &T_RS485_Zentacontrol::KKN_corr_night, scaled(1, "°C"), "-30", "30"},
    {"TI00", {"ZENTA", "TI00_mode", "TI00 Modo Temp ambiente:"}, &T_RS485_Zentacontrol::TI00_mode, names(&STR_Temp_interna), "", ""},
    {"TI01", {"ZENTA", "TI01_temp", "TI01 Temp ambiente:"}, &T_RS485_Zentacontrol::TI01_temp, scaled(1, "°C"), "10", "30"},
}};
// The heading is the caption of the window, found under the same section and key as the captions
// of the board, network and valve pages. It comes out right only while the Zentac label set is
// loaded.
const std::array<ParmBlock<T_RS485_Zentacontrol>, 1> kZentacontrol{{
    {{"", {"FORM", "form_caption", "ZentaControl"}, true}, kZentacontrolRows1},
}};
// clang-format on

} // namespace

// The record may come from the controller or from the imported file; the type is the same, so the
// function needn't know which.
void PRINT_ausiliari(LinePrinter& printer, const T_config_ausiliari& record, const QString& variant) {
    // Loaded again even if the previous page used the same set, because the network, valve or
    // climate page may have been printed in between and left its own labels behind.
    load_labels_with_variant(QStringLiteral("pargen"), variant);
    print_blocks<T_config_ausiliari>(printer, kAusiliari, record);
}

// The variant selects among the pargen labels and has to be the one that belongs to the source
// being printed; the record doesn't carry it, so the caller passes it in.
void PRINT_funzionali(LinePrinter& printer, const T_parametri_funzionali& record, const QString& variant) {
    load_labels_with_variant(QStringLiteral("pargen"), variant);
    // Prints the start/stop block first and the motor block after it. Only the first heading
    // depends on the labels just loaded, but the rows of both blocks do.
    print_blocks<T_parametri_funzionali>(printer, kFunzionali, record);
}

// Hands over 27 rows in four blocks. No block is dropped here on account of the operating modes in
// L00 or PR00, so the settings of a sensor that is switched off are passed on as well.
void PRINT_sonde(LinePrinter& printer, const T_config_Sonde& record, const QString& variant) {
    load_labels_with_variant(QStringLiteral("pargen"), variant);
    print_blocks<T_config_Sonde>(printer, kSonde, record);
}

// Receives no identity and so can't test SOLAR_SUPPORTED; whether a solar page belongs in the
// document is for the caller to decide.
void PRINT_solare(LinePrinter& printer, const T_config_Solare& record, const QString& variant) {
    load_labels_with_variant(QStringLiteral("pargen"), variant);
    print_blocks<T_config_Solare>(printer, kSolare, record);
}

// Takes no variant, because this label set is loaded as a fixed one. Afterwards the set stays in
// force, which does no harm to later pages that load their own before printing a label.
void PRINT_zentacontrol(LinePrinter& printer, const T_RS485_Zentacontrol& record) {
    load_labels_fixed(QStringLiteral("Zentac"));
    // The key KP1_pendenza is resolved in the Zentac set here, whereas the valve page looks up the
    // same key in its MixValve set, so the two labels can be worded differently.
    print_blocks<T_RS485_Zentacontrol>(printer, kZentacontrol, record);
}
