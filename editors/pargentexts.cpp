/*
 * Holds the general-parameters window's captions as two compile-time tables and hands them to the
 * shared window-text routines. Each row of the main table ties a section and key of the language
 * files to a built-in text and to the window, control, label or tab that shows it; small constexpr
 * helpers build the regular rows. The second table lists captions that differ when the window is
 * created. The functions at the end are the way out of the anonymous namespace: two expose the
 * tables, one bundles the main table for language loading, and two apply them to a window.
 */
#include "editors/pargentexts.h"

namespace {

// A frame or button whose text is read under its own name.
constexpr WindowText captioned(const char* section, const char* name, const char* text)
{
    // The name serves twice, as the key looked up in the section and as the object name of the
    // control that gets the text. Renaming such a frame or button therefore means renaming its key
    // in the language files too. A control whose key differs from its name can't use this helper:
    // Label_fnz_nonpresente is read under FNZ_NP, so its row is written out in full. The form
    // caption is also written out, since it targets the window itself.
    return {section, name, text, on_control(name), TextPath::Unicode};
}

// A field label, element index of a label array.
constexpr WindowText label(const char* section, const char* array, int index, const char* key,
                           const char* text, const char* steam_key = nullptr)
{
    // Key and position are independent, so both must be right: label("Temperature", "Label_temp",
    // 2, "Ricetta", ...) reads key Ricetta and targets element 2 of Label_temp, the label
    // pargenfields.h calls Label_temp_2. Don't derive a key from the code in its caption, as they
    // can differ: F29_TH_Fiamma_fast carries the built-in text "F31 Temperatura fiamma Fast:". The
    // steam key stays null except for A05 and the four presets, and those rows have one built-in
    // text for both keys.
    return {section, key, text, on_element(array, index), TextPath::CodePage, steam_key};
}

// Tabs need their own helper because they are addressed by number within TabStrip1, not by an
// object name of their own. The section is fixed, so a row gives just the number, the key and the
// built-in text. Key and caption may differ here as well: tab 2 is read under Start_Stop and tab 7
// under Stellare.
constexpr WindowText tab_text(int number, const char* key, const char* text)
{
    // The number counts from 1, while pages count from 0: tab 12 goes with page 11. Passing a page
    // index here would put each caption one tab too far to the left. The strip's name is fixed, so
    // renaming TabStrip1 means changing it here and in the rows for tabs 2, 6, 12, 13 and 14 in
    // the initial captions.
    return {"TABS", key, text, on_tab("TabStrip1", number), TextPath::CodePage};
}

// In the order they are read. Labels with a second key read it while the
// connected controller reports steam functions.
constexpr WindowText kPargenTexts[] = {
    // [FORM]
    {"FORM", "form_caption", "Parametri generali", on_window(), TextPath::Unicode},
    {"FORM", "Impostazione", "Impostazione:", on_element("Label_gener", 0), TextPath::CodePage},
    {"FORM", "Costruttore", "Caldaia:", on_element("Label_gener", 1), TextPath::CodePage},
    {"FORM", "Modello", "Modello:", on_element("Label_gener", 2), TextPath::CodePage},
    {"FORM", "FNZ_NP", "Funzione non abilitata", on_control("Label_fnz_nonpresente"), TextPath::CodePage},
    captioned("FORM", "SALVA_parametri_globali", "Salva le modifiche"),
    captioned("FORM", "AGGIORNA_parametri_globali", "Ricarica da Vormex"),

    // [TABS]
    tab_text(1, "Temperature", "Temperature"),
    tab_text(2, "Start_Stop", "Modo start/Stop"),
    tab_text(3, "BST_PID", "BST/PID"),
    tab_text(4, "Solare", "Solare"),
    tab_text(5, "Pres_camera", "Pressione camera"),
    tab_text(6, "Sonda_Lambda", "Sonda Lambda"),
    tab_text(7, "Stellare", "Valvola stellare"),
    tab_text(8, "Griglia", "Griglia mobile"),
    tab_text(9, "Ceneri", "Ceneri"),
    tab_text(10, "Scambiatore", "Pulizia scambiatore"),
    tab_text(11, "Silos", "Silos"),
    tab_text(12, "Varie", "Varie"),

    // [Temperature]
    captioned("Temperature", "Frame_impostazioni", "Temperature"),
    captioned("Temperature", "Frame_fumi", "Fumi"),
    captioned("Temperature", "Frame_temperature", "Impostazioni funzionamento"),
    captioned("Temperature", "Frame_gener", "Varie"),
    captioned("Temperature", "Frame_preset", "Presettaggi"),
    label("Temperature", "Label_temp", 0, "Pompa1", "A2 Temperatura ON pompa 1:"),
    label("Temperature", "Label_temp", 1, "TH_caldaia", "A1 Temperatura set caldaia:"),
    label("Temperature", "Label_temp", 2, "Ricetta", "Ricetta in uso:"),
    label("Temperature", "Label_temp", 3, "A3_Pompa_ricircolo", "A3 Temperatura OFF pompa ricircolo:"),
    label("Temperature", "Label_temp", 4, "S00_Pressione_caldaia", "S00 Pressione caldaia:"),
    label("Temperature", "Label_fumi", 0, "F16_TH_Fumi_off", "F16 Temperatura fumi OFF:"),
    label("Temperature", "Label_fumi", 1, "F18_TH_Fumi_on", "F18 Temperatura fumi ON:"),
    label("Temperature", "Label_fumi", 2, "F21_TH_Fumi_fast", "F21 Temperatura fumi Fast:"),
    label("Temperature", "Label_fumi", 3, "F22_TH_Fumi_max", "F22 Temperatura fumi MAX:"),
    label("Temperature", "Label_fumi", 4, "FF1_TEST_Fiamma_on", "TF Test fiamma:"),
    label("Temperature", "Label_fumi", 5, "F28_TH_Fiamma_on", "F28 Temperatura fiamma ON:"),
    label("Temperature", "Label_fumi", 6, "F29_TH_Fiamma_fast", "F31 Temperatura fiamma Fast:"),
    label("Temperature", "Label_fumi", 7, "F19_TH_Fumi_Delta", "F19 Delta Temperatura start freddo:"),
    label("Temperature", "Label_param", 0, "A04_TH_Caldaia_sicur", "A04 Temperatura caldaia sicurezza:"),
    label("Temperature", "Label_param", 1, "A05_Delta_modulazione",
          "A05 Delta modulazione:", "A05_Delta_modulazione_BAR"),
    label("Temperature", "Label_param", 2, "A06_TH_Caldaia_alarm", "A06 temperatura caldaia allarme:"),
    label("Temperature", "Label_param", 3, "F40_TH_Caldaia_min", "F40 Th caldaia MIN:"),
    label("Temperature", "Label_param", 4, "F41_TH_Caldaia_max", "F41 Th caldaia MAX:"),
    label("Temperature", "Label_param", 5, "P9_Time_TH_non_ON", "P9 Timer coclee PID low:"),
    label("Temperature", "Label_param", 6, "P30_VxSalto", "P30 Velocità ventilatore salto:"),
    label("Temperature", "Label_param", 7, "A10_Delta_pompe", "A10 Isteresi ON/OFF pompe:"),
    label("Temperature", "Label_preset", 0, "Preset1_A01_S00",
          "PS1 Preimpostazione 1:", "Preset1_A01_S00_BAR"),
    label("Temperature", "Label_preset", 1, "Preset2_A01_S00",
          "PS2 Preimpostazione 2:", "Preset2_A01_S00_BAR"),
    label("Temperature", "Label_preset", 2, "Preset3_A01_S00",
          "PS3 Preimpostazione 3:", "Preset3_A01_S00_BAR"),
    label("Temperature", "Label_preset", 3, "Preset4_A01_S00",
          "PS4 Preimpostazione 4:", "Preset4_A01_S00_BAR"),

    // [START_STOP]
    captioned("START_STOP", "Frame_modoStartStop", "Modo start/stop"),
    label("START_STOP", "Label_startstop", 0, "P2_Tentativi_accensione", "P2 Tentativi accensione:"),
    label("START_STOP", "Label_startstop", 1, "P3_Modo_OFF_ta", "P3 Modo OFF TA:"),
    label("START_STOP", "Label_startstop", 2, "P8_Spegnimento", "P8 Modo OFF:"),
    label("START_STOP", "Label_startstop", 3, "C1_RTC_enable", "C1 Chrono enable:"),
    label("START_STOP", "Label_startstop", 4, "P23_Backup_caldaia", "P23 Backup Gas:"),
    label("START_STOP", "Label_startstop", 5, "PT1_modo_portello", "PT1 Modo portello:"),
    label("START_STOP", "Label_startstop", 6, "CM1_CLOCK_mantenimento", "CM1 ingresso orologio:"),

    // [BST_PID]
    captioned("BST_PID", "Frame_modoPID", "Modo BST/PID"),
    label("BST_PID", "Label_modoPID", 0, "P10_PLC_PID_mode", "P10 Modo BST/PID:"),
    label("BST_PID", "Label_modoPID", 1, "P12_Min_Ventola", "P12 Stallo ventilatore comburente:"),
    label("BST_PID", "Label_modoPID", 2, "P13_Min_Aspirazione", "P13 Stallo ventilatore aspirazione:"),
    label("BST_PID", "Label_modoPID", 3, "P15_Min_Secondaria", "P15 Stallo vent secondaria:"),

    // [MODO_COCLEE]
    captioned("MODO_COCLEE", "Frame_modo_coclee", "Modo operativo coclee PID/Normale/Modulazione"),
    label("MODO_COCLEE", "Label_modo_coclee", 0, "PC1_modo_coclee", "PC1 modo operativo:"),
    label("MODO_COCLEE", "Label_modo_coclee", 1, "PC2_MinSPD_coclee", "PC2 Velocità minima:"),

    // [SOLARE]
    captioned("SOLARE", "Frame_solare", "Solare"),
    captioned("SOLARE", "Frame_accumuli", "Boiler - Puffer"),
    label("SOLARE", "Label_solare", 0, "S1_DTO", "S1 Delta T ON:"),
    label("SOLARE", "Label_solare", 1, "S2_DTF", "S2 Delta T OFF:"),
    label("SOLARE", "Label_solare", 2, "S3_Temp_EM", "S3 Sol.HIGH temp:"),
    label("SOLARE", "Label_solare", 3, "S5_Temp_CMN", "S5 Sol.LOW temp:"),
    label("SOLARE", "Label_solare", 4, "S6_Temp_CFR", "S6 Sol ICE temp:"),
    label("SOLARE", "Label_solare", 5, "S7_Temp_SMX", "S7 Temp.max boiler:"),
    label("SOLARE", "Label_solare", 6, "S8_Temp_CALD", "S8 MIN reintegro:"),
    label("SOLARE", "Label_solare", 7, "S9_Modo_reintegro", "S9 Modo reintegro:"),
    label("SOLARE", "Label_solare", 8, "S1_DTO_POMPA2", "S10 Delta T ON pompa 2 boiler:"),
    label("SOLARE", "Label_solare", 9, "S2_DTF_POMPA2", "S11 Delta T OFF pompa 2 boiler:"),
    label("SOLARE", "Label_solare", 10, "S1_DTO_POMPA3", "S12 Delta T ON pompa 3 puffer:"),
    label("SOLARE", "Label_solare", 11, "S2_DTF_POMPA3", "S13 Delta T OFF pompa 3 puffer:"),

    // [PRESS_CAMERA]
    captioned("PRESS_CAMERA", "Frame_pressometro", "Pressione camera combustione"),
    label("PRESS_CAMERA", "Label_press", 0, "PR00_Test_acc", "PR00 Test ChkUp:"),
    label("PRESS_CAMERA", "Label_press", 1, "PR01_Set_press", "PR01 Set press.riferimento NOR/PID:"),
    label("PRESS_CAMERA", "Label_press", 2, "PR02_Range_press", "PR02 Range pressione:"),
    label("PRESS_CAMERA", "Label_press", 3, "PR03_aspira_adj", "PR03 Campionamento:"),
    label("PRESS_CAMERA", "Label_press", 4, "PR30_Press_min", "PR30 Pressione MIN:"),
    label("PRESS_CAMERA", "Label_press", 5, "PR31_Press_max", "PR31 Pressione MAX:"),
    label("PRESS_CAMERA", "Label_press", 6, "PR40_Time_allar", "PR40 Ritardo errore pressione:"),
    label("PRESS_CAMERA", "Label_press", 7, "PR50_VAmin", "PR50 Vel.Aspirazione MIN:"),
    label("PRESS_CAMERA", "Label_press", 8, "PR51_VAmax", "PR51 Vel.Aspirazione MAX:"),
    label("PRESS_CAMERA", "Label_press", 9, "PR04_Set_press", "PR04 Set press.riferimento accensione:"),
    label("PRESS_CAMERA", "Label_press", 10, "LB_PR80_Tipo_Sensore", "PR80 Tipo sensore:"),
    label("PRESS_CAMERA", "Label_press", 11, "PR81_Offset_sensore_0pa", "PR81 Offset sensore 0 pa:"),

    // [PRESS_IDRAULICA]
    captioned("PRESS_IDRAULICA", "Frame_press_idraulica", "Pressione circuito idraulico"),
    label("PRESS_IDRAULICA", "Label_press_idraulica", 0, "PI30_Press_min", "PI30 Pressione MIN:"),
    label("PRESS_IDRAULICA", "Label_press_idraulica", 1, "PI31_Press_max", "PI31 Pressione MAX:"),
    label("PRESS_IDRAULICA", "Label_press_idraulica", 2, "PI40_Time_allar", "PI40 Ritardo errore pressione:"),
    label("PRESS_IDRAULICA", "Label_press_idraulica", 3, "LB_PI80_Tipo_Sensore", "PI80 Tipo sensore:"),

    // [LAMBDA]
    captioned("LAMBDA", "Frame_Lambda", "Sonda Lambda"),
    captioned("LAMBDA", "Frame_PID_lambda", "PID O2 lambda"),
    label("LAMBDA", "Label_lambda", 0, "L00_Lambda_mode", "L00 modo operativo:"),
    label("LAMBDA", "Label_lambda", 1, "L01_Set_o2", "L01 Set O2 riferimento:"),
    label("LAMBDA", "Label_lambda", 2, "L03_Range_primaria", "L03 Range regolazione primaria:"),
    label("LAMBDA", "Label_lambda", 3, "L04_Range_secondaria", "L04 Range regolazione secondaria:"),
    label("LAMBDA", "Label_lambda", 4, "L05_Range_coclee", "L05 Range regolazione coclee:"),
    label("LAMBDA", "Label_PIDlambda", 0, "L31_Kp", "L31 Coefficente Kp (0,01):"),
    label("LAMBDA", "Label_PIDlambda", 1, "L32_Ki", "L32 Coefficente Ki (0,01):"),
    label("LAMBDA", "Label_PIDlambda", 2, "L33_Kd", "L33 Coefficente Kd (0,01):"),
    label("LAMBDA", "Label_PIDlambda", 3, "L34_Campionamento", "L34 Campionamento (200ms):"),
    label("LAMBDA", "Label_PIDlambda", 4, "L35_Limite_OUT_min", "L35 Limite MIN uscita:"),
    label("LAMBDA", "Label_PIDlambda", 5, "L36_Limite_OUT_max", "L36 Limite MAX uscita:"),

    // [STELLARE]
    captioned("STELLARE", "Frame_stellare", "Valvola stellare / Iniettore camera"),
    label("STELLARE", "Label_stellare", 0, "P50_Pre_stellare", "P50 anticipo pre accensione:"),
    label("STELLARE", "Label_stellare", 1, "P51_Post_stellare", "P51 ritardo post spegnimento:"),

    // [GRIGLIA]
    captioned("GRIGLIA", "Frame_griglia_mobile", "Griglia mobile"),
    label("GRIGLIA", "Label_griglia", 0, "GLx0", "GL0 Lavoro accensione:"),
    label("GRIGLIA", "Label_griglia", 1, "GPx0", "GP0 Pausa accensione:"),
    label("GRIGLIA", "Label_griglia", 2, "GLx5", "GL5 Lavoro PID/Normale:"),
    label("GRIGLIA", "Label_griglia", 3, "GPx5", "GP5 Pausa PID/Normale:"),
    label("GRIGLIA", "Label_griglia", 4, "GLx11", "GL11 Lavoro pulizia finale:"),
    label("GRIGLIA", "Label_griglia", 5, "GPx11", "GP11 Pausa pulizia finale:"),

    // [CENERI]
    captioned("CENERI", "Frame_estrazione", "Estrazione ceneri"),
    label("CENERI", "Label_ceneri", 0, "P54_Lav_ceneri", "P54 Lavoro estrattore ceneri:"),
    label("CENERI", "Label_ceneri", 1, "P55_Pau_ceneri", "P55 Pausa estrattore ceneri:"),
    label("CENERI", "Label_ceneri", 2, "P63_Lav_ceneri", "P63 Lavoro estrattore ceneri 2:"),
    label("CENERI", "Label_ceneri", 3, "P64_Pau_ceneri", "P64 Pausa estrattore ceneri 2:"),
    label("CENERI", "Label_ceneri", 4, "P65_Lav_ceneri", "P65 Lavoro estrattore ceneri 3:"),
    label("CENERI", "Label_ceneri", 5, "P66_Pau_ceneri", "P66 Pausa estrattore ceneri 3:"),

    // [SCAMBIATORE]
    captioned("SCAMBIATORE", "Frame_scambiatore", "Pulizia fascio tubiero e filtro fumi"),
    label("SCAMBIATORE", "Label_fasciotubi", 0, "P56_Pau_Fascio_tubi", "P56 Intervallo pulizia:"),
    label("SCAMBIATORE", "Label_fasciotubi", 1, "P57_Lav_Fascio_tubi", "P57 lavoro pulizia:"),
    label("SCAMBIATORE", "Label_fasciotubi", 2, "P62_Pulizia_notturna", "P62 orario pulizia:"),

    // [SILOS]
    captioned("SILOS", "Frame_agitatore", "Agitatore silos"),
    label("SILOS", "Label_agitatore", 0, "P52_Lav_agitatore", "P52 Lavoro agitatore:"),
    label("SILOS", "Label_agitatore", 1, "P53_Pau_agitatore", "P53 Pausa agitatore:"),
    label("SILOS", "Label_agitatore", 2, "P59_ritardo_livello", "P59 Ritardo sensore livello:"),
    label("SILOS", "Label_agitatore", 3, "P60_Scuote_agitatore", "P60 Lavoro riserva:"),
    label("SILOS", "Label_agitatore", 4, "P61_Modo_riserva", "P61 Modo riserva:"),

    // [VARIE]
    captioned("VARIE", "Frame_varie", "Varie"),
    captioned("VARIE", "Frame_misure", "Misurazioni"),
    label("VARIE", "Label_varie", 0, "Language", "Lingua:"),
    label("VARIE", "Label_varie", 1, "GR1_save_grafici", "GR1 intervallo aggiornamento dati grafici:"),
    label("VARIE", "Label_misure", 0, "K1_Portata_oraria", "K1 Portata oraria pompa/vent L/h MC/h:"),

};

// Captions the window is built with where they differ from the texts above,
// and the two tabs no language changes.
constexpr InitialCaption kPargenInitialCaptions[] = {
    {on_tab("TabStrip1", 2), "Modo start/stop"},
    {on_tab("TabStrip1", 6), "Sonda lambda"},
    {on_tab("TabStrip1", 12), "Altro.."},
    {on_tab("TabStrip1", 13), "Pressione idraulica"},
    {on_tab("TabStrip1", 14), "Modo Coclee"},
    {on_control("Frame_preset"), "Preset"},
    {on_control("Frame_modoPID"), "Modo PID"},
    {on_element("Label_param", 3), "F40 temperatura SET caldaia MIN:"},
    {on_element("Label_param", 4), "F41 temperatura SET caldaia MAX:"},
    {on_element("Label_modo_coclee", 0), "PC1 Modo operativo:"},
    {on_element("Label_modo_coclee", 1), "PC2 velocità minima motoriduttore:"},
};

} // namespace

