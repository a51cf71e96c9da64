// Controllers without ids, with the program's own poll: a controller that
// answers transaction id 0 whatever it was sent, against the same controller
// sending each request's id back, taking turns in rounds so both meet the
// same machine. The link and the poll are the program's (its main window's
// socket, its log-in, Timer1 and Timer2); only the controller's habit differs.
//
// 1. Data-request rate: the M-Bus meter window's blocks (40 records of one
//    shape, read in turn while the window asks for them), every reply in time:
//    meter reads a minute as the controller logged them (markers not counted).
// 2. Typed values: with one reply in five past the time-out, a value queued
//    as a window queues what the user typed, every few seconds; the time from
//    the queue to the controller's log of the write.
// 3. Values that come back: the boiler temperature flickering between two
//    degrees read after read, the runtime block and the meter window asked
//    at once again: new connections an hour (log-ins past the first) and the
//    time from the log-in to the meter window's first whole read.
// 4. The same first fill, and the boiler view's (its cyclic blocks read
//    whole), from a controller that sends every reply twice, every 7th 2.5 s late.
//
//   bench_zeroidlate [--seconds 30] [--rounds 2] [--answer-ms 30] [--write-every-ms 3000]
//
// --answer-ms is how long the controller takes over every answer.

#include "bench/benchsupport.h"

#include "core/programsettings.h"
#include "core/wait.h"
#include "link/linkports.h"
#include "link/richieste.h"
#include "link/tcplink.h"
#include "mainwin/quarvel_mdi.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <vector>

namespace {

constexpr int kMeterColumn = 27;
// The meter column is asked again as soon as it is read for the rate, and
// once a second (a window's refresh) while values are typed.
constexpr int kAskAtOnceMs = 5;
constexpr int kAskWindowMs = 1000;
constexpr int kLateEvery = 5; // one reply in five
constexpr int kLateMs = 2000; // past the default time-out (1.6 s)
// The poor line of the README: every reply twice, every 7th this late.
constexpr int kDoubledLateMs = 2500;
constexpr int kWriteRegister = 7300;

struct Side {
    Side(const char* n, bool zero, bool some_late) : name(n), zero_ids(zero), late(some_late) {}
    const char* name;
    bool zero_ids;
    bool late;
    double meter_reads = 0;
    double ms = 0;
    std::vector<double> write_waits_ms;
    int writes_lost = 0;          // still queued when the run ended
    double longest_queued_ms = 0; // how long such a write had waited
    // Options of the controller beyond its id habit and lateness; log-ins
    // past the first of each run; times from the log-in to the meter window's
    // first whole read (-1 where it never came).
    QStringList more_options;
    double new_connections = 0;
    double filling_connections = 0; // those before the first fill
    double after_fill_ms = 0;
    std::vector<double> first_fill_ms;
    // Times from the log-in to the boiler view's first whole read (its
    // cyclic blocks), -1 where it never came.
    std::vector<double> boiler_fill_ms;
};

constexpr int kCyclicColumn = 0;
constexpr int kLastCyclicColumn = 6;
constexpr int kRuntimeColumn = 1;

// One run against a fresh simulator: logs in, then lets the poll read what
// the meter window asks for, queueing a write now and then when asked to.
bool run_side(Side& side, int seconds, int answer_ms, int write_every_ms)
{
    QStringList options{QStringLiteral("--seed"), QStringLiteral(CONTROLLER_SIM_SEEDS "/mbus_meters.txt"),
                        QStringLiteral("--log-reads"), QStringLiteral("--delay-ms"), QString::number(answer_ms)};
    if (side.late)
        options << QStringLiteral("--late-every") << QString::number(kLateEvery) << QStringLiteral("--late-ms")
                << QString::number(kLateMs);
    if (side.zero_ids)
        options << QStringLiteral("--zero-ids");
    options << side.more_options;
    const bool filling = !side.more_options.isEmpty();
    int log_ins = 0;
    QProcess sim;
    end_with_parent(sim);
    const QString port = start_peer(sim, QStringLiteral(CONTROLLER_SIM), options, QStringLiteral("PORT "));
    if (port.isEmpty())
        return false;
    QElapsedTimer clock;
    qint64 queued_at = -1;
    int value = 0;
    QByteArray pending;
    QObject::connect(&sim, &QProcess::readyReadStandardOutput, [&] {
        pending += sim.readAllStandardOutput();
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line.startsWith("LOGIN "))
                ++log_ins;
            if (!clock.isValid())
                continue;
            if (line.startsWith("READ fc=12 "))
                side.meter_reads += 1;
            else if (line.startsWith("WRITE fc=6 addr=" + QByteArray::number(kWriteRegister) + ' ') && queued_at >= 0) {
                side.write_waits_ms.push_back(static_cast<double>(clock.elapsed() - queued_at));
                queued_at = -1;
            }
        }
    });
    connetti_TCP(port, QStringLiteral("127.0.0.1"));
    const bool ok = wait_until([] { return connesso_TCP; }, 15000);
    if (ok) {
        QTimer asker;
        QElapsedTimer since_log_in;
        since_log_in.start();
        double filled_ms = -1;
        double boiler_ms = -1;
        int log_ins_at_fill = 0;
        QObject::connect(&asker, &QTimer::timeout, [&] {
            if (filling && filled_ms < 0 && richieste_query[0][kMeterColumn] == 2) {
                filled_ms = static_cast<double>(since_log_in.elapsed());
                log_ins_at_fill = log_ins;
            }
            if (filling && boiler_ms < 0 && richieste_query[0][kCyclicColumn] == 2)
                boiler_ms = static_cast<double>(since_log_in.elapsed());
            // The boiler view asks its cyclic blocks until they are read
            // whole; then the runtime block is asked at once again.
            if (filling && boiler_ms < 0 && richieste_query[0][kCyclicColumn] == 0)
                richieste_query[0][kCyclicColumn] = 1;
            else if (filling && boiler_ms >= 0)
                richieste_query[0][kRuntimeColumn] = 1;
            if (!filling || filled_ms >= 0 || richieste_query[0][kMeterColumn] == 0)
                richieste_query[0][kMeterColumn] = 1;
        });
        // Whatever an earlier run left in the table, the boiler view asks
        // now.
        if (filling)
            for (int column = kCyclicColumn; column <= kLastCyclicColumn; ++column)
                richieste_query[0][column] = 1;
        asker.start(write_every_ms > 0 ? kAskWindowMs : kAskAtOnceMs);
        QTimer writer;
        QObject::connect(&writer, &QTimer::timeout, [&] {
            if (queued_at >= 0)
                return; // the last one has not gone out yet
            queued_at = clock.elapsed();
            accoda_comando(6, kWriteRegister, ++value);
        });
        clock.start();
        if (write_every_ms > 0)
            writer.start(write_every_ms);
        wait_until([] { return !connesso_TCP; }, seconds * 1000);
        side.ms += static_cast<double>(clock.elapsed());
        if (filling) {
            side.boiler_fill_ms.push_back(boiler_ms);
            side.first_fill_ms.push_back(filled_ms);
            if (filled_ms >= 0) {
                side.filling_connections += std::max(0, log_ins_at_fill - 1);
                side.new_connections -= log_ins_at_fill - 1; // counted below with the rest
                side.after_fill_ms += static_cast<double>(since_log_in.elapsed()) - filled_ms;
            }
        }
        if (queued_at >= 0) {
            ++side.writes_lost;
            side.longest_queued_ms =
                std::max(side.longest_queued_ms, static_cast<double>(clock.elapsed() - queued_at));
        }
        clock.invalidate();
    }
    if (tcp_socket_connected())
        connetti_TCP(port, QStringLiteral("127.0.0.1"));
    QCoreApplication::processEvents();
    side.new_connections += std::max(0, log_ins - 1);
    sim.kill();
    sim.waitForFinished();
    return ok;
}

