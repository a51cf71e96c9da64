#pragma once
// What the benchmarks share: figures of a series of samples, the report
// (the program's figure, the reference's, and their ratio last), the CPU time
// of a process from /proc, and peers started as child processes.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <vector>

struct Figures {
    double median = 0;
    double p99 = 0;
};

// Median and 99th percentile (nearest rank) of the samples.
Figures figures_of(std::vector<double> samples);

// Prints one comparison: "<what> program: <p> <unit>", "<what> reference:
// <r> <unit>", and "<what> ratio: <p/r>" as its last line.
void report(const QString& what, double program, double reference, const QString& unit);

// CPU time the process and all its threads have used so far, in seconds
// (the scheduler's nanosecond counters of every thread, or the clock ticks
// of /proc/<pid>/stat where those are missing). Negative when the process is gone.
double cpu_seconds(qint64 pid);

// Makes a child process end with the benchmark, even when the benchmark is killed.
void end_with_parent(QProcess& process);

// A peer that prints a line starting with prefix once it is ready; returns
// the rest of that line (a port number), or an empty text on failure.
QString start_peer(QProcess& process, const QString& program, const QStringList& arguments, const QString& prefix,
                   int timeout_ms = 10000);

// The value of "--name N" on the command line, or fallback.
int int_option(const QStringList& arguments, const QString& name, int fallback);
