// The customer replica's time against the number of customers: runs of 250,
// 1,000 and 4,000 customers (by default) side by side in one run, each from
// its panel as the user starts it, against a private MariaDB server started
// for the benchmark. Each local table holds n customers the server lacks;
// the server holds n/2 the local table lacks, so the write pass sends n, and
// the read pass updates n and adds n/2. The figure is the time per customer;
// the smallest run is the reference, so a ratio near 1 means the time grows
// in line with the customers.
//
//   bench_replica [--sizes 250,1000,4000]
//
// When the server cannot be started it says what it could not measure and
// ends with status 2.

#include "bench/benchsupport.h"

#include "core/localdb.h"
#include "core/programsettings.h"
#include "customers/pannelloreplica.h"
#include "customers/rdoconn.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextEdit>

#include <cstdio>
#include <optional>

namespace {

// The inserts name no columns, so the order here has to match customer_columns(), which cliente()
// follows.
const QString kTabella = QStringLiteral(
    "(codice INT, Nome VARCHAR(40), Cognome VARCHAR(40), Indir VARCHAR(40), CAP VARCHAR(6), Citta VARCHAR(40), "
    "Telf VARCHAR(40), Telc VARCHAR(40), Email VARCHAR(40), QVIP VARCHAR(40), QVSMS VARCHAR(40), "
    "QVEmail VARCHAR(40), Qvserial VARCHAR(20), Passwd_RO VARCHAR(20), Passwd_RW VARCHAR(20), "
    "Passwd_URO VARCHAR(20), Passwd_URW VARCHAR(20), Nota VARCHAR(200), FW_VER VARCHAR(30), MB_VER VARCHAR(30), "
    "DATA_Creazione DATETIME, DATA_LastConn DATETIME, DATA_Replica_WR DATETIME, DATA_Replica_RD DATETIME, "
    "DATA_Collaudo DATETIME, Boiler_collaud VARCHAR(60), Boiler_Sernum VARCHAR(60), Boiler_modello VARCHAR(60), "
    "Boiler_potenza VARCHAR(60), Boiler_versione VARCHAR(60), Boiler_allestimento VARCHAR(60), "
    "Boiler_schemaELE VARCHAR(60), Boiler_CAT VARCHAR(60))");

// The private server: started by the test peer's script, stopped at the end.
class Server {
public:
    explicit Server(const QString& folder) : peer_file_(folder + QStringLiteral("/peer.ini")) {}
    // Stops the server only if avvia() got it started. execute() waits for the script to end, and
    // main() declares the folder before the server, so the peer file is still there when the
    // script is given its path.
    ~Server()
    {
        if (avviato_)
            QProcess::execute(QStringLiteral("python3"), {QStringLiteral(MARIADB_PEER), QStringLiteral("stop"), peer_file_});
    }
    // A copy would carry avviato_ along, and its destructor would stop the server while the
    // original still uses it.
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Empty when it runs; else why not.
    QString avvia()
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("python3"), {QStringLiteral(MARIADB_PEER), QStringLiteral("start"), peer_file_});
        constexpr int kAttesa = 180000;
        if (!p.waitForFinished(kAttesa) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return QString::fromLocal8Bit(p.readAll()).trimmed();
        // Set before the peer file is read, so a server that started but left no readable file is
        // still stopped by the destructor.
        avviato_ = true;
        QFile f(peer_file_);
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("no peer file");
        // Each line is split at its first equals sign, so a value may contain more of them: a=b=c
        // gives key a and value b=c. Lines without one, or starting with one, are skipped.
        for (const QByteArray& riga : f.readAll().split('\n')) {
            const qsizetype uguale = riga.indexOf('=');
            if (uguale > 0)
                valori_.insert(QString::fromUtf8(riga.left(uguale)), QString::fromUtf8(riga.mid(uguale + 1)));
        }
        return QString();
    }
    ParametriServer account(const QString& database = QString()) const
    {
        // Host and port travel as one host:port string. The database stays empty by default
        // because misura() connects before it has created one.
        return {valori_.value(QStringLiteral("replica_user")), valori_.value(QStringLiteral("replica_password")),
                valori_.value(QStringLiteral("host")) + QLatin1Char(':') + valori_.value(QStringLiteral("port")),
                QStringLiteral("QMARIADB"), database};
    }

private:
    QString peer_file_;
    bool avviato_ = false;
    QHash<QString, QString> valori_;
};

