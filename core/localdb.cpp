#include "core/localdb.h"

#include "core/dateconversion.h"
#include "core/programlog.h"
#include "core/programsettings.h"
#include "core/services.h"

#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>

#include <iterator>

namespace {

const QString kConnection = QStringLiteral("conn_localdb");
bool available = false;
// init_localdb has run and chiudi_db has not: a database that could not be
// opened is tried again by the next statement.
bool wanted = false;
// Why the last attempt to open the database failed, and since when.
LocalDb::Result last_failure;
QElapsedTimer failed_since;

// How long a statement waits for another program's lock on the file; a
// statement that opens the database again waits less, and after a failed
// attempt the statements of the next moment take its answer without trying
// again, so a run of statements (a log download) is not held up by each.
constexpr int kLockWaitMs = 5000;
constexpr int kReopenLockWaitMs = 1000;
constexpr qint64 kRetryAfterMs = 1000;

// SQLite's own codes for the failures found before SQLite sees the file.
const QString kCannotOpen = QStringLiteral("14");
const QString kNotADatabase = QStringLiteral("26");
const QString kCorrupt = QStringLiteral("11");

const QString kLocked = QStringLiteral("locked by another program");
const QString kDamaged = QStringLiteral("damaged: ");

enum class Fault { None, Locked, Damaged };

// What an SQLite error code (primary or extended) says of the file itself.
Fault fault_of(const QString& number)
{
    bool ok = false;
    const int primary = number.toInt(&ok) & 0xFF;
    if (!ok)
        return Fault::None;
    constexpr int kBusy = 5;
    constexpr int kTableLocked = 6;
    constexpr int kCorruptCode = 11;
    constexpr int kNotADb = 26;
    if (primary == kBusy || primary == kTableLocked)
        return Fault::Locked;
    if (primary == kCorruptCode || primary == kNotADb)
        return Fault::Damaged;
    return Fault::None;
}

struct Column {
    const char* name;
    const char* type;
};

// customer in table order; the upgrade adds columns 19 to 20 and 21 to 33.
constexpr Column kCustomer[] = {
    {"codice", "INTEGER NOT NULL"},
    {"Nome", "VARCHAR(40) NOT NULL"},
    {"Cognome", "VARCHAR(40) NOT NULL"},
    {"Indir", "VARCHAR(40) NOT NULL"},
    {"CAP", "VARCHAR(6) NOT NULL"},
    {"Citta", "VARCHAR(40) NOT NULL"},
    {"Telf", "VARCHAR(40) NOT NULL"},
    {"Telc", "VARCHAR(40) NOT NULL"},
    {"Email", "VARCHAR(40) NOT NULL"},
    {"QVIP", "VARCHAR(40) NOT NULL"},
    {"QVSMS", "VARCHAR(40) NOT NULL"},
    {"QVEmail", "VARCHAR(40) NOT NULL"},
    {"Qvserial", "VARCHAR(20)"},
    {"Passwd_RO", "VARCHAR(20)"},
    {"Passwd_RW", "VARCHAR(20)"},
    {"Passwd_URO", "VARCHAR(20)"},
    {"Passwd_URW", "VARCHAR(20)"},
    {"Nota", "VARCHAR(200) NOT NULL"},
    {"FW_VER", "VARCHAR(30)"},
    {"MB_VER", "VARCHAR(30)"},
    {"DATA_Creazione", "DATETIME"},
    {"DATA_LastConn", "DATETIME"},
    {"DATA_Replica_WR", "DATETIME"},
    {"DATA_Replica_RD", "DATETIME"},
    {"DATA_Collaudo", "DATETIME"},
    {"Boiler_collaud", "VARCHAR(60)"},
    {"Boiler_Sernum", "VARCHAR(60)"},
    {"Boiler_modello", "VARCHAR(60)"},
    {"Boiler_potenza", "VARCHAR(60)"},
    {"Boiler_versione", "VARCHAR(60)"},
    {"Boiler_allestimento", "VARCHAR(60)"},
    {"Boiler_schemaELE", "VARCHAR(60)"},
    {"Boiler_CAT", "VARCHAR(60)"},
};
constexpr int kFirstVersionColumn = 18;    // FW_VER
constexpr int kFirstProductionColumn = 20; // DATA_Creazione
constexpr int kCustomerColumnCount = static_cast<int>(std::size(kCustomer));

// A failure; one of the file itself (locked, damaged) is said in the words
// every window shows for it.
LocalDb::Result failure(const QString& number, const QString& text)
{
    LocalDb::Result r;
    r.error_number = number;
    switch (fault_of(number)) {
    case Fault::Locked:
        r.error_text = kLocked;
        break;
    case Fault::Damaged:
        r.error_text = text.startsWith(kDamaged) ? text : kDamaged + text;
        break;
    case Fault::None:
        r.error_text = text;
        break;
    }
    return r;
}

LocalDb::Result failure(const QSqlError& e)
{
    return failure(e.nativeErrorCode(), e.databaseText().isEmpty() ? e.text() : e.databaseText());
}

QVariant bindable(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime && !v.isNull())
        return db_date_text(v.toDateTime());
    if (v.typeId() == QMetaType::QDate && !v.isNull())
        return db_date_text(QDateTime(v.toDate(), QTime(0, 0)));
    return v;
}

