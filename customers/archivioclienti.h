#pragma once
// The customer register on the local database: one customer read into the
// editor's fields, the next free code, insert, update and deletion. Every
// value is bound; dates are held in UTC as the database's ISO text and shown
// and typed in local time in the regional general date form.

#include "customers/schedacliente.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// 1 January 1970 00:00:00, the stored value that means "never".
QDateTime data_mai();

// The regional short date with a four-digit year, and the long time without a zone.
QString formato_data_breve();
QString formato_ora_lunga();
// A local date in the general form: short date, a blank and long time; the
// date alone when the time is exactly midnight.
QString data_generale(const QDateTime& local);
// A typed date as local time, in the regional general form (short date, a
// blank and long time), the short date with or without the short time, or the
// ISO form ("2026-07-01 10:00", seconds optional, or the date alone);
// nothing when it is no date.
std::optional<QDateTime> data_digitata(const QString& testo);
// A date box read as local time: an empty box gives 1 January 1970 00:00
// (never); a text that is no date gives nothing.
std::optional<QDateTime> leggi_data_campo(const QString& testo);
// A date box as the UTC text the tables store. Refused, with the reason and
// the box's text in errore: a text that is no date, a local time that does
// not exist (skipped when the clocks go forward) and a date outside the
// years 1000 to 9999 that the server holds.
std::optional<QString> data_campo_utc(const QString& testo, QString& errore);
// A stored UTC date as the editor shows it: local time in the general form;
// empty for Null.
QString data_mostrata(const QVariant& utc);
// Whether a character belongs to a typed date: a digit, a blank, the ISO
// form's "-" and ":", or a character of the regional forms in force (their
// separators, month names and day-period texts, either case).
bool carattere_data(QChar c);

// Why a field's text does not fit its column, naming the column; empty when it fits.
QString oltre_colonna(const CampoCliente& campo, const QString& testo);

struct EsitoArchivio {
    bool ok = true;
    QString errore; // the text to show when not ok
    explicit operator bool() const { return ok; }
};

enum class EsitoLettura { Trovato, Assente, Errore };
struct LetturaCliente {
    EsitoLettura esito = EsitoLettura::Errore;
    SchedaCliente scheda;
    QStringList colonne_null; // the columns of the editor's fields that hold Null
    QString errore;
};

// A customer is addressed by its row's identity (the table's rowid, which the
// table never gives twice), never by its code: codes are the user's numbering
// and two rows may share one. A row that has gone is told, never replaced.
using RigaCliente = qint64;

// The customer of this row; Null columns give empty fields.
LetturaCliente leggi_cliente(RigaCliente riga);
// The highest code plus 1; "1" for an empty table. What a form proposes: the
// code is taken only when the row is inserted.
QString prossimo_codice();
// A new row from the fields; the connection and replica dates mean never.
// A text longer than its column is refused, as the server refuses it.
// The code is the form's unless another customer has it by the time of the
// insert (another instance on the same data folder saved first): the row
// then takes the highest code plus 1. The check and the insert are one
// transaction, so no two customers get one code. The code the row got goes
// to codice_salvato.
EsitoArchivio inserisci_cliente(const SchedaCliente& scheda, qint64* codice_salvato = nullptr);
// This row from the fields; the code, the versions and the connection and
// replica dates stay as they are. Given the customer as it was read, only the
// fields that differ from it are written: the others keep their stored values
// byte for byte, a value longer than its column included.
EsitoArchivio modifica_cliente(const SchedaCliente& scheda, RigaCliente riga,
                               const std::optional<SchedaCliente>& letta = std::nullopt);
// Deletes this row alone; an error naming the code when it has gone.
EsitoArchivio cancella_cliente(RigaCliente riga, const QString& codice);
