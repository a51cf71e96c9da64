// scripts/run.sh on a machine without a display, run from a copy of the
// script whose build steps do nothing and whose program is the real one: a
// Ctrl+C in its terminal (SIGINT to the terminal's foreground process group)
// or a closed terminal (SIGHUP to that group) ends the program as the Exit menu
// does, then the virtual display.

#include "core/wait.h"
#include "tests/app/programfixture.h"
#include "tests/mainwin/httpresponder.h"
#include "tests/support/helperprocess.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>

namespace {

class RunScript : public ProgramFixture {
protected:
    // root/scripts/run.sh with build steps that do nothing, and the program
    // in root/build-app/app.
    QString install_script()
    {
        const QString root = data_path("root");
        QDir().mkpath(root + "/scripts");
        QFile::copy(QStringLiteral(QUARVEL_RUN_SCRIPT), root + "/scripts/run.sh");
        for (const char* stub : {"deps.sh", "build.sh"}) {
            const QString path = root + "/scripts/" + stub;
            write_file(path, "#!/usr/bin/env bash\nexit 0\n");
            QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        }
        QDir().mkpath(root + "/build-app/app");
        QFile::copy(QStringLiteral(QUARVEL_PROGRAM), root + "/build-app/app/quarvel");
        QFile::setPermissions(root + "/build-app/app/quarvel",
                              QFile::permissions(root + "/build-app/app/quarvel") | QFileDevice::ExeOwner);
        return root;
    }
};

// Ctrl+C in the terminal (SIGINT) and the terminal closed (SIGHUP) both reach
// the terminal's foreground process group, the script and the program alike.
TEST_F(RunScript, CtrlCOrAClosedTerminalEndsTheProgramAsTheExitMenuThenTheDisplay)
{
    const struct {
        const char* name;
        int signal;
    } cases[] = {{"Ctrl+C", SIGINT}, {"terminal closed", SIGHUP}};
    const QString root = install_script();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(data_path("Log_program")).removeRecursively();
        QFile::remove(root + "/build-app/app/quarvel.ini");
        HttpResponder maker; // answers 404 at once to both server files
        QProcess script;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("BUILD_DIR"), root + "/build-app");
        env.insert(QStringLiteral("QUARVEL_DATA"), dir.path());
        script.setProcessEnvironment(env);
        // A session of its own, as a terminal gives: its process group is the
        // terminal's foreground group, which Ctrl+C and the hang-up signal.
        script.start(QStringLiteral("setsid"), {QStringLiteral("bash"), root + "/scripts/run.sh", QStringLiteral("-W"),
                                                maker.url()});
        ASSERT_TRUE(script.waitForStarted(kHelperReadyMs));
        // The start-up has read its settings and reached the maker's files.
        ASSERT_TRUE(wait_until([&] { return maker.requested.size() == 2; }, 30000))
            << maker.requested.join(' ').toStdString();
        const QString shown = QString::fromLocal8Bit(script.readAllStandardOutput());
        const QRegularExpressionMatch display =
            QRegularExpression(QStringLiteral("virtual display :(\\d+)")).match(shown);
        ASSERT_TRUE(display.hasMatch()) << shown.toStdString();

        ::kill(-static_cast<pid_t>(script.processId()), c.signal);
        ASSERT_TRUE(script.waitForFinished(20000));
        EXPECT_EQ(script.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();

        const QStringList log = program_log();
        EXPECT_EQ(log.count("chiusura() Program ending...."), 1) << log.join('\n').toStdString();
        EXPECT_EQ(log.count("Program terminated correct"), 1);
        EXPECT_TRUE(QFile::exists(root + "/build-app/app/quarvel.ini")) << "the settings were written";
        // Xvfb removes its lock file when it ends.
        const QString lock = "/tmp/.X" + display.captured(1) + "-lock";
        EXPECT_TRUE(wait_until([&] { return !QFile::exists(lock); }, 10000)) << "the virtual display ended";
    }
}

} // namespace
