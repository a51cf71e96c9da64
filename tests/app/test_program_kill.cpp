// The real program killed (SIGKILL) while it replaces a file: during the
// service-mode exports at start-up ("-E") and during the settings file's
// write at the shut-down that SIGTERM starts. The kill comes at the n-th
// change the program makes in the file's folder (n = 1, 2, ...), so it lands
// at every step of the write in turn. Afterwards each file is the earlier
// one or the one a whole run writes, byte for byte, never anything between.

#include "core/wait.h"
#include "tests/app/programfixture.h"
#include "tests/support/helperprocess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>

#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// The changes made in one folder, counted as they come.
class FolderChanges {
public:
    explicit FolderChanges(const QString& folder)
    {
        fd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (fd_ >= 0)
            wd_ = inotify_add_watch(fd_, QFile::encodeName(folder).constData(),
                                    IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE);
    }
    ~FolderChanges()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderChanges(const FolderChanges&) = delete;
    FolderChanges& operator=(const FolderChanges&) = delete;
    bool ok() const { return fd_ >= 0 && wd_ >= 0; }

    // Waits until n changes have come; false when the deadline passes first.
    bool wait(int n, int deadline_ms)
    {
        QElapsedTimer t;
        t.start();
        while (seen_ < n) {
            const qint64 left = deadline_ms - t.elapsed();
            if (left <= 0)
                return false;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0)
                continue;
            alignas(inotify_event) char buffer[4096];
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < got;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                ++seen_;
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        return true;
    }

private:
    int fd_ = -1;
    int wd_ = -1;
    int seen_ = 0;
};

using Files = QMap<QString, QByteArray>;

Files files_in(const QString& folder)
{
    Files out;
    for (const QString& n : QDir(folder).entryList(QDir::Files))
        out.insert(n, read_file(QDir(folder).filePath(n)));
    return out;
}

class ProgramKill : public ProgramFixture {
protected:
    QString exports() const { return program_folder() + QStringLiteral("/language"); }
    QString index() const { return data_path(QStringLiteral("BIOS_OS/FW_Update.txt")); }

    // Starts the program in service mode; true once its exports are over.
    bool start(QProcess& program)
    {
        QFile::remove(index());
        start_program(program, {QStringLiteral("-E"), QStringLiteral("-W"), QStringLiteral("http://127.0.0.1:9")});
        return program.waitForStarted(kHelperReadyMs) && wait_until([&] { return QFile::exists(index()); }, 30000);
    }
    static void kill_now(QProcess& program, int signal)
    {
        ::kill(static_cast<pid_t>(program.processId()), signal);
    }

    // The earlier file, or the whole new one; nothing else.
    static void expect_earlier_or_whole(const Files& now, const Files& earlier, const Files& whole, int n)
    {
        for (auto it = earlier.cbegin(); it != earlier.cend(); ++it) {
            const QByteArray got = now.value(it.key());
            EXPECT_TRUE(got == it.value() || got == whole.value(it.key()))
                << it.key().toStdString() << " after the kill at change " << n << " holds " << got.size()
                << " bytes: neither the earlier " << it.value().size() << " nor the whole "
                << whole.value(it.key()).size();
        }
    }

    void SetUp() override
    {
        ProgramFixture::SetUp();
        QDir().mkpath(exports());
        // A run to its end gives the whole files.
        QProcess program;
        ASSERT_TRUE(start(program));
        kill_now(program, SIGTERM);
        ASSERT_TRUE(program.waitForFinished(15000));
        whole_exports_ = files_in(exports());
        whole_settings_ = files_in(program_folder()).value(QStringLiteral("quarvel.ini"));
        ASSERT_FALSE(whole_exports_.isEmpty());
        ASSERT_FALSE(whole_settings_.isEmpty());
        for (auto it = whole_exports_.cbegin(); it != whole_exports_.cend(); ++it)
            earlier_exports_.insert(it.key(), "earlier " + it.key().toLatin1() + "\r\n");
    }

    Files whole_exports_;
    Files earlier_exports_;
    QByteArray whole_settings_;
};

TEST_F(ProgramKill, AKilledExportLeavesEachFileEarlierOrWhole)
{
    for (int n = 1; n <= 8; ++n) {
        for (auto it = earlier_exports_.cbegin(); it != earlier_exports_.cend(); ++it)
            write_file(QDir(exports()).filePath(it.key()), it.value());
        FolderChanges changes(exports());
        ASSERT_TRUE(changes.ok());
        QProcess program;
        start_program(program, {QStringLiteral("-E"), QStringLiteral("-W"), QStringLiteral("http://127.0.0.1:9")});
        ASSERT_TRUE(program.waitForStarted(kHelperReadyMs));
        ASSERT_TRUE(changes.wait(n, 30000)) << "change " << n << " never came";
        kill_now(program, SIGKILL);
        ASSERT_TRUE(program.waitForFinished(15000));
        expect_earlier_or_whole(files_in(exports()), earlier_exports_, whole_exports_, n);
    }
}

TEST_F(ProgramKill, AKilledSettingsWriteLeavesTheEarlierOrTheWholeFile)
{
    const QString settings = QDir(program_folder()).filePath(QStringLiteral("quarvel.ini"));
    // The settings of the first run with one line more; a run to its end
    // from them gives the whole file the killed runs must leave, or none.
    const QByteArray earlier = whole_settings_ + "\r\n";
    write_file(settings, earlier);
    {
        QProcess program;
        ASSERT_TRUE(start(program));
        kill_now(program, SIGTERM);
        ASSERT_TRUE(program.waitForFinished(15000));
    }
    const Files whole{{QStringLiteral("quarvel.ini"), files_in(program_folder()).value(QStringLiteral("quarvel.ini"))}};
    ASSERT_NE(whole.first(), earlier);
    const Files before{{QStringLiteral("quarvel.ini"), earlier}};
    for (int n = 1; n <= 4; ++n) {
        write_file(settings, earlier);
        QProcess program;
        ASSERT_TRUE(start(program));
        FolderChanges changes(program_folder());
        ASSERT_TRUE(changes.ok());
        kill_now(program, SIGTERM);
        ASSERT_TRUE(changes.wait(n, 15000)) << "change " << n << " never came";
        kill_now(program, SIGKILL);
        ASSERT_TRUE(program.waitForFinished(15000));
        expect_earlier_or_whole(files_in(program_folder()), before, whole, n);
    }
}

} // namespace
