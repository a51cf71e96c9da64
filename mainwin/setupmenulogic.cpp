/*
 * Holds the dialog's rules apart from its widgets. valori_da_impostazioni copies the settings in
 * memory into a SetupMenuValori, and salva_setup_menu carries an edited one back, switching the
 * database when its name has changed. Two tables drive the rest: kFlags maps check box positions
 * to fields of opzioni_caldaia, and kTesti maps control names to language file keys with a
 * built-in fallback. The shared state is in the globals program_settings, dati_programma and
 * opzioni_caldaia.
 */
#include "mainwin/setupmenulogic.h"

#include "core/boileroptions.h"
#include "core/language.h"
#include "core/localdb.h"
#include "core/messages.h"
#include "core/odbcdrivers.h"
#include "core/programlog.h"
#include "core/programsettings.h"
#include "core/services.h"
#include "core/signalsalarms.h"
#include "link/identity.h"
#include "link/linkports.h"
#include "mainwin/commandline.h"
#include "mainwin/programstate.h"

#include <QSet>

namespace {

// The option flags in the dialog's order.
qint16 OpzioniCaldaia::* const kFlags[kOpzioniCount] = {
    &OpzioniCaldaia::opzione_Coclea2,    &OpzioniCaldaia::opzione_Stellare,  &OpzioniCaldaia::opzione_secondaria,
    &OpzioniCaldaia::opzione_aspiratore, &OpzioniCaldaia::opzione_griglia,   &OpzioniCaldaia::opzione_ceneri,
    &OpzioniCaldaia::opzione_scambiatore, &OpzioniCaldaia::opzione_Lambda,   &OpzioniCaldaia::opzione_pressione,
};

// Row order matters, because the first row to name a section and key is the one that reads it. The
// control column must equal the widget's object name, and default_text is Latin-1, where the byte
// E0 is an accented a.
const QList<TestoSetupMenu> kTesti = {
    {"caption", "FORM", "form_caption", "Menu setup"},
    {"Label_gener_0", "FORM", "Costruttore", "Caldaia:"},
    {"Label_gener_1", "FORM", "Modello", "Modello:"},
    {"Close_win", "FORM", "Close", "Close"},
    {"Save_file", "FORM", "Save", "Save"},
    {"Frame_main_0", "Comandi", "Main_setup", "Generali"},
    {"Frame_main_1", "Comandi", "Boiler_setup", "Opzioni attive"},
    {"Label_0", "GENERALI", "Lingua", "Linguaggio:"},
    {"Label_1", "GENERALI", "Auto_reconnect", "Connessione automatica caricamento:"},
    {"Label_2", "GENERALI", "Signals", "Signal file:"},
    {"Label_3", "GENERALI", "Alarms", "Alarm file:"},
    {"Label_4", "GENERALI", "database", "Database file:"},
    {"Opzione_Auto_reconnect", "GENERALI", "Auto_reconnect", "Salva in uscita la connessione"},
    {"Opzione_mnu_0", "BOILER", "coclea2", "Coclea 2"},
    {"Opzione_mnu_1", "BOILER", "stellare", "Valvola stellare/Iniettore"},
    {"Opzione_mnu_2", "BOILER", "secondaria", "Ventola aria secondaria"},
    {"Opzione_mnu_3", "BOILER", "aspiratore", "Valvola aspirazione fumi"},
    {"Opzione_mnu_4", "BOILER", "griglia", "Griglia mobile"},
    {"Opzione_mnu_5", "BOILER", "ceneri", "Estrattore ceneri"},
    {"Opzione_mnu_6", "BOILER", "scambiatore", "Pulizia scambiatore caldaia"},
    {"Opzione_mnu_7", "BOILER", "Lambda", "Sonda Lambda"},
    {"Opzione_mnu_8", "BOILER", "pressione", "Sensore de-pressione camera"},
    {"Frame_dati_0", "Comandi", "Opzioni_programma", "Opzioni programma"},
    {"Label_5", "GENERALI", "command_args", "Argomanti comando programma:"},
    {"Label_6", "GENERALI", "DSN_Providers", "Driver ODBC DNS server query MYSQL:"},
    {"Opzione_CHK_newversion", "GENERALI", "CHK_Newver", "Controllo disponibilit\xE0 nuova versione Quarvel"},
    {"Frame_dati_1", "Comandi", "font_programma", "Font programma"},
    {"Label_7", "GENERALI", "font_text_combo", "Font campi testo e selezione:"},
    {"Label_8", "GENERALI", "font_text_label", "Font testi descrizione:"},
    {"Label_9", "GENERALI", "font_button_tabs", "Font bottoni e tabs:"},
};

// Fixed length, so the shown text does not give away how long the value is.
const QString kMaskedValue = QStringLiteral("********");

} // namespace

