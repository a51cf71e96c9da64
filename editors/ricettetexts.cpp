/*
 * Holds the Italian texts of the recipes window in one constant table and hands it to the shared
 * window-text code. Each row joins a section and key of the language file with a text, the control
 * that shows it and the path by which it is read; three small constexpr helpers build the common
 * kinds of row. A second, shorter table lists only the captions that differ when the window is
 * first built. The accessors expose both tables, and the two setters apply them to a window: first
 * the initial captions, then the language. Nothing here changes at run time.
 */
#include "editors/ricettetexts.h"

namespace {

// A frame or button whose text is read under its own name.
constexpr WindowText captioned(const char* section, const char* name, const char* text,
                               TextPath path = TextPath::Unicode)
{
    // One name serves both as the key in the language file and as the object name of the control,
    // so renaming the control also changes the key that is looked up. The path defaults to
    // Unicode; only the three frames of the PID section ask for the code page instead.
    return {section, name, text, on_control(name), path};
}

// A field label, element index of a label array.
constexpr WindowText label(const char* section, const char* array, int index, const char* key, const char* text)
{
    // Key and index are given separately because they do not run alike: in Label_VA the key VA6 is
    // element 3 and VA9b is element 7. The index must be the one the field table uses for its
    // caption, or a text lands beside the wrong value; Label_VA element 3 belongs to offset 19,
    // the VAx6 register. A key is unique only within its section, as CL0 occurs for both augers.
    return {section, key, text, on_element(array, index), TextPath::CodePage};
}

// Tab numbers count from one here, while the window's pages count from zero: tab 2, the flue-gas
// fan, belongs to page 1, and tab 7, the times, to page 6. A tab added or moved needs its number
// here and the page index in the field table changed together.
constexpr WindowText tab_text(int number, const char* key, const char* text)
{
    // A tab is not a control with a name of its own, so the target is the strip's name plus the
    // number. The tab strip therefore has to keep the object name TabStrip1 for these seven rows
    // to reach it.
    return {"TABS", key, text, on_tab("TabStrip1", number), TextPath::CodePage};
}

// The thirteen labels of an auger, the same keys in either section.
#define AUGER_LABELS(section, array)                                                                           \
    label(section, array, 0, "CL0", "CL0 ON Accensione 1°tentativo:"),                                        \
        label(section, array, 1, "CL1", "CL1 ON Accensione 2°tentativo:"),                                    \
        label(section, array, 2, "CL4", "CL4 ON Stabilizzazione:"),                                           \
        label(section, array, 3, "CL5", "CL5 ON Normale:"),                                                   \
        label(section, array, 4, "CL7", "CL7 ON Modulazione:"),                                               \
        label(section, array, 5, "CL9", "CL9 ON Mantenimento:"),                                              \
        label(section, array, 6, "CV1", "CV1 Velocità Inverter:"),                                            \
        label(section, array, 7, "CP0", "CP0 OFF Accensione 1°tentativo:"),                                   \
        label(section, array, 8, "CP1", "CP1 OFF Accensione 2°tentativo:"),                                   \
        label(section, array, 9, "CP4", "CP4 OFF Stabilizzazione:"),                                          \
        label(section, array, 10, "CP5", "CP5 OFF Normale:"),                                                 \
        label(section, array, 11, "CP7", "CP7 OFF Modulazione:"),                                             \
        label(section, array, 12, "CP9", "CP9 OFF Manteniento:")

// In the order they are read.
constexpr WindowText kRicetteTexts[] = {
    // [FORM]
    {"FORM", "form_caption", "Ricette", on_window(), TextPath::Unicode},
    captioned("FORM", "Frame_main", "Ricette"),
    {"FORM", "Impostazione", "Impostazione:", on_element("Label_gener", 0), TextPath::CodePage},
    {"FORM", "Costruttore", "Caldaia:", on_element("Label_gener", 1), TextPath::CodePage},
    {"FORM", "Modello", "Modello:", on_element("Label_gener", 2), TextPath::CodePage},
    {"FORM", "FNZ_NP", "Funzione non abilitata", on_control("Label_fnz_nonpresente"), TextPath::CodePage},
    captioned("FORM", "SALVA_parametri_ricette", "Salva le modifiche"),
    captioned("FORM", "AGGIORNA_parametri_globali", "Ricarica da Vormex"),

    // [TABS]
    tab_text(1, "Aria_primaria", "Aria comburente"),
    tab_text(2, "Aspirazione_fumi", "Aspirazione fumi"),
    tab_text(3, "Aria_secondaria", "Aria secondaria"),
    tab_text(4, "Coclea1", "Coclea 1"),
    tab_text(5, "Coclea2", "Coclea 2"),
    tab_text(6, "PID", "PID"),
    tab_text(7, "Tempi", "Tempi"),

    // [PRIMARIA]
    captioned("PRIMARIA", "Frame_primaria", "Ventilatore aria comburente"),
    label("PRIMARIA", "Label_VP", 0, "VC0", "VC0 Accensione:"),
    label("PRIMARIA", "Label_VP", 1, "VC4", "VC4 Stabilizzazione:"),
    label("PRIMARIA", "Label_VP", 2, "VC5", "VC5 Normale:"),
    label("PRIMARIA", "Label_VP", 3, "VC7", "VC7 Modulazione:"),
    label("PRIMARIA", "Label_VP", 4, "VC8", "VC8 Pulizia:"),
    label("PRIMARIA", "Label_VP", 5, "VC9", "VC9 Mantenimento:"),
    label("PRIMARIA", "Label_VP", 6, "VC10", "VC10 Spegnimento:"),
    label("PRIMARIA", "Label_VP", 7, "VC20", "VC20 Vel minima:"),

    // [ASPIRAZIONE]
    captioned("ASPIRAZIONE", "Frame_fumi", "Ventilatore aspirazione fumi"),
    label("ASPIRAZIONE", "Label_VA", 0, "VA0", "VA0 Accensione:"),
    label("ASPIRAZIONE", "Label_VA", 1, "VA4", "VA4 Stabilizzazione:"),
    label("ASPIRAZIONE", "Label_VA", 2, "VA5", "VA5 Normale:"),
    label("ASPIRAZIONE", "Label_VA", 3, "VA6", "VA6 Gas:"),
    label("ASPIRAZIONE", "Label_VA", 4, "VA7", "VA7 Modulazione:"),
    label("ASPIRAZIONE", "Label_VA", 5, "VA8", "VA8 Pulizia:"),
    label("ASPIRAZIONE", "Label_VA", 6, "VA9", "VA9 Mantenimento OFF:"),
    label("ASPIRAZIONE", "Label_VA", 7, "VA9b", "VA9b Mantenimento ON:"),
    label("ASPIRAZIONE", "Label_VA", 8, "VA10", "VA10 Spegnimento:"),
    label("ASPIRAZIONE", "Label_VA", 9, "VA20", "VA20 Vel minima:"),

    // [SECONDARIA]
    captioned("SECONDARIA", "Frame_secondaria", "Ventilatore aria secondaria"),
    label("SECONDARIA", "Label_VS", 0, "VS0", "VS0 Accensione:"),
    label("SECONDARIA", "Label_VS", 1, "VS4", "VS4 Stabilizzazione:"),
    label("SECONDARIA", "Label_VS", 2, "VS5", "VS5 Normale:"),
    label("SECONDARIA", "Label_VS", 3, "VS7", "VS7 Modulazione:"),
    label("SECONDARIA", "Label_VS", 4, "VS8", "VS8 Pulizia:"),
    label("SECONDARIA", "Label_VS", 5, "VS9", "VS9 Mantenimento:"),
    label("SECONDARIA", "Label_VS", 6, "VS10", "VS10 Spegnimento:"),
    label("SECONDARIA", "Label_VS", 7, "VS20", "VS20 Vel minima:"),

    // [COCLEA1], [COCLEA2]
    captioned("COCLEA1", "Frame_coclea1", "Coclea 1 Pellets/Cippato"),
    AUGER_LABELS("COCLEA1", "Label_coclea1"),
    captioned("COCLEA2", "Frame_coclea2", "Coclea 2 MAIS/scarti"),
    AUGER_LABELS("COCLEA2", "Label_coclea2"),

    // [PID], frames included on the code-page path
    captioned("PID", "Frame_PIDV", "PID ventilatori comburente/secondaria/aspirazione", TextPath::CodePage),
    captioned("PID", "Frame_PIDC", "PID coclee combustibili 1 e 2", TextPath::CodePage),
    captioned("PID", "Frame_PIDG", "PID generali", TextPath::CodePage),
    label("PID", "Label_PID_V", 0, "P31_Kp", "P31 Coefficente Kp (0,01):"),
    label("PID", "Label_PID_V", 1, "P32_Ki", "P32 Coefficente Ki (0,01):"),
    label("PID", "Label_PID_V", 2, "P33_Kd", "P33 Coefficente Kd (0,01):"),
    label("PID", "Label_PID_V", 3, "P34_Campionamento", "P34 Campionamento (200ms):"),
    label("PID", "Label_PID_V", 4, "P35_Limite_OUT_min", "P35 Limite MIN uscita:"),
    label("PID", "Label_PID_V", 5, "P36_Limite_OUT_max", "P36 Limite MAX uscita:"),
    label("PID", "Label_PID_C", 0, "P20_Kp", "P20 Coefficente Kp (0,01):"),
    label("PID", "Label_PID_C", 1, "P21_Ki", "P21 Coefficente Ki (0,01):"),
    label("PID", "Label_PID_C", 2, "P22_Kd", "P22 Coefficente Kd (0,01):"),
    label("PID", "Label_PID_C", 3, "P23_Campionamento", "P23 Campionamento (200ms):"),
    label("PID", "Label_PID_C", 4, "P24_Limite_OUT_min", "P24 Limite MIN uscita:"),
    label("PID", "Label_PID_C", 5, "P25_Limite_OUT_max", "P25 Limite MAX uscita:"),
    label("PID", "Label_PID_G", 0, "P11_PID_rapporto", "P11 rapporto coclea 1 e 2:"),
    label("PID", "Label_PID_G", 1, "P41_PID_delta_aspir", "P41 Delta ventilatore aspirazione:"),
    label("PID", "Label_PID_G", 2, "P42_PID_delta_second", "P42 Delta ventilatore secondaria:"),
    label("PID", "Label_PID_G", 3, "P43_PID_delta_terziaria", "P43 Delta ventilatore terziaria:"),
    label("PID", "Label_PID_G", 4, "P26_PID_Biomassa", "P26 Tipo biomassa:"),

    // [TEMPI]
    captioned("TEMPI", "Frame_tempi", "Tempi e Timer"),
    label("TEMPI", "Label_tempi", 0, "T0_Time_preriscaldo", "T0 Preriscaldo:"),
    label("TEMPI", "Label_tempi", 1, "T2_Time_var", "T2 Accensione:"),
    label("TEMPI", "Label_tempi", 2, "T3_Time_stabilizz", "T3 Stabilizzazione:"),
    label("TEMPI", "Label_tempi", 3, "T4_Time_automan", "T4 Automantenimento:"),
    label("TEMPI", "Label_tempi", 4, "T5_Time_mantenim", "T5 Manenimento:"),
    label("TEMPI", "Label_tempi", 5, "T6_Time_spegnim", "T6 Spegnimento:"),
    label("TEMPI", "Label_tempi", 6, "T8_Time_pulizia_acc", "T8 Pulizia accensione:"),
    label("TEMPI", "Label_tempi", 7, "T9_Time_pulizia_speg", "T9 Pulizia spegnimento:"),
    label("TEMPI", "Label_tempi", 8, "T10_Time_pulizia_pausa", "T10 OFF Pulizia Periodica bracere:"),
    label("TEMPI", "Label_tempi", 9, "T11_Time_pulizia_lavoro", "T11 ON Pulizia Periodica bracere:"),
    label("TEMPI", "Label_tempi", 10, "T12_Time_allarme", "T12 Stato Allarme attivo:"),
    label("TEMPI", "Label_tempi", 11, "T14_Time_delay_man", "T14 Ritardo aspirazione OFF :"),
};

#undef AUGER_LABELS

// Captions the window is built with where they differ from the texts above.
constexpr InitialCaption kRicetteInitialCaptions[] = {
    {on_element("Label_gener", 0), "Ricetta:"},
    {on_control("Frame_primaria"), "Ventilatore comburente"},
    {on_control("Frame_secondaria"), "Ventilatore secondaria"},
    {on_control("Frame_coclea2"), "Coclea 2 MAIS"},
    {on_control("Frame_tempi"), "Tempi"},
    {on_element("Label_VA", 6), "VA9 Mantenim.OFF:"},
    {on_element("Label_VA", 7), "VA9 Mantenim.ON:"},
    {on_element("Label_PID_V", 3), "P34 Campionam. (200ms):"},
    {on_element("Label_PID_C", 3), "P23 Campionam. (200ms):"},
};

} // namespace