// The span views the constexpr array itself, so it stays valid for the whole run and callers must
// not expect a copy they can edit. Its length follows the array, so a new row needs no count
// changed here. The table has one label row for each of the 102 field rows described in
// pargenfields.h; a field added there needs its label row here to get a translated caption.
std::span<const WindowText> pargen_texts() { return kPargenTexts; }

// These eleven rows are exceptions, not a full list of captions. Nine name a target that the main
// table also has, with different wording; the other two are tabs 13 and 14, which have no row
// there. To learn what a freshly built window shows, look here first and then in the main table.
std::span<const InitialCaption> pargen_initial_captions() { return kPargenInitialCaptions; }

// Carries the same table that pargen_texts exposes, so language loading and the initial captions
// work from one list of targets. The exceptions for the new window are left out on purpose of
// loading: tabs 13 and 14 appear only among them, which is why a language change leaves those two
// alone, although the frames and labels on their pages do have rows and are translated.
WindowTextSet pargen_text_set() { return {"pargen", true, kPargenTexts}; }

// The set is built anew on each call from constant data, so nothing is kept between calls and the
// window can change language repeatedly. The result of the shared routine is passed on as it is,
// which lets the caller tell a loaded language from a failed one.
bool set_pargen_language(QWidget* window) { return set_window_language(window, pargen_text_set()); }

// Needs no language file, as both tables are compiled in. Call it once the tab strip, frames,
// buttons and labels exist, since they are what receives the captions, and before
// set_pargen_language, or the built-in wording would replace the translated one.
void set_pargen_initial_captions(QWidget* window)
{
    // Both tables are needed: the first supplies the general wording and the second the
    // differences. Tab 12, for example, is "Varie" in the first and "Altro.." in the second, so
    // the new window shows "Altro..", while tab 9 has no exception and shows "Ceneri". Without the
    // second table, tabs 13 and 14 would get no caption from this call.
    apply_initial_captions(window, kPargenTexts, kPargenInitialCaptions);
}
