/*
 * Ties captions of the window to a section and key, a built-in text and the control that shows it.
 * The control side goes by object name, so a name here must match the one Config_IO gives its
 * widget. One table serves both the language change and the captions the window starts with. Tabs
 * count from 1 here and pages from 0 there: on_tab with 2 is the thermocouple page, Pan_data(1).
 */
#include "editors/configiotexts.h"

namespace {

// The name serves twice, as the key of the text and as the frame's object name, so renaming a
// frame changes both.
constexpr WindowText frame_text(const char* name, const char* text)
{
    return {"FORM", name, text, on_control(name), TextPath::Unicode};
}

// Here key and control differ: Offset_TK1 names the text for member 0 of Label_TK_offset, so these
// keys count from 1 and the members from 0.
constexpr WindowText label(const char* section, const char* array, int index, const char* key, const char* text)
{
    return {section, key, text, on_element(array, index), TextPath::CodePage};
}

// In the order they are read.
constexpr WindowText kConfigIoTexts[] = {
    {"FORM", "form_caption", "Configurazione ingressi e uscite", on_window(), TextPath::Unicode},
    {"FORM", "Frame", "Configurazione ingressi e uscite", on_control("Frame"), TextPath::Unicode},
    label("FORM", "Label_gener", 0, "Impostazione", "Impostazione:"),
    label("FORM", "Label_gener", 1, "Costruttore", "Caldaia:"),
    label("FORM", "Label_gener", 2, "Modello", "Modello:"),
    frame_text("FrameM2", "Inputs M2"),
    frame_text("FrameM3", "Inputs M3"),
    frame_text("Frame_RT_M2", "Inputs RT M2"),
    frame_text("Frame_RT_M3", "Inputs RT M3"),
    frame_text("Frame_TC_M2", "Inputs TC M2"),
    frame_text("Frame_TC_M3", "Inputs TC M3"),
    frame_text("Frame_uscite", "Out"),
    {"FORM", "SALVA_modifiche", "Salva le modifiche", on_element("Salva_modifiche_RT", 0), TextPath::Unicode},
    {"FORM", "SALVA_modifiche", "Salva le modifiche", on_element("Salva_modifiche_RT", 1), TextPath::Unicode},
    {"FORM", "SALVA_modifiche", "Salva le modifiche", on_control("Salva_modifiche_TC"), TextPath::Unicode},
    {"TABS", "Config_IO", "Config IO", on_tab("TabStrip1", 1), TextPath::CodePage},
    {"TABS", "TK_Offset", "Offset termocoppie", on_tab("TabStrip1", 2), TextPath::CodePage},
    {"TABS", "RT_Offset", "Offset NTC10K PT1000", on_tab("TabStrip1", 3), TextPath::CodePage},
    label("OFFSET_TK", "Label_TK_offset", 0, "Offset_TK1", "Offset TK1:"),
    label("OFFSET_TK", "Label_TK_offset", 1, "Offset_TK2", "Offset TK2:"),
    label("OFFSET_TK", "Label_TK_offset", 2, "Offset_TK3", "Offset TK3:"),
    label("OFFSET_RT", "Label_RT_offset", 0, "Offset_RT1", "Offset RT1:"),
    label("OFFSET_RT", "Label_RT_offset", 1, "Offset_RT2", "Offset RT2:"),
    label("OFFSET_RT", "Label_RT_offset", 2, "Offset_RT3", "Offset RT3:"),
    label("OFFSET_RT", "Label_RT_offset", 3, "Offset_RT4", "Offset RT4:"),
};

// Captions the window is built with where they differ from the texts above.
constexpr InitialCaption kConfigIoInitialCaptions[] = {
    {on_control("Frame"), "Frame3"},
    {on_tab("TabStrip1", 2), "Offset Termocoppie"},
    {on_tab("TabStrip1", 3), "Offset NTC10K-PT1000"},
};

} // namespace

std::span<const WindowText> config_io_texts() { return kConfigIoTexts; }

WindowTextSet config_io_text_set() { return {"in_out", false, kConfigIoTexts}; }

bool set_config_io_language(QWidget* window) { return set_window_language(window, config_io_text_set()); }

// Has to run after the controls are built, since the captions are addressed to them. The second
// table takes precedence: Frame starts as Frame3 instead of its text in kConfigIoTexts.
void set_config_io_initial_captions(QWidget* window)
{
    apply_initial_captions(window, kConfigIoTexts, kConfigIoInitialCaptions);
}
