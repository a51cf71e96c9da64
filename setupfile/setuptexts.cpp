/*
 * Holds the texts of the export, print and import dialogs as constant tables and hands them to the
 * window-texts engine. Each row joins a section and key of the language file to a default text and
 * to the control that shows it. The rows for the shared options frame come from one macro,
 * expanded in each table with the verb of that dialog. The initial captions use the same tables
 * plus a short list of texts that differ, so a control renamed in the frame must be renamed here
 * too.
 */
#include "setupfile/setuptexts.h"

namespace {

// Row read along the Unicode path; the target is passed whole, so it can be the window, a control
// or one element of an array.
constexpr WindowText unicode(const char* section, const char* key, const char* text, TextTarget target)
{
    return {section, key, text, target, TextPath::Unicode};
}

// Row read along the code page path, for a single control given by its object name.
constexpr WindowText label(const char* section, const char* key, const char* text, const char* control)
{
    return {section, key, text, on_control(control), TextPath::CodePage};
}

// Text of parameter box i, the index under which boxes() builds it and the import reads its tick,
// so these rows can't be renumbered alone. import_ML, for instance, takes box 6 as code 5 and box
// 7 as code 10, and does not look at boxes 4 and 5.
constexpr WindowText pargen(int i, const char* key, const char* text)
{
    return unicode("GENERALI", key, text, on_element("Export_pargen", i));
}

// Text of recipe part box i, which the import reads as section code 20 + i: box 8 is code 28. The
// compact import uses only boxes 0, 2, 3 and 4, for codes 20, 22, 23 and 24.
constexpr WindowText opz(int i, const char* key, const char* text)
{
    return unicode("RICETTE", key, text, on_element("Export_ricette_opz", i));
}

// The texts both dialogs share, after their own FORM rows.
#define SETUP_SHARED_TEXTS(verbo, verbo_plurale)                                                                     \
    label("GENERALI", "Label_Top_Pargen", "Parametri generali", "Label_Top_Pargen"),                                 \
        pargen(0, "temperature", "Impostazioni temperature"), pargen(1, "temp_fumi", "Temp.Fumi"),                   \
        pargen(2, "funzionali", "Funzionali"), pargen(3, "ausiliari", "Ausiliari"),                                  \
        pargen(4, "conf_ingressi", "Configurazione ingressi"), pargen(5, "conf_uscite", "Configurazione uscite"),    \
        pargen(6, "solare", "Parametri solare"), pargen(7, "sonde", "Parametri Sonde"),                              \
        label("OROLOGIO", "Label_Top_orologio", "Programmi orologio", "Label_Top_orologio"),                         \
        label("OROLOGIO", "Programmi", "Programmi da " verbo " separati da spazio", "Label_PRorologio"),             \
        label("RICETTE", "Label_Top_ricette", "Ricette", "Label_Top_ricette"),                                       \
        label("RICETTE", "Ricette", "Ricette da " verbo " separate da spazio", "Label_Ricette"),                     \
        opz(0, "Primaria", "Ventilatore primaria"), opz(1, "Secondaria", "Ventilatore secondaria"),                  \
        opz(2, "Aspirazione", "Ventilatore aspirazione"), opz(3, "Tempi", "Tempi"),                                  \
        opz(4, "BST_COCLEA1", "BST Coclea 1"), opz(5, "BST_COCLEA2", "BST Coclea 2"),                                \
        opz(6, "PID_ventole", "PID Ventole"), opz(7, "PID_Coclee", "PID Coclee"),                                    \
        opz(8, "PID_generali", "PID Generali"),                                                                      \
        label("CLIMAC", "Label_Top_valvole", "Zentacontrol valvole miscelatrici", "Label_Top_valvole"),              \
        unicode("CLIMAC", "Zentacontrol", "ZentaControl", on_control("Export_Zentacontrol")),                        \
        label("CLIMAC", "Valvole", "Valvole miscelatrici da " verbo_plurale " separate da spazio", "Label_valvole")

// The macro arguments must be string literals, because they are joined to their neighbours at
// compile time: "Programmi da " with "esportare" gives "Programmi da esportare separati da
// spazio". The second argument goes into the valve label alone.
constexpr WindowText kExportTexts[] = {
    unicode("FORM", "form_caption", "Export Setup", on_window()),
    unicode("FORM", "Frame_option", "Opzioni Export", on_control("Frame1")),
    unicode("FORM", "Frame_dati", "File export dati", on_control("Frame2")),
    unicode("FORM", "Export_file", "Crea file export dati", on_control("Export_file")),
    SETUP_SHARED_TEXTS("esportare", "esportare"),
    label("VARIE", "Nomefile", "Nome file:", "Label_nomefile"),
};

// Repeats the four FORM rows of the export table, adds the two source_dati choices and has no file
// name label.
constexpr WindowText kPrintTexts[] = {
    unicode("FORM", "form_caption", "Export Setup", on_window()),
    unicode("FORM", "Frame_option", "Opzioni Export", on_control("Frame1")),
    unicode("FORM", "Frame_dati", "File export dati", on_control("Frame2")),
    unicode("FORM", "Export_file", "Crea file export dati", on_control("Export_file")),
    unicode("FORM", "Source_Vormex", "Vormex", on_element("source_dati", 0)),
    unicode("FORM", "Source_File", "File", on_element("source_dati", 1)),
    SETUP_SHARED_TEXTS("esportare", "esportare"),
};

// The Import_file row is written out in full because neither helper gives the Plain path. The
// shared rows still target names that begin with Export_, since build_options_frame gives the
// boxes those names in this dialog too.
constexpr WindowText kImportTexts[] = {
    unicode("FORM", "form_caption", "Import Setup", on_window()),
    unicode("FORM", "Frame_option", "Opzioni Import", on_control("Frame1")),
    unicode("FORM", "Frame_dati", "File import dati", on_control("Frame2")),
    {"FORM", "Import_file", "Importa file", on_control("Import_file"), TextPath::Plain},
    unicode("FORM", "Import_mode_M2M3", "Import per Vormex M2-M3", on_element("Option_import", 0)),
    unicode("FORM", "Import_mode_ML", "Import per Vormex ML", on_element("Option_import", 1)),
    SETUP_SHARED_TEXTS("importare", "importare"),
    label("VARIE", "Nomefile", "Nome file da importare:", "Label_nomefile"),
    label("VARIE", "Risultati", "Analisi del file:", "Label_file_result"),
};

#undef SETUP_SHARED_TEXTS

// Design texts that differ from the defaults above.
constexpr InitialCaption kExportCaptions[] = {
    {on_control("Frame1"), "Opzioni export"},
    {on_control("Label_nomefile"), "Nome del file"},
    {on_element("Export_ricette_opz", 8), "PID generali"},
    {on_control("Wait_msg"), "Wait..."},
};

// No entry for Label_nomefile, which the print table does not target. Wait_msg has no row in that
// table either, so its text is given here.
constexpr InitialCaption kPrintCaptions[] = {
    {on_control("Frame1"), "Opzioni export"},
    {on_element("Export_ricette_opz", 8), "PID generali"},
    {on_control("Wait_msg"), "Wait..."},
};

// Differs from the table only in the small g of "PID generali".
constexpr InitialCaption kImportCaptions[] = {
    {on_element("Export_ricette_opz", 8), "PID generali"},
};

} // namespace

WindowTextSet export_text_set() { return {"export", false, kExportTexts}; }

// Takes the export dialog's language file, so a key the two tables share has one translation for
// both.
WindowTextSet print_text_set() { return {"export", false, kPrintTexts}; }

WindowTextSet import_text_set() { return {"Import", false, kImportTexts}; }

// The table and the caption list must belong to the same dialog, as the list is written as
// differences from that table.
void set_export_initial_captions(QWidget* window) { apply_initial_captions(window, kExportTexts, kExportCaptions); }

void set_import_initial_captions(QWidget* window) { apply_initial_captions(window, kImportTexts, kImportCaptions); }

void set_print_initial_captions(QWidget* window) { apply_initial_captions(window, kPrintTexts, kPrintCaptions); }
