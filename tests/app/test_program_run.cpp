// The real program, started offscreen with "-C <code>" for a customer whose
// controller address is the simulator: it logs in, polls, records the
// connection in the customer's row and closes cleanly on SIGTERM and SIGHUP;
// a data folder and a picture whose names hold a comma stay whole from one
// start to the next.

#include "core/localdb.h"
#include "core/programlog.h"
#include "core/wait.h"
#include "tests/support/controllersim.h"
#include "tests/app/programfixture.h"
#include "tests/support/helperprocess.h"

#include <QDir>
#include <QDirIterator>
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
        ASSERT_TRUE(program.waitForStarted(kHelperReadyMs));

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

// A picture the program can load: a BMP of one colour, 24 bits a pixel.
QByteArray bmp_picture(int width, int height)
{
    const int row = (width * 3 + 3) / 4 * 4;
    const int size = 54 + row * height;
    QByteArray b(size, '\0');
    const auto put = [&b](int at, quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, width, 4);
    put(22, height, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, row * height, 4);
    for (int i = 54; i < size; ++i)
        b[i] = char(0xC0);
    return b;
}

// The data folder named in the settings file and the picture named in the
// layout file both hold a comma. The first start reads the hand-written
// files, and its end writes the settings and the controller's own layout;
// the second start reads what the program wrote. Both starts work in the
// folder named, load the picture named, and write both names back whole.
TEST_F(ProgramRun, NamesWithACommaStayWholeThroughARestart)
{
    const QString folder = data_path(QStringLiteral("dati, 2024")) + QLatin1Char('/');
    const QString picture = QStringLiteral("Caldaia, vista 2.bmp");
    const QString schematic = folder + QStringLiteral("Schematic/");
    write_file(schematic + picture, bmp_picture(1000, 700));
    write_file(schematic + QStringLiteral("Generic_schema.cfg"),
               "[GLOBAL]\r\n\r\n[panel0]\r\npicture=" + picture.toLatin1() + "\r\n");
    const QString ini = program_folder() + QStringLiteral("/quarvel.ini");
    write_file(ini, "[GLOBAL]\r\nMDI_MODE=0\r\n[PATH]\r\napp_path=" + folder.toUtf8() + "\r\n");
    program_settings.app_path = folder;
    ControllerSimProcess sim;
    const quint16 port = sim.start(kSeed);
    ASSERT_NE(port, 0);
    add_customer(21, QStringLiteral("127.0.0.1:%1").arg(port));

    const auto log_of_folder = [&] {
        QStringList texts;
        for (const QString& name : QDir(folder + QStringLiteral("Log_program")).entryList({"*.txt"})) {
            QFile f(folder + QStringLiteral("Log_program/") + name);
            if (f.open(QIODevice::ReadOnly))
                for (const QString& line : QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n")))
                    texts << line.mid(line.indexOf(QLatin1String(": ")) + 2);
        }
        return texts;
    };
    // The controller's own layout file, once the program has written it.
    const auto own_layout = [&] {
        QDirIterator it(schematic, {"*.cfg"}, QDir::Files);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.endsWith(QLatin1String("/Generic_schema.cfg")))
                return path;
        }
        return QString();
    };
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("start " + std::to_string(run));
        if (run == 2) {
            // One element line taken out of what the program wrote: the
            // load says so once it is past the picture.
            const QString own = own_layout();
            ASSERT_FALSE(own.isEmpty());
            QByteArray bytes = read_file(own);
            const qsizetype at = bytes.indexOf("Label_pompa1=");
            ASSERT_GE(at, 0);
            bytes.remove(at, bytes.indexOf("\r\n", at) + 2 - at);
            write_file(own, bytes);
        }
        const qsizetype passed_before = log_of_folder().filter(QStringLiteral("LABEL_POMPA1 not found")).size();
        QProcess program;
        start_program(program, {QStringLiteral("-C"), QStringLiteral("21"), QStringLiteral("-W"),
                                QStringLiteral("http://127.0.0.1:9")});
        ASSERT_TRUE(program.waitForStarted(kHelperReadyMs));
        const bool logged_in = sim.wait_line(QStringLiteral("LOGIN %1 ").arg(run), 15000);
        // The load went past the picture, or stopped at it.
        const auto load_ended = [&] {
            const QStringList log = log_of_folder();
            return log.filter(QStringLiteral("LABEL_POMPA1 not found")).size() > passed_before ||
                   !log.filter(QStringLiteral("load_Schema_caldaia_std() ERROR")).isEmpty();
        };
        const bool loaded = logged_in && wait_until(load_ended, 30000);
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        ASSERT_TRUE(program.waitForFinished(15000));
        EXPECT_TRUE(logged_in) << "the customer of the data folder was not reached\n"
                               << sim.lines().join('\n').toStdString();
        EXPECT_TRUE(loaded);
        const QStringList log = log_of_folder();
        EXPECT_TRUE(log.filter(QStringLiteral("load_Schema_caldaia_std() ERROR")).isEmpty())
            << log.join('\n').toStdString();
        EXPECT_FALSE(QDir(data_path(QStringLiteral("dati"))).exists()) << "a folder cut at the comma was made";
        const QString settings = QString::fromUtf8(read_file(ini));
        EXPECT_TRUE(settings.contains(QStringLiteral("app_path=") + folder)) << settings.toStdString();
        const QString own = own_layout();
        ASSERT_FALSE(own.isEmpty()) << "the layout was not written";
        EXPECT_TRUE(QString::fromLatin1(read_file(own)).contains(QStringLiteral("picture=") + picture))
            << read_file(own).toStdString();
        if (HasFailure())
            return;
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
    ASSERT_TRUE(program.waitForStarted(kHelperReadyMs));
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