LocalDb::Result run(const QSqlDatabase& db, const QString& sql, const QVariantList& values, bool keep_rows)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return failure(q.lastError());
    for (const QVariant& v : values)
        q.addBindValue(bindable(v));
    if (!q.exec())
        return failure(q.lastError());
    LocalDb::Result r;
    r.ok = true;
    r.rows_affected = q.numRowsAffected();
    if (keep_rows) {
        while (q.next())
            r.rows.append(q.record());
    }
    return r;
}

LocalDb::Result run_all(const QStringList& statements)
{
    LocalDb::Result r;
    for (const QString& sql : statements) {
        r = run(conn_localdb(), sql, {}, false);
        if (!r)
            break;
    }
    return r;
}

QString column_definition(int i)
{
    return QLatin1String(kCustomer[i].name) + QLatin1Char(' ') + QLatin1String(kCustomer[i].type);
}

bool is_sqlite_file(QFile& file)
{
    static const QByteArray kHeader("SQLite format 3\0", 16);
    const QByteArray head = file.read(kHeader.size());
    return head.isEmpty() || head == kHeader;
}

// A file shorter than its header says: broken off while copied or written.
// The page count of the header counts only when the header marks it valid
// (the change counter repeated at offset 92).
bool is_truncated(QFile& file)
{
    constexpr qsizetype kHeaderSize = 100;
    file.seek(0);
    const QByteArray h = file.read(kHeaderSize);
    if (h.isEmpty())
        return false;
    if (h.size() < kHeaderSize)
        return true;
    const quint16 size_field = qFromBigEndian<quint16>(h.constData() + 16);
    const qint64 page_size = size_field == 1 ? 65536 : size_field;
    const quint32 changes = qFromBigEndian<quint32>(h.constData() + 24);
    const quint32 pages = qFromBigEndian<quint32>(h.constData() + 28);
    const quint32 valid_for = qFromBigEndian<quint32>(h.constData() + 92);
    return changes == valid_for && pages > 0 && file.size() < page_size * pages;
}

// One run of init_localdb. The step number names the check in progress and
// sql_ its statement, for the log lines.
class InitRun {
public:
    // show: a failure that leaves the database unusable is also shown.
    explicit InitRun(bool show) : show_(show) {}
    bool execute();
    const LocalDb::Result& failed() const { return failed_; }
    // The run's log lines, written by its caller.
    void log(const QString& line) { log_.append(line); }
    const QStringList& log_lines() const { return log_; }

private:
    bool open_file();
    bool check_file();
    bool check_layout();
    bool ensure_table(int step, const QString& table, LocalDb::Result (*create)());
    void add_customer_columns(int step, int first, int last, const QString& done_line);
    void ensure_customer_identity();
    bool check_logeventi();
    void ensure_logeventi_index();
    void empty_logdati();

    QStringList columns(const QString& table) const;
    qint64 row_count(const QString& table) const;
    LocalDb::Result exec(const QString& sql) const { return run(conn_localdb(), sql, {}, false); }

