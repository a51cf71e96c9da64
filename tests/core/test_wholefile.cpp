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
#include <sys/stat.h>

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

TEST_F(WholeFile, LeftoversOfAKilledWriteGoAtTheNextWrite)
{
    write_file(dir.filePath(QStringLiteral(".quarvel.ini.part-a1b2c3")), "cut");
    write_file(dir.filePath(QStringLiteral(".other.ini.part-a1b2c3")), "not ours");
    ASSERT_EQ(leftover_temporaries(target()).size(), 1);
    ASSERT_TRUE(write_whole_file(target(), "whole").ok);
    EXPECT_EQ(names_in(dir.path()), (QStringList{".other.ini.part-a1b2c3", "quarvel.ini"}));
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
