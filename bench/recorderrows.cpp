// The data recorder's rows on a controller that answers transaction id 0
// whatever it was sent, against the same controller sending each request's
// id back, one answer in N past the time-out on both, taking turns in rounds
// so both meet the same machine. The link, the poll (Timer1, Timer2) and the
// recorder window are the program's; the recorder asks for a row every two
// seconds (interval 1) from a controller with thirteen expansion devices.
//
//   bench_recorderrows [--seconds 60] [--rounds 2] [--late-every 7] [--answer-ms 5]
//
// Prints the rows a minute of each side and, for each, the longest time
// between two rows.

#include "bench/benchsupport.h"

#include "core/programsettings.h"
#include "core/wait.h"
#include "link/tcplink.h"
#include "mainwin/quarvel_mdi.h"
#include "monitor/sondalog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kLateMs = 2000; // past the default time-out (1.6 s)

struct Side {
    Side(const char* n, bool zero) : name(n), zero_ids(zero) {}
    const char* name;
    bool zero_ids;
    double rows = 0;
    double ms = 0;
    double longest_gap_ms = 0;
};

// The simulated controller: thirteen expansion devices, every answer after
// answer_ms, every late_every-th one past the time-out.
QStringList simulator_options(const Side& side, int late_every, int answer_ms)
{
    QStringList late;
    if (late_every > 0)
        late = {QStringLiteral("--late-every"), QString::number(late_every), QStringLiteral("--late-ms"),
                QString::number(kLateMs)};
    return QStringList{QStringLiteral("--seed"), QStringLiteral(CONTROLLER_SIM_SEEDS "/recorder_153.txt"),
                       QStringLiteral("--delay-ms"), QString::number(answer_ms)} +
           late + (side.zero_ids ? QStringList{QStringLiteral("--zero-ids")} : QStringList{});
}

// One run against a fresh simulator: logs in, records for the given time.
bool run_side(Side& side, int seconds, int late_every, int answer_ms)
{
    QProcess sim;
    end_with_parent(sim);
    const QString port = start_peer(sim, QStringLiteral(CONTROLLER_SIM), simulator_options(side, late_every, answer_ms),
                                    QStringLiteral("PORT "));
    if (port.isEmpty())
        return false;
    QObject::connect(&sim, &QProcess::readyReadStandardOutput, [&sim] { sim.readAllStandardOutput(); });
    connetti_TCP(port, QStringLiteral("127.0.0.1"));
    const bool ok = wait_until([] { return connesso_TCP; }, 15000);
    if (ok) {
        SondalogSettings settings;
        settings.sondalog_interval = 1;
        settings.Enable_sondalog = true;
        auto recorder = std::make_unique<Sondalog>(settings);
        QElapsedTimer clock;
        clock.start();
        qint64 last_row = 0;
        qint32 rows = 0;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const qint32 now = recorder->recorder().num_campioni();
            if (now > rows) {
                side.longest_gap_ms = std::max(side.longest_gap_ms, static_cast<double>(clock.elapsed() - last_row));
                last_row = clock.elapsed();
                rows = now;
            }
        });
        watch.start(50);
        wait_until([] { return !connesso_TCP; }, seconds * 1000);
        side.longest_gap_ms = std::max(side.longest_gap_ms, static_cast<double>(clock.elapsed() - last_row));
        side.rows += std::max(0, recorder->recorder().num_campioni());
        side.ms += static_cast<double>(clock.elapsed());
        recorder->unload_by_program();
    }
    if (tcp_socket_connected())
        connetti_TCP(port, QStringLiteral("127.0.0.1"));
    sim.kill();
    sim.waitForFinished();
    return ok;
}

double per_minute(const Side& s)
{
    return s.rows * 60000.0 / std::max(s.ms, 1.0);
}

struct Options {
    int seconds = 60;
    int rounds = 2;
    int late_every = 7;
    int answer_ms = 5;
};

Options options_of(const QStringList& args)
{
    Options o;
    o.seconds = std::max(1, int_option(args, QStringLiteral("--seconds"), o.seconds));
    o.rounds = std::max(1, int_option(args, QStringLiteral("--rounds"), o.rounds));
    o.late_every = std::max(0, int_option(args, QStringLiteral("--late-every"), o.late_every));
    o.answer_ms = std::clamp(int_option(args, QStringLiteral("--answer-ms"), o.answer_ms), 0, 1000);
    return o;
}

// Both sides in turns, the order swapped every other round.
bool run_rounds(std::vector<Side*> sides, const Options& o)
{
    for (int k = 0; k < o.rounds; ++k) {
        if (k % 2 == 1)
            std::reverse(sides.begin(), sides.end());
        for (Side* side : sides) {
            if (run_side(*side, o.seconds, o.late_every, o.answer_ms))
                continue;
            std::printf("%s: not measured (no simulator or no log-in)\n", side->name);
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_NO_GLIB", qgetenv("QT_NO_GLIB").isEmpty() ? QByteArray("1") : qgetenv("QT_NO_GLIB"));
    QApplication app(argc, argv);
    const Options o = options_of(QApplication::arguments());
    QTemporaryDir data;
    program_settings.app_path = data.path() + QLatin1Char('/');
    QDir(data.path()).mkpath(QStringLiteral("sondalog"));
    Quarvel_mdi window;
    window.show();
    window.Timer_intro_Timer();

    std::printf("recorder rows, a row asked every 2 s, one answer in %d %d ms late, answers after %d ms, %d s a side, "
                "%d rounds\n",
                o.late_every, kLateMs, o.answer_ms, o.seconds, o.rounds);
    Side zero{"answers id 0", true};
    Side echo{"echoes ids", false};
    if (!run_rounds({&zero, &echo}, o))
        return 2;
    for (const Side* side : {&zero, &echo})
        std::printf("%s: %.0f rows, %.1f a minute, longest time between rows %.1f s\n", side->name, side->rows,
                    per_minute(*side), side->longest_gap_ms / 1000.0);
    report(QStringLiteral("recorder rows a minute, zero ids against echoed ids"), per_minute(zero), per_minute(echo),
           QStringLiteral("/min"));
    return 0;
}
