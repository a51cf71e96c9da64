/*
 * Opens, uses and closes MySQL connections through Qt's SQL module, and turns failures into log
 * lines and message texts. ConnessioneServer owns one named Qt connection: apri sets it up, the
 * other calls look it up again by name and refuse to work until apri has succeeded, and chiudi
 * ends it. Failures travel back as values, an empty optional meaning success, so the class itself
 * reports nothing. The RdoConn functions at the end wrap one shared instance; the opening and
 * statement calls build the report, hand it to dai_rapporto and return the error number.
 */
#include "customers/rdoconn.h"

#include "core/programlog.h"
#include "core/services.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Common part of the two layouts. dopo_server must bring its own separators on both sides, since
// nothing is added between it and "driver={": with "; " the text reads "server=h; driver={...".
QString connect_string(const QString& user, const QString& password, const QString& server,
                       const QString& dopo_server, const QString& driver, const QString& database)
{
    return QStringLiteral("uid=") + user + QStringLiteral("; pwd=") + password + QStringLiteral("; ") +
           QStringLiteral("server=") + server + dopo_server + QStringLiteral("driver={") + driver.trimmed() +
           QStringLiteral("};database=") + database.trimmed() + QStringLiteral("; dsn=;");
}

// The name must match exactly, case included, and Qt must have the plugin at hand. An unavailable
// plugin therefore counts the same as an unknown driver name.
bool driver_mysql(const QString& driver)
{
    return (driver == QLatin1String("QMARIADB") || driver == QLatin1String("QMYSQL")) &&
           QSqlDatabase::isDriverAvailable(driver);
}

// For failures found here, before the server is asked. The text is also entered as the single
// message, so a report that lists messages has one to show.
ErroreServer errore(qint32 numero, const QString& testo)
{
    return {numero, testo, {{testo, QString::number(numero)}}};
}

// Qt keeps its connections in a registry keyed by name, and adding a name twice replaces the
// earlier connection. The running number gives each object a name of its own, starting with
// quarvel_mysql_1.
QString nuovo_nome()
{
    static quint64 contatore = 0;
    return QStringLiteral("quarvel_mysql_%1").arg(++contatore);
}

// A column name between backquotes, any backquote in it doubled.
QString nome_sql(const QString& colonna)
{
    QString n = colonna;
    n.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + n + QLatin1Char('`');
}

} // namespace

QString connect_string_A(const QString& user, const QString& password, const QString& server, const QString& driver,
                         const QString& database)
{
    return connect_string(user, password, server, QStringLiteral("; "), driver, database);
}

QString connect_string_B(const QString& user, const QString& password, const QString& server, const QString& driver,
                         const QString& database)
{
    return connect_string(user, password, server, QStringLiteral("; Convert Zero Datetime = True; "), driver,
                          database);
}

// A native code of "1062" gives 1062. An empty or non-numeric code falls back on the Qt error
// type, for example 1 for a connection error, so callers may take 0 as success.
ErroreServer errore_server(const QSqlError& e)
{
    ErroreServer r;
    bool numerico = false;
    r.numero = e.nativeErrorCode().toInt(&numerico);
    // Without a server number the kind of failure stands in, never 0.
    if (!numerico || r.numero == 0)
        r.numero = static_cast<qint32>(e.type() == QSqlError::NoError ? QSqlError::UnknownError : e.type());
    // The driver's text, then the server's own, which says what was refused.
    r.testo = e.driverText().isEmpty()     ? e.databaseText()
              : e.databaseText().isEmpty() ? e.driverText()
                                           : e.driverText() + QStringLiteral(": ") + e.databaseText();
    // Only the server's text becomes a message entry. When the driver alone has something to say,
    // the list stays empty and the report rests on the number and testo.
    if (!e.databaseText().isEmpty())
        r.voci.append({e.databaseText(), QString::number(r.numero)});
    return r;
}

// Splits at the last colon: "db1" keeps port 3306, "db1:3307" gives 3307, while "db1:", "db1:x"
// and "db1:70000" give nothing.
std::optional<IndirizzoServer> indirizzo_server(const QString& server)
{
    IndirizzoServer r;
    const qsizetype due_punti = server.lastIndexOf(QLatin1Char(':'));
    if (due_punti < 0) {
        r.host = server;
        return r;
    }
    bool ok = false;
    r.host = server.left(due_punti);
    r.porta = server.mid(due_punti + 1).toInt(&ok);
    if (!ok || r.porta < 1 || r.porta > 65535)
        return std::nullopt;
    return r;
}

ConnessioneServer::ConnessioneServer() : nome_(nuovo_nome()) {}

