#pragma once
// The RTU device simulator as a test peer: started on the device end of a
// socat pty pair with a seed file, its log of requests and writes read line
// by line.

#include "core/wait.h"
#include "tests/support/ptypair.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <QProcess>

class RtuSimPeer {
public:
    static constexpr int kStartMs = 10000;

    ~RtuSimPeer() { stop(); }

    ::testing::AssertionResult start(PtyPair& ptys, const QByteArray& seed, const QString& settings)
    {
        const QString path = ptys.filePath(QStringLiteral("seed.txt"));
        write_file(path, seed);
        process.setProgram(QStringLiteral(RTU_SIM));
        process.setArguments({QStringLiteral("--device"), ptys.device_end(), QStringLiteral("--seed"), path,
                              QStringLiteral("--settings"), settings});
        process.start();
        if (!process.waitForStarted(kStartMs))
            return ::testing::AssertionFailure() << "rtu_sim did not start";
        if (!wait_until([this] { return process.canReadLine(); }, kStartMs))
            return ::testing::AssertionFailure() << process.readAllStandardError().toStdString();
        const QByteArray first = process.readLine().trimmed();
        if (first != "READY")
            return ::testing::AssertionFailure() << "rtu_sim said " << first.toStdString();
        return ::testing::AssertionSuccess();
    }
    // Waits for the log line, passing over the lines before it.
    bool logged(const QByteArray& line, int wait_ms)
    {
        return wait_until(
            [&] {
                while (process.canReadLine())
                    if (process.readLine().trimmed() == line)
                        return true;
                return false;
            },
            wait_ms);
    }
    // Passes over every line logged so far.
    void skip_log()
    {
        while (process.canReadLine())
            process.readLine();
    }
    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.kill();
        process.waitForFinished(kStartMs);
    }

    QProcess process;
};
