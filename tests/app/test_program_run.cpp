// The real program, started offscreen with "-C <code>" for a customer whose
// controller address is the simulator: it logs in, polls, records the
// connection in the customer's row and closes cleanly on SIGTERM and SIGHUP.

#include "core/localdb.h"
#include "core/programlog.h"
#include "core/wait.h"
#include "tests/support/controllersim.h"
#include "tests/app/programfixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>

namespace {

const QString kSeed = QStringLiteral(
    "login firmware=2.74 protocol=1.5.3 serial=0011223344AA maker=4 model=2 type=15 recipes=5 rtc=30 "
    "events=20 datalog=10 ain=4 aout=2 features=0x00 rs485=3 valves=2 devregs=6 ro=1234\n");

class ProgramRun : public ProgramFixture {
protected:
    // The local database of the data folder with one customer.
    void add_customer(int code, const QString& address)
    {
        init_localdb();
        ASSERT_TRUE(localdb_available());
        const auto r = LocalDb::exec(
            QStringLiteral("INSERT INTO customer (codice, Nome, Cognome, Indir, CAP, Citta, Telf, Telc, Email, QVIP, "
                           "QVSMS, QVEmail, Passwd_RO, Nota) VALUES (?, ?, '', '', '', '', '', '', '', ?, '', '', ?, '')"),
            {code, QStringLiteral("D'Amico"), address, QStringLiteral("1234")});
        ASSERT_TRUE(r.ok);
        chiudi_db();
    }
};

// SIGTERM (a kill, a system shutting down) and SIGHUP (the terminal that
// started the program closed, the session ended) both end the program as its
// Exit menu does: once, with status 0, the settings written and the closing
// lines logged.
TEST_F(ProgramRun, AutomaticConnectionPollsAndClosesCleanlyOnEachEndingSignal)
{
    const struct {
        const char* name;
        int signal;
        int customer;
    } cases[] = {{"TERM", SIGTERM, 12}, {"HUP", SIGHUP, 13}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(data_path("Log_program")).removeRecursively();
        QFile::remove(program_folder() + "/quarvel.ini");
        QFile::remove(program_folder() + "/quarvel");
        ControllerSimProcess sim;
        const quint16 port = sim.start(kSeed, {QStringLiteral("--log-reads")});
        ASSERT_NE(port, 0);
        add_customer(c.customer, QStringLiteral("127.0.0.1:%1").arg(port));

        QProcess program;
        // The maker's web server is a port on loopback where nothing listens.
        start_program(program, {QStringLiteral("-C"), QString::number(c.customer), QStringLiteral("-W"),
                                QStringLiteral("http://127.0.0.1:9")});
        ASSERT_TRUE(program.waitForStarted(5000));

        EXPECT_TRUE(sim.wait_line(QStringLiteral("LOGIN 1 passwords=ok"), 15000))
            << sim.lines().join('\n').toStdString();
        // The poll tick asks the runtime block (holding registers from 0) once the splash is over.
        EXPECT_TRUE(sim.wait_line(QStringLiteral("READ fc=3 addr=0 "), 15000))
            << sim.lines().join('\n').toStdString();

        ::kill(static_cast<pid_t>(program.processId()), c.signal);
        ASSERT_TRUE(program.waitForFinished(15000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);

        const QStringList log = program_log();
        const QStringList expected_in_order = {
            "********************* Start program************************************",
            "autoconnect_on_load(): By TCP/IP 127.0.0.1:",
            "Connected with Vormex Fw:2.74 Modbus rev:1.5.3",
            "chiusura() Program ending....",
            "closed_connection() Connection closed",
            "Program terminated correct",
        };
        qsizetype at = -1;
        for (const QString& line : expected_in_order) {
            qsizetype found = -1;
            for (qsizetype i = at + 1; i < log.size() && found < 0; ++i)
                found = log.at(i).startsWith(line) ? i : -1;
            EXPECT_GT(found, at) << "missing or out of order: " << line.toStdString() << "\n"
                                 << log.join('\n').toStdString();
            at = std::max(at, found);
        }
        EXPECT_EQ(log.count("chiusura() Program ending...."), 1);
        EXPECT_EQ(log.count("Program terminated correct"), 1);
        QFile settings(program_folder() + "/quarvel.ini");
        ASSERT_TRUE(settings.open(QIODevice::ReadOnly)) << "the settings were written";
        EXPECT_TRUE(settings.readAll().contains("[Sondalog]")) << "the settings were written whole";

        init_localdb();
        const auto rows = LocalDb::query(
            QStringLiteral("SELECT Qvserial, FW_VER, MB_VER FROM customer WHERE codice = ?"), {c.customer});
        ASSERT_TRUE(rows.ok);
        ASSERT_EQ(rows.rows.size(), 1);
        EXPECT_EQ(rows.rows[0].value(0).toString().trimmed(), "0011223344AA");
        EXPECT_EQ(rows.rows[0].value(1).toString().trimmed(), "2.74");
        EXPECT_EQ(rows.rows[0].value(2).toString().trimmed(), "1.5.3");
        chiudi_db();
    }
}

// The program ended by SIGTERM while its log-in waits for a controller that
// never answers log-ins (each attempt waits 4.4 s at the longest time-out):
// no further log-in attempt reaches the controller before the connection
// closes, and the program ends.
TEST_F(ProgramRun, AnEndDuringAnUnansweredLogInSendsNoFurtherLogIn)
{
    ControllerSimProcess sim;
    const quint16 port = sim.start(kSeed, {QStringLiteral("--silent-logins"), QStringLiteral("1000"),
                                           QStringLiteral("--log-answers")});
    ASSERT_NE(port, 0);
    add_customer(14, QStringLiteral("127.0.0.1:%1").arg(port));
    QProcess program;
    start_program(program, {QStringLiteral("-C"), QStringLiteral("14"), QStringLiteral("-W"),
                            QStringLiteral("http://127.0.0.1:9"), QStringLiteral("-U"), QStringLiteral("10")});
    ASSERT_TRUE(program.waitForStarted(5000));
    ASSERT_TRUE(sim.wait_line(QStringLiteral("LOGIN 1 silent"), 15000)) << sim.lines().join('\n').toStdString();
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(15000));
    EXPECT_EQ(program.exitCode(), 0);
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("CLOSED"))) << sim.lines().join('\n').toStdString();
    QStringList up_to_close;
    for (const QString& line : sim.lines()) {
        if (line == QLatin1String("CLOSED"))
            break;
        if (line.startsWith(QLatin1String("LOGIN ")))
            up_to_close.append(line);
    }
    EXPECT_EQ(up_to_close, QStringList{QStringLiteral("LOGIN 1 silent")});
    EXPECT_TRUE(sim.lines_starting(QStringLiteral("LOGIN 2")).isEmpty()) << sim.lines().join('\n').toStdString();
}

} // namespace
