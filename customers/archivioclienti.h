#pragma once
// The customer register on the local database: one customer read into the
// editor's fields, the next free code, insert, update and deletion. Every
// value is bound; dates are held in UTC as the database's ISO text and shown
// and typed in local time in the regional general date form.

#include "customers/schedacliente.h"

#include <QDateTime>
#include <QString>

#include <optional>

// 1 January 1970 00:00:00, the stored value that means "never".
QDateTime data_mai();

// The regional short date with a four-digit year, and the long time without a zone.
QString formato_data_breve();
QString formato_ora_lunga();
// A local date in the general form: short date, a blank and long time; the
// date alone when the time is exactly midnight.
QString data_generale(const QDateTime& local);
// A date box read as local time: fewer than 10 characters give 1 January
// 1970 00:00; a text that is no date gives nothing.
std::optional<QDateTime> leggi_data_campo(const QString& testo);

struct EsitoArchivio {
    bool ok = true;
    QString errore; // the text to show when not ok
    explicit operator bool() const { return ok; }
};

enum class EsitoLettura { Trovato, Assente, Errore };
struct LetturaCliente {
    EsitoLettura esito = EsitoLettura::Errore;
    SchedaCliente scheda;
    QString errore;
};

// The customer with this code; Null columns give empty fields.
LetturaCliente leggi_cliente(const QString& codice);
// The highest code plus 1; "1" for an empty table.
QString prossimo_codice();
// A new row from the fields; the connection and replica dates mean never.
EsitoArchivio inserisci_cliente(const SchedaCliente& scheda);
// The row with the scheda's code from the fields; the code, the versions and
// the connection and replica dates stay as they are.
EsitoArchivio modifica_cliente(const SchedaCliente& scheda);
// Deletes the row with this code; an empty code deletes nothing.
EsitoArchivio cancella_cliente(const QString& codice);