    QString error_line(const QString& number, const QString& text) const
    {
        return QStringLiteral("init_localdb() ERROR passo %1 SQL(%2) :%3 %4").arg(step_).arg(sql_, number, text);
    }
    void log_error(const QString& number, const QString& text) { log_error(failure(number, text)); }
    void log_error(const LocalDb::Result& r)
    {
        log(error_line(r.error_number, r.error_text));
        if (fault_of(r.error_number) != Fault::None && failed_.error_number.isEmpty())
            failed_ = r;
    }
    // A failure that leaves the database unusable: logged, and shown at the start.
    bool fatal(const QString& number, const QString& text) { return fatal(failure(number, text)); }
    bool fatal(const LocalDb::Result& r)
    {
        const QString line = error_line(r.error_number, r.error_text);
        log(line);
        if (show_)
            notifier().message(line, QStringLiteral("init_localdb"));
        failed_ = r;
        return false;
    }
    bool file_fault() const { return fault_of(failed_.error_number) != Fault::None; }

    QStringList log_;
    bool show_ = true;
    int step_ = 0;
    QString sql_;
    LocalDb::Result failed_;
};

bool InitRun::execute()
{
    if (!open_file())
        return false;
    // The whole layout check in one transaction, which holds the write lock
    // from its start: one write to disk instead of one per statement, and a
    // file that another program holds is found before anything is done. What
    // a failed step leaves done is kept, as it would be statement by
    // statement, unless the file itself failed (locked or damaged): then
    // nothing of the run reaches it.
    exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(show_ ? kLockWaitMs : kReopenLockWaitMs));
    sql_ = QStringLiteral("BEGIN IMMEDIATE");
    if (const LocalDb::Result begun = exec(sql_); !begun)
        return fatal(begun);
    const bool ok = check_file() && check_layout();
    if (file_fault()) {
        exec(QStringLiteral("ROLLBACK"));
        if (ok)
            return fatal(failed_);
        return false;
    }
    sql_ = QStringLiteral("COMMIT");
    if (const LocalDb::Result committed = exec(sql_); !committed) {
        exec(QStringLiteral("ROLLBACK"));
        return fatal(committed);
    }
    exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(kLockWaitMs));
    return ok;
}

// The pages of the file are read through once: a damaged one is found
// before the layout check writes anything.
bool InitRun::check_file()
{
    step_ = 1;
    sql_ = QStringLiteral("PRAGMA quick_check");
    const LocalDb::Result r = run(conn_localdb(), sql_, {}, true);
    if (!r)
        return fatal(r);
    const QString verdict = r.rows.isEmpty() ? QString() : r.rows.first().value(0).toString();
    if (verdict != QLatin1String("ok"))
        return fatal(kCorrupt, verdict);
    return true;
}

bool InitRun::check_layout()
{
    if (!ensure_table(2, QStringLiteral("revision"), crea_tabella_revision) ||
        !ensure_table(3, QStringLiteral("customer"), crea_tabella_customer))
        return false;
    add_customer_columns(
        40, kFirstVersionColumn, kFirstProductionColumn,
        QStringLiteral("init_localdb() alter table customer add FW_VER VARCHAR(30),MB_VER VARCHAR(30)"));
    if (!ensure_table(4, QStringLiteral("boiler"), crea_tabella_boiler) ||
        !ensure_table(5, QStringLiteral("logeventi"), crea_tabella_logeventi) || !check_logeventi())
        return false;
    add_customer_columns(50, kFirstProductionColumn, kCustomerColumnCount,
                         QStringLiteral("init_localdb() alter table customer add pruduction data VER 1"));
    ensure_customer_identity();
    empty_logdati();
    return ensure_table(7, QStringLiteral("logdati"), crea_tabella_logdati);
}

