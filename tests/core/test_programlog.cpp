/*
 * Checks the daily program log: the path built from the date, the line built from time and text,
 * and the writing that joins the two. The fixture's clock decides both the file and the time
 * stamp, so the tests move it instead of waiting, and its notes collect the failure messages.
 * Failing writes are provoked by a plain file in the folder's place and by a cap on the file size.
 */
#include "core/programlog.h"

#include "tests/support/filesizecap.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace {

class ProgramLog : public ServicesFixture {};

TEST_F(ProgramLog, FileNameHasNoLeadingZeros)
{
    const struct {
        QDate day;
        const char* name;
    } cases[] = {
        {QDate(2025, 3, 7), "2025_3_7.txt"},
        {QDate(2025, 12, 31), "2025_12_31.txt"},
        {QDate(2026, 1, 10), "2026_1_10.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(program_log_path(c.day), program_settings.app_path + "Log_program/" + c.name);
}

TEST_F(ProgramLog, LineIsHourColonMinuteColonBlankText)
{
    EXPECT_EQ(program_log_line(QTime(9, 5), "Program terminated correct"), "9:5: Program terminated correct");
    EXPECT_EQ(program_log_line(QTime(14, 0), "x"), "14:0: x");
    EXPECT_EQ(program_log_line(QTime(0, 59), ""), "0:59: ");
}

TEST_F(ProgramLog, AppendsInCallOrderWithCrLf)
{
    // Takes the fixture's starting time, 9:05 on 7 March 2025; the clock moves only after this
    // write.
    write_log_program("first");
    clock.set(QDateTime(QDate(2025, 3, 7), QTime(14, 0)));
    write_log_program("second");
    write_log_program("");
    QFile f(program_log_path(QDate(2025, 3, 7)));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared as raw bytes so that the CR LF line ends count; an empty text still makes a line of
    // its own.
    EXPECT_EQ(f.readAll(), QByteArray("9:5: first\r\n14:0: second\r\n14:0: \r\n"));
    EXPECT_TRUE(notes.messages.isEmpty());
}

TEST_F(ProgramLog, NewDayStartsNewFile)
{
    clock.set(QDateTime(QDate(2025, 3, 7), QTime(23, 59)));
    write_log_program("before midnight");
    // One minute later, but the date has changed, so the next write must leave the old file as it
    // is.
    clock.set(QDateTime(QDate(2025, 3, 8), QTime(0, 0)));
    write_log_program("after midnight");
    QFile old_day(program_log_path(QDate(2025, 3, 7)));
    QFile new_day(program_log_path(QDate(2025, 3, 8)));
    ASSERT_TRUE(old_day.open(QIODevice::ReadOnly));
    ASSERT_TRUE(new_day.open(QIODevice::ReadOnly));
    EXPECT_EQ(old_day.readAll(), QByteArray("23:59: before midnight\r\n"));
    EXPECT_EQ(new_day.readAll(), QByteArray("0:0: after midnight\r\n"));
}

TEST_F(ProgramLog, MissingFolderIsCreated)
{
    // Without this the test could pass on a folder that was there already.
    ASSERT_FALSE(QDir(data_path("Log_program")).exists());
    write_log_program("hello");
    EXPECT_EQ(log_texts(), QStringList{"hello"});
}

TEST_F(ProgramLog, TextIsWrittenAsWindows1252)
{
    write_log_program(QString::fromUtf8("perché €"));
    QFile f(program_log_path(QDate(2025, 3, 7)));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // In Windows-1252 é is the single byte E9 and € the byte 80; UTF-8 would need two and three
    // bytes.
    EXPECT_EQ(f.readAll(), QByteArray("9:5: perch\xE9 \x80\r\n"));
}

TEST_F(ProgramLog, FailureIsReportedOncePerCause)
{
    // A plain file where the folder should be: every write fails the same way.
    write_file(data_path("Log_program"), "not a folder");
    write_log_program("one");
    write_log_program("two");
    write_log_program("three");
    // Three writes failed for one cause, so the user sees one message, not three.
    EXPECT_EQ(notes.messages.size(), 1);

    // Once the cause is gone the log works again, and a new failure is reported anew.
    QFile::remove(data_path("Log_program"));
    write_log_program("four");
    EXPECT_EQ(log_texts(), QStringList{"four"});
    QFile::remove(program_log_path(QDate(2025, 3, 7)));
    // The folder has to go before a plain file can take its name again.
    QDir(data_path("Log_program")).removeRecursively();
    write_file(data_path("Log_program"), "again");
    write_log_program("five");
    // The good write of "four" ended the first failure, so the same obstacle counts as new: one
    // message from before plus one.
    EXPECT_EQ(notes.messages.size(), 2);
}

// A full disk: every line is checked, the failure is shown once with the
// file and the system's reason, and what was written before stays.
TEST_F(ProgramLog, AFullDiskIsToldOnceWithTheSystemsReason)
{
    write_log_program("before");
    const QString path = program_log_path(QDate(2025, 3, 7));
    const qint64 size = QFileInfo(path).size();
    {
        // "9:5: before" with its CR LF is 13 bytes, so the cap is 17 and neither of the next lines
        // fits whole. The block ends the cap's life before the checks below.
        FileSizeCap cap(static_cast<rlim_t>(size + 4));
        ASSERT_TRUE(cap.ok());
        write_log_program("one line too long for the disk");
        write_log_program("another one too long for it");
    }
    ASSERT_EQ(notes.messages.size(), 1) << notes.messages.join('\n').toStdString();
    EXPECT_TRUE(notes.messages[0].contains(QString::fromLocal8Bit(std::strerror(EFBIG))));
    EXPECT_TRUE(notes.messages[0].contains(path));
    // Only the first line is compared, since the four spare bytes may hold the start of a line
    // that failed.
    EXPECT_EQ(log_texts().first(), "before");
}

} // namespace