// Queries made on this connection must be gone before the object is: Qt requires that none is
// still in use when a connection is removed from its registry.
ConnessioneServer::~ConnessioneServer()
{
    chiudi();
    if (QSqlDatabase::contains(nome_))
        QSqlDatabase::removeDatabase(nome_);
}

// Can be called again on the same object, since it closes first. The order of the checks fixes the
// step reported: with both a bad port and an unusable driver, the port wins and step 3 is named.
std::optional<AperturaFallita> ConnessioneServer::apri(const ParametriServer& p)
{
    chiudi();
    const QString driver = p.driver.trimmed();
    const bool driver_ok = driver_mysql(driver);
    // Step 1: the log-in time-out, and the time-outs of every later read and
    // write. An update counts the rows it matched, changed or not.
    QSqlDatabase db;
    // An unusable driver is only skipped here and leaves db invalid; the failure is returned
    // further down, as step 4.
    if (driver_ok) {
        // A later opening takes up the connection already registered under this name. The false
        // stops Qt from opening it at once, before options and values are set.
        db = QSqlDatabase::contains(nome_) ? QSqlDatabase::database(nome_, false)
                                           : QSqlDatabase::addDatabase(driver, nome_);
        // Options take effect only when set before open(), which the chiudi() above makes sure of.
        db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%2;"
                                            "MYSQL_OPT_WRITE_TIMEOUT=%3;CLIENT_FOUND_ROWS")
                                 .arg(kLoginTimeoutS)
                                 .arg(kReadTimeoutS)
                                 .arg(kWriteTimeoutS));
    }
    // Step 2, the cursor library, has nothing to set here. Step 3: the values.
    const std::optional<IndirizzoServer> indirizzo = indirizzo_server(p.server);
    if (!indirizzo)
        return AperturaFallita{3, errore(QSqlError::ConnectionError,
                                         QStringLiteral("Invalid server port: ") + p.server)};
    // Step 4: establish the connection.
    if (!driver_ok)
        return AperturaFallita{4, errore(QSqlError::ConnectionError,
                                         QStringLiteral("Driver not loaded: ") + driver)};
    db.setHostName(indirizzo->host);
    db.setPort(indirizzo->porta);
    db.setUserName(p.user);
    db.setPassword(p.password);
    db.setDatabaseName(p.database.trimmed());
    if (!db.open()) {
        // The error is copied before close(), so that what is reported is the opening's own.
        AperturaFallita f{4, errore_server(db.lastError())};
        db.close();
        return f;
    }
    // A server that is not strict stores a text cut to its column, a
    // character its set lacks as "?", with no more than a warning.
    QSqlQuery modo(db);
    // This replaces the session's whole sql_mode, so modes set on the server but not named here
    // are off for this connection. If the server refuses it, the opening fails, because later
    // writes count on unfit values being rejected.
    if (!modo.exec(QStringLiteral("SET SESSION sql_mode = 'STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION'"))) {
        AperturaFallita f{4, errore_server(modo.lastError())};
        // Lets go of the query's hold on the connection before it is closed.
        modo = QSqlQuery();
        db.close();
        return f;
    }
    // Set only once strict mode is in force; until then every operation below refuses to run.
    aperta_ = true;
    return std::nullopt;
}

// Tells whether apri succeeded and chiudi has not run since. It does not ask the server, so a
// connection lost meanwhile still reads as open until a statement fails.
bool ConnessioneServer::aperta() const
{
    return aperta_;
}

// Leaves the result in q for the caller to read, replacing whatever q held. sql needs one "?" for
// each entry of valori, bound from left to right. The caller should release q before closing the
// connection.
std::optional<ErroreServer> ConnessioneServer::esegui(QSqlQuery& q, const QString& sql, const QVariantList& valori)
{
    if (!aperta_)
        return errore(QSqlError::ConnectionError, QStringLiteral("Connection not open"));
    q = QSqlQuery(QSqlDatabase::database(nome_, false));
    // Must come before prepare. Rows can then be read only onwards with next(), without the whole
    // result being kept for going back.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return errore_server(q.lastError());
    for (const QVariant& v : valori)
        q.addBindValue(v);
    if (!q.exec())
        return errore_server(q.lastError());
    return std::nullopt;
}

