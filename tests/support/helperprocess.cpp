/*
 * Helpers are tied to the test process in two ways: each gets a process group that is killed as a
 * whole, and what escapes its group is found by walking the parent links in /proc. own_helper()
 * must run before the process starts, because it installs the code run in the child and records
 * the group number that end_helper() later needs. keep_orphans() has to come before any helper
 * leaves children behind, so that the final sweep still sees them as descendants.
 */
#include "tests/support/helperprocess.h"

#include "core/wait.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMultiHash>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

const char* const kGroupProperty = "helper_process_group";

// Field 3 (state) and field 4 (parent) of /proc/<pid>/stat, after the name in
// parentheses (which may itself hold blanks and parentheses).
bool read_stat(qint64 pid, char& state, qint64& parent)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = f.readAll();
    // For "42 (a) b) S 7" the last parenthesis is the one before " S", so the fields after it
    // start with S and 7.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return false;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 2 || fields[0].isEmpty())
        return false;
    state = fields[0].at(0);
    parent = fields[1].toLongLong();
    return true;
}

} // namespace

void own_helper(QProcess& process)
{
    // Taken before the fork, because in the child getpid() would give the child's own number.
    const pid_t test = ::getpid();
    process.setChildProcessModifier([test] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The test may have died between the fork and the line above.
        if (::getppid() != test)
            ::_exit(1);
    });
    // Its group keeps the helper's number after the helper itself has ended.
    QObject::connect(&process, &QProcess::started, &process,
                     [&process] { process.setProperty(kGroupProperty, process.processId()); });
}

void end_helper(QProcess& process)
{
    const qint64 group = process.property(kGroupProperty).toLongLong();
    // A helper that never started has no property, which reads as 0, and kill() with 0 would hit
    // the test's own group.
    if (group > 0)
        ::kill(static_cast<pid_t>(-group), SIGKILL);
    // Forgotten at once, so that a second call cannot signal a number the system has since given
    // to others.
    process.setProperty(kGroupProperty, QVariant());
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(kHelperReadyMs);
    }
}

QString helper_line(QProcess& process, const QString& prefix, int timeout_ms)
{
    QString found;
    const auto seen = [&] {
        // Stops at the first match, leaving later lines unread for the next call.
        while (found.isEmpty() && process.canReadLine()) {
            const QString line = QString::fromUtf8(process.readLine()).trimmed();
            if (line.startsWith(prefix))
                found = line;
        }
        return !found.isEmpty();
    };
    wait_until([&] { return seen() || process.state() == QProcess::NotRunning; }, timeout_ms);
    seen();
    return found;
}

QList<qint64> descendants(qint64 pid)
{
    QMultiHash<qint64, qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 p = entry.toLongLong(&number);
        char state = 0;
        qint64 parent = 0;
        if (number && read_stat(p, state, parent))
            children.insert(parent, p);
    }
    QList<qint64> out;
    QList<qint64> next{pid};
    // Works level by level: if 10 started 11, and 11 started 13, the list for 10 is 11, 13,
    // without 10 itself.
    while (!next.isEmpty()) {
        const qint64 p = next.takeFirst();
        for (const qint64 c : children.values(p)) {
            out.append(c);
            next.append(c);
        }
    }
    return out;
}

bool process_running(qint64 pid)
{
    char state = 0;
    qint64 parent = 0;
    return read_stat(pid, state, parent) && state != 'Z' && state != 'X';
}

// Otherwise orphans would pass to a process outside the test, and descendants() would no longer
// reach them.
void keep_orphans()
{
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

void end_leftover_processes()
{
    // A process killed may have left children of its own, taken in since.
    const QDeadlineTimer deadline(kHelperReadyMs);
    for (QList<qint64> left = descendants(::getpid()); !left.isEmpty() && !deadline.hasExpired();
         left = descendants(::getpid())) {
        bool killed = false;
        // kill() succeeds on a zombie too, so without the process_running() check the loop would
        // go round until the deadline.
        for (const qint64 pid : left)
            if (process_running(pid) && ::kill(static_cast<pid_t>(pid), SIGKILL) == 0)
                killed = true;
        if (!killed)
            break; // only ended ones remain, to be collected after the test process
    }
}
