/*
 * Keeps the tables of the boiler window's captions and writes them onto its widgets by control
 * name. set_boiler_language is the way in: it loads the window file and applies it, or fills in
 * default names for the user values, then refills the layout editor's lists and lets the user
 * label file rename the user values. Loaded lines sit in one shared buffer, righe_file, which the
 * field lookups read, so a file must be applied before the next one is loaded. The caption tables
 * are built on first use and handed out by reference. make_read_only stands apart from this: it
 * attaches a key filter to a display-only box.
 */
#include "synoptic/boilertexts.h"

#include "core/textfile.h"
#include "link/identity.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QWidget>

namespace {

using P = TextPath;

} // namespace

// The rows that apply_window_file walks. A row may leave out its last fields: it then has no
// layout caption, writes through the code page path and addresses a whole array. A row with a null
// array and a layout name, such as Label_portata, writes to the layout caption alone. A row with
// neither, form_caption, goes to the window's own caption.
const std::vector<BoilerText>& boiler_texts()
{
    // Built once, at the first call, and kept until the program ends, so references to the table
    // and its rows stay valid.
    static const std::vector<BoilerText> texts{
        {"FORM", "form_caption", "Caldaia", nullptr, nullptr, P::Unicode},
        {"Comandi", "Frame_CMD", "Comandi", "Frame_comandi", nullptr, P::Unicode},
        {"Comandi", "Immagine", "Immagine:", "Label_immagine"},
        {"Comandi", "Stato", "Stato caldaia:", "Label_caldaia"},
        {"Comandi", "Time_left", "Tempo Rimanente:", "Label_tempo_rimanente"},
        {"Comandi", "Stato_succ", "Per passaggio a:", "Label_passaggio"},
        {"Comandi", "Tent_acc", "Tentativi accensione", "Label_tentativi_acc"},
        {"Comandi", "Ricetta", "Ricetta:", "Label_ricetta"},
        {"Comandi", "BAR_primaria", "Ventola comburente", "Label_VP"},
        {"Comandi", "BAR_fumi", "Aspirazione fumi", "Label_VF"},
        {"Comandi", "BAR_second", "Aria secondaria", "Label_VS"},
        {"Comandi", "BAR_terziaria", "Aria terziaria", "Label_VT"},
        {"Comandi", "BAR_coclea1", "Coclea 1", "Label_CL1"},
        {"Comandi", "BAR_coclea2", "Coclea 2", "Label_CL2"},
        {"Comandi", "BAR_ratio", "Rapporto attuale", "Label_Ratio"},
        {"Comandi", "ON_OFF_caldaia", "On/Off Biomassa", "Label_ON_OFF_bio"},
        {"Comandi", "ON_OFF_gas", "On/Off Gas", "Label_ON_OFF_gas"},
        {"Comandi", "ON_OFF_chrono", "On/Off Chrono", "Label_ON_OFF_chrono"},
        {"Comandi", "Modo_giorno_notte", "Zenta On=Day /Off=Night", "Label_ON_OFF_zenta"},
        {"IO", "Frame_IO", "Ingressi-Uscite", "Frame_IO", nullptr, P::Unicode},
        {"IO", "SET_temp_boiler", "Set caldaia", "Label_Tboiler"},
        {"IO", "ODO_WORK", "Ore lavoro TOT", "Label_ODO_TOT"},
        {"IO", "PAR_WORK", "Parz", "Label_ODO_PARZ"},
        {"IO", "press_camera", "Pressione camera", "Label_pres_camera"},
        {"IO", "Lambda", "Lambda", "Label_lambda_o2"},
        {"IO", "Ultima_pulizia", "Tempo trascorso ultima pulizia fascio tubiero", "Label_time_pulscamb"},
        {"EMERG", "Frame_emergenze", "Emergenze attive", "Frame_emergenze", nullptr, P::Unicode, true},
        {"EMERG", "EM_restart", "Ripristino emergenza", "RESTART_EMERGENZE", nullptr, P::Unicode, true},
        {"BOILERS", "Frame_main", "Runtime Caldaia", "Frame_main", nullptr, P::Unicode, true},
        {"BOILERS", "Label_fumi", "Temp.fumi", "Label_fumi", "USR_Label_fumi"},
        {"BOILERS", "Label_temp_ext", "Temp.esterna", "Label_temp_ext", "USR_Label_temp_ext"},
        {"BOILERS", "Label_temp_int", "Temp.interna", "Label_temp_int", "USR_Label_temp_int"},
        {"BOILERS", "Label_temp_ritorno", "Temp.ritorno", "Label_temp_ritorno", "USR_Label_temp_ritorno"},
        {"BOILERS", "Label_temp_solare", "Temp.solare", "Label_temp_solare", "USR_Label_temp_solare"},
        {"BOILERS", "Label_temp_boiler", "Temp.boiler", "Label_temp_boiler", "USR_Label_temp_boiler"},
        {"BOILERS", "Label_temp_accumulo", "Temp.Accumulo", "Label_temp_accumulo", "USR_Label_temp_accumulo"},
        {"BOILERS", "Label_rsic", "Rele sicurezza", "Label_rsic", "USR_Label_rsic"},
        {"BOILERS", "Label_coclea1", "Coclea 1", "Label_coclea1", "USR_Label_coclea1"},
        {"BOILERS", "Label_coclea2", "Coclea 2", nullptr, "USR_Label_coclea2"},
        {"BOILERS", "Label_press_vap", "Press. circuito", "Label_pres_vapore", "USR_Label_pres_vapore"},
        {"BOILERS", "Label_pwr", "Potenza", "Label_pwr", "USR_Label_pwr"},
        {"BOILERS", "Label_temp_fiamma", "Temp. fiamma", "Label_temp_fiamma", "USR_Label_temp_fiamma"},
        {"BOILERS", "Label_agitatore", "Agitatore Silo", "Label_agitatore", "USR_Label_agitatore"},
        {"BOILERS", "Label_stellare", "Valvola stellare", "Label_stellare", "USR_Label_stellare"},
        {"BOILERS", "Label_filtro_fumi", "Pulizia filtro fumi", "Label_filtro_fumi"},
        {"BOILERS", "Label_pompa1", "Pompa 1", "Label_pompa1", "USR_Label_pompa1"},
        {"BOILERS", "Label_pompa2", "Pompa 2", "Label_pompa2", "USR_Label_pompa2"},
        {"BOILERS", "Label_pompa3", "Pompa 3", "Label_pompa3", "USR_Label_pompa3"},
        {"BOILERS", "Label_pompa_ricir", "Pompa ricircolo", "Label_pompa_ricircolo", "USR_Label_pompa_ricircolo"},
        {"BOILERS", "Label_pompa_sol", "Pompa solare", "Label_pompa_sol"},
        {"BOILERS", "Label_ceneri", "Estrazione cenere", "Label_ceneri", "USR_Label_ceneri"},
        {"BOILERS", "Label_griglia", "Griglia mobile", "Label_griglia", "USR_Label_griglia"},
        {"BOILERS", "Label_portata", "Portata", nullptr, "USR_Label_portata"},
        {"BOILERS", "Label_set_pompa1", "Temp.set pompa 1", nullptr, "USR_Label_set_pompa1"},
        {"BOILERS", "Label_temp_caldaia", "Temp.caldaia", "Label_temp_caldaia", "USR_Label_temp_caldaia"},
        {"BOILERS", "Label_accenditore", "Accenditore", "Label_accenditore"},
        {"BOILERS", "Label_cronotermo", "Cronotermostato", "Label_cronotermo", "USR_Label_cronotermo"},
        {"BOILERS", "Label_cold_start", "Start a freddo", "Label_cold_start"},
        {"BOILERS", "Label_test_IO_attivo", "Test IO attivo", "Label_test_IO_attivo"},
        {"BOILERS", "Label_mant_brace", "Mantenimento brace", "Label_mant_brace"},
        {"BOILERS", "Label_flussostato", "Flussostato sanitaria", "Label_flussostato"},
    };
    return texts;
}

