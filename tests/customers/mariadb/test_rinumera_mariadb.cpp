// The replica's renumbering of the local codes against what runs beside it:
// another program instance on the same data folder preparing and saving a
// new customer while the codes are being given, and a failure half-way
// through. At no moment two customers share a code, and a failed renumbering
// leaves every code as it was.

#include "customers/replica.h"

#include "core/localdb.h"
#include "core/wait.h"

#include "../clientifixture.h"
#include "../istanze/righeistanza.h"
#include "mariadbpeer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QUuid>

#include <sqlite3.h>

#include <functional>
#include <memory>

namespace {

class VistaProva final : public VistaReplica {
public:
    void mostra(const QString& t) override { testo = t; }
    void accoda(const QString& t) override { testo += t; }
    void imposta_stato(StatoReport) override {}
    QString testo;
};

sqlite3* handle_locale()
{
    const QVariant h = conn_localdb().driver()->handle();
    return h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3* const*>(h.data())
                                                                 : nullptr;
}

// Calls a function when the program's connection starts its n-th statement
// that gives a customer its code, before that statement takes any lock.
class AlCodice {
public:
    AlCodice(int n, std::function<void()> f) : n_(n), f_(std::move(f))
    {
        sqlite3_trace_v2(handle_locale(), SQLITE_TRACE_STMT, &AlCodice::traccia, this);
    }
    ~AlCodice() { sqlite3_trace_v2(handle_locale(), 0, nullptr, nullptr); }
    AlCodice(const AlCodice&) = delete;
    AlCodice& operator=(const AlCodice&) = delete;

private:
    static int traccia(unsigned, void* ctx, void*, void* x)
    {
        auto* self = static_cast<AlCodice*>(ctx);
        const QString sql = QString::fromUtf8(static_cast<const char*>(x));
        if (sql.startsWith(QLatin1String("UPDATE customer SET codice"), Qt::CaseInsensitive) &&
            ++self->visti_ == self->n_)
            self->f_();
        return 0;
    }
    int n_;
    int visti_ = 0;
    std::function<void()> f_;
};

// The codes held by more than one customer, as a connection of its own
// (another program on the data folder) reads them.
QStringList codici_doppi_visti_da_fuori()
{
    const QString nome = QUuid::createUuid().toString();
    QStringList doppi;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(localdb_path());
        if (!db.open())
            return {QStringLiteral("open failed")};
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT codice FROM customer GROUP BY codice HAVING COUNT(*) > 1")))
            doppi.append(QStringLiteral("select failed"));
        while (q.next())
            doppi.append(q.value(0).toString());
    }
    QSqlDatabase::removeDatabase(nome);
    return doppi;
}

// A second program instance adding a customer in its customer window.
struct Istanza : RigheIstanza {
    Istanza() = default;
    Istanza(const Istanza&) = delete;
    Istanza& operator=(const Istanza&) = delete;
    ~Istanza()
    {
        // One left waiting by a failed test ends with it.
        if (!finita()) {
            processo->kill();
            processo->waitForFinished(10000);
        }
    }

    void avvia(const QString& cartella, const QString& nome)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        processo->setProcessEnvironment(env);
        QObject::connect(processo.get(), &QProcess::readyReadStandardOutput, [this] { leggi(); });
        processo->start(ISTANZA_CLIENTI, {cartella, nome, "127.0.0.1:502", "--a-comando"});
    }
    bool finita() const { return processo->state() == QProcess::NotRunning; }
    std::string testo() const { return righe.join('\n').toStdString(); }
};