// Turns the optional error of ConnessioneServer into true for success, so calls can be chained
// with &&. On failure it prints the first 60 characters of the statement, without the bound
// values.
bool esegui(ConnessioneServer& c, const QString& sql, const QVariantList& valori = {})
{
    QSqlQuery q;
    const std::optional<ErroreServer> e = c.esegui(q, sql, valori);
    if (e)
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql.left(60)), qPrintable(e->testo));
    return !e;
}

// Walks customer_columns() so that each value lands at the position of its placeholder. The filler
// has to suit the column types: a full date and time for the DATA_ columns, a short text
// elsewhere.
QVariantList cliente(int codice, const QString& serial, const QString& nome)
{
    QVariantList v;
    for (const QString& c : customer_columns()) {
        if (c == QLatin1String("codice"))
            v.append(codice);
        else if (c == QLatin1String("Qvserial"))
            v.append(serial);
        else if (c == QLatin1String("Nome"))
            v.append(nome);
        else if (c.startsWith(QLatin1String("DATA_")))
            v.append(QStringLiteral("2026-01-01 08:00:00"));
        else if (c == QLatin1String("CAP"))
            v.append(QStringLiteral("00100"));
        else
            v.append(QStringLiteral("x"));
    }
    return v;
}

// One question mark per column, joined by commas: three columns would give ?,?,?. The count
// follows customer_columns(), as the list from cliente() does.
QString segnaposti()
{
    QStringList s;
    s.fill(QStringLiteral("?"), customer_columns().size());
    return s.join(QLatin1Char(','));
}