// For an int column id and a datetime column creato, elenco becomes "`id`, CAST(`creato` AS CHAR)
// AS `creato`". tabella enters the statement as it stands, unquoted. If sole matches no column,
// elenco is empty and cannot serve as a select list; Replica checks its columns before calling. On
// failure elenco is left untouched.
std::optional<ErroreServer> ConnessioneServer::colonne_testo(const QString& tabella, QString& elenco,
                                                             const QStringList& sole)
{
    QSqlQuery q;
    // No row: only the columns are wanted.
    const QString sql = QStringLiteral("SELECT * FROM ") + tabella + QStringLiteral(" WHERE 1 = 0");
    if (std::optional<ErroreServer> e = esegui(q, sql))
        return e;
    // The column names and types come with the result even when it has no rows.
    const QSqlRecord r = q.record();
    QStringList colonne;
    for (int i = 0; i < r.count(); ++i) {
        const QSqlField f = r.field(i);
        if (!sole.isEmpty() && !sole.contains(f.name(), Qt::CaseInsensitive))
            continue;
        const int tipo = f.metaType().id();
        const bool data = tipo == QMetaType::QDateTime || tipo == QMetaType::QDate || tipo == QMetaType::QTime;
        colonne.append(data ? colonna_testo(f.name()) : nome_sql(f.name()));
    }
    elenco = colonne.join(QStringLiteral(", "));
    return std::nullopt;
}

// Adds to colonne without clearing it. A table that does not exist is no error here: it yields no
// rows, and esamina_colonne then finds every wanted column missing. The Null lengths of non-text
// columns become 0.
std::optional<ErroreServer> ConnessioneServer::colonne_tabella(const QString& tabella, QList<ColonnaServer>& colonne)
{
    QSqlQuery q;
    if (std::optional<ErroreServer> e =
            esegui(q,
                   QStringLiteral("SELECT COLUMN_NAME, LOWER(DATA_TYPE), LOWER(COLUMN_TYPE), CHARACTER_MAXIMUM_LENGTH, "
                                  "CHARACTER_OCTET_LENGTH, CHARACTER_SET_NAME FROM information_schema.COLUMNS "
                                  "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION"),
                   {tabella}))
        return e;
    while (q.next())
        colonne.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toLongLong(),
                        q.value(4).toLongLong(), q.value(5).toString()});
    return std::nullopt;
}

// Call it straight after the statement in question and on the same connection, as another
// statement would replace the warnings. Adds to testi without clearing it.
std::optional<ErroreServer> ConnessioneServer::avvisi(QStringList& testi)
{
    if (!aperta_)
        return errore(QSqlError::ConnectionError, QStringLiteral("Connection not open"));
    // Sent as it is: preparing a statement would clear the warnings it asks for.
    QSqlQuery q(QSqlDatabase::database(nome_, false));
    if (!q.exec(QStringLiteral("SHOW WARNINGS")))
        return errore_server(q.lastError());
    // The server's columns are level, code and message; the level is dropped, giving for example
    // "1265 Data truncated for column 'Nome' at row 1".
    while (q.next())
        testi.append(q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString());
    return std::nullopt;
}

bool ConnessioneServer::inizia_transazione()
{
    return aperta_ && QSqlDatabase::database(nome_, false).transaction();
}

bool ConnessioneServer::conferma_transazione()
{
    return aperta_ && QSqlDatabase::database(nome_, false).commit();
}

bool ConnessioneServer::annulla_transazione()
{
    return aperta_ && QSqlDatabase::database(nome_, false).rollback();
}

// Harmless when nothing is open. The connection stays registered, so apri can reuse it; a
// transaction not yet committed is rolled back by the server.
void ConnessioneServer::chiudi()
{
    aperta_ = false;
    if (QSqlDatabase::contains(nome_))
        QSqlDatabase::database(nome_, false).close();
}

// The alias repeats the column's name, so that lookups by name in the record find the converted
// text.
QString colonna_testo(const QString& colonna)
{
    const QString nome = nome_sql(colonna);
    return QStringLiteral("CAST(") + nome + QStringLiteral(" AS CHAR) AS ") + nome;
}

// "2024-03-05 14:07:09.5" gives 500 milliseconds: "5" is padded to "500", whereas "123456" is cut
// to 123 and no fraction gives 0. A date without a time is taken as midnight.
QDateTime data_server(const QVariant& testo)
{
    static const QRegularExpression forma(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?: (\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d{1,6}))?)?$"));
    if (testo.isNull())
        return {};
    const QRegularExpressionMatch m = forma.match(testo.toString());
    if (!m.hasMatch())
        return {};
    const auto numero = [&](int i) { return m.captured(i).toInt(); };
    const QDate giorno(numero(1), numero(2), numero(3));
    // Milliseconds: the first three digits of the fraction.
    const int ms = (m.captured(7) + QStringLiteral("00")).left(3).toInt();
    const QTime ora = m.captured(4).isEmpty() ? QTime(0, 0) : QTime(numero(4), numero(5), numero(6), ms);
    // "0000-00-00" fits the pattern and is turned away here, as is a day such as 2023-02-30.
    if (!giorno.isValid() || !ora.isValid())
        return {};
    // UTC has no clock changes, so every wall-clock time exists and keeps its digits.
    return QDateTime(giorno, ora, Qt::UTC);
}

