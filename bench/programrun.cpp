/*
 * Keeps a temporary copy of the program and runs it as a child process. The constructor sets
 * program_ only when the copy succeeded and could be made executable, so valid() has to hold
 * before program() is handed to start(). The copy and the data folders live inside dir_ and are
 * removed with the object, so processes should be stopped first.
 */
#include "bench/programrun.h"

#include "bench/benchsupport.h"

#include <QDir>
#include <QFile>

#include <csignal>

ProgramRun::ProgramRun()
{
    if (!dir_.isValid())
        return;
    QDir().mkpath(dir_.filePath(QStringLiteral("prog")));
    const QString exe = dir_.filePath(QStringLiteral("prog/quarvel"));
    if (QFile::copy(QStringLiteral(QUARVEL_PROGRAM), exe) &&
        QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner))
        program_ = exe;
}

QString ProgramRun::data_folder(const QString& name) const
{
    const QString folder = dir_.filePath(name);
    QDir().mkpath(folder);
    return folder;
}

QStringList ProgramRun::arguments(const QStringList& extra)
{
    return QStringList{QStringLiteral("-W"), QStringLiteral("http://127.0.0.1:9")} + extra;
}

void ProgramRun::start(QProcess& process, const QString& exe, const QStringList& arguments, const QString& folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A platform already chosen in the environment wins, even an empty one, because contains()
    // tests only for presence.
    if (env.value(QStringLiteral("DISPLAY")).isEmpty() && !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    end_with_parent(process);
    process.start(exe, arguments);
    process.waitForStarted(10000);
}

void ProgramRun::stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    // SIGTERM gets 15 seconds to take effect, then the process is killed outright; the call can
    // therefore block for about 20 seconds.
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}
