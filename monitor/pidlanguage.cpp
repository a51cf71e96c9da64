/*
 * Holds the table that ties each language file key of the PID window to a control and a default
 * text, and hands it to the shared window text functions. Small constexpr builders fill in the
 * section, target and text path, so a row states only what differs. A second, short table
 * overrides the captions the window is built with. Both tables have static storage, so the
 * returned spans stay valid.
 */
#include "monitor/pidlanguage.h"

namespace {

// The key doubles as the control's name. Differs from title() only in the text path, Unicode here
// and CodePage there.
constexpr WindowText framed(const char* key, const char* text)
{
    return {"FORM", key, text, on_control(key), TextPath::Unicode};
}

constexpr WindowText title(const char* key, const char* text)
{
    return {"FORM", key, text, on_control(key), TextPath::CodePage};
}

// Key and control are given separately because they need not match: the O2 keys are spelled with a
// capital L, their control array with a small one.
constexpr WindowText label(const char* section, const char* array, int index, const char* key, const char* text)
{
    return {section, key, text, on_element(array, index), TextPath::CodePage};
}

// The index is used twice, as a number for the array element and as text in the key, so FANS(3,
// ...) gives element 3 and key "Label_testo_v3". It must be a literal, since # would turn a
// variable into its name.
#define FANS(i, text) label("VENTOLE", "Label_testo_v", i, "Label_testo_v" #i, text)
#define AUGERS(i, text) label("COCLEE", "Label_testo_c", i, "Label_testo_c" #i, text)
#define OXYGEN(i, text) label("LAMBDA", "Label_testo_l", i, "Label_testo_L" #i, text)
#define PERCENT(i, text) label("PERCENT", "Label_PR", i, "Label_PR" #i, text)

// Indexes have gaps and shift between loops: the augers have no 4, and "Stato:" is 12 for fans and
// augers but 11 for O2. PID::build_loop picks its labels by these same numbers.
constexpr WindowText kPidTexts[] = {
    {"FORM", "form_caption", "PID status", on_window(), TextPath::Unicode},
    framed("Frame_PID", "PID status"),
    framed("Frame_percen", "Calcoli percentuale relativa"),
    title("Label_PID_V", "Ventole:"),
    title("Label_PID_C", "Coclee:"),
    title("Label_PID_L", "Lambda:"),

    FANS(0, "Uscita %:"), FANS(1, "Primaria"), FANS(2, "Corr.O2"), FANS(3, "Secondaria"), FANS(4, "Corr.O2"),
    FANS(5, "Man corr:"), FANS(6, "Errore acc:"), FANS(7, "Proporzionale:"), FANS(8, "Integrale:"),
    FANS(9, "Derivato:"), FANS(10, "Scansione 250ms"), FANS(11, "Fumi (t-1)"), FANS(12, "Stato:"),

    AUGERS(0, "Uscita %:"), AUGERS(1, "Coclea 1"), AUGERS(2, "Coclea 2"), AUGERS(3, "Corr.O2"),
    AUGERS(5, "Man corr:"), AUGERS(6, "Errore acc:"), AUGERS(7, "Proporzionale:"), AUGERS(8, "Integrale:"),
    AUGERS(9, "Derivato:"), AUGERS(10, "Scansione 250ms"), AUGERS(11, "Fumi (t-1)"), AUGERS(12, "Stato:"),

    OXYGEN(0, "Uscita %:"), OXYGEN(5, "Man corr:"), OXYGEN(6, "Errore acc:"), OXYGEN(7, "Proporzionale:"),
    OXYGEN(8, "Integrale:"), OXYGEN(9, "Derivato:"), OXYGEN(10, "Scansione 250ms"), OXYGEN(11, "Stato:"),

    PERCENT(0, "Limite mod.fumi"), PERCENT(1, "% Relativa Temp.Fumi e TH_fumi_MAX"),
    PERCENT(2, "Temp.Fumi bassa"), PERCENT(3, "OK"), PERCENT(4, "% Relativa Temp.out e A1_temp_caldaia"),
    PERCENT(5, "Ko!"), PERCENT(6, "OK"), PERCENT(7, "% Relativa Temp.out e Temp.Fumi"), PERCENT(8, "Ko!"),
    PERCENT(9, "Coclea 1"), PERCENT(10, "% ripartizione combustibile"), PERCENT(11, "Coclea 2"),
    PERCENT(12, "Bassa/Lean"), PERCENT(13, "% Relativa 02 e L01 Set o2"), PERCENT(14, "Ricca/Rich"),
};

#undef FANS
#undef AUGERS
#undef OXYGEN
#undef PERCENT

// Built captions that differ from the keys' defaults.
constexpr InitialCaption kPidCaptions[] = {
    {on_control("Frame_PID"), "PID"},
    {on_element("Label_testo_l", 0), "Master correzione O2%:"},
};

} // namespace

std::span<const WindowText> pid_texts()
{
    return kPidTexts;
}

std::span<const InitialCaption> pid_initial_captions()
{
    return kPidCaptions;
}

bool set_pid_language(QWidget* window)
{
    return set_window_language(window, {"PID", false, pid_texts()});
}

// Meant to run before set_pid_language(): a language file that loads then replaces these captions,
// and one that does not load leaves them standing.
void set_pid_initial_captions(QWidget* window)
{
    apply_initial_captions(window, pid_texts(), pid_initial_captions());
}