namespace {

// The window file's texts of the user labels, by index.
struct UserText {
    // Looked up in section BOILERS of the window file, not in the user label file, which has keys
    // of its own from user_label_key.
    const char* key;
    // UTF-8. It serves twice: as the fallback for a key missing from a loaded window file, and as
    // the caption when that file does not load at all.
    const char* default_text;
};
// The position is the index of the Label_user element: entry 4, Umidita, names Label_user element
// 4. Reordering the rows would put names on the wrong values. Raising kUserLabels without adding
// rows would leave null pointers at the end, which the loops below would read.
const UserText kUserTexts[kUserLabels] = {
    {"Label_Temp_Mandata1", "Temp Mandata 1"},
    {"Label_Temp_Ritorno1", "Temp Ritorno 1"},
    {"Label_Temp_Mandata2", "Temp Mandata 2"},
    {"Label_Temp_Ritorno2", "Temp Ritorno 2"},
    {"Label_Umidita", "Umidita"},
    {"Label_Pressione_idraulica", "Pressione idraulica"},
    {"Label_DAC_Vmix1", "Valvola misc.1"},
    {"Label_DAC_Vmix2", "Valvola misc.2"},
    {"Label_Temp_Mandata3", "Temp Mandata 3"},
    {"Label_Temp_Ritorno3", "Temp Ritorno 3"},
    {"Label_Temp_Mandata4", "Temp Mandata 4"},
    {"Label_Temp_Ritorno4", "Temp Ritorno 4"},
};

// Reads from righe_file, so the answer depends on which file was loaded last. Call it only while
// the window file's lines are still there.
QString key_text(const char* section, const char* key, const QString& fallback)
{
    return get_field(QLatin1String(section), QLatin1String(key), righe_file, fallback, true);
}

// Applies the loaded window file. Each key is read once and its text may go to two places: the
// text of Label_fumi goes to every element of Label_fumi and then to every element of
// USR_Label_fumi, so the built-in pictures and the layout picture show the same words.
void apply_window_file(QWidget* window)
{
    // A key missing from the file still causes a write, of the row's default text. Captions left
    // by an earlier language are thus replaced even when the new file is incomplete.
    for (const BoilerText& t : boiler_texts()) {
        const QString text = key_text(t.section, t.key, QString::fromUtf8(t.default_text));
        // A single control carries the bare name and an array element a name with its index, so
        // the two need different targets. The row's single flag has to match how the control was
        // added to the window.
        if (t.array)
            put_window_text(window, t.single ? on_control(t.array) : on_every_element(t.array), t.path, text);
        else if (!t.usr)
            put_window_text(window, on_window(), t.path, text);
        // Not part of the chain above: a row with both names must reach both, and a row with the
        // layout name alone must not fall through to the window caption.
        if (t.usr)
            put_window_text(window, on_every_element(t.usr), t.path, text);
    }
    // The user values have no rows in boiler_texts; their keys come from kUserTexts and each
    // addresses one element rather than a whole array.
    for (int i = 0; i < kUserLabels; ++i) {
        const UserText& u = kUserTexts[i];
        put_window_text(window, on_element("Label_user", i), P::CodePage,
                        key_text("BOILERS", u.key, QString::fromUtf8(u.default_text)));
    }
}

// Used when the window file does not load. A default is written just where the label still shows
// its design name, so a caption that was already given stays as it is.
void apply_user_label_defaults(QWidget* window)
{
    for (int i = 0; i < kUserLabels; ++i)
        if (is_design_name(target_caption(window, on_element("Label_user", i))))
            put_window_text(window, on_element("Label_user", i), P::CodePage, QString::fromUtf8(kUserTexts[i].default_text));
}

// Runs after the window file or the defaults and overwrites all the user labels. The fallback is
// the key itself, so a file without a line for index 3 makes that label read "Label_user3" instead
// of keeping the name it had.
void apply_user_label_file(QWidget* window)
{
    for (int i = 0; i < kUserLabels; ++i) {
        const QString key = user_label_key(i);
        put_window_text(window, on_element("Label_user", i), P::CodePage,
                        get_field(QStringLiteral("User_label"), key, righe_file, key, true));
    }
}

// Emptying the list first keeps a second language change from adding the entries twice. A list
// that the window does not have is skipped. Whatever entry was selected before is lost, as the
// first one is selected at the end.
void fill_list(QWidget* window, const char* name, const QStringList& entries)
{
    auto* list = window->findChild<QComboBox*>(QLatin1String(name));
    if (!list)
        return;
    list->clear();
    list->addItems(entries);
    list->setCurrentIndex(0);
}

// Drops what a key would type into a display-only box.
class DropTyping : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true swallows the key before the box sees it; returning false hands it on. Events
    // other than key presses go to the base class, so focus, mouse and paint events work as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        // These keys change the text, or confirm it, but produce control characters or nothing, so
        // the printable test at the end would let them pass. They have to be named here.
        switch (key->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return true;
        default:
            break;
        }
        // With Ctrl held, a letter yields a control character, not a printable one, so the editing
        // shortcuts need a test of their own. Copy is not in the list and still works.
        if (key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut) ||
            key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo))
            return true;
        // What is left is judged by its text: "a" or "7" is printable and dropped, while arrows,
        // Home and Tab carry no text or a control character and reach the box.
        return !key->text().isEmpty() && key->text().at(0).isPrint();
    }
};

} // namespace