class RinumeraServer : public WithMariadb<ClientiFixture> {
protected:
    void SetUp() override
    {
        WithMariadb<ClientiFixture>::SetUp();
        static int n = 0;
        db = QString("replica_rinumera_%1_%2").arg(QCoreApplication::applicationPid()).arg(++n);
        program_settings.ODBC_MYSQL_CONNECTOR = "QMARIADB";
        const ParametriServer a = peer.account("replica");
        write_file(data_path("replica_mysql.cfg"),
                   QString("[My_SQL_Server]\r\nMysql_IP_server=%1\r\nMysql_User=%2\r\nMysql_Passwd=%3\r\n"
                           "Mysql_Databasename=%4\r\n")
                       .arg(a.server, a.user, a.password, db)
                       .toUtf8());
        ASSERT_FALSE(admin.apri(a));
        QSqlQuery q;
        ASSERT_FALSE(admin.esegui(q, "CREATE DATABASE " + db));
    }
    void TearDown() override
    {
        QSqlQuery q;
        EXPECT_FALSE(admin.esegui(q, "DROP DATABASE IF EXISTS " + db));
        q = QSqlQuery();
        admin.chiudi();
        WithMariadb<ClientiFixture>::TearDown();
    }

    static QStringList local_list(const QString& columns = "codice, Nome") { return righe_locali(columns); }
    // The rows whose code differs between two lists of local_list(), the first
    // few of them named.
    static QString cambiati(const QStringList& prima, const QStringList& dopo)
    {
        if (prima.size() != dopo.size())
            return QString("%1 rows, then %2").arg(prima.size()).arg(dopo.size());
        QStringList diversi;
        for (qsizetype i = 0; i < prima.size(); ++i)
            if (prima[i] != dopo[i])
                diversi.append(prima[i] + " -> " + dopo[i]);
        constexpr qsizetype kNominati = 5;
        return diversi.isEmpty() ? QString()
                                 : QString("%1 changed: ").arg(diversi.size()) + diversi.mid(0, kNominati).join(", ");
    }
    static qint64 codici_doppi()
    {
        return LocalDb::count("SELECT codice FROM customer GROUP BY codice HAVING COUNT(*) > 1");
    }
    // Only the connection and the renumbering run.
    void rinumera() { replica_local_server(vista, false, false); }
    QStringList righe() const { return vista.testo.split("\r\n"); }

    QString db;
    ConnessioneServer admin;
    VistaProva vista;
};

// Codes 3, 1, 2 in table order: once the first row has taken 1, two rows
// would hold 1 for as long as the renumbering runs. Another instance prepares
// "Crea nuovo cliente" then, and saves.
TEST_F(RinumeraServer, AnotherInstanceSavingDuringTheRenumberingGetsACodeOfItsOwn)
{
    add_row(3, "Anna");
    add_row(1, "Bruno");
    add_row(2, "Carla");
    Istanza altra;
    altra.avvia(dir.path(), "Istanza");
    ASSERT_TRUE(wait_until([&] { return !altra.con("READY").isEmpty() || altra.finita(); }, 30000)) << altra.testo();
    ASSERT_FALSE(altra.finita()) << altra.testo();

    QStringList visti_a_meta;
    bool a_meta = false;
    {
        const AlCodice al_secondo(2, [&] {
            a_meta = true;
            visti_a_meta = codici_doppi_visti_da_fuori();
            altra.processo->write("\n");
            ASSERT_TRUE(wait_until([&] { return !altra.con("SHOWN ").isEmpty() || altra.finita(); }, 30000));
            altra.processo->write("\n");
            // The save either ends or waits for the renumbering to end.
            ASSERT_TRUE(wait_until([&] { return !altra.con("BUSY").isEmpty() || altra.finita(); }, 30000));
        });
        rinumera();
    }
    ASSERT_TRUE(a_meta) << vista.testo.toStdString();
    ASSERT_TRUE(wait_until([&] { return altra.finita(); }, 60000)) << altra.testo();
    altra.leggi();

    EXPECT_TRUE(visti_a_meta.isEmpty()) << "codes shared half-way: " << visti_a_meta.join(' ').toStdString();
    EXPECT_EQ(righe(), QStringList({"replica_mysql.cfg read ok....", "Login server OK.....",
                                    "Generate local INDEX DB.....", ""}));
    EXPECT_EQ(altra.processo->exitCode(), 0) << altra.testo();
    EXPECT_EQ(altra.con("EDITOR "), QStringList{"closed"}) << altra.testo();
    const QStringList salvato = altra.con("SAVED ");
    ASSERT_EQ(salvato.size(), 1) << altra.testo();
    const QStringList locali = local_list();
    ASSERT_EQ(locali.size(), 4) << locali.join(' ').toStdString();
    EXPECT_EQ(locali.mid(0, 3), QStringList({"1|Anna", "2|Bruno", "3|Carla"}));
    EXPECT_EQ(locali[3], salvato[0] + "|Istanza");
    EXPECT_EQ(codici_doppi(), 0) << locali.join(' ').toStdString();
    // The form proposed the next code of the table as it stood before the
    // renumbering, and the row kept it.
    EXPECT_EQ(altra.con("SHOWN "), QStringList{"4"}) << altra.testo();
    EXPECT_EQ(salvato[0], "4");
    EXPECT_TRUE(altra.con("MESSAGE ").isEmpty()) << altra.testo();
    EXPECT_NE(sqlite3_get_autocommit(handle_locale()), 0);
}

