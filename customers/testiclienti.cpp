#include "customers/testiclienti.h"

#include "core/language.h"
#include "core/textfile.h"
#include "coreui/languageui.h"
#include "coreui/widgetnames.h"

#include <QLabel>
#include <QWidget>

namespace {

const TestoFinestra kTesti[] = {
    {"FORM", "form_caption", "Clienti", ""},
    {"Clienti", "Frame_CLI", "Clienti", "Frame_cli", 5},
    {"Clienti", "Add_cliente", "Crea nuovo cliente", "Add_cliente"},
    {"Clienti", "Del_cliente", "Cancella cliente", "Del_cliente"},
    {"Clienti", "Connessione_db", "Apre connessione", "Connessione_db"},
    {"Clienti", "order_by", "Ordina per codice o Cognome", "Ordine"},
    {"Clienti", "My_SQL_info", "MySQL server data", "My_SQL_info"},
    {"Clienti", "Replica_Mysql", "Replica clienti", "Replica_Mysql"},
    {"EDIT", "Codice", "Codice", "Label1_0"},
    {"EDIT", "Nome", "Nome", "Label1_1"},
    {"EDIT", "Cognome", "Cognome", "Label1_2"},
    {"EDIT", "Telefono", "Telefono", "Label1_3"},
    {"EDIT", "Citta", "Città", "Label1_4"},
    {"EDIT", "Cap", "Cap", "Label1_5"},
    {"EDIT", "Indirizzo", "Indirizzo", "Label1_6"},
    {"EDIT", "Mobile", "Mobile", "Label1_7"},
    {"EDIT", "Email", "Email", "Label1_8"},
    {"EDIT", "Ip", "IP", "Label1_9"},
    {"EDIT", "SMS", "SMS", "Label1_10"},
    {"EDIT", "QVEmail", "Email", "Label1_11"},
    {"EDIT", "Serial", "Seriale", "Label1_12"},
    {"EDIT", "Note", "Nota", "Label1_13"},
    {"EDIT", "Passwd_RO", "Passwd RO:", "Label1_14"},
    {"EDIT", "Passwd_RW", "Passwd Rw:", "Label1_15"},
    {"EDIT", "Passwd_URO", "Passwd User RO:", "Label1_16"},
    {"EDIT", "Passwd_URW", "Passwd User RW:", "Label1_17"},
    {"EDIT", "FW_ver", "FW ver:", "Label1_18"},
    {"EDIT", "ModBus_ver", "ModBus ver:", "Label1_19"},
    {"EDIT", "Data_collaudo", "Data collaudo", "Label1_20"},
    {"EDIT", "Collaudatore", "Collaudatore", "Label1_21"},
    {"EDIT", "Numero_serie", "Numero serie", "Label1_22"},
    {"EDIT", "Modello", "Modello", "Label1_23"},
    {"EDIT", "Potenza", "Potenza", "Label1_24"},
    {"EDIT", "Versione", "Versione", "Label1_25"},
    {"EDIT", "Allestimento", "Allestimento", "Label1_26"},
    {"EDIT", "Schema_eletrico", "Schema elettrico", "Label1_27"},
    {"EDIT", "Centro_Asssistenza_Tecnica", "Centro Assistenza", "Label1_28"},
    {"EDIT", "BT_Conferma", "Crea/modifica", "BT_Conferma"},
    {"EDIT", "BT_Annulla", "Annulla", "BT_annulla"},
};

void imposta(QObject* controllo, const QString& testo)
{
    if (auto* label = qobject_cast<QLabel*>(controllo))
        label->setText(converti_testo_lingua(testo));
    else
        set_unicode_caption(controllo, testo);
}

} // namespace

std::span<const TestoFinestra> testi_clienti()
{
    return kTesti;
}

bool applica_testi(QWidget* finestra, const QString& file, std::span<const TestoFinestra> testi)
{
    if (IMPORT_language_file(file) < 1)
        return false;
    for (const TestoFinestra& t : testi) {
        const QString testo = get_field(QLatin1String(t.sezione), QLatin1String(t.chiave), righe_file,
                                        QString::fromUtf8(t.predefinito), true);
        const QString nome = QLatin1String(t.bersaglio);
        if (nome.isEmpty()) {
            set_unicode_caption(finestra, testo);
            continue;
        }
        if (t.elementi == 0) {
            imposta(finestra->findChild<QObject*>(nome), testo);
            continue;
        }
        for (int i = 0; i < t.elementi; ++i)
            imposta(finestra->findChild<QObject*>(control_array_name(nome, i)), testo);
    }
    return true;
}