// The index counts from 0, so the keys run from Label_user0 to Label_user11.
QString user_label_key(int index) { return QStringLiteral("Label_user") + QString::number(index); }

// Each row ties a caption label of the layout picture to the box it stands above, with the UTF-8
// text it has by default. The names carry the prefix USR_, which keeps them apart from the labels
// of the built-in pictures in picture_captions.
const std::vector<LayoutCaption>& layout_captions()
{
    static const std::vector<LayoutCaption> captions{
        {"USR_Label_fumi", "USR_Temp_Fumi", "Temp.fumi"},
        {"USR_Label_temp_fiamma", "USR_tmp_fiamma", "Temp.fiamma"},
        {"USR_Label_temp_caldaia", "USR_Temp_H2O_OUT", "Temp.caldaia"},
        {"USR_Label_temp_ritorno", "USR_Temp_H2O_IN", "Temp.ritorno"},
        {"USR_Label_temp_ext", "USR_TExter", "Temp.esterna"},
        {"USR_Label_temp_int", "USR_TIntern", "Temp.interna"},
        {"USR_Label_pres_vapore", "USR_Pres_Vapore", "Press. circuito"},
        {"USR_Label_portata", "USR_Portata_LTora", "Portata"},
        {"USR_Label_pwr", "USR_Potenza_Ist_Kwh", "Potenza"},
        {"USR_Label_set_pompa1", "USR_M_Pompa1", "Temp.set pompa 1"},
        {"USR_Label_Tboiler", "USR_tmp_caldaia", "Set Temperatura caldaia"},
        {"USR_Label_temp_boiler", "USR_TBoiler", "Temp.boiler"},
        {"USR_Label_temp_solare", "USR_TSolare", "Temp.solare"},
        {"USR_Label_temp_accumulo", "USR_TAccumulo", "Temp.Accumulo"},
        {"USR_Label_pompa_ricircolo", "USR_STAT_Pompa_ricircolo", "Pompa ricircolo"},
        {"USR_Label_pompa1", "USR_STAT_Pompa1", "Pompa 1"},
        {"USR_Label_pompa2", "USR_STAT_Pompa2", "Pompa 2"},
        {"USR_Label_pompa3", "USR_STAT_Pompa3", "Pompa 3"},
        {"USR_Label_rsic", "USR_STAT_Rsic", "Rele sicurezza"},
        {"USR_Label_stellare", "USR_STAT_stellare", "Valvola stellare"},
        {"USR_Label_coclea1", "USR_STAT_coclea1", "Coclea 1"},
        {"USR_Label_coclea2", "USR_STAT_coclea2", "Coclea 2"},
        {"USR_Label_agitatore", "USR_STAT_agitatore", "Agitatore Silo"},
        {"USR_Label_griglia", "USR_STAT_griglia", "Griglia mobile"},
        {"USR_Label_ceneri", "USR_STAT_ceneri", "Estrazione cenere"},
        // Not a layout element: it follows the thermostat's box.
        {"USR_Label_cronotermo", "USR_Spia_cronotermo", "Cronotermostato"},
    };
    return captions;
}