// Only builds the texts; dai_rapporto puts them out. The opening's box breaks the line after the
// step, while the other two keep everything on one line.
RapportoErrore rapporto_rdo(OperazioneRdo op, int passo, const ErroreServer& e)
{
    const QString numero_testo = QString::number(e.numero) + QLatin1Char(' ') + e.testo;
    RapportoErrore r;
    QString prefisso;
    switch (op) {
    case OperazioneRdo::Open:
        prefisso = QStringLiteral("Open_RdoConn() ERROR passo ") + QString::number(passo);
        r.log.append(prefisso + QLatin1Char(' ') + numero_testo);
        r.messaggi.append(prefisso + kCrLf + numero_testo);
        break;
    case OperazioneRdo::SQLcmd:
        prefisso = QStringLiteral("SQLcmd_RdoConn() ERROR: ");
        r.log.append(QStringLiteral("SQLcmd_RdoConn() ERROR ") + numero_testo);
        r.messaggi.append(prefisso + numero_testo);
        break;
    case OperazioneRdo::Close:
        prefisso = QStringLiteral("Close_RdoConn() ERROR: ");
        r.log.append(QStringLiteral("Close_RdoConn() ERROR ") + numero_testo);
        r.messaggi.append(prefisso + numero_testo);
        break;
    }
    for (const VoceErrore& v : e.voci) {
        r.log.append(prefisso + QStringLiteral(" Description: ") + v.descrizione + QStringLiteral(" Number: ") +
                     v.numero);
        r.messaggi.append(v.descrizione + QLatin1Char(' ') + v.numero);
    }
    return r;
}

// The step's line must stay first in the log list: Replica::fallisce keeps just that entry for its
// steps from 5 on. Bound values do not appear, since sql holds only placeholders.
RapportoErrore rapporto_procedura(const QString& nome, int passo, const QString& sql, const ErroreServer& e,
                                  bool con_voci)
{
    const QString prefisso = nome + QStringLiteral("() ERROR passo ") + QString::number(passo);
    const QString numero_testo = QString::number(e.numero) + QLatin1Char(' ') + e.testo;
    RapportoErrore r;
    r.log.append(prefisso + QStringLiteral(" SQL(") + sql + QStringLiteral(") :") + numero_testo);
    r.messaggi.append(prefisso + kCrLf + numero_testo);
    if (con_voci)
        for (const VoceErrore& v : e.voci) {
            r.log.append(prefisso + QStringLiteral(" Description: ") + v.descrizione + QStringLiteral(" Number: ") +
                         v.numero);
            r.messaggi.append(v.descrizione + QLatin1Char(' ') + v.numero);
        }
    return r;
}

// The log is complete before the first box is asked for.
void dai_rapporto(const RapportoErrore& r)
{
    for (const QString& riga : r.log)
        write_log_program(riga);
    for (const QString& m : r.messaggi)
        notifier().message(m);
}

namespace {

ConnessioneServer& RdoConn()
{
    // Created on first use and kept for the run.
    static ConnessioneServer* c = new ConnessioneServer;
    return *c;
}

} // namespace

// 0 can only mean success, because every error built here carries a number other than 0.
qint32 Open_RdoConn(const QString& user, const QString& password, const QString& server, const QString& driver,
                    const QString& database)
{
    const std::optional<AperturaFallita> f = RdoConn().apri({user, password, server, driver, database});
    if (!f)
        return 0;
    dai_rapporto(rapporto_rdo(OperazioneRdo::Open, f->passo, f->errore));
    return f->errore.numero;
}

// The query is local, so any rows are dropped on return; use it for statements whose result is not
// needed.
qint32 SQLcmd_RdoConn(const QString& statement, const QVariantList& valori)
{
    QSqlQuery q;
    const std::optional<ErroreServer> e = RdoConn().esegui(q, statement, valori);
    if (!e)
        return 0;
    dai_rapporto(rapporto_rdo(OperazioneRdo::SQLcmd, 0, *e));
    return e->numero;
}

qint32 Close_RdoConn()
{
    RdoConn().chiudi();
    return 0;
}

bool RdoConn_aperta()
{
    return RdoConn().aperta();
}

// Unlike the opening and statement calls, these three report nothing: the caller must check for
// false.
bool Begin_RdoConn()
{
    return RdoConn().inizia_transazione();
}

bool Commit_RdoConn()
{
    return RdoConn().conferma_transazione();
}

bool Rollback_RdoConn()
{
    return RdoConn().annulla_transazione();
}
