/*
 * Holds the text tables of the climate and mixing-valves windows and hands them to the shared
 * language and caption functions. Each table row ties a section and key to a built-in text, a
 * target in the window and a conversion path. Small constexpr helpers fill in the parts that rows
 * have in common. The functions at the end pair each table with its set name or its initial
 * captions, so both uses work from the same rows.
 */
#include "editors/climatetexts.h"

namespace {

// The name argument comes before the text here, while the row stores the text before its target.
constexpr WindowText captioned(const char* section, const char* key, const char* name, const char* text)
{
    return {section, key, text, on_control(name), TextPath::Unicode};
}

// Addresses one element of a control array, so index must match that label's place in the window:
// "Label_zenta", 3 takes the KG text.
constexpr WindowText label(const char* section, const char* key, const char* array, int index, const char* text)
{
    return {section, key, text, on_element(array, index), TextPath::CodePage};
}

// Two rows are written out in full because neither helper fits them: the form caption targets the
// window itself, and Label3 is a single control that needs the code-page path.
constexpr WindowText kZentaTexts[] = {
    {"FORM", "form_caption", "ZentaControl", on_window(), TextPath::Unicode},
    captioned("FORM", "Frame_clima", "Frame_clima", "ZentaControl"),
    label("FORM", "Impostazione", "Label_gener", 0, "Impostazione:"),
    label("FORM", "Costruttore", "Label_gener", 1, "Caldaia:"),
    label("FORM", "Modello", "Label_gener", 2, "Modello:"),
    captioned("FORM", "SALVA_parametri_globali", "SALVA_parametri_globali", "Salva le modifiche"),
    {"FORM", "FNZ_notpresent", "Funzione NON presente / Function not avalable", on_control("Label3"),
     TextPath::CodePage},
    label("ZENTA", "KK0_giorno", "Label_zenta", 0, "KK0 Temperatura OFF giorno:"),
    label("ZENTA", "KK1_notte", "Label_zenta", 1, "KK1 Temperatura OFF notte:"),
    label("ZENTA", "KP1_pendenza", "Label_zenta", 2, "KP1 pendenza:"),
    label("ZENTA", "KG_corr_day", "Label_zenta", 3, "KG Correzione giorno:"),
    label("ZENTA", "KN_corr_night", "Label_zenta", 4, "KN Correzione notte:"),
    label("ZENTA", "TI00_mode", "Label_zenta", 5, "TI00 Modo Temp ambiente:"),
    label("ZENTA", "TI01_temp", "Label_zenta", 6, "TI01 Temp ambiente:"),
};

// Label3 starts with a wording that differs from its row in the table above.
constexpr InitialCaption kZentaInitialCaptions[] = {
    {on_control("Label3"), "Zentacontrol NON presente / Function not avalable"},
};

// Every text of the valves window goes through the code-page conversion.
constexpr WindowText converted(const char* section, const char* key, TextTarget target, const char* text)
{
    return {section, key, text, target, TextPath::CodePage};
}

constexpr WindowText valve_label(const char* key, int index, const char* text)
{
    return converted("MIXVALVE", key, on_element("Label_valvole", index), text);
}

// Keys and control names need not agree: the key SALVA_parametri_globali supplies the caption of
// SALVA_eventi_orologio, so renaming one does not call for renaming the other.
constexpr WindowText kMixValveTexts[] = {
    converted("FORM", "form_caption", on_window(), "Valvole miscelatrici"),
    converted("FORM", "Frame_valvole", on_control("Frame_valvole"), "Valvole miscelatrici"),
    converted("FORM", "Impostazione", on_element("Label_gener", 0), "Impostazione:"),
    converted("FORM", "Costruttore", on_element("Label_gener", 1), "Caldaia:"),
    converted("FORM", "Modello", on_element("Label_gener", 2), "Modello:"),
    converted("FORM", "SALVA_parametri_globali", on_control("SALVA_eventi_orologio"), "Salva le modifiche"),
    converted("FORM", "FNZ_notpresent", on_control("Label3"), "Funzione NON presente / Function not avalable"),
    valve_label("VM0_modo", 0, "Modo operativo:"),
    valve_label("THM_miscelatr", 1, "THM Temperatura MIN uscita:"),
    valve_label("THX_miscelatr", 2, "THX Temperatura MAX uscita:"),
    valve_label("KP1_pendenza", 3, "KP1 pendenza:"),
    valve_label("KG_corr_day", 4, "KG Correzione giorno:"),
    valve_label("KN_corr_night", 5, "KN Correzione notte:"),
    valve_label("THV_miscelatr", 6, "THV temperatura uscita fissa:"),
    valve_label("TV0_Time_Regolaz", 7, "TV0 tempo lavoro (500msec) regolazione:"),
    valve_label("TV1_miscelatr", 8, "TV1 fattore moltiplicativo per la pausa regolazione:"),
    valve_label("MOD_pumps", 9, "MP modo pompe gemellate:"),
    valve_label("PER_pumps", 10, "TP pompe gemellate:"),
};

// These two targets also have rows in the table above, with different texts; index 7 here is the
// TV0 label.
constexpr InitialCaption kMixValveInitialCaptions[] = {
    {on_control("Frame_valvole"), "Frame1"},
    {on_element("Label_valvole", 7), "TV0 tempo lavoro (500msec):"},
};

} // namespace

// The span refers to a table with static storage, so callers may keep it.
std::span<const WindowText> zenta_texts() { return kZentaTexts; }
WindowTextSet zenta_text_set() { return {"Zentac", false, kZentaTexts}; }
// The result of set_window_language is passed on unchanged.
bool set_zenta_language(QWidget* window) { return set_window_language(window, zenta_text_set()); }
void set_zenta_initial_captions(QWidget* window)
{
    apply_initial_captions(window, kZentaTexts, kZentaInitialCaptions);
}

std::span<const WindowText> mixvalve_texts() { return kMixValveTexts; }
WindowTextSet mixvalve_text_set() { return {"MixValve", false, kMixValveTexts}; }
bool set_mixvalve_language(QWidget* window) { return set_window_language(window, mixvalve_text_set()); }
void set_mixvalve_initial_captions(QWidget* window)
{
    apply_initial_captions(window, kMixValveTexts, kMixValveInitialCaptions);
}
