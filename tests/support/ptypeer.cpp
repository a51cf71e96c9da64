/*
 * Runs a simulated device as a child process and follows its standard output line by line. start
 * succeeds only if the first line is READY; after that read_lines and logged take lines from the
 * same stream, so a line read by one is gone for the other.
 */
#include "tests/support/ptypeer.h"

#include "core/wait.h"

::testing::AssertionResult PtyPeer::start(const QString& program, const QStringList& arguments)
{
    process.setProgram(program);
    process.setArguments(arguments);
    own_helper(process);
    process.start();
    if (!process.waitForStarted(kStartMs))
        return ::testing::AssertionFailure() << program.toStdString() << " did not start";
    if (!wait_until([this] { return process.canReadLine(); }, kStartMs))
        return ::testing::AssertionFailure() << process.readAllStandardError().toStdString();
    const QByteArray first = process.readLine().trimmed();
    if (first != "READY")
        return ::testing::AssertionFailure() << program.toStdString() << " said " << first.toStdString();
    return ::testing::AssertionSuccess();
}

QList<QByteArray> PtyPeer::read_lines()
{
    QList<QByteArray> lines;
    while (process.canReadLine())
        lines.append(process.readLine().trimmed());
    return lines;
}

bool PtyPeer::logged(const QByteArray& line, int wait_ms)
{
    return wait_until(
        [&] {
            // Stops at the first match, so later lines stay for the next call, while the ones
            // passed over are lost.
            while (process.canReadLine())
                if (process.readLine().trimmed() == line)
                    return true;
            return false;
        },
        wait_ms);
}

void PtyPeer::stop()
{
    if (process.state() == QProcess::NotRunning)
        return;
    end_helper(process);
}
