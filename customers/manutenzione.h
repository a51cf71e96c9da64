#pragma once
// The service mode's maintenance exports: SQL scripts of the program's
// vocabulary for the maker's database (makers and models, event texts, state
// names, signal names, alarm texts, for every protocol version and the
// current language) and the firmware index. With the maintenance text given
// with "-Q", each script's statements also run on the maker's database
// through the shared connection RdoConn, with their values bound.
//
// On the server each table is replaced or added to in one transaction: its
// DELETE (when the user confirmed it at start-up) and its INSERTs go only
// once the export's files exist, and the transaction is rolled back when
// writing the files fails. While RdoConn is not open nothing is sent: each
// export logs one line and writes its files in full.

#include "customers/rdoconn.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// What the exports need of the main window.
struct ManutenzioneHooks {
    std::function<bool()> modo_E;   // service mode ("-E")
    std::function<bool()> accesso;  // "-Q" holds the maintenance text
    // The administrator account of the maker's database, its server, driver and database.
    std::function<ParametriServer()> amministratore;
    std::function<QString()> BIOS_OS_path; // the firmware folder, ending with "/"
};
extern ManutenzioneHooks manutenzione_hooks;

// The answer to the deletion question at start-up, kept for the run.
extern bool conferma_cancellazione;

// The firmware index's version: in file names and as the value of LastVer and
// of every model's _FW key, so that it compares greater than every "2.x".
inline const QString kVersioneIndice = QStringLiteral("2_58");

// One value of a statement: a number, a code between apostrophes, or a text
// between apostrophes with its apostrophes doubled in the script.
struct ValoreSql {
    enum class Tipo { Numero, Codice, Testo };
    QVariant valore;
    Tipo tipo = Tipo::Numero;
};

// One line of a script: its text in the file and, for the server, the same
// statement with placeholders and its values.
struct RigaSql {
    QString testo;
    QString sql;
    QVariantList valori;
};
// "<head><v1>,<v2>,...);" with the last separator as given.
RigaSql riga_sql(const QString& head, const QList<ValoreSql>& valori, const QString& ultimo_separatore = ",");

struct EsportazioneSql {
    QString nome;             // the export's name, the prefix of its log lines
    QString cancellazione;    // its DELETE statement
    QString file;             // the main file's name in the language folder
    QString secondo_file;     // the second file's name, empty for none
    QList<RigaSql> righe;     // lines of the main file, in order; these go to the server
    QStringList righe_seconde; // lines of the second file, never sent
};

// The five scripts for the tables in memory, the language code and the
// connected controller's maker and model.
EsportazioneSql esportazione_boiler_ID();
EsportazioneSql esportazione_log_errori();
EsportazioneSql esportazione_status_ID();
EsportazioneSql esportazione_signal_ID();
EsportazioneSql esportazione_error_ID();
// The lines of the firmware index.
QStringList righe_FW_update();

// Writes the export's files in the language folder and, with the
// maintenance text, sends its statements.
void esegui_esportazione(const EsportazioneSql& e);

// The exports by their names; in a namespace of their own, since the shared
// services hold a hook named export_signal_ID that the main window points here.
namespace manutenzione {
void export_mysql_boiler_ID();
void export_log_errori();
void export_status_ID();
void export_signal_ID();
void export_error_ID();
void export_FW_update();
// The service mode's end of start-up: the question, the six exports.
void export_admin();
} // namespace manutenzione