bool run_rounds(std::vector<Side*> sides, int seconds, int rounds, int answer_ms, int write_every_ms)
{
    for (int k = 0; k < rounds; ++k) {
        if (k % 2 == 1)
            std::reverse(sides.begin(), sides.end());
        for (Side* side : sides) {
            if (!run_side(*side, seconds, answer_ms, write_every_ms)) {
                std::printf("%s: not measured (no simulator or no log-in)\n", side->name);
                return false;
            }
        }
    }
    return true;
}

// New connections an hour once the meter window had filled (those of runs
// where it never did count from the log-in).
double per_hour_after_fill(const Side& s)
{
    const double ms = s.after_fill_ms + [&s] {
        double never = 0;
        for (const double fill : s.first_fill_ms)
            never += fill < 0 ? 1 : 0;
        return never > 0 ? s.ms * never / static_cast<double>(s.first_fill_ms.size()) : 0.0;
    }();
    return s.new_connections * 3600000.0 / std::max(ms, 1.0);
}

double per_minute(const Side& s)
{
    return s.meter_reads * 60000.0 / std::max(s.ms, 1.0);
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const int seconds = std::max(1, int_option(args, QStringLiteral("--seconds"), 30));
    const int rounds = std::max(1, int_option(args, QStringLiteral("--rounds"), 2));
    const int write_every_ms = std::max(500, int_option(args, QStringLiteral("--write-every-ms"), 3000));
    const int answer_ms = std::clamp(int_option(args, QStringLiteral("--answer-ms"), 30), 0, 1000);

    QTemporaryDir data;
    program_settings.app_path = data.path() + QLatin1Char('/');
    Quarvel_mdi window;
    window.show();
    window.Timer_intro_Timer();

    std::printf("meter window's blocks (40 records of one shape), answers after %d ms, %d s a side, %d rounds\n",
                answer_ms, seconds, rounds);
    Side zero{"answers id 0", true, false};
    Side echo{"echoes ids", false, false};
    if (!run_rounds({&zero, &echo}, seconds, rounds, answer_ms, 0))
        return 2;
    for (const Side* side : {&zero, &echo})
        std::printf("%s: %.0f meter reads, %.1f a minute\n", side->name, side->meter_reads, per_minute(*side));
    report(QStringLiteral("meter reads a minute, zero ids against echoed ids"), per_minute(zero), per_minute(echo),
           QStringLiteral("/min"));

    std::printf("typed values: one reply in %d %d ms late, a value queued every %d ms\n", kLateEvery, kLateMs,
                write_every_ms);
    Side zero_late{"answers id 0, some late", true, true};
    Side echo_late{"echoes ids, some late", false, true};
    if (!run_rounds({&zero_late, &echo_late}, seconds, rounds, answer_ms, write_every_ms))
        return 2;
    for (const Side* side : {&zero_late, &echo_late}) {
        const Figures f = figures_of(side->write_waits_ms);
        std::printf("%s: %zu writes, wait median %.0f ms, p99 %.0f ms; %d still queued at the end, after %.0f ms\n",
                    side->name, side->write_waits_ms.size(), f.median, f.p99, side->writes_lost,
                    side->longest_queued_ms);
    }
    report(QStringLiteral("typed value's wait before it goes out, zero ids against echoed ids (median)"),
           figures_of(zero_late.write_waits_ms).median, figures_of(echo_late.write_waits_ms).median,
           QStringLiteral("ms"));

    const auto boiler_line = [](const Side& side) {
        std::vector<double> filled;
        std::copy_if(side.boiler_fill_ms.begin(), side.boiler_fill_ms.end(), std::back_inserter(filled),
                     [](double ms) { return ms >= 0; });
        std::printf("%s: boiler view first filled after %.0f ms (median of %zu runs)%s\n", side.name,
                    figures_of(filled).median, filled.size(),
                    filled.size() < side.boiler_fill_ms.size() ? ", in some runs never" : "");
    };
    const auto fill_line = [](const Side& side) {
        const bool never = std::any_of(side.first_fill_ms.begin(), side.first_fill_ms.end(), [](double ms) { return ms < 0; });
        std::vector<double> filled;
        std::copy_if(side.first_fill_ms.begin(), side.first_fill_ms.end(), std::back_inserter(filled),
                     [](double ms) { return ms >= 0; });
        const Figures f = figures_of(filled);
        std::printf("%s: meter window first filled after %.0f ms (median of %zu runs)%s, with %.0f new connections; "
                    "after it %.0f new connections in %.0f s, %.1f an hour\n",
                    side.name, f.median, filled.size(), never ? ", in some runs never" : "", side.filling_connections,
                    side.new_connections, side.after_fill_ms / 1000.0, per_hour_after_fill(side));
    };
    std::printf("values that come back: the boiler temperature flickers read after read, runtime and meters "
                "asked at once again\n");
    Side zero_flicker{"answers id 0, flickering", true, false};
    Side echo_flicker{"echoes ids, flickering", false, false};
    for (Side* side : {&zero_flicker, &echo_flicker})
        side->more_options = {QStringLiteral("--flicker-register"), QStringLiteral("3")};
    if (!run_rounds({&zero_flicker, &echo_flicker}, seconds, rounds, answer_ms, 0))
        return 2;
    for (const Side* side : {&zero_flicker, &echo_flicker})
        fill_line(*side);
    report(QStringLiteral("new connections an hour after the first fill, flickering values, zero ids against echoed ids"),
           per_hour_after_fill(zero_flicker), per_hour_after_fill(echo_flicker), QStringLiteral("/h"));
    report(QStringLiteral("meter window's first fill, flickering values, zero ids against echoed ids (median)"),
           figures_of(zero_flicker.first_fill_ms).median, figures_of(echo_flicker.first_fill_ms).median,
           QStringLiteral("ms"));

    std::printf("every reply twice, every 7th late (%d ms)\n", kDoubledLateMs);
    Side zero_twice{"answers id 0, replies twice", true, false};
    Side echo_twice{"echoes ids, replies twice", false, false};
    for (Side* side : {&zero_twice, &echo_twice})
        side->more_options = {QStringLiteral("--repeat-ms"), QStringLiteral("0"), QStringLiteral("--late-every"),
                              QStringLiteral("7"), QStringLiteral("--late-ms"), QString::number(kDoubledLateMs)};
    if (!run_rounds({&zero_twice, &echo_twice}, seconds, rounds, answer_ms, 0))
        return 2;
    for (const Side* side : {&zero_twice, &echo_twice}) {
        boiler_line(*side);
        fill_line(*side);
    }
    report(QStringLiteral("boiler view's first fill, every reply twice and every 7th late, zero ids against echoed "
                          "ids (median)"),
           figures_of(zero_twice.boiler_fill_ms).median, figures_of(echo_twice.boiler_fill_ms).median,
           QStringLiteral("ms"));
    report(QStringLiteral("meter window's first fill, every reply twice and every 7th late, zero ids against echoed "
                          "ids (median)"),
           figures_of(zero_twice.first_fill_ms).median, figures_of(echo_twice.first_fill_ms).median,
           QStringLiteral("ms"));
    return 0;
}
