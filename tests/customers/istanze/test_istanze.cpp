// Two program instances on one data folder press "Crea nuovo cliente" and
// both forms show the same next code; both save at once. Each customer ends
// with a code of its own (the one saved second is told its new code), and the
// real program started with "-C" and each code reaches that customer's
// controller, each a simulator on a port of its own.

#include "core/localdb.h"
#include "core/wait.h"
#include "tests/app/programfixture.h"
#include "tests/support/controllersim.h"
#include "tests/customers/istanze/righeistanza.h"
#include "tests/support/helperprocess.h"

#include <QProcess>

#include <csignal>
#include <memory>

namespace {

QString seme(const char* serial)
{
    return QStringLiteral("login firmware=2.74 protocol=1.5.3 serial=%1 maker=4 model=2 type=15 recipes=5 rtc=30 "
                          "events=20 datalog=10 ain=4 aout=2 features=0x00 rs485=3 valves=2 devregs=6 ro=1234\n")
        .arg(QLatin1String(serial));
}

// One instance: its name, its process and the lines it printed.
struct Istanza : RigheIstanza {
    QString nome;
};

class DueIstanze : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        init_localdb();
        ASSERT_TRUE(localdb_available());
        // Twelve customers: the next code is 13.
        for (int codice = 1; codice <= 12; ++codice)
            ASSERT_TRUE(LocalDb::exec("INSERT INTO customer (codice, Nome, Cognome, Indir, CAP, Citta, Telf, Telc, "
                                      "Email, QVIP, QVSMS, QVEmail, Nota) VALUES (?, ?, '', '', '', '', '', '', '', "
                                      "'', '', '', '')",
                                      {codice, QString("Cliente%1").arg(codice)}));
        chiudi_db();
    }

    void avvia(Istanza& i, const QString& indirizzo)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        i.processo->setProcessEnvironment(env);
        QObject::connect(i.processo.get(), &QProcess::readyReadStandardOutput, [&i] { i.leggi(); });
        i.processo->start(ISTANZA_CLIENTI, {dir.path(), i.nome, indirizzo});
    }

    // The program started with "-C code": that customer's controller logs it
    // in with the customer's password, the program's log names its port, and
    // the serial it reads reaches that customer's row.
    void connetti_per_codice(const QString& codice, ControllerSimProcess& suo, quint16 porta, const QString& serial)
    {
        const qsizetype righe_prima = program_log().size();
        QProcess program;
        start_program(program, {"-C", codice, "-W", "http://127.0.0.1:9"});
        ASSERT_TRUE(program.waitForStarted(kHelperReadyMs));
        EXPECT_TRUE(suo.wait_line("LOGIN 1 passwords=ok", 15000)) << suo.lines().join('\n').toStdString();
        // Polling: the connection is made and recorded.
        EXPECT_TRUE(suo.wait_line("READ fc=3 addr=0 ", 15000)) << suo.lines().join('\n').toStdString();
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        ASSERT_TRUE(program.waitForFinished(15000));
        const QStringList log = program_log().mid(righe_prima);
        EXPECT_EQ(log.filter("autoconnect_on_load(): By TCP/IP ").join('\n'),
                  QString("autoconnect_on_load(): By TCP/IP 127.0.0.1:%1").arg(porta));
        init_localdb();
        EXPECT_EQ(LocalDb::query("SELECT Qvserial FROM customer WHERE codice = ?", {codice.toInt()})
                      .rows.value(0)
                      .value(0)
                      .toString()
                      .trimmed(),
                  serial);
        chiudi_db();
    }
};

