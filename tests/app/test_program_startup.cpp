// The real program's start-up against the maker's web server: a signal that
// arrives while a server file is still awaited ends the program there, and a
// server file far larger than any real one is dropped without the program
// holding it.

#include "core/wait.h"
#include "tests/app/programfixture.h"
#include "tests/notices/pythonhttp.h"
#include "tests/support/helperprocess.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <csignal>
#include <vector>

namespace {

// An HTTP server on a loopback port that takes requests and never answers.
class HoldingServer {
public:
    HoldingServer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, [this, s] {
                    pending_ += s->readAll();
                    while (pending_.contains("\r\n\r\n")) {
                        requested.append(QString::fromLatin1(pending_.split(' ').value(1)));
                        pending_ = pending_.mid(pending_.indexOf("\r\n\r\n") + 4);
                    }
                });
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    QStringList requested;

private:
    QTcpServer server_;
    QByteArray pending_;
};

// The peak resident memory of a running process in KiB, from /proc.
qint64 peak_resident_kib(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression hwm(QStringLiteral("VmHWM:\\s+(\\d+) kB"));
    const QRegularExpressionMatch m = hwm.match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

class ProgramStartup : public ProgramFixture {
protected:
    int count(const QStringList& log, const QString& line) const
    {
        return static_cast<int>(log.count(line));
    }
    // Waits until the program has logged line, woken by each change of its log.
    bool wait_log_line(const QString& line, int timeout_ms)
    {
        QDir().mkpath(data_path("Log_program"));
        QFileSystemWatcher watcher({data_path("Log_program")});
        return wait_until(
            [&] {
                for (const QFileInfo& f : QDir(data_path("Log_program")).entryInfoList(QDir::Files)) {
                    if (!watcher.files().contains(f.filePath()))
                        watcher.addPath(f.filePath());
                }
                return program_log().contains(line);
            },
            timeout_ms);
    }
};

struct SignalCase {
    const char* name;
    std::vector<int> sent;
};

// The fetch waits up to 15 s for its answer; each case must end the
// program well before that.
constexpr int kBeforeTheFetchTimeOutMs = 10000;

TEST_F(ProgramStartup, SignalWhileAServerFileIsAwaitedEndsTheProgramOnce)
{
    const SignalCase cases[] = {
        {"TERM", {SIGTERM}},
        {"INT", {SIGINT}},
        {"HUP", {SIGHUP}},
        {"TERM twice", {SIGTERM, SIGTERM}},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(data_path("Log_program")).removeRecursively();
        QFile::remove(program_folder() + "/quarvel.ini");
        QFile::remove(program_folder() + "/quarvel");
        HoldingServer server;
        QProcess program;
        start_program(program, {QStringLiteral("-W"), server.url()});
        ASSERT_TRUE(program.waitForStarted(kHelperReadyMs));
        ASSERT_TRUE(wait_until([&] { return !server.requested.isEmpty(); }, 15000));
        for (const int s : c.sent)
            ::kill(static_cast<pid_t>(program.processId()), s);

        ASSERT_TRUE(program.waitForFinished(kBeforeTheFetchTimeOutMs));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        const QStringList log = program_log();
        EXPECT_EQ(count(log, "chiusura() Program ending...."), 1) << log.join('\n').toStdString();
        EXPECT_EQ(count(log, "Program terminated correct"), 1);
        EXPECT_EQ(log.filter("Retrive_stelmar_server_setup()").size(), 0) << "the start-up stopped at the mail file";
        EXPECT_EQ(server.requested, QStringList{"/SYSTEM_SERVERS/Email_Server_system.txt"});
        EXPECT_TRUE(QFile::exists(program_folder() + "/quarvel.ini")) << "the settings were written";
    }
}

TEST_F(ProgramStartup, OversizedServerFileIsDroppedAndTheStartUpGoesOn)
{
    // The mail file is 256 MiB (sparse on disk); the server file is a real one.
    constexpr qint64 kHugeBytes = 256LL * 1024 * 1024;
    const QString site = data_path("site");
    ASSERT_TRUE(QDir().mkpath(site + "/SYSTEM_SERVERS"));
    write_file(site + "/SYSTEM_SERVER/SQL_Server_system.txt",
               "[SQL_server_log]\r\nSQL_name_server=dati.stelmar\r\n[CHK_version]\r\nQuarvel_Major=1\r\n");
    QFile huge(site + "/SYSTEM_SERVERS/Email_Server_system.txt");
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.write("[Email]\r\nSMTPHost=smtp.example\r\n") > 0);
    ASSERT_TRUE(huge.resize(kHugeBytes));
    huge.close();
    PythonHttp http(site);
    ASSERT_TRUE(http.ok());

    QProcess program;
    start_program(program, {QStringLiteral("-W"), http.url()});
    ASSERT_TRUE(program.waitForStarted(kHelperReadyMs));
    ASSERT_TRUE(wait_log_line("Retrive_stelmar_server_setup() = OK", 60000)) << program_log().join('\n').toStdString();
    // The mail file is behind us: the peak so far covers its download.
    const qint64 peak = peak_resident_kib(program.processId());
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(15000));

    ASSERT_GT(peak, 0);
    EXPECT_LT(peak * 1024, kHugeBytes) << "the program never held the reply";
    const QStringList log = program_log();
    EXPECT_EQ(count(log, "Retrive_stelmar_email_setup() = FAILURE"), 1) << log.join('\n').toStdString();
    EXPECT_EQ(log.filter(QRegularExpression("^Inet1=\\d+:Reply larger than \\d+ bytes, dropped$")).size(), 1);
    EXPECT_EQ(count(log, "Retrive_stelmar_server_setup() = OK"), 1);
}

} // namespace