// One replica of n customers from a fresh data folder and database; its
// seconds, or a negative number when it could not run.
double misura(const Server& server, int n, int numero)
{
    QTemporaryDir dir;
    program_settings.app_path = dir.path() + QLatin1Char('/');
    program_settings.ODBC_MYSQL_CONNECTOR = QStringLiteral("QMARIADB");
    init_localdb();
    if (!localdb_available())
        return -1;
    // The process id and the run number keep the names apart: process 4321 on its second run uses
    // replica_bench_4321_2.
    const QString db = QStringLiteral("replica_bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(numero);
    ConnessioneServer admin;
    // apri() gives back an error, so a true result means the connection failed.
    if (admin.apri(server.account()))
        return -1;
    // From here on ok carries the outcome: after a failure the remaining steps are skipped, but
    // control still reaches the clean-up at the end, which drops the database.
    bool ok = esegui(admin, QStringLiteral("CREATE DATABASE ") + db) &&
              esegui(admin, QStringLiteral("CREATE TABLE ") + db + QStringLiteral(".customer ") + kTabella);
    const QString inserisci = QStringLiteral("INSERT INTO customer VALUES (") + segnaposti() + QLatin1Char(')');
    // One transaction around all the inserts, as otherwise each row would be committed by itself.
    // This preparation is outside the timed part.
    ok = ok && LocalDb::exec(QStringLiteral("BEGIN")).ok;
    for (int i = 1; ok && i <= n; ++i)
        ok = LocalDb::exec(inserisci, cliente(i, QStringLiteral("00AA%1").arg(i, 8, 10, QLatin1Char('0')),
                                              QStringLiteral("Locale%1").arg(i)))
                 .ok;
    ok = ok && LocalDb::exec(QStringLiteral("COMMIT")).ok;
    ok = ok && admin.inizia_transazione();
    // Codes continue after the local ones and the serials begin with 00BB instead of 00AA, so no
    // server row matches a local one. With n = 250 the server gets codes 251 to 375.
    for (int i = 1; ok && i <= n / 2; ++i)
        ok = esegui(admin, QStringLiteral("INSERT INTO ") + db + QStringLiteral(".customer VALUES (") + segnaposti() +
                               QLatin1Char(')'),
                    cliente(n + i, QStringLiteral("00BB%1").arg(i, 8, 10, QLatin1Char('0')),
                            QStringLiteral("Server%1").arg(i)));
    ok = ok && admin.conferma_transazione();
    const ParametriServer a = server.account();
    QFile cfg(program_settings.app_path + QStringLiteral("replica_mysql.cfg"));
    ok = ok && cfg.open(QIODevice::WriteOnly);
    if (ok) {
        cfg.write(QStringLiteral("[My_SQL_Server]\r\nMysql_IP_server=%1\r\nMysql_User=%2\r\nMysql_Passwd=%3\r\n"
                                 "Mysql_Databasename=%4\r\n")
                      .arg(a.server, a.user, a.password, db)
                      .toUtf8());
        // Closing flushes the buffer, so the whole configuration is on disk before the panel is
        // built.
        cfg.close();
    }
    double secondi = -1;
    if (ok) {
        // The panel as the customer window holds it, shown at its design size.
        QGroupBox frame(QStringLiteral("MY SqlLocal<---->server replica"));
        frame.resize(1100, 560);
        PannelloReplica pannello(&frame, [] {});
        // The size is passed in twips, 15 to a pixel, so 1100 x 560 pixels become 16500 x 8400.
        pannello.redraw(1100 * 15, 560 * 15);
        pannello.apri();
        frame.show();
        // Handles the events of the first showing before the clock starts, so they do not count as
        // replica time.
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        // click() runs the connected slots before it returns, so the time covers the work done
        // inside that call. The button is found by its object name, which has to stay the same in
        // the panel.
        frame.findChild<QPushButton*>(QStringLiteral("BT_replica"))->click();
        secondi = static_cast<double>(t.nsecsElapsed()) / 1e9;
        const QString testo = frame.findChild<QTextEdit*>(QStringLiteral("MSQ_MY_replica"))->toPlainText();
        // The outcome is read from the panel's own log: the index message must be there and ERRORE
        // must not. The texts are compared literally, so rewording them in the panel makes good
        // runs count as failed.
        if (!testo.contains(QStringLiteral("Generate local INDEX DB.....")) || testo.contains(QStringLiteral("ERRORE"))) {
            std::fprintf(stderr, "replica of %d customers did not end well:\n%s\n", n, qPrintable(testo.right(600)));
            secondi = -1;
        } else if (LocalDb::count(QStringLiteral("SELECT * FROM customer")) != n + n / 2) {
            // The local table should end with its own n rows plus the n/2 from the server: 250
            // customers make 375, and an odd 5 makes 7.
            std::fprintf(stderr, "replica of %d customers: the local table does not hold %d\n", n, n + n / 2);
            secondi = -1;
        }
    }
    // Runs after failed steps too, since the server goes on to serve the next size; IF EXISTS
    // covers a database that was never created.
    esegui(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + db);
    admin.chiudi();
    // Closes the local database while its folder still exists; dir removes it on return.
    chiudi_db();
    return secondi;
}

QList<int> misure(const QStringList& argomenti)
{
    const qsizetype i = argomenti.indexOf(QStringLiteral("--sizes"));
    const QString elenco = i >= 0 ? argomenti.value(i + 1) : QStringLiteral("250,1000,4000");
    QList<int> n;
    // Text that is no number converts to 0 and is dropped, as is 1, whose half would leave the
    // server without rows to send back. If --sizes comes last with no value, the list stays empty
    // and main() prints the usage.
    for (const QString& parte : elenco.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const int v = parte.toInt(); v > 1)
            n.append(v);
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, which picks its platform when constructed. A platform set
    // by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QList<int> dimensioni = misure(QCoreApplication::arguments());
    if (dimensioni.isEmpty()) {
        std::fprintf(stderr, "usage: bench_replica [--sizes 250,1000,4000]\n");
        return 1;
    }
    QTemporaryDir cartella;
    Server server(cartella.path());
    if (const QString perche = server.avvia(); !perche.isEmpty()) {
        std::printf("replica: could not measure: no private MariaDB server (%s)\n", qPrintable(perche));
        return 2;
    }
    QList<double> per_cliente;
    int numero = 0;
    for (const int n : dimensioni) {
        const double s = misura(server, n, ++numero);
        if (s < 0) {
            std::printf("replica of %d customers: could not measure\n", n);
            // One failed size ends the benchmark, as the final ratio needs the first and last;
            // returning still runs the destructor that stops the server.
            return 2;
        }
        // Seconds become milliseconds per customer: 2 s for 1,000 customers is 2 ms each.
        per_cliente.append(s * 1000.0 / n);
        std::printf("replica of %d customers: %.2f s, %.3f ms per customer\n", n, s, per_cliente.last());
        std::fflush(stdout);
    }
    // Compares the last size given with the first, so --sizes should run from small to large. A
    // single size is compared with itself.
    report(QStringLiteral("replica time per customer, %1 against %2 customers")
               .arg(dimensioni.last())
               .arg(dimensioni.first()),
           per_cliente.last(), per_cliente.first(), QStringLiteral("ms"));
    return 0;
}