// The span points into a table with static storage, so it may be kept for as long as the program
// runs, and no row is copied. The rows come in reading order, section by section.
std::span<const WindowText> ricette_texts() { return kRicetteTexts; }

// These nine rows are only the exceptions, not a full set of captions. Frame_tempi, for instance,
// starts as "Tempi" although its row in the larger table says "Tempi e Timer"; a target without a
// row here starts with the text of the larger table. A caption changed there therefore changes the
// starting caption too, unless it is listed here.
std::span<const InitialCaption> ricette_initial_captions() { return kRicetteInitialCaptions; }

// The name "ricette" is the stem of both language file names, the one with maker and model and the
// plain one, so it must match the files in the language folder.
WindowTextSet ricette_text_set() { return {"ricette", true, kRicetteTexts}; }

// The result of the shared function is passed on unchanged, so a caller can tell from false that
// the window still shows its earlier captions. The set is made anew on each call and nothing is
// remembered here, so the language can be switched as often as needed.
bool set_ricette_language(QWidget* window) { return set_window_language(window, ricette_text_set()); }

// Meant to run before the language is set: called afterwards, it would put the starting captions
// back over the loaded ones. The targets are names and element indexes, so the controls must
// already exist under those names.
void set_ricette_initial_captions(QWidget* window)
{
    // Both tables are needed, since the second holds only the differences. For the first header
    // label the exception "Ricetta:" takes the place of "Impostazione:", while the second, with no
    // exception, gets "Caldaia:" from the main table.
    apply_initial_captions(window, kRicetteTexts, kRicetteInitialCaptions);
}