// Any non-zero flag counts as set. Save writes back 1 or 0, so a stored 2 would return as 1.
std::array<bool, kOpzioniCount> opzioni_correnti()
{
    std::array<bool, kOpzioniCount> flags{};
    for (int i = 0; i < kOpzioniCount; ++i)
        flags[static_cast<size_t>(i)] = opzioni_caldaia.*kFlags[i] != 0;
    return flags;
}

// Leaves opzioni_caricate and Opzione_mnu false: the boiler flags count only after the dialog has
// loaded them for a connected controller.
SetupMenuValori valori_da_impostazioni()
{
    const ProgramSettings& s = program_settings;
    const DatiProgramma& d = dati_programma;
    SetupMenuValori v;
    v.Language = s.Unicode_Language;
    v.Auto_reconnect = d.AUTO_CONNECT_clienti;
    v.Import_nomefile_0 = opzioni_caldaia.CUSTOM_SIGNAL_FILE;
    v.Import_nomefile_1 = opzioni_caldaia.CUSTOM_ALARM_FILE;
    v.Import_Database = s.DATABASE;
    v.Opzione_Auto_reconnect = d.AUTO_SAVE_CONNECT != 0;
    v.Opzione_CHK_newversion = d.QUARVEL_CHK_NEWVER != 0;
    v.DSN_Providers = s.ODBC_MYSQL_CONNECTOR;
    v.LB_font_text_combo = s.font_text_combo;
    v.LB_font_text_label = s.font_text_label;
    v.LB_font_button_tabs = s.font_button_tabs;
    return v;
}

QStringList righe_lingua()
{
    QStringList rows;
    for (const LanguageDescriptor& d : kLanguageDescriptors)
        rows.append(descriptor_text(d));
    return rows;
}

// Masks each value in place and leaves the other options readable. For "-Qabc -x", start is 2 and
// end is 5, so "abc" gives way to a blank and eight asterisks while " -x" stays. A lower-case q
// counts too.
QString argomenti_mostrati(const QString& command_line)
{
    // Options start the text or follow a blank; the value of "-Q" runs up to
    // the next option.
    QString text = command_line.trimmed();
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        const bool option = text.at(i) == QLatin1Char('-') && (i == 0 || text.at(i - 1) == QLatin1Char(' '));
        if (!option || text.at(i + 1).toUpper() != QLatin1Char('Q'))
            continue;
        const qsizetype start = i + 2;
        qsizetype end = text.indexOf(QLatin1String(" -"), start);
        if (end < 0)
            end = text.size();
        const QString value = text.mid(start, end - start);
        // A bare option has no value to hide and stays as typed.
        if (value.trimmed().isEmpty())
            continue;
        const QString shown = QLatin1Char(' ') + kMaskedValue;
        text.replace(start, end - start, shown);
        // Resumes after the mask. The replacement is nine characters long, so for "-Qabc -x" i
        // becomes 10 and the loop goes on at 11, the blank before "-x".
        i = start + shown.size() - 1;
    }
    return text;
}

bool tasto_auto_reconnect_accettato(QChar key)
{
    return (key >= QLatin1Char('0') && key <= QLatin1Char('9')) || key == QChar(8);
}

const QList<TestoSetupMenu>& testi_setup_menu() { return kTesti; }

