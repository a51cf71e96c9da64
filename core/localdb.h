#pragma once
// The local database: customers and the logs downloaded from controllers, in
// one SQLite file in the data folder (program_settings.app_path followed by
// program_settings.DATABASE). init_localdb opens it once for the run through
// the connection conn_localdb, creating the file and its five tables and
// bringing older layouts up to date; chiudi_db closes it. A customer row's
// rowid is never given to another row, also after the row is deleted.
//
// Every other part of the program goes through the statement API below, which
// takes its values as bound parameters only. Dates are stored as the text
// "yyyy-MM-dd HH:mm:ss" (db_date_text): a QDateTime or QDate value is bound
// in that form.

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

// The connection of the run; not open while the database is unavailable.
QSqlDatabase conn_localdb();

// Opens (or creates) the database and checks its layout. Progress and every
// handled failure go to the program log; a failure that leaves the database
// unusable (file not creatable, not an SQLite file, a table not creatable,
// the file locked by another program or damaged) is also shown once through
// notifier(), and the database stays unavailable until a later statement
// finds it usable: every statement (and localdb_available) tries to open it
// again first, once a second at most. A file locked or damaged is left
// exactly as it is.
void init_localdb();
// Closes the connection; harmless when it is not open. Nothing opens the
// database again until the next init_localdb.
void chiudi_db();
// True while the database can be used, after trying to open it again when
// it could not be opened before; false after chiudi_db.
bool localdb_available();
// The database file's path.
QString localdb_path();

namespace LocalDb {

// A failure of the file itself is said in these words: "locked by another
// program" while another program holds it, "damaged: " and SQLite's own
// text for a file SQLite cannot read.
struct Result {
    bool ok = false;
    QString error_number; // the database's own error code
    QString error_text;
    qint64 rows_affected = -1;
    QList<QSqlRecord> rows; // filled by query()
    explicit operator bool() const { return ok; }
};

// Ok when the database can be used, opening it again first when it could not
// be opened before; otherwise why not.
Result ready();
// A failed statement's error, as the statements below give it.
Result error_of(const QSqlError& error);

// Runs one statement whose "?" placeholders take values in order.
Result exec(const QString& sql, const QVariantList& values = {});
// The same, keeping every row the statement gives.
Result query(const QString& sql, const QVariantList& values = {});
// The number of rows a SELECT gives; -1 when it fails.
qint64 count(const QString& sql, const QVariantList& values = {});

} // namespace LocalDb

// The 33 columns of customer, in table order (positional inserts rely on it).
const QStringList& customer_columns();

// Creates the empty database file, readable and writable by its owner only.
LocalDb::Result crea_localdb();
// Create one table (and what belongs to it) on conn_localdb.
LocalDb::Result crea_tabella_revision();
LocalDb::Result crea_tabella_customer();
LocalDb::Result crea_tabella_boiler();
LocalDb::Result crea_tabella_logeventi();
LocalDb::Result crea_tabella_logdati();

// A text for an SQL literal between apostrophes: every apostrophe doubled.
QString raddoppia_apice(const QString& text);
// The culture tag of a language code ("ITA" gives "it-IT"); empty for a code
// it does not know (case matters).
QString codice_cultura(const QString& language_code);
