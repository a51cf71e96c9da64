#pragma once
// The RTU device simulator as a test peer: started on the device end of a
// socat pty pair with a seed file, its log of requests and writes read line
// by line.

#include "tests/support/ptypair.h"
#include "tests/support/ptypeer.h"
#include "tests/support/testsupport.h"

#include "core/wait.h"

#include <algorithm>

class RtuSimPeer : public PtyPeer {
public:
    ::testing::AssertionResult start(PtyPair& ptys, const QByteArray& seed, const QString& settings)
    {
        const QString path = ptys.filePath(QStringLiteral("seed.txt"));
        write_file(path, seed);
        return PtyPeer::start(QStringLiteral(RTU_SIM), {QStringLiteral("--device"), ptys.device_end(),
                                                        QStringLiteral("--seed"), path, QStringLiteral("--settings"),
                                                        settings});
    }
    // A seed statement applied at the device while it runs, as a change made
    // at the module's own panel; true once the simulator says it is applied.
    bool change(const QByteArray& statement)
    {
        process.write(statement + '\n');
        return logged("SET " + statement);
    }
    // The first line logged from now on that starts so; empty when none
    // comes within the wait.
    QByteArray first_line_starting(const QByteArray& prefix, int wait_ms = kStartMs)
    {
        QByteArray found;
        wait_until(
            [&] {
                while (found.isEmpty() && process.canReadLine()) {
                    const QByteArray line = process.readLine().trimmed();
                    if (line.startsWith(prefix))
                        found = line;
                }
                return !found.isEmpty();
            },
            wait_ms);
        return found;
    }
    // Waits until a line starting so has been logged, keeping every line
    // read meanwhile in seen.
    bool seen_starting(const QByteArray& prefix, int wait_ms = kStartMs)
    {
        return wait_until(
            [&] {
                while (process.canReadLine())
                    seen.append(process.readLine().trimmed());
                return std::any_of(seen.cbegin(), seen.cend(),
                                   [&](const QByteArray& line) { return line.startsWith(prefix); });
            },
            wait_ms);
    }
    // The lines read by seen_starting.
    QList<QByteArray> seen;
    // The lines logged up to the simulator's word that the statement is
    // applied: every request it took before it.
    QList<QByteArray> lines_until_change(const QByteArray& statement)
    {
        QList<QByteArray> lines;
        process.write(statement + '\n');
        wait_until(
            [&] {
                while (process.canReadLine()) {
                    lines.append(process.readLine().trimmed());
                    if (lines.back() == "SET " + statement)
                        return true;
                }
                return false;
            },
            kStartMs);
        return lines;
    }
};
