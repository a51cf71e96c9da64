/*
 * Ties the keys of the climate window's texts to its widgets and puts captions on them, either the
 * built-in ones or those of the language. The table names only the first valve tab's labels, and
 * both entry points copy them to the second tab afterwards, so the copy has to come last. The
 * widgets must already exist, because the copy finds them by object name.
 */
#include "devices/zentatexts.h"

#include <QLabel>

namespace {

// Covers labels 0 to 10 of the table; with one more label() row this has to grow too, or the
// second tab does not get its text.
constexpr int kValveLabels = 11;

constexpr WindowText label(int index, const char* key, const char* text)
{
    return {"MIXVALVE", key, text, on_element("Label_valvole", index), TextPath::Plain};
}

// In the order they are read.
constexpr WindowText kZentaTexts[] = {
    {"FORM", "Frame_valvole", "Valvole miscelatrici", on_control("Frame"), TextPath::Plain},
    {"FORM", "Frame_valvola1", "Valvola miscelatrice 1", on_element("Pan_data", 0), TextPath::Plain},
    {"FORM", "Frame_valvola2", "Valvola miscelatrice 2", on_element("Pan_data", 1), TextPath::Plain},
    {"FORM", "Frame_status", "Informazioni generali", on_element("Pan_data", 2), TextPath::Plain},
    {"TABS", "Valvola1", "Miscelatrice 1", on_tab("TabStrip1", 1), TextPath::Plain},
    {"TABS", "Valvola2", "Miscelatrice 2", on_tab("TabStrip1", 2), TextPath::Plain},
    {"TABS", "Status", "Stato", on_tab("TabStrip1", 3), TextPath::Plain},
    label(0, "VM0_modo", "Modo operativo:"),
    label(1, "THM_miscelatr", "THM Temperatura MIN uscita:"),
    label(2, "THX_miscelatr", "THX Temperatura MAX uscita:"),
    label(3, "KP1_pendenza", "KP1 pendenza:"),
    label(4, "KG_corr_day", "KG Correzione giorno:"),
    label(5, "KN_corr_night", "KN Correzione notte:"),
    label(6, "THV_miscelatr", "THV temperatura uscita fissa:"),
    label(7, "TV0_Time_Regolaz", "TV0 tempo lavoro (500msec) regolazione:"),
    label(8, "TV1_miscelatr", "TV1 fattore moltiplicativo per la pausa regolazione:"),
    label(9, "MOD_pumps", "MP modo pompe gemellate:"),
    label(10, "PER_pumps", "TP pompe gemellate:"),
};

// Captions the window is built with where they differ from the texts above.
constexpr InitialCaption kZentaInitialCaptions[] = {
    {on_control("Frame"), "Parametri generali"},
    {on_element("Pan_data", 2), "Parametri generali"},
    {on_element("Label_valvole", 7), "TV0 tempo lavoro (500msec):"},
};

// The second valve tab's labels take the first tab's texts.
void copy_second_tab(QWidget* window)
{
    for (int i = 0; i < kValveLabels; ++i) {
        const auto* first = window->findChild<QLabel*>(QStringLiteral("Label_valvole_%1").arg(i));
        auto* second = window->findChild<QLabel*>(QStringLiteral("Label_valvole2_%1").arg(i));
        // findChild gives null for a label that does not exist; that pair is skipped and the rest
        // still copied.
        if (first && second)
            second->setText(first->text());
    }
}

} // namespace

std::span<const WindowText> mb_zenta_texts()
{
    return kZentaTexts;
}

bool set_mb_zenta_language(QWidget* window)
{
    // On false nothing is copied, so the second tab keeps what it shows.
    if (!set_window_language(window, {"MixValve", false, kZentaTexts}))
        return false;
    copy_second_tab(window);
    return true;
}

// The window calls this before it sets the language, so captions are there even when that fails.
void set_mb_zenta_initial_captions(QWidget* window)
{
    apply_initial_captions(window, kZentaTexts, kZentaInitialCaptions);
    copy_second_tab(window);
}