// A renumbering that fails after it has given some codes leaves every code
// as it was, reports the failure, and leaves the connection out of any
// transaction for what comes next.
TEST_F(RinumeraServer, FailureHalfWayLeavesEveryCodeAsItWas)
{
    struct Caso {
        const char* nome;
        int righe;       // rows, codes righe..1 in table order
        int rifiuta;     // the row whose update the database refuses; 0: none
        const char* errore;
    };
    const Caso casi[] = {
        {"second row refused", 3, 2, "ERRORE: disco pieno numero:"},
        {"last row refused", 3, 3, "ERRORE: disco pieno numero:"},
        {"more rows than codes", 32768, 0, "ERRORE: Overflow numero:6"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        vista = VistaProva{};
        ASSERT_TRUE(LocalDb::exec("DELETE FROM customer"));
        ASSERT_TRUE(LocalDb::exec("DROP TRIGGER IF EXISTS guasto"));
        ASSERT_TRUE(LocalDb::exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO customer (codice, Nome, Cognome, Indir, CAP, Citta, Telf, Telc, Email, QVIP, QVSMS, "
            "QVEmail, Nota) SELECT ? + 1 - i, 'C' || i, '', '', '', '', '', '', '', '', '', '', '' FROM n",
            {c.righe, c.righe}));
        if (c.rifiuta) {
            ASSERT_TRUE(LocalDb::exec(QString("CREATE TRIGGER guasto BEFORE UPDATE OF codice ON customer "
                                              "WHEN old.rowid = (SELECT rowid FROM customer ORDER BY rowid "
                                              "LIMIT 1 OFFSET %1) BEGIN SELECT RAISE(ABORT, 'disco pieno'); END")
                                          .arg(c.rifiuta - 1)));
        }
        const QStringList prima = local_list();
        const qsizetype log_prima = log_texts().size();

        rinumera();

        EXPECT_EQ(cambiati(prima, local_list()), "");
        EXPECT_EQ(codici_doppi(), 0);
        EXPECT_EQ(righe().mid(2, 2), QStringList({"Generate local INDEX DB.....", ""}));
        EXPECT_TRUE(righe().value(4).startsWith(c.errore)) << vista.testo.toStdString();
        EXPECT_EQ(righe().mid(5), QStringList{""}) << vista.testo.toStdString();
        const QStringList log = log_texts().mid(log_prima);
        ASSERT_EQ(log.size(), 1) << log.join('\n').toStdString();
        EXPECT_TRUE(log[0].startsWith("replica_local_server() ERROR passo 32 ")) << log[0].toStdString();
        EXPECT_NE(sqlite3_get_autocommit(handle_locale()), 0);
    }
    EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join('|').toStdString();
}

} // namespace
