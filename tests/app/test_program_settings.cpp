// The real program and its settings file "quarvel.ini", ended by SIGTERM as a
// service manager or a logout ends it: every line the user wrote comes back,
// whatever the file's encoding, whenever the user wrote it, and a file the
// program cannot read is kept aside, never written over.

#include "core/ansicodec.h"
#include "core/wait.h"
#include "tests/app/programfixture.h"
#include "tests/support/helperprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

namespace {

class ProgramSettings : public ProgramFixture {
protected:
    QString settings() const { return QDir(program_folder()).filePath(QStringLiteral("quarvel.ini")); }

    // Starts the program and waits until its start-up has read the settings.
    bool start(QProcess& program)
    {
        const auto starts = [&] {
            int n = 0;
            for (const QString& line : program_log())
                n += line.contains(QLatin1String("* Start program*")) ? 1 : 0;
            return n;
        };
        const int before = starts();
        start_program(program, {QStringLiteral("-W"), QStringLiteral("http://127.0.0.1:9")});
        return program.waitForStarted(kHelperReadyMs) && wait_until([&] { return starts() > before; }, 30000);
    }
    static bool sigterm(QProcess& program)
    {
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        return program.waitForFinished(15000) && program.exitStatus() == QProcess::NormalExit;
    }
    // The lines of the file the shut-down wrote (UTF-8 behind its mark).
    QStringList written_lines() const
    {
        QByteArray bytes = read_file(settings());
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes = bytes.mid(3);
        return QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    }
};

QByteArray utf16le_with_mark(const QString& text)
{
    QByteArray out("\xFF\xFE", 2);
    for (const QChar c : text) {
        out += char(c.unicode() & 0xFF);
        out += char(c.unicode() >> 8);
    }
    return out;
}

// The port lines a user writes: in the section the program wrote, in a second
// section after it, with comments, and while the program runs. Not one is
// lost at the shut-down.
TEST_F(ProgramSettings, NoSerialPortLineTheUserWroteIsLost)
{
    struct Case {
        const char* what;
        QByteArray at_start;
        QByteArray added_while_running; // appended to the file while the program runs
        QStringList user_lines;
    };
    const QByteArray base = "[GLOBAL]\r\nMDI_MODE=0\r\n";
    const Case cases[] = {
        {"a second section after the empty one the program writes",
         base + "[Serial_ports]\r\n\r\n[Serial_ports]\r\n; USB adapter of the boiler room\r\n4=/dev/ttyUSB0\r\n", "",
         {"; USB adapter of the boiler room", "4=/dev/ttyUSB0"}},
        {"a line added while the program runs", base + "[Serial_ports]\r\n; adapters\r\n1=/dev/ttyUSB0\r\n",
         "7=/dev/ttyACM0 ; modem plugged in now\r\n",
         {"; adapters", "1=/dev/ttyUSB0", "7=/dev/ttyACM0 ; modem plugged in now"}},
        {"a section appended while the program runs", base + "[Serial_ports]\r\n",
         "[Serial_ports]\r\n; added later\r\n9=/dev/ttyUSB3\r\nnot a port line\r\n",
         {"; added later", "9=/dev/ttyUSB3", "not a port line"}},
        {"comments and unknown lines between ports",
         base + "[Serial_ports]\r\n;first\r\n2=/dev/ttyUSB1 ; left\r\nCOM5=/dev/ttyUSB2\r\n3=\r\n",
         "",
         {";first", "2=/dev/ttyUSB1 ; left", "COM5=/dev/ttyUSB2", "3="}},
        {"a comment that holds a comma", base + "[Serial_ports]\r\n5=/dev/ttyUSB4 ; boiler room, left rack\r\n", "",
         {"5=/dev/ttyUSB4 ; boiler room, left rack"}},
    };
    for (const Case& c : cases) {
        write_file(settings(), c.at_start);
        QProcess program;
        ASSERT_TRUE(start(program)) << c.what;
        if (!c.added_while_running.isEmpty()) {
            QFile f(settings());
            ASSERT_TRUE(f.open(QIODevice::Append)) << c.what;
            f.write(c.added_while_running);
        }
        ASSERT_TRUE(sigterm(program)) << c.what;
        const QStringList written = written_lines();
        const qsizetype section = written.indexOf(QStringLiteral("[Serial_ports]"));
        ASSERT_GE(section, 0) << c.what;
        const QStringList lines = written.mid(section + 1);
        for (const QString& line : c.user_lines)
            EXPECT_TRUE(lines.contains(line)) << c.what << ": \"" << line.toStdString() << "\" lost\n"
                                              << written.join(QLatin1Char('\n')).toStdString();
    }
}

// A file Notepad saved as "Unicode" is read and written back with every key.
TEST_F(ProgramSettings, NotepadUnicodeFileKeepsEveryKey)
{
    write_file(settings(), utf16le_with_mark(QString::fromUtf8("[GLOBAL]\r\nMDI_TOP=1500\r\nMDI_LEFT=1500\r\n"
                                                               "MDI_WIDTH=6000\r\nMDI_HEIGHT=4500\r\nMDI_MODE=0\r\n"
                                                               "[Email]\r\nSMTPHost=smtp.città.it\r\n"
                                                               "From_Name=Zoë Łukasiewicz\r\n")));
    QProcess program;
    ASSERT_TRUE(start(program));
    ASSERT_TRUE(sigterm(program));
    const QStringList written = written_lines();
    for (const char* line : {"MDI_LEFT=1500", "MDI_TOP=1500", "MDI_WIDTH=6000", "MDI_HEIGHT=4500",
                             "SMTPHost=smtp.città.it", "From_Name=Zoë Łukasiewicz"})
        EXPECT_TRUE(written.contains(QString::fromUtf8(line))) << line << "\n"
                                                               << written.join(QLatin1Char('\n')).toStdString();
    for (const QString& line : program_log())
        EXPECT_FALSE(line.contains(QLatin1String("Section: [GLOBAL] not found"))) << line.toStdString();
}

// A file the program cannot read is kept aside as the program starts; with
// no display to show a box on, the log tells where, and the end a signal asks
// for writes a new file.
TEST_F(ProgramSettings, AnUnreadableFileIsKeptAsideAtStartUpAndTheLogTellsIt) {
    const QByteArray spoilt("\xEF\xBB\xBF[GLOBAL]\r\nMDI_MODE=\xC3\x28\r\n");
    write_file(settings(), spoilt);
    QProcess program;
    ASSERT_TRUE(start(program));
    const QStringList aside = QDir(program_folder()).entryList({"quarvel.ini.unreadable-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1) << "kept aside at start-up";
    EXPECT_EQ(read_file(QDir(program_folder()).filePath(aside.first())), spoilt);
    bool told = false;
    for (const QString& line : program_log())
        told = told || (line.contains(aside.first()) && line.contains(QLatin1String("default settings")));
    EXPECT_TRUE(told) << program_log().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(sigterm(program));
    EXPECT_EQ(QDir(program_folder()).entryList({"quarvel.ini.unreadable-*"}, QDir::Files), aside);
    EXPECT_TRUE(read_file(settings()).startsWith("\xEF\xBB\xBF[GLOBAL]\r\n"));
}

// A settings file as a Linux editor, Notepad or an older program wrote it:
// the data folder the user named is the one the program uses, and every
// value comes back as written after a start and an end, and after a second
// start and end of the file the program wrote.
TEST_F(ProgramSettings, EveryEncodingGivesTheDataFolderAndTheValuesAsWritten) {
    const QString folder = data_path(QString::fromUtf8("città")) + QLatin1Char('/');
    const QStringList values{QStringLiteral("app_path=") + folder,
                             QString::fromUtf8("SMTPHost=smtp.città.it"),
                             QString::fromUtf8("From_Name=Caldaie Città")};
    const QString text = QStringLiteral("[GLOBAL]\r\nMDI_MODE=0\r\n[PATH]\r\n") + values.at(0) +
                         QStringLiteral("\r\n[Email]\r\n") + values.at(1) + QStringLiteral("\r\n") +
                         values.at(2) + QStringLiteral("\r\n");
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"UTF-8 without a mark", text.toUtf8()},
        {"UTF-8 behind its mark", "\xEF\xBB\xBF" + text.toUtf8()},
        {"Windows-1252", encode_ansi(text, 1252)},
        {"UTF-16LE behind its mark", utf16le_with_mark(text)},
    };
    // The folders by that name in the test's folder: the one named, no other.
    const auto data_folders = [&] { return QDir(dir.path()).entryList({"citt*"}, QDir::Dirs); };
    const auto started_in_folder = [&](int times) {
        QFile log(folder + QStringLiteral("Log_program/") +
                  QDir(folder + QStringLiteral("Log_program")).entryList({"*.txt"}).value(0));
        return log.open(QIODevice::ReadOnly) && log.readAll().count("* Start program*") >= times;
    };
    for (const Case& c : cases) {
        QDir(folder).removeRecursively();
        for (const QString& sub : data_folders())
            QDir(data_path(sub)).removeRecursively();
        write_file(settings(), c.bytes);
        for (int run = 1; run <= 2; ++run) {
            QProcess program;
            start_program(program, {QStringLiteral("-W"), QStringLiteral("http://127.0.0.1:9")});
            ASSERT_TRUE(program.waitForStarted(kHelperReadyMs)) << c.what;
            // Started in the folder named, or in another one made for it.
            const bool started = wait_until(
                [&] {
                    return started_in_folder(run) || !data_folders().filter(QStringLiteral("Ã")).isEmpty();
                },
                30000);
            EXPECT_TRUE(started && started_in_folder(run)) << c.what << ", start " << run << ": data folders "
                                                           << data_folders().join(", ").toStdString();
            ASSERT_TRUE(sigterm(program)) << c.what;
            EXPECT_EQ(data_folders(), QStringList{QString::fromUtf8("città")}) << c.what << ", start " << run;
            EXPECT_TRUE(QDir(folder).exists(QStringLiteral("Setups"))) << c.what << ", start " << run;
            const QStringList written = written_lines();
            for (const QString& value : values)
                EXPECT_TRUE(written.contains(value))
                    << c.what << ", start " << run << ": \"" << value.toStdString() << "\" not kept\n"
                    << written.join(QLatin1Char('\n')).toStdString();
            if (HasFailure())
                return;
        }
    }
}

// A settings file that is a symbolic link gets the settings through the link,
// which stays; a read-only one keeps what it holds and the log says why.
TEST_F(ProgramSettings, ALinkIsWrittenThroughAndAReadOnlyFileIsLeftAlone)
{
    const QByteArray mine = "[GLOBAL]\r\nMDI_MODE=0\r\n[Email]\r\nTo_Name=Mario Rossi\r\n";
    const QString target = data_path("shared/quarvel-linked.ini");
    write_file(target, mine);
    ASSERT_TRUE(QDir().mkpath(program_folder()));
    ASSERT_TRUE(QFile::link(target, settings()));
    {
        QProcess program;
        ASSERT_TRUE(start(program));
        ASSERT_TRUE(sigterm(program));
    }
    EXPECT_EQ(QFileInfo(settings()).symLinkTarget(), target) << "the link stays";
    const QByteArray linked = read_file(target);
    EXPECT_TRUE(linked.startsWith("\xEF\xBB\xBF[GLOBAL]\r\n")) << linked.toStdString();
    EXPECT_TRUE(linked.contains("\r\nTo_Name=Mario Rossi\r\n")) << linked.toStdString();
    ASSERT_TRUE(QFile::remove(settings()));

    write_file(settings(), mine);
    ASSERT_TRUE(QFile::setPermissions(settings(), QFileDevice::ReadOwner | QFileDevice::ReadUser |
                                                      QFileDevice::ReadGroup | QFileDevice::ReadOther));
    {
        QProcess program;
        ASSERT_TRUE(start(program));
        ASSERT_TRUE(sigterm(program));
    }
    EXPECT_EQ(read_file(settings()), mine);
    // Owner, group and others (the user's own bits depend on who runs the test).
    const QFileDevice::Permissions mode = QFile::permissions(settings()) & ~QFileDevice::Permissions(0x0700);
    EXPECT_EQ(mode, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    bool told = false;
    for (const QString& line : program_log())
        told = told || (line.contains(QLatin1String("read-only")) && line.contains(QLatin1String("quarvel.ini")));
    EXPECT_TRUE(told) << program_log().join(QLatin1Char('\n')).toStdString();
}

} // namespace
