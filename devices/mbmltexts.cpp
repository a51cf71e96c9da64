/*
 * Holds the window's captions as constant tables and passes them to the shared text functions.
 * Each row joins a section and key, under which a translation is looked up, with a default text
 * and the window part that shows it; three small helpers keep the rows short. A second table lists
 * the captions the window starts with where they depart from the defaults. The window applies the
 * starting captions once its controls exist and asks for the translated ones through
 * set_mbml_language, and it also creates its tabs from the rows of the first table.
 */
#include "devices/mbmltexts.h"

namespace {

// Makes the row for a group box. Key and target are separate arguments because they need not
// agree: Frame8 is filled from the key Frame_fumi in section ASPIRAZIONE, while the box named
// Frame_fumi takes the same key from section Temperature. The section is what keeps the two apart,
// so it must not be dropped when rows are moved.
constexpr WindowText frame(const char* section, const char* key, const char* target, const char* text)
{
    // The target is an object name, so it has to equal a name given in mbml_frames. The box is
    // created there without a title and gets its caption through this row.
    return {section, key, text, on_control(target), TextPath::Plain};
}

// Makes the row for one member of a label array. The index is the number in the label's object
// name, not the row's position: in the Label_VA rows index 10 stands before index 9, and in
// Label_coclea1 index 8 stands before 7. Those numbers have to match the label lists in
// mbmlfields.cpp, or a caption would appear beside the wrong value.
constexpr WindowText label(const char* section, const char* array, int index, const char* key, const char* text)
{
    // Texts are UTF-8 bytes. A letter from a to f directly after a hex escape would be read as
    // part of it; the texts here go on with a t or a space, so their literals need no split.
    return {section, key, text, on_element(array, index), TextPath::Plain};
}

// Makes the row for a tab, numbered from 1. The tab bar is filled from these rows in the order
// they stand, while the number is used to find a tab later, so the rows must run from 1 to 7
// without a gap.
constexpr WindowText tab(int number, const char* key, const char* text)
{
    // TabStrip1 is the object name the window gives its tab bar; the two must be changed together.
    return {"TABS", key, text, on_tab("TabStrip1", number), TextPath::Plain};
}

// In the order they are read.
constexpr WindowText kMBMLTexts[] = {
    {"FORM_ML", "form_caption", "Vormex ML", on_window(), TextPath::Plain},
    label("FORM", "Label_gener", 0, "Impostazione", "Impostazione:"),
    label("FORM", "Label_gener", 1, "Costruttore", "Caldaia:"),
    label("FORM", "Label_gener", 2, "Modello", "Modello:"),

    tab(1, "Temperature", "Temperature"),
    tab(2, "Start_Stop", "Modo start/Stop"),
    tab(3, "Pres_camera", "Pressione camera"),
    tab(4, "Aria_primaria", "Aria comburente"),
    tab(5, "Aspirazione_fumi", "Aspirazione fumi"),
    tab(6, "Coclea1", "Coclea"),
    tab(7, "Tempi", "Tempi"),

    frame("Temperature", "Frame_impostazioni", "Frame_impostazioni", "Temperature"),
    frame("Temperature", "Frame_fumi", "Frame_fumi", "Fumi"),
    frame("Temperature", "Frame_temperature", "Frame_temperature", "Impostazioni funzionamento"),
    label("Temperature", "Label_temp", 0, "Pompa1", "A2 Temperatura ON pompa 1:"),
    label("Temperature", "Label_temp", 1, "TH_caldaia", "A1 Temperatura set caldaia:"),
    label("Temperature", "Label_temp", 2, "A3_Pompa_ricircolo", "A3 Temperatura OFF pompa ricircolo:"),
    label("Temperature", "Label_temp", 3, "PFC_Potenza", "PFC Potenza focolare:"),
    label("Temperature", "Label_fumi", 0, "F16_TH_Fumi_off", "F16 Temperatura fumi OFF:"),
    label("Temperature", "Label_fumi", 1, "F18_TH_Fumi_on", "F18 Temperatura fumi ON:"),
    label("Temperature", "Label_fumi", 2, "F21_TH_Fumi_fast", "F21 Temperatura fumi FAST:"),
    label("Temperature", "Label_fumi", 3, "F22_TH_Fumi_max", "F22 Temperatura fumi MAX:"),
    label("Temperature", "Label_param", 0, "A04_TH_Caldaia_sicur", "A04 Temperatura caldaia sicurezza:"),
    label("Temperature", "Label_param", 1, "A05_Delta_modulazione", "A05 Delta modulazione:"),
    label("Temperature", "Label_param", 2, "A06_TH_Caldaia_alarm", "A06 temperatura caldaia allarme:"),
    label("Temperature", "Label_param", 3, "F40_TH_Caldaia_min", "F40 Th caldaia MIN:"),
    label("Temperature", "Label_param", 4, "F41_TH_Caldaia_max", "F41 Th caldaia MAX:"),

    frame("START_STOP", "Frame_modoStartStop", "Frame_modoStartStop", "Modo start/stop"),
    label("START_STOP", "Label_startstop", 0, "P2_Tentativi_accensione", "P2 Tentativi accensione:"),
    label("START_STOP", "Label_startstop", 1, "P3_Modo_OFF_ta", "P3 Modo OFF TA:"),
    label("START_STOP", "Label_startstop", 2, "P8_Spegnimento", "P8 Modo OFF:"),

    frame("PRESS_CAMERA", "Frame_pressometro", "Frame_pressometro", "Pressione camera combustione"),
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

    label("SILOS", "Label_agitatore", 2, "P59_ritardo_livello", "P59 Ritardo sensore livello:"),
    label("SILOS", "Label_agitatore", 4, "P61_Modo_riserva", "P61 Modo riserva:"),

    frame("PRIMARIA", "Frame_primaria", "Frame_primaria", "Ventilatore aria comburente"),
    label("PRIMARIA", "Label_VP", 0, "VC0", "VC0 Accensione:"),
    label("PRIMARIA", "Label_VP", 1, "VC4", "VC4 Stabilizzazione:"),
    label("PRIMARIA", "Label_VP", 2, "VCP1", "VCP1 Normale potenza 1:"),
    label("PRIMARIA", "Label_VP", 3, "VCP2", "VCP2 Normale potenza 2:"),
    label("PRIMARIA", "Label_VP", 4, "VCP3", "VCP3 Normale potenza 3:"),
    label("PRIMARIA", "Label_VP", 5, "VC7", "VC7 Modulazione:"),
    label("PRIMARIA", "Label_VP", 6, "VC8", "VC8 Pulizia:"),
    label("PRIMARIA", "Label_VP", 7, "VC9", "VC9 Mantenimento:"),
    label("PRIMARIA", "Label_VP", 8, "VC10", "VC10 Spegnimento:"),
    label("PRIMARIA", "Label_VP", 9, "VC20", "VC20 Vel minima:"),

    // The exhaust-fan frame reads a key named like the flue-gas frame's.
    frame("ASPIRAZIONE", "Frame_fumi", "Frame8", "Ventilatore aspirazione fumi"),
    label("ASPIRAZIONE", "Label_VA", 0, "VA0", "VA0 Accensione:"),
    label("ASPIRAZIONE", "Label_VA", 1, "VA4", "VA4 Stabilizzazione:"),
    label("ASPIRAZIONE", "Label_VA", 2, "VAP1", "VAP1 Normale potenza 1:"),
    label("ASPIRAZIONE", "Label_VA", 3, "VAP2", "VAP2 Normale potenza 2:"),
    label("ASPIRAZIONE", "Label_VA", 4, "VAP3", "VAP3 Normale potenza 3:"),
    label("ASPIRAZIONE", "Label_VA", 5, "VA7", "VA7 Modulazione:"),
    label("ASPIRAZIONE", "Label_VA", 6, "VA8", "VA8 Pulizia:"),
    label("ASPIRAZIONE", "Label_VA", 7, "VA9", "VA9 Mantenimento OFF:"),
    label("ASPIRAZIONE", "Label_VA", 8, "VA9b", "VA9b Mantenimento ON:"),
    label("ASPIRAZIONE", "Label_VA", 10, "VA10", "VA10 Spegnimento:"),
    label("ASPIRAZIONE", "Label_VA", 9, "VA20", "VA20 Vel minima:"),

    frame("COCLEA1", "Frame_coclea1", "Frame_coclea1", "Coclea"),
    label("COCLEA1", "Label_coclea1", 0, "CL0", "CL0 ON Accensione 1\xC2\xB0tentativo:"),
    label("COCLEA1", "Label_coclea1", 1, "CL1", "CL1 ON Accensione 2\xC2\xB0tentativo:"),
    label("COCLEA1", "Label_coclea1", 2, "CL4", "CL4 ON Stabilizzazione:"),
    label("COCLEA1", "Label_coclea1", 3, "CLP1", "CLP1 ON Normale potenza 1:"),
    label("COCLEA1", "Label_coclea1", 4, "CLP2", "CLP2 ON Normale potenza 2:"),
    label("COCLEA1", "Label_coclea1", 5, "CLP3", "CLP3 ON Normale potenza 3:"),
    label("COCLEA1", "Label_coclea1", 6, "CL7", "CL7 ON Modulazione:"),
    label("COCLEA1", "Label_coclea1", 8, "CL9", "CL9 ON Mantenimento:"),
    label("COCLEA1", "Label_coclea1", 7, "CPer", "CPer Periodo totale pausa+lavoro:"),
    label("COCLEA1", "Label_coclea1", 9, "CV1", "CV1 Velocit\xC3\xA0 Inverter:"),

    frame("TEMPI", "Frame_tempi", "Frame_tempi", "Tempi e Timer"),
    label("TEMPI", "Label_tempi", 0, "T0_Time_preriscaldo", "T0 Preriscaldo:"),
    label("TEMPI", "Label_tempi", 1, "T1_Time_precarica", "T1 Precarica:"),
    label("TEMPI", "Label_tempi", 2, "T2_Time_var", "T2 Accensione:"),
    label("TEMPI", "Label_tempi", 3, "T3_Time_stabilizz", "T3 Stabilizzazione:"),
    label("TEMPI", "Label_tempi", 4, "T4_Time_automan", "T4 Automantenimento:"),
    label("TEMPI", "Label_tempi", 5, "T5_Time_mantenim", "T5 Manenimento:"),
    label("TEMPI", "Label_tempi", 6, "T6_Time_spegnim", "T6 Spegnimento:"),
    label("TEMPI", "Label_tempi", 7, "T8_Time_pulizia_acc", "T8 Pulizia accensione:"),
    label("TEMPI", "Label_tempi", 8, "T9_Time_pulizia_speg", "T9 Pulizia spegnimento:"),
    label("TEMPI", "Label_tempi", 9, "T10_Time_pulizia_pausa", "T10 OFF Pulizia Periodica bracere:"),
    label("TEMPI", "Label_tempi", 10, "T11_Time_pulizia_lavoro", "T11 ON Pulizia Periodica bracere:"),
    label("TEMPI", "Label_tempi", 11, "T12_Time_allarme", "T12 Stato Allarme attivo:"),
    label("TEMPI", "Label_tempi", 12, "T14_Time_delay_man", "T14 Ritardo aspirazione OFF :"),
};

// Captions the window is built with where they differ from the texts above,
// and the two no key covers.
constexpr InitialCaption kMBMLInitialCaptions[] = {
    {on_tab("TabStrip1", 2), "Modo start/stop"},
    {on_element("Label_param", 0), "A04 Temperatura  caldaia sicurezza:"},
    {on_element("Label_param", 3), "F40 temperatura SET caldaia MIN:"},
    {on_element("Label_param", 4), "F41 temperatura SET caldaia MAX:"},
    {on_control("Frame_primaria"), "Ventilatore comburente"},
    {on_element("Label_VA", 7), "VA9 Mantenim.OFF:"},
    {on_element("Label_VA", 8), "VA9b Mantenim.ON:"},
    {on_control("Frame_coclea1"), "Coclea 1 Pellets/Cippato"},
    {on_control("Frame_tempi"), "Tempi"},
    {on_control("Frame"), "Parametri generali"},
    {on_control("Wait_msg"), "Wait..."},
};

} // namespace

// The span views a constant array that lives as long as the program, so callers may keep it.
// MB_ML::build_pages walks it for the tab rows and needs nothing but their default text.
std::span<const WindowText> mbml_texts() { return kMBMLTexts; }

// Holds departures from the main table, not a full set of captions. Tab 2, for example, has the
// default "Modo start/Stop" and starts as "Modo start/stop", so both tables have to be checked
// when a caption changes.
std::span<const InitialCaption> mbml_initial_captions() { return kMBMLInitialCaptions; }

// Can be called again whenever the language changes, since it works on the existing controls and
// keeps no state of its own. MB_ML::set_language ignores the returned value.
bool set_mbml_language(QWidget* window)
{
    return set_window_language(window, {"Vor_ML", false, kMBMLTexts});
}

// Call this once the tabs, frames and labels exist, because the rows refer to them by object name.
// The field labels are created without text, so they depend on this step for their first captions.
void set_mbml_initial_captions(QWidget* window)
{
    // Both tables are needed: the first has a text for every field label, the second replaces a
    // few of them. Label_param 0 to 4 shows the mix, with 0, 3 and 4 listed in the second table
    // and 1 and 2 left to the first.
    apply_initial_captions(window, kMBMLTexts, kMBMLInitialCaptions);
}
