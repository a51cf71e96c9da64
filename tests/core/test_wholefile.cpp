#include "core/wholefile.h"

#include "tests/support/filesizecap.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList names_in(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

mode_t mode_of(const QString& path)
{
    struct stat st {};
    stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

class WholeFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString target() const { return dir.filePath(QStringLiteral("quarvel.ini")); }
};

TEST_F(WholeFile, ReplacesTheFileAndLeavesNothingElse)
{
    write_file(target(), "old");
    const auto r = write_whole_file(target(), "new contents\r\n");
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    EXPECT_EQ(read_file(target()), "new contents\r\n");
    EXPECT_EQ(names_in(dir.path()), QStringList{"quarvel.ini"});
}

// A write that fails at any size, the first byte, half-way or at the very
// last byte, leaves the earlier file byte for byte and no temporary beside it.
TEST_F(WholeFile, AWriteThatFailsLeavesTheEarlierFileWhole)
{
    const QByteArray earlier(300, 'e');
    const QByteArray larger(5000, 'n');
    for (rlim_t cap : {rlim_t(0), rlim_t(1), rlim_t(2500), rlim_t(4999)}) {
        write_file(target(), earlier);
        WholeFileResult r;
        {
            FileSizeCap limit(cap);
            ASSERT_TRUE(limit.ok());
            r = write_whole_file(target(), larger);
        }
        EXPECT_FALSE(r.ok) << cap;
        EXPECT_EQ(r.reason, QString::fromLocal8Bit(std::strerror(EFBIG))) << cap;
        EXPECT_EQ(read_file(target()), earlier) << cap;
        EXPECT_EQ(names_in(dir.path()), QStringList{"quarvel.ini"}) << cap;
    }
}

// A file that grows whole: the new bytes after the present ones, or on a
// full disk the file as it was; a missing file starts empty.
TEST_F(WholeFile, AppendingGrowsTheFileWholeOrLeavesIt)
{
    ASSERT_TRUE(append_whole_file(target(), "first\r\n").ok);
    ASSERT_TRUE(append_whole_file(target(), "second\r\n").ok);
    EXPECT_EQ(read_file(target()), "first\r\nsecond\r\n");
    WholeFileResult r;
    {
        FileSizeCap limit(20);
        ASSERT_TRUE(limit.ok());
        r = append_whole_file(target(), "a third line too long\r\n");
    }
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, EFBIG);
    EXPECT_EQ(read_file(target()), "first\r\nsecond\r\n");
    EXPECT_EQ(names_in(dir.path()), QStringList{"quarvel.ini"});
}

TEST_F(WholeFile, AFolderThatCannotBeWrittenGivesTheSystemsReason)
{
    const auto r = write_whole_file(dir.filePath(QStringLiteral("missing/quarvel.ini")), "x");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.reason, QString::fromLocal8Bit(std::strerror(ENOENT)));
}

// A temporary of a write still running, as the writer holds it: open, and
// locked until its rename.
class WriteInProgress {
public:
    explicit WriteInProgress(const QString& path)
    {
        write_file(path, "being written");
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        locked_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~WriteInProgress()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    WriteInProgress(const WriteInProgress&) = delete;
    WriteInProgress& operator=(const WriteInProgress&) = delete;
    bool locked() const { return locked_; }

private:
    int fd_ = -1;
    bool locked_ = false;
};

// What a killed write left goes at the next write into its folder, whatever
// the file written then (export names carry a time stamp, so the same name is
// never written again); a write still running keeps its temporary, and files
// that only look alike stay.
TEST_F(WholeFile, LeftoversOfAKilledWriteGoAtTheNextWriteIntoTheFolder)
{
    write_file(dir.filePath(QStringLiteral(".quarvel.ini.part-a1b2c3")), "cut");
    write_file(dir.filePath(QStringLiteral(".Setup_20261214_101010.txt.part-Zx9Qw1")), "cut export");
    write_file(dir.filePath(QStringLiteral(".notes.txt.part-1")), "not the writer's");
    write_file(dir.filePath(QStringLiteral("notes.part-abcdef")), "not hidden: not the writer's");
    WriteInProgress running(dir.filePath(QStringLiteral(".layout.cfg.part-R2d2C3")));
    ASSERT_TRUE(running.locked());
    ASSERT_TRUE(write_whole_file(dir.filePath(QStringLiteral("Setup_20261214_111111.txt")), "whole").ok);
    EXPECT_EQ(names_in(dir.path()), (QStringList{".layout.cfg.part-R2d2C3", ".notes.txt.part-1",
                                                 "Setup_20261214_111111.txt", "notes.part-abcdef"}));
}

// Target names are names, not patterns: a name with "[", "?" or "*" finds its
// own leftover, and its write leaves the running writes of other files alone.
TEST_F(WholeFile, TargetNamesAreTakenLiterally)
{
    struct Case {
        const char* target;
        const char* own_leftover;
        const char* others_running;
    };
    const Case cases[] = {
        {"a[1].txt", ".a[1].txt.part-Ab12Cd", ".a1.txt.part-Ef34Gh"},
        {"a?.txt", ".a?.txt.part-Ab12Cd", ".ab.txt.part-Ef34Gh"},
        {"x*.cfg", ".x*.cfg.part-Ab12Cd", ".xyz.cfg.part-Ef34Gh"},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        const QString target = folder.filePath(QString::fromUtf8(c.target));
        write_file(folder.filePath(QString::fromUtf8(c.own_leftover)), "cut");
        WriteInProgress running(folder.filePath(QString::fromUtf8(c.others_running)));
        ASSERT_TRUE(running.locked()) << c.target;
        EXPECT_TRUE(leftover_temporaries(target).contains(folder.filePath(QString::fromUtf8(c.own_leftover))))
            << c.target;
        ASSERT_TRUE(write_whole_file(target, "whole").ok) << c.target;
        EXPECT_EQ(read_file(target), "whole") << c.target;
        EXPECT_EQ(names_in(folder.path()), (QStringList{QString::fromUtf8(c.others_running), QString::fromUtf8(c.target)}))
            << c.target;
    }
}

TEST_F(WholeFile, PermissionsAreKeptOrOwnerOnlyWhenAsked)
{
    write_file(target(), "old");
    QFile::setPermissions(target(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    ASSERT_TRUE(write_whole_file(target(), "new").ok);
    EXPECT_EQ(mode_of(target()), mode_t(0640));

    const QString fresh = dir.filePath(QStringLiteral("secret.mdb"));
    ASSERT_TRUE(write_whole_file(fresh, "s", true).ok);
    EXPECT_EQ(mode_of(fresh), mode_t(0600));

    // A private file left readable by others is tightened when rewritten.
    QFile::setPermissions(fresh, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    ASSERT_TRUE(write_whole_file(fresh, "s", true).ok);
    EXPECT_EQ(mode_of(fresh), mode_t(0600));
}

}  // namespace