bool InitRun::open_file()
{
    step_ = 1;
    const QString name = program_settings.DATABASE;
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1String("..")))
        return fatal(kCannotOpen, QStringLiteral("invalid database file name: ") + name);

    const QString path = localdb_path();
    if (!QFileInfo::exists(path)) {
        log_error(kCannotOpen, QStringLiteral("unable to open database file"));
        const LocalDb::Result created = crea_localdb();
        if (!created)
            return fatal(created);
    } else {
        QFile file(path);
        if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
            return fatal(kCannotOpen, QStringLiteral("unable to open database file: ") + path);
        if (!is_sqlite_file(file))
            return fatal(kNotADatabase, QStringLiteral("file is not a database: ") + path);
        if (is_truncated(file))
            return fatal(kCorrupt, QStringLiteral("file is truncated: ") + path);
    }

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    db.setDatabaseName(path);
    if (!db.open())
        return fatal(failure(db.lastError()));
    return true;
}

bool InitRun::ensure_table(int step, const QString& table, LocalDb::Result (*create)())
{
    step_ = step;
    sql_ = QStringLiteral("Select * from ") + table;
    QSqlQuery probe(conn_localdb());
    if (probe.prepare(sql_))
        return true;
    const LocalDb::Result failed = failure(probe.lastError());
    // A table is made only where the file is sound and free.
    if (fault_of(failed.error_number) != Fault::None)
        return fatal(failed);
    log_error(failed);
    const LocalDb::Result created = create();
    if (!created)
        return fatal(created);
    if (!probe.prepare(sql_))
        return fatal(failure(probe.lastError()));
    return true;
}

// Adds the customer columns first..last-1 that the table lacks, one statement
// each, so an older table ends with the columns of a new one, in order.
void InitRun::add_customer_columns(int step, int first, int last, const QString& done_line)
{
    step_ = step;
    const QStringList present = columns(QStringLiteral("customer"));
    bool added = false;
    for (int i = first; i < last; ++i) {
        if (present.contains(QLatin1String(kCustomer[i].name), Qt::CaseInsensitive))
            continue;
        sql_ = QStringLiteral("alter table customer add ") + column_definition(i);
        const LocalDb::Result r = exec(sql_);
        if (!r)
            log_error(r);
        added = added || r.ok;
    }
    if (added)
        log(done_line);
}

// A customer row is addressed by its identity (rowid), which the table must
// never give twice: an editor, a deletion or a connection on a row that
// another instance has deleted meanwhile must find no row, never the next
// customer added. SQLite gives a new row the highest rowid plus 1, so the
// rowid of the newest row comes back once that row is deleted. The table
// customer_righe keeps the highest identity ever given, and a trigger moves a
// new row above it. An older file starts from its highest present rowid;
// every row keeps the identity it has.
void InitRun::ensure_customer_identity()
{
    step_ = 51;
    const QStringList statements = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS customer_righe(ultima INTEGER NOT NULL)"),
        QStringLiteral("INSERT INTO customer_righe SELECT 0 WHERE NOT EXISTS (SELECT * FROM customer_righe)"),
        QStringLiteral("UPDATE customer_righe SET ultima = MAX(ultima, COALESCE((SELECT MAX(rowid) FROM customer), 0))"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS customer_riga_nuova AFTER INSERT ON customer BEGIN "
                       "UPDATE customer_righe SET ultima = MAX(ultima + 1, NEW.rowid); "
                       "UPDATE customer SET rowid = (SELECT ultima FROM customer_righe) "
                       "WHERE rowid = NEW.rowid AND rowid <> (SELECT ultima FROM customer_righe); END"),
    };
    for (const QString& sql : statements) {
        sql_ = sql;
        if (const LocalDb::Result r = exec(sql_); !r)
            log_error(r);
    }
}

