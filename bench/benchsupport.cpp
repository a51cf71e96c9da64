/*
 * Turns raw measurements into comparable figures and starts the processes being measured. Samples
 * become a median and a 99th percentile, and report prints the program's figure beside the
 * reference's. CPU time comes from the per-thread scheduler counters first and from the coarser
 * process-wide clock ticks when those cannot be read. A peer is tied to the benchmark's life
 * before it starts, then its output is read line by line until it announces itself.
 */
#include "bench/benchsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

Figures figures_of(std::vector<double> samples)
{
    Figures f;
    // No samples leave both figures at 0; the indexing below needs at least one.
    if (samples.empty())
        return f;
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    f.median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    // The rank counts from 1, hence the final minus one: 10 samples give ceil(9.9) = 10, so index
    // 9, the largest; 250 give 248, index 247.
    const auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(n)));
    f.p99 = samples[std::clamp<std::size_t>(rank, 1, n) - 1];
    return f;
}

void report(const QString& what, double program, double reference, const QString& unit)
{
    std::printf("%s program: %.4g %s\n", qPrintable(what), program, qPrintable(unit));
    std::printf("%s reference: %.4g %s\n", qPrintable(what), reference, qPrintable(unit));
    // A reference of 0 cannot be divided by: a program figure above it prints inf, two zeros print
    // 1.000.
    if (reference > 0)
        std::printf("%s ratio: %.3f\n", qPrintable(what), program / reference);
    else
        std::printf("%s ratio: %s\n", qPrintable(what), program > 0 ? "inf" : "1.000");
    std::fflush(stdout);
}

namespace {

QByteArray read_proc(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

double schedstat_seconds(qint64 pid)
{
    const QStringList tasks =
        QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (tasks.isEmpty())
        return -1;
    double total = 0;
    for (const QString& task : tasks) {
        const QByteArray line = read_proc(QStringLiteral("/proc/%1/task/%2/schedstat").arg(pid).arg(task));
        // A thread that ends between the listing and this read voids the whole sum, and
        // cpu_seconds falls back to the process totals.
        if (line.isEmpty())
            return -1;
        // The first field is the time spent on the CPU, in nanoseconds.
        total += line.split(' ').value(0).toDouble() / 1e9;
    }
    return total;
}

double stat_seconds(qint64 pid)
{
    const QByteArray line = read_proc(QStringLiteral("/proc/%1/stat").arg(pid));
    // The process name stands in parentheses and may itself hold spaces or parentheses, so only
    // the last one marks its end.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return -1;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // Index 0 is field 3 here, so fields 14 and 15 sit at 11 and 12 and 13 entries are needed.
    if (fields.size() < 13)
        return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

} // namespace

double cpu_seconds(qint64 pid)
{
    const double precise = schedstat_seconds(pid);
    return precise >= 0 ? precise : stat_seconds(pid);
}

void end_with_parent(QProcess& process)
{
    // Runs in the child between fork and exec, so it must be set before the process is started.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

QString start_peer(QProcess& process, const QString& program, const QStringList& arguments, const QString& prefix,
                   int timeout_ms)
{
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    end_with_parent(process);
    process.start(program, arguments);
    if (!process.waitForStarted(timeout_ms))
        return {};
    QElapsedTimer elapsed;
    elapsed.start();
    while (!elapsed.hasExpired(timeout_ms)) {
        if (!process.canReadLine() && !process.waitForReadyRead(timeout_ms))
            break;
        while (process.canReadLine()) {
            const QString line = QString::fromLocal8Bit(process.readLine()).trimmed();
            // An empty prefix matches the first line whatever it says, which suits a peer that
            // prints only its port.
            if (line.startsWith(prefix))
                return line.mid(prefix.size()).trimmed();
        }
    }
    return {};
}

int int_option(const QStringList& arguments, const QString& name, int fallback)
{
    const qsizetype at = arguments.indexOf(name);
    bool ok = false;
    // A name given last has no value after it: the empty text fails to convert and the fallback is
    // returned.
    const int value = at >= 0 ? arguments.value(at + 1).toInt(&ok) : 0;
    return ok ? value : fallback;
}