// Gives one pair per row of kTesti, in table order, and compares keys in upper case. Label_1 and
// Opzione_Auto_reconnect both name GENERALI/Auto_reconnect: Label_1 comes first and reads the
// file, and the check box gets "Salva in uscita la connessione".
QList<std::pair<QString, QString>> leggi_testi_setup_menu(const LineArray& lines)
{
    QList<std::pair<QString, QString>> texts;
    QSet<QString> keys_read;
    for (const TestoSetupMenu& t : kTesti) {
        const QString built_in = QString::fromLatin1(t.default_text);
        const QString key = QLatin1String(t.section) + QLatin1Char('/') + QLatin1String(t.key);
        const bool own_key = !keys_read.contains(key.toUpper());
        keys_read.insert(key.toUpper());
        const QString text =
            own_key ? get_field(QLatin1String(t.section), QLatin1String(t.key), lines, built_in, true) : built_in;
        texts.append({QLatin1String(t.control), text});
    }
    return texts;
}

std::optional<QString> database_scelto(const QString& chosen)
{
    // Tested first, so that an empty choice does not bring up the message below.
    if (chosen.isEmpty())
        return std::nullopt;
    if (!chosen.contains(QLatin1String(".mdb"))) {
        notifier().message(messaggio(8), kAppTitle);
        return std::nullopt;
    }
    // Either separator may come last. In "C:/data/Plant.mdb" the last slash is at 7, so the name
    // starts at 8; with no separator lastIndexOf gives -1 and the whole text is kept.
    const qsizetype slash = std::max(chosen.lastIndexOf(QLatin1Char('/')), chosen.lastIndexOf(QLatin1Char('\\')));
    return chosen.mid(slash + 1).trimmed();
}

// "Plant.mdb " and "plant.MDB" count as the same, so Save then leaves the connection open and the
// old spelling stored.
bool database_cambiato(const QString& box, const QString& database)
{
    return box.trimmed().compare(database.trimmed(), Qt::CaseInsensitive) != 0;
}

void salva_setup_menu(const SetupMenuValori& v, const WindowPlace& window)
{
    ProgramSettings& s = program_settings;
    DatiProgramma& d = dati_programma;
    // Flags the user never saw (no controller since the dialog opened) stay
    // as they are, and so does the option file below.
    if (v.opzioni_caricate) {
        for (int i = 0; i < kOpzioniCount; ++i)
            opzioni_caldaia.*kFlags[i] = v.Opzione_mnu[static_cast<size_t>(i)] ? 1 : 0;
    }
    d.AUTO_SAVE_CONNECT = v.Opzione_Auto_reconnect ? 1 : 0;
    d.QUARVEL_CHK_NEWVER = v.Opzione_CHK_newversion ? 1 : 0;
    // The box may hold a list item of the form "n: name"; the setting keeps what
    // get_odbc_driver_name makes of it.
    s.ODBC_MYSQL_CONNECTOR = get_odbc_driver_name(v.DSN_Providers);
    s.font_text_combo = v.LB_font_text_combo;
    s.font_text_label = v.LB_font_text_label;
    s.font_button_tabs = v.LB_font_button_tabs;
    s.Unicode_Language = v.Language;
    set_unicode_language(s.Unicode_Language);
    d.AUTO_CONNECT_clienti = v.Auto_reconnect;
    // The boxes take a file only through the picker: a full path there is
    // the user's own choice and is read from where it is.
    scegli_file_personalizzato(v.Import_nomefile_0);
    scegli_file_personalizzato(v.Import_nomefile_1);
    opzioni_caldaia.CUSTOM_SIGNAL_FILE = v.Import_nomefile_0;
    opzioni_caldaia.CUSTOM_ALARM_FILE = v.Import_nomefile_1;

    // The connection and the open database are closed while DATABASE still has the old name;
    // init_localdb runs only after the new one is stored.
    if (database_cambiato(v.Import_Database, s.DATABASE)) {
        write_log_program(QStringLiteral("Setup_menu:Save_file_Click() Closing connection...."));
        run_closed_connection();
        chiudi_db();
        s.DATABASE = v.Import_Database;
        init_localdb();
    }

    if (v.opzioni_caricate)
        salva_opzioni_caldaia(boiler_options_path(scheda_connessa.costruttore, scheda_connessa.modello));
    else
        write_log_program(QStringLiteral("Setup_menu:Save_file_Click() boiler options not loaded: option file left as it is"));

    // Runs with or without loaded boiler options, and last, when every setting above has its new
    // value in memory.
    salva_dati_programma(window);
}
