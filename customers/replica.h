#pragma once
// The customer replica between the local table customer and the table
// customer of the replica server, and the update of one customer on that
// server. Both read the server, account and database from
// "replica_mysql.cfg" in the data folder at every run.
//
// The replica's write pass adds to the server every local customer whose
// serial it lacks; its read pass updates the local customers that the server
// has and adds the others, but leaves as they are the local customers the
// write pass could not send; then the local codes become 1 to n in table
// order, all in one transaction (a failure leaves every code as it was). The
// customers skipped or refused are listed together at the end of the report.
// A serial of 5 characters or fewer counts as missing. Every value is bound.

#include "customers/reportserver.h"
#include "customers/schedacliente.h"

#include <QString>
#include <QStringList>

#include <optional>


extern QString cfg_Mysql_IP_server;
extern QString cfg_Mysql_User;
extern QString cfg_Mysql_Passwd;
extern QString cfg_Mysql_Databasename;

// Reads "replica_mysql.cfg" into the four values, their defaults for missing
// keys; false (and the values untouched) when the file cannot be loaded.
bool leggi_replica_cfg();

// The server values of the four cfg_ values and the program's driver.
ParametriServer parametri_replica();

// What the replica and the update need of the replica panel.
class VistaReplica {
public:
    virtual ~VistaReplica() = default;
    virtual void mostra(const QString& testo) = 0; // the report box holds this text
    virtual void accoda(const QString& testo) = 0; // appended to the report box
    virtual void imposta_stato(StatoReport s) = 0;
};

void replica_local_server(VistaReplica& vista, bool write, bool read);

// How the server's customer table stands to the program's columns given:
// those it lacks, and those it has that cannot hold what the program keeps
// in them, each named with its type on the server. A column can hold a
// date when it is a DATETIME; a text when it is a VARCHAR or TEXT of at
// least the characters of the local column, in utf8mb4 (any character, the
// trailing blanks kept); the code when it is an integer from SMALLINT up or
// a text of 11 characters. Names are compared without regard to case.
struct EsameColonne {
    QStringList mancanti;
    QStringList inadatte;
};
EsameColonne esamina_colonne(const QList<ColonnaServer>& server, const QStringList& colonne);

// The local customer a form was opened from: its fields as the editor showed
// them then, and the columns its row held as Null (never held: a column an
// upgrade added, a date never set).
struct ClienteAperto {
    SchedaCliente scheda;
    QStringList colonne_null;
};

// Sends the editor's customer, as it stands, to every server row with its
// serial: each field in which the editor and the server's present value
// disagree (with the time of the update); a column where they agree keeps
// on the server whatever it holds, Null and dates included, and so does a
// column the opened row held as Null and the form still leaves empty. A form
// that would reach another customer's row sends nothing and names that
// customer: a new customer (nuovo) whose serial the server already holds, a
// form whose serial was changed from the opened one to one the server holds,
// and a serial the server holds in another letter case.
void Aggiorna_dati_clienti(VistaReplica& vista, const SchedaCliente& scheda, bool nuovo = false,
                           const std::optional<ClienteAperto>& aperto = std::nullopt);