// Here the box comes first and its caption array second, the reverse of layout_captions. Both are
// array names, so one row serves the same value on every built-in picture that shows it.
const std::vector<PictureCaption>& picture_captions()
{
    static const std::vector<PictureCaption> captions{
        {"Temp_Fumi", "Label_fumi", "Temp.fumi"},
        {"TExter", "Label_temp_ext", "Temp.esterna"},
        {"TIntern", "Label_temp_int", "Temp.interna"},
        {"Temp_H2O_IN", "Label_temp_ritorno", "Temp.ritorno"},
        {"TSolare", "Label_temp_solare", "Temp.solare"},
        {"TBoiler", "Label_temp_boiler", "Temp.boiler"},
        {"TAccumulo", "Label_temp_accumulo", "Temp.Accumulo"},
        {"Pres_Vapore", "Label_pres_vapore", "Press. circuito"},
        {"Potenza_Ist_Kwh", "Label_pwr", "Potenza"},
        {"tmp_fiamma", "Label_temp_fiamma", "Temp.fiamma"},
        {"Temp_H2O_OUT", "Label_temp_caldaia", "Temp.caldaia"},
    };
    return captions;
}

// The order maker, model, serial forms the file name. The serial is read at the moment of the
// call, so the names follow whichever controller is connected then.
QStringList user_label_names()
{
    return connected_maker_model() << scheda_connessa.serial;
}

