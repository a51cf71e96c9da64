/*
 * Holds the constant text tables of the clock-events and network windows and passes them to the
 * window-texts engine. A row ties a section and key to a built-in text, the target that shows it
 * and the text path to use. The small constexpr builders fill in the parts that rows of one kind
 * share. Each window also has a shorter table of initial captions, which is applied together with
 * its full table.
 */
#include "settings/settingstexts.h"

namespace {

// A row for a single control, found by its name. It takes the Unicode path, whereas label and
// tab_text take the code-page one, so swapping the builders also changes the text path.
constexpr WindowText captioned(const char* section, const char* key, const char* name, const char* text)
{
    return {section, key, text, on_control(name), TextPath::Unicode};
}

// A row for one element of a control array: Label_gener 0, 1 and 2 share the array name and differ
// only by index.
constexpr WindowText label(const char* section, const char* key, const char* array, int index, const char* text)
{
    return {section, key, text, on_element(array, index), TextPath::CodePage};
}

// The form caption is written out in full because its target is the window itself, which neither
// builder above can give.
constexpr WindowText kRtcTexts[] = {
    {"FORM", "form_caption", "RTC e Orologio", on_window(), TextPath::Unicode},
    captioned("FORM", "Frame_rtc", "Frame_rtc", "Data e ora"),
    captioned("FORM", "Frame_scheduler", "Frame_scheduler", "Programmazione orologio"),
    label("FORM", "Impostazione", "Label_gener", 0, "Impostazione:"),
    label("FORM", "Costruttore", "Label_gener", 1, "Caldaia:"),
    label("FORM", "Modello", "Label_gener", 2, "Modello:"),
    captioned("FORM", "SALVA_eventi_orologio", "SALVA_eventi_orologio", "Salva le modifiche"),
    captioned("FORM", "AGGIORNA_parametri_globali", "AGGIORNA_parametri_globali", "Ricarica da Vormex"),
    captioned("FORM", "Synk_date_time", "Synk_date_time", "Sincronizza data e ora con  PC"),
    label("EVENTI", "ora", "Label_orologio", 0, "Ora:"),
    label("EVENTI", "Giorno", "Label_orologio", 1, "Giorno:"),
    label("EVENTI", "Comando", "Label_orologio", 2, "Comando:"),
};

// Holds only targets whose first caption differs from the text above: Frame_rtc starts as "RTC
// Data/Ora", while its table text is "Data e ora".
constexpr InitialCaption kRtcInitialCaptions[] = {
    {on_control("Frame_rtc"), "RTC Data/Ora"},
    {on_control("Frame_scheduler"), "Evento orologio"},
    {on_element("Label_orologio", 0), "Ora evento"},
    {on_element("Label_orologio", 1), "Giorni"},
    {on_element("Label_orologio", 2), "Comando"},
};

// Tab numbers count from 1 in the rows below, while the indexes of control arrays start at 0.
constexpr WindowText tab_text(int number, const char* key, const char* text)
{
    return {"TABS", key, text, on_tab("TabStrip1", number), TextPath::CodePage};
}

// One row with on_every_element serves the whole Salva_modifiche array, while Aggiorna has a row
// for element 0 alone.
constexpr WindowText kNetworkTexts[] = {
    {"FORM", "form_caption", "Configurazione scheda Ethernet", on_window(), TextPath::Unicode},
    captioned("FORM", "Frame", "Frame", "Configurazione scheda Ethernet"),
    label("FORM", "Impostazione", "Label_gener", 0, "Impostazione:"),
    label("FORM", "Costruttore", "Label_gener", 1, "Caldaia:"),
    label("FORM", "Modello", "Label_gener", 2, "Modello:"),
    {"FORM", "SALVA_modifiche", "Salva le modifiche", on_every_element("Salva_modifiche"), TextPath::Unicode},
    {"FORM", "Aggiorna", "Aggiorna dati da internet", on_element("Aggiorna", 0), TextPath::Unicode},
    tab_text(1, "IP_NM_GW", "IP Netmask Gateway"),
    tab_text(2, "NTP_server", "NTP Server Time Zone"),
    tab_text(3, "SQL_server", "SQL Server"),
    tab_text(4, "Internet_data", "Internet data"),
    label("VORMEX_IP", "IP", "Label_IPGWNM", 0, "Vormex IP:"),
    label("VORMEX_IP", "NETMASK", "Label_IPGWNM", 1, "Vormex Netmask:"),
    label("VORMEX_IP", "GATEWAY", "Label_IPGWNM", 2, "Vormex Gateway:"),
    label("SERVER_NTP", "SERVER_IP", "Label_TK_NTP", 0, "NTP Server:"),
    label("SERVER_NTP", "TZ", "Label_TK_NTP", 1, "Time zone:"),
    label("SERVER_SQL", "SERVER_IP", "Label_RT_ServerSQL", 0, "SQL server dati 1:"),
    label("SERVER_SQL", "SERVER_PORT", "Label_RT_ServerSQL", 1, "SQL UDP port:"),
    label("SERVER_SQL", "SERVER_REFRESH", "Label_RT_ServerSQL", 2, "SQL UDP refresh:"),
    label("SERVER_SQL", "SERVER_IP2", "Label_RT_ServerSQL", 3, "SQL server dati 2:"),
};

// Tab 3 has no row here, as its table text, "SQL Server", needs no other first caption.
constexpr InitialCaption kNetworkInitialCaptions[] = {
    {on_element("Aggiorna", 0), "Aggiorna dati"},
    {on_tab("TabStrip1", 1), "IP netmask Gateway"},
    {on_tab("TabStrip1", 2), "NTP Server && Time Zone"}, // "&&" shows one "&"
    {on_tab("TabStrip1", 4), "Internet Data"},
};

} // namespace

// The span views a table with static storage, so a caller may keep it.
std::span<const WindowText> rtc_texts() { return kRtcTexts; }
WindowTextSet rtc_text_set() { return {"RTC", false, kRtcTexts}; }
bool set_rtc_language(QWidget* window) { return set_window_language(window, rtc_text_set()); }
void set_rtc_initial_captions(QWidget* window) { apply_initial_captions(window, kRtcTexts, kRtcInitialCaptions); }

std::span<const WindowText> network_texts() { return kNetworkTexts; }
WindowTextSet network_text_set() { return {"network", false, kNetworkTexts}; }
bool set_network_language(QWidget* window) { return set_window_language(window, network_text_set()); }
void set_network_initial_captions(QWidget* window)
{
    apply_initial_captions(window, kNetworkTexts, kNetworkInitialCaptions);
}
