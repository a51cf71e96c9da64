#pragma once
// The CPU time this process spends while its event loop runs for a while:
// the bound a test puts on a program that should be idle (a dead serial
// descriptor polled in a loop costs most of a core).

#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

// User and system time of every thread of the process so far, in seconds.
inline double process_cpu_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the event loop for ms milliseconds and returns the CPU time it took.
inline double cpu_seconds_while_idle(int ms)
{
    const double before = process_cpu_seconds();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return process_cpu_seconds() - before;
}

// Near zero for two seconds of an idle program, with room for a loaded machine.
constexpr int kIdleMeasureMs = 2000;
constexpr double kIdleCpuBoundSeconds = 0.2;