// May run again at any time, for instance on a change of language. The two loads are independent:
// the user label file is tried even when the window file was not found, and it has the last word
// on the user labels.
void set_boiler_language(QWidget* window)
{
    // Without a file the built captions stay, but the user labels name their
    // values rather than showing the designer's "Label user".
    if (load_text_file(text_file(QStringLiteral("caldaia"))) > 0)
        apply_window_file(window);
    else
        apply_user_label_defaults(window);
    // Outside the two branches on purpose: the lists hold fixed texts and must be filled whether
    // or not a language file exists.
    fill_property_lists(window);
    // The user label file replaces the window file's lines, no longer needed.
    if (load_text_file(text_file(QStringLiteral("caldaia"), user_label_names())) > 0)
        apply_user_label_file(window);
}

// The position of an entry equals the number it stands for: "1 - 3D" sits at index 1, and False
// and True at 0 and 1. Keep that order when the texts change.
void fill_property_lists(QWidget* window)
{
    fill_list(window, "PR_apparence", {QStringLiteral("0 - Flat"), QStringLiteral("1 - 3D")});
    fill_list(window, "PR_backstyle", {QStringLiteral("0 - Transparent"), QStringLiteral("1 - Opaque")});
    fill_list(window, "PR_visible", {QStringLiteral("False"), QStringLiteral("True")});
}

// Names only; listing a box here does not protect it until make_read_only is called on the widget.
// Both the built-in boxes and their USR_ twins have to be listed, as each is a separate control.
const std::vector<const char*>& read_only_boxes()
{
    static const std::vector<const char*> boxes{
        "USR_M_Pompa1",      "Ore_lavoro_tot",     "USR_Portata_LTora",   "Potenza_Ist_Kwh",
        "USR_Potenza_Ist_Kwh", "Spia_cronotermo",  "USR_Pres_Vapore",     "USR_Spia_cronotermo",
        "STAT_agitatore",    "USR_STAT_agitatore", "USR_STAT_ceneri",     "STAT_coclea1",
        "USR_STAT_coclea1",  "USR_STAT_coclea2",   "USR_STAT_griglia",    "USR_STAT_Pompa_ricircolo",
        "USR_STAT_Pompa1",   "USR_STAT_Pompa2",    "USR_STAT_Pompa3",     "USR_STAT_Rsic",
        "USR_STAT_stellare", "Stato_Caldaia",      "Stato",               "TAccumulo",
        "USR_TAccumulo",     "TBoiler",            "USR_TBoiler",         "Temp_Fumi",
        "USR_Temp_Fumi",     "Temp_H2O_IN",        "USR_Temp_H2O_IN",     "Temp_H2O_OUT",
        "USR_Temp_H2O_OUT",  "TEXT_user",          "TExter",              "USR_TExter",
        "TIntern",           "USR_TIntern",        "tmp_caldaia",         "USR_tmp_caldaia",
        "tmp_fiamma",        "USR_tmp_fiamma",     "USR_TSolare",         "Text_emergenze",
    };
    return boxes;
}

// The filter is a child of the box and is deleted with it. The box is not set read-only in Qt's
// sense: it still takes the focus, lets text be selected and copied, and accepts text set by the
// program.
void make_read_only(QWidget* box)
{
    box->installEventFilter(new DropTyping(box));
}
