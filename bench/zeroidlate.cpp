// Late replies without ids: the time a request takes, on average, from a
// controller that answers transaction id 0 whatever it was sent (three blocks
// read in turn), against the
// same controller sending each request's id back, with one reply in ten
// coming past the time-out on both. The program's link is the same on both
// sides (its main window's socket, its log-in, its Timer2); only the
// controller's habit differs, and the two take turns in rounds so that both
// meet the same machine.
//
//   bench_zeroidlate [--seconds 20] [--rounds 2] [--tick-ms 400]
//
// --tick-ms is Timer2's interval: the time-out is four of them (the default
// time-out, 1.6 s at 400 ms); the late replies come 1.25 time-outs late.

#include "bench/benchsupport.h"

#include "core/programsettings.h"
#include "core/wait.h"
#include "link/linkports.h"
#include "link/tcplink.h"
#include "mainwin/quarvel_mdi.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <iterator>

namespace {

constexpr int kLateEvery = 10;
constexpr int kMaxLateRequests = 3000;
// The blocks read in turn: the general parameters' settings, temperature and
// auxiliary blocks, each holding values of its own, so that a link without
// ids also weighs each answer against the other blocks' answers taken lately.
struct Block {
    int start;
    int registers;
};
constexpr Block kBlocks[] = {{600, 11}, {700, 14}, {800, 22}};

struct Side {
    const char* name;
    bool zero_ids;
    double requests = 0;
    double answered = 0;
    double ms = 0;
};

// One run against a fresh simulator: logs in, then reads the block for the
// given time; false when the simulator or the log-in could not be had.
bool run_side(Side& side, int seconds, int tick_ms)
{
    const int late_ms = 5 * tick_ms; // 1.25 time-outs of four ticks
    QStringList options{QStringLiteral("--seed"), QStringLiteral(CONTROLLER_SIM_SEEDS "/general_pid.txt"),
                        QStringLiteral("--late-ms"), QString::number(late_ms)};
    for (int n = kLateEvery; n <= kMaxLateRequests; n += kLateEvery)
        options << QStringLiteral("--late-request") << QString::number(n);
    if (side.zero_ids)
        options << QStringLiteral("--zero-ids");
    QProcess sim;
    end_with_parent(sim);
    const QString port = start_peer(sim, QStringLiteral(CONTROLLER_SIM), options, QStringLiteral("PORT "));
    if (port.isEmpty())
        return false;
    connetti_TCP(port, QStringLiteral("127.0.0.1"));
    bool ok = wait_until([] { return connesso_TCP; }, 15000);
    if (ok) {
        // Only this loop's requests go out: the poll tick stays off.
        if (link_ports.Timer1)
            link_ports.Timer1->set_enabled(false);
        link_ports.Timer2->set_interval(tick_ms);
        QElapsedTimer clock;
        clock.start();
        for (size_t n = 0; clock.elapsed() < seconds * 1000 && connesso_TCP; ++n) {
            const Block& block = kBlocks[n % std::size(kBlocks)];
            Task<void> request = MB_query(1, 3, block.start, block.registers);
            if (!wait_for_task(request, reply_wait_limit_ms() * 3 + 1000))
                break;
            side.requests += 1;
            side.answered += TCP_last_query ? 1 : 0;
        }
        side.ms += static_cast<double>(clock.elapsed());
    }
    if (tcp_socket_connected())
        connetti_TCP(port, QStringLiteral("127.0.0.1"));
    sim.kill();
    sim.waitForFinished();
    return ok;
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
    const int seconds = std::max(1, int_option(args, QStringLiteral("--seconds"), 20));
    const int rounds = std::max(1, int_option(args, QStringLiteral("--rounds"), 2));
    const int tick_ms = std::clamp(int_option(args, QStringLiteral("--tick-ms"), kTimer2IntervalMs), 20, 2000);

    QTemporaryDir data;
    program_settings.app_path = data.path() + QLatin1Char('/');
    Quarvel_mdi window;
    window.show();
    window.Timer_intro_Timer();

    Side zero{"answers id 0", true};
    Side echo{"echoes ids", false};
    std::printf("late replies: one in %d past the time-out (%d ms), %d s a side, %d rounds\n", kLateEvery, 4 * tick_ms,
                seconds, rounds);
    for (int k = 0; k < rounds; ++k) {
        Side* order[] = {k % 2 == 0 ? &zero : &echo, k % 2 == 0 ? &echo : &zero};
        for (Side* side : order) {
            if (!run_side(*side, seconds, tick_ms)) {
                std::printf("%s: not measured (no simulator or no log-in)\n", side->name);
                return 2;
            }
        }
    }
    for (const Side* side : {&zero, &echo})
        std::printf("%s: %.0f requests, %.0f answered, %.1f requests a minute\n", side->name, side->requests,
                    side->answered, side->requests * 60000.0 / std::max(side->ms, 1.0));
    const auto ms_per_request = [](const Side& s) { return s.ms / std::max(s.requests, 1.0); };
    report(QStringLiteral("time per request, zero ids against echoed ids"), ms_per_request(zero), ms_per_request(echo),
           QStringLiteral("ms"));
    return 0;
}