TEST_F(DueIstanze, SimultaneousNewCustomersGetTwoCodesAndEachCodeReachesItsController)
{
    ControllerSimProcess sim_a;
    ControllerSimProcess sim_b;
    const quint16 porta_a = sim_a.start(seme("0011223344AA"), {"--log-reads"});
    const quint16 porta_b = sim_b.start(seme("0011223344BB"), {"--log-reads"});
    ASSERT_NE(porta_a, 0);
    ASSERT_NE(porta_b, 0);

    Istanza a;
    a.nome = "IstanzaA";
    Istanza b;
    b.nome = "IstanzaB";
    avvia(a, QString("127.0.0.1:%1").arg(porta_a));
    avvia(b, QString("127.0.0.1:%1").arg(porta_b));
    // Both forms are prepared before either saves.
    ASSERT_TRUE(wait_until([&] { return !a.con("SHOWN ").isEmpty() && !b.con("SHOWN ").isEmpty(); }, 30000))
        << a.righe.join('\n').toStdString() << "\n" << b.righe.join('\n').toStdString();
    EXPECT_EQ(a.con("SHOWN "), QStringList{"13"});
    EXPECT_EQ(b.con("SHOWN "), QStringList{"13"});
    a.processo->write("\n");
    b.processo->write("\n");
    for (Istanza* i : {&a, &b}) {
        ASSERT_TRUE(i->processo->waitForFinished(30000));
        i->leggi();
        EXPECT_EQ(i->processo->exitCode(), 0) << i->righe.join('\n').toStdString();
        EXPECT_EQ(i->con("EDITOR "), QStringList{"closed"}) << i->righe.join('\n').toStdString();
    }

    ASSERT_EQ(a.con("SAVED ").size(), 1) << a.righe.join('\n').toStdString();
    ASSERT_EQ(b.con("SAVED ").size(), 1) << b.righe.join('\n').toStdString();
    const QString codice_a = a.con("SAVED ").first();
    const QString codice_b = b.con("SAVED ").first();
    EXPECT_NE(codice_a, codice_b);
    EXPECT_EQ(QStringList({codice_a, codice_b}).contains("13"), true);
    EXPECT_EQ(QStringList({codice_a, codice_b}).contains("14"), true);
    // The instance whose shown code was taken is told the code it got; the other is told nothing.
    Istanza& seconda = codice_a == "14" ? a : b;
    Istanza& prima = codice_a == "14" ? b : a;
    ASSERT_EQ(seconda.con("MESSAGE ").size(), 1) << seconda.righe.join('\n').toStdString();
    EXPECT_TRUE(seconda.con("MESSAGE ").first().contains("13")) << seconda.con("MESSAGE ").first().toStdString();
    EXPECT_TRUE(seconda.con("MESSAGE ").first().contains("14")) << seconda.con("MESSAGE ").first().toStdString();
    EXPECT_TRUE(prima.con("MESSAGE ").isEmpty()) << prima.righe.join('\n').toStdString();

    init_localdb();
    EXPECT_EQ(LocalDb::count("SELECT codice FROM customer GROUP BY codice HAVING COUNT(*) > 1"), 0);
    EXPECT_EQ(LocalDb::count("SELECT * FROM customer"), 14);
    chiudi_db();

    connetti_per_codice(codice_a, sim_a, porta_a, "0011223344AA");
    connetti_per_codice(codice_b, sim_b, porta_b, "0011223344BB");
}

// One instance picks the last customer of its list; meanwhile another
// deletes that customer and adds a new one, which the table stores after the
// others. Saving an edit, deleting, connecting and the server-data report on
// the picked row then reach no other customer, and the instance that picked
// it is told.
TEST_F(DueIstanze, RowDeletedAndReplacedMeanwhileIsNotTakenForTheNewCustomer)
{
    struct Caso {
        const char* modo;
        bool detto; // the instance shows a message
    };
    const Caso casi[] = {{"--modifica", true}, {"--cancella", true}, {"--connetti", true}, {"--report", true}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.modo);
        Istanza a;
        a.nome = "Cliente12";
        avvia(a, c.modo);
        ASSERT_TRUE(wait_until([&] { return !a.con("OPENED ").isEmpty() || a.processo->state() == QProcess::NotRunning; },
                               30000))
            << a.righe.join('\n').toStdString();
        ASSERT_EQ(a.con("OPENED "), QStringList{"12"}) << a.righe.join('\n').toStdString();

        init_localdb();
        ASSERT_TRUE(LocalDb::exec("DELETE FROM customer WHERE Nome = 'Cliente12'"));
        ASSERT_TRUE(LocalDb::exec("INSERT INTO customer (codice, Nome, Cognome, Indir, CAP, Citta, Telf, Telc, Email, "
                                  "QVIP, QVSMS, QVEmail, Nota, Qvserial) VALUES (12, 'NuovoB', '', '', '', '', '', '', "
                                  "'', '127.0.0.1:16323', '', '', '', '0011223344BB')"));
        chiudi_db();

        a.processo->write("\n");
        ASSERT_TRUE(a.processo->waitForFinished(30000));
        a.leggi();
        EXPECT_EQ(a.processo->exitCode(), 0) << a.righe.join('\n').toStdString();
        EXPECT_EQ(a.con("DONE").size(), 1) << a.righe.join('\n').toStdString();
        EXPECT_EQ(a.con("CONNECT ").filter("NuovoB"), QStringList()) << a.righe.join('\n').toStdString();
        EXPECT_EQ(a.con("REPORT ").filter("BB"), QStringList()) << a.righe.join('\n').toStdString();
        EXPECT_EQ(!a.con("MESSAGE ").isEmpty(), c.detto) << a.righe.join('\n').toStdString();

        init_localdb();
        EXPECT_EQ(LocalDb::query("SELECT Nota FROM customer WHERE Nome = 'NuovoB'").rows.size(), 1);
        EXPECT_EQ(LocalDb::count("SELECT * FROM customer WHERE Nota <> ''"), 0);
        EXPECT_EQ(LocalDb::count("SELECT * FROM customer"), 12);
        // The next case starts from the twelve customers again.
        ASSERT_TRUE(LocalDb::exec("DELETE FROM customer WHERE Nome = 'NuovoB'"));
        ASSERT_TRUE(LocalDb::exec("INSERT INTO customer (codice, Nome, Cognome, Indir, CAP, Citta, Telf, Telc, Email, "
                                  "QVIP, QVSMS, QVEmail, Nota) VALUES (12, 'Cliente12', '', '', '', '', '', '', '', "
                                  "'', '', '', '')"));
        chiudi_db();
    }
}

} // namespace
