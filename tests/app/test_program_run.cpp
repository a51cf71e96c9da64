// The real program, started offscreen with "-C <code>" for a customer whose
// controller address is the simulator: it logs in, polls, records the
// connection in the customer's row and closes cleanly on SIGTERM.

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

TEST_F(ProgramRun, AutomaticConnectionPollsAndClosesCleanly)
{
    ControllerSimProcess sim;
    const quint16 port = sim.start(kSeed, {QStringLiteral("--log-reads")});
    ASSERT_NE(port, 0);
    add_customer(12, QStringLiteral("127.0.0.1:%1").arg(port));

    QProcess program;
    // The maker's web server is a port on loopback where nothing listens.
    start_program(program, {QStringLiteral("-C"), QStringLiteral("12"), QStringLiteral("-W"),
                            QStringLiteral("http://127.0.0.1:9")});
    ASSERT_TRUE(program.waitForStarted(5000));

    EXPECT_TRUE(sim.wait_line(QStringLiteral("LOGIN 1 passwords=ok"), 15000)) << sim.lines().join('\n').toStdString();
    // The poll tick asks the runtime block (holding registers from 0) once the splash is over.
    EXPECT_TRUE(sim.wait_line(QStringLiteral("READ fc=3 addr=0 "), 15000)) << sim.lines().join('\n').toStdString();

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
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

    init_localdb();
    const auto rows = LocalDb::query(QStringLiteral("SELECT Qvserial, FW_VER, MB_VER FROM customer WHERE codice = ?"), {12});
    ASSERT_TRUE(rows.ok);
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_EQ(rows.rows[0].value(0).toString().trimmed(), "0011223344AA");
    EXPECT_EQ(rows.rows[0].value(1).toString().trimmed(), "2.74");
    EXPECT_EQ(rows.rows[0].value(2).toString().trimmed(), "1.5.3");
    chiudi_db();
}

} // namespace