// The event table needs its row number and the column descr. An older table
// gains descr; one without the row number is made anew only while it holds
// no event, so no stored event is ever lost.
bool InitRun::check_logeventi()
{
    const QString table = QStringLiteral("logeventi");
    if (!columns(table).contains(QStringLiteral("PC_id"), Qt::CaseInsensitive)) {
        step_ = 31;
        sql_ = QStringLiteral("select PC_id from logeventi");
        log_error(QStringLiteral("1"), QStringLiteral("no such column: PC_id"));
        if (row_count(table) == 0) {
            sql_ = QStringLiteral("drop table logeventi");
            const LocalDb::Result dropped = exec(sql_);
            if (!dropped)
                log_error(dropped);
            else if (const LocalDb::Result created = crea_tabella_logeventi(); !created)
                return fatal(created);
        }
    }
    if (!columns(table).contains(QStringLiteral("descr"), Qt::CaseInsensitive)) {
        step_ = 32;
        sql_ = QStringLiteral("select descr from logeventi");
        log_error(QStringLiteral("1"), QStringLiteral("no such column: descr"));
        sql_ = QStringLiteral("alter table logeventi add descr VARCHAR(100)");
        if (const LocalDb::Result r = exec(sql_); !r)
            log_error(r);
    }
    ensure_logeventi_index();
    return true;
}

// The unique index on serial, time and event code keeps an event from being
// stored twice.
void InitRun::ensure_logeventi_index()
{
    step_ = 5;
    const QStringList wanted = {QStringLiteral("qvserial"), QStringLiteral("data"),
                                QStringLiteral("idevento")};
    const LocalDb::Result indexes =
        run(conn_localdb(), QStringLiteral("SELECT name FROM pragma_index_list(?) WHERE \"unique\" = 1"),
            {QStringLiteral("logeventi")}, true);
    for (const QSqlRecord& index : indexes.rows) {
        const LocalDb::Result info =
            run(conn_localdb(), QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"),
                {index.value(0)}, true);
        QStringList names;
        for (const QSqlRecord& column : info.rows)
            names.append(column.value(0).toString().toLower());
        if (names == wanted)
            return;
    }
    sql_ = QStringLiteral("CREATE UNIQUE INDEX IDX_logeventi on logeventi(Qvserial,data,IDevento)");
    if (const LocalDb::Result r = exec(sql_); !r)
        log_error(r);
}

// The data-log samples are kept for one run only.
void InitRun::empty_logdati()
{
    step_ = 6;
    sql_ = QStringLiteral("drop table logdati");
    if (const LocalDb::Result r = exec(sql_); !r)
        log_error(r);
}

QStringList InitRun::columns(const QString& table) const
{
    QStringList names;
    const LocalDb::Result r = run(
        conn_localdb(), QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table}, true);
    for (const QSqlRecord& row : r.rows)
        names.append(row.value(0).toString());
    return names;
}

qint64 InitRun::row_count(const QString& table) const
{
    // Only the program's own table names reach this statement.
    const LocalDb::Result r = run(conn_localdb(), QStringLiteral("SELECT COUNT(*) FROM ") + table, {}, true);
    return r.ok && !r.rows.isEmpty() ? r.rows.first().value(0).toLongLong() : -1;
}

} // namespace

QSqlDatabase conn_localdb()
{
    return QSqlDatabase::database(kConnection, false);
}

QString localdb_path()
{
    return program_settings.app_path + program_settings.DATABASE;
}

namespace {

void close_connection()
{
    available = false;
    if (!QSqlDatabase::contains(kConnection))
        return;
    conn_localdb().close();
    QSqlDatabase::removeDatabase(kConnection);
}

bool open_localdb(bool show)
{
    close_connection();
    InitRun init(show);
    init.log(QStringLiteral("init_localdb(): init Microsoft.Jet.OLEDB.4.0"));
    available = init.execute();
    // A statement that finds the database as unusable as the last one did
    // adds nothing to the log.
    const LocalDb::Result& failed = init.failed();
    if (show || available || failed.error_number != last_failure.error_number ||
        failed.error_text != last_failure.error_text)
        for (const QString& line : init.log_lines())
            write_log_program(line);
    last_failure = failed;
    if (available) {
        failed_since.invalidate();
    } else {
        close_connection();
        failed_since.start();
    }
    return available;
}

} // namespace

void init_localdb()
{
    wanted = true;
    open_localdb(true);
}

void chiudi_db()
{
    wanted = false;
    failed_since.invalidate();
    close_connection();
}

bool localdb_available()
{
    return LocalDb::ready().ok;
}

