/*
 * Holds the texts of the customer window in one constant table, where a row joins a section and
 * key of the language file to a default text, a target on the form and a text path. The text set
 * for the engine, the plain view of the rows and the lookup by target all read this table, so a
 * default is changed in one place. Rows for Label1 and Label_sql name their label by index, so
 * these numbers have to agree with the label arrays on the form.
 */
#include "customers/testiclienti.h"

namespace {

constexpr TextPath U = TextPath::Unicode;
constexpr TextPath C = TextPath::CodePage;

// The window, the panels, the buttons and the check boxes take their text as
// it is; labels go through the language's code page.
const WindowText kTesti[] = {
    {"FORM", "form_caption", "Clienti", on_window(), U},
    {"Clienti", "Frame_CLI", "Clienti", on_every_element("Frame_cli"), U},
    {"Clienti", "Add_cliente", "Crea nuovo cliente", on_control("Add_cliente"), U},
    {"Clienti", "Del_cliente", "Cancella cliente", on_control("Del_cliente"), U},
    {"Clienti", "Connessione_db", "Apre connessione", on_control("Connessione_db"), U},
    {"Clienti", "order_by", "Ordina per codice o Cognome", on_control("Ordine"), U},
    {"Clienti", "My_SQL_info", "MySQL server data", on_control("My_SQL_info"), U},
    {"Clienti", "Replica_Mysql", "Replica clienti", on_control("Replica_Mysql"), U},
    {"EDIT", "Codice", "Codice", on_element("Label1", 0), C},
    {"EDIT", "Nome", "Nome", on_element("Label1", 1), C},
    {"EDIT", "Cognome", "Cognome", on_element("Label1", 2), C},
    {"EDIT", "Telefono", "Telefono", on_element("Label1", 3), C},
    {"EDIT", "Citta", "Città", on_element("Label1", 4), C},
    {"EDIT", "Cap", "Cap", on_element("Label1", 5), C},
    {"EDIT", "Indirizzo", "Indirizzo", on_element("Label1", 6), C},
    {"EDIT", "Mobile", "Mobile", on_element("Label1", 7), C},
    {"EDIT", "Email", "Email", on_element("Label1", 8), C},
    {"EDIT", "Ip", "IP", on_element("Label1", 9), C},
    {"EDIT", "SMS", "SMS", on_element("Label1", 10), C},
    {"EDIT", "QVEmail", "Email", on_element("Label1", 11), C},
    {"EDIT", "Serial", "Seriale", on_element("Label1", 12), C},
    {"EDIT", "Note", "Nota", on_element("Label1", 13), C},
    {"EDIT", "Passwd_RO", "Passwd RO:", on_element("Label1", 14), C},
    {"EDIT", "Passwd_RW", "Passwd Rw:", on_element("Label1", 15), C},
    {"EDIT", "Passwd_URO", "Passwd User RO:", on_element("Label1", 16), C},
    {"EDIT", "Passwd_URW", "Passwd User RW:", on_element("Label1", 17), C},
    {"EDIT", "FW_ver", "FW ver:", on_element("Label1", 18), C},
    {"EDIT", "ModBus_ver", "ModBus ver:", on_element("Label1", 19), C},
    {"EDIT", "Data_collaudo", "Data collaudo", on_element("Label1", 20), C},
    {"EDIT", "Collaudatore", "Collaudatore", on_element("Label1", 21), C},
    {"EDIT", "Numero_serie", "Numero serie", on_element("Label1", 22), C},
    {"EDIT", "Modello", "Modello", on_element("Label1", 23), C},
    {"EDIT", "Potenza", "Potenza", on_element("Label1", 24), C},
    {"EDIT", "Versione", "Versione", on_element("Label1", 25), C},
    {"EDIT", "Allestimento", "Allestimento", on_element("Label1", 26), C},
    {"EDIT", "Schema_eletrico", "Schema elettrico", on_element("Label1", 27), C},
    {"EDIT", "Centro_Asssistenza_Tecnica", "Centro Assistenza", on_element("Label1", 28), C},
    {"EDIT", "BT_Conferma", "Crea/modifica", on_control("BT_Conferma"), U},
    {"EDIT", "BT_Annulla", "Annulla", on_control("BT_annulla"), U},
    {"MY_SQL", "Serial", "Seriale:", on_element("Label_sql", 0), C},
    {"MY_SQL", "From_date", "Data inizio:", on_element("Label_sql", 1), C},
    {"MY_SQL", "To_date", "Data fine:", on_element("Label_sql", 2), C},
    {"MY_SQL", "OPT_eventi", "Visualizza eventi", on_control("OPT_eventi"), U},
    {"MY_SQL", "OPT_runtime", "Visualizza runtime", on_control("OPT_runtime"), U},
    {"MY_SQL", "OPT_get_error", "Analizza errori", on_control("OPT_get_error"), U},
};

} // namespace

// A view, not a copy: it stays valid for the whole run because the table has static storage.
std::span<const WindowText> testi_clienti()
{
    return kTesti;
}

// Wraps the same rows that testi_clienti() shows, under the name the language file begins with.
WindowTextSet testi_finestra_clienti()
{
    return {"clienti", false, kTesti};
}

// Searches by target and not by key, and the first match wins: "Label1" with index 4 gives
// "Città", while a second row for that label would not be found here.
QString testo_predefinito(const TextTarget& target)
{
    // Defaults are stored as UTF-8, so they are decoded as such; read as Latin-1, the "à" of
    // "Città" would become two characters.
    for (const WindowText& t : kTesti)
        if (t.target == target)
            return QString::fromUtf8(t.default_text);
    // No row has an empty default, so an empty result means that no row has this target.
    return QString();
}