namespace LocalDb {

Result ready()
{
    const bool just_failed = failed_since.isValid() && failed_since.elapsed() < kRetryAfterMs;
    if (!available && wanted && !just_failed)
        open_localdb(false);
    if (available) {
        Result r;
        r.ok = true;
        return r;
    }
    if (wanted && !last_failure.error_text.isEmpty())
        return last_failure;
    return failure(QString(), QStringLiteral("local database not available"));
}

Result error_of(const QSqlError& error)
{
    return failure(error);
}

Result exec(const QString& sql, const QVariantList& values)
{
    if (Result r = ready(); !r)
        return r;
    return run(conn_localdb(), sql, values, false);
}

Result query(const QString& sql, const QVariantList& values)
{
    if (Result r = ready(); !r)
        return r;
    return run(conn_localdb(), sql, values, true);
}

qint64 count(const QString& sql, const QVariantList& values)
{
    const Result r = query(QStringLiteral("SELECT COUNT(*) FROM (") + sql + QLatin1Char(')'), values);
    return r.ok && !r.rows.isEmpty() ? r.rows.first().value(0).toLongLong() : -1;
}

} // namespace LocalDb

const QStringList& customer_columns()
{
    static const QStringList names = [] {
        QStringList list;
        for (const Column& c : kCustomer)
            list.append(QLatin1String(c.name));
        return list;
    }();
    return names;
}

LocalDb::Result crea_localdb()
{
    QFile file(localdb_path());
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return failure(kCannotOpen, file.errorString() + QStringLiteral(": ") + file.fileName());
    LocalDb::Result r;
    r.ok = true;
    return r;
}

LocalDb::Result crea_tabella_revision()
{
    return run_all({QStringLiteral("CREATE TABLE revision(RevHi INTEGER NOT NULL,RevLo  INTEGER  NOT NULL)"),
                    QStringLiteral("INSERT INTO revision VALUES (1, 0)")});
}

LocalDb::Result crea_tabella_customer()
{
    QStringList definitions;
    for (int i = 0; i < kCustomerColumnCount; ++i)
        definitions.append(column_definition(i));
    return run_all(
        {QStringLiteral("CREATE TABLE customer(") + definitions.join(QLatin1Char(',')) + QLatin1Char(')')});
}

LocalDb::Result crea_tabella_boiler()
{
    return run_all({QStringLiteral("CREATE TABLE boiler(modello VARCHAR(40) NOT NULL,pwrcal LONG,alim "
                                   "VARCHAR(20) NOT NULL,Qvserial VARCHAR(20) "
                                   "NOT NULL)")});
}

LocalDb::Result crea_tabella_logeventi()
{
    // PC_id is the row number the database gives, from 1 by 1.
    return run_all(
        {QStringLiteral("CREATE TABLE logeventi(PC_id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL ,Qvserial "
                        "VARCHAR(20) NOT NULL,data DATETIME,IDevento LONG, Evento VARCHAR(60), dato1 "
                        "VARCHAR(60), dato2 VARCHAR(60), descr VARCHAR(100) )"),
         QStringLiteral("CREATE UNIQUE INDEX IDX_logeventi on logeventi(Qvserial,data,IDevento)")});
}

LocalDb::Result crea_tabella_logdati()
{
    return run_all({QStringLiteral("CREATE TABLE logdati(Qvserial VARCHAR(20) NOT NULL,idx long,data "
                                   "DATETIME,TempFumi LONG, TempFiamma LONG, "
                                   "TempOUT LONG, TempIN LONG, TExter LONG, Camera_Pa LONG, Lambda FLOAT, "
                                   "Press_vapore LONG, TSolare LONG, "
                                   "TBoiler LONG )")});
}

QString raddoppia_apice(const QString& text)
{
    QString doubled = text;
    return doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
}

QString codice_cultura(const QString& language_code)
{
    static const struct {
        const char* code;
        const char* culture;
    } kCultures[] = {
        {"ITA", "it-IT"}, {"ENG", "en-GB"}, {"ESP", "es-ES"}, {"POR", "pt-PT"}, {"FRA", "fr-FR"},
    };
    for (const auto& c : kCultures) {
        if (language_code == QLatin1String(c.code))
            return QLatin1String(c.culture);
    }
    return QString();
}
