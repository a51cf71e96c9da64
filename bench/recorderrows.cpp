// The data recorder's rows on a controller that answers transaction id 0
// whatever it was sent, against the same controller sending each request's
// id back, one answer in N past the time-out on both, taking turns in rounds
// so both meet the same machine. The link, the poll (Timer1, Timer2) and the
// recorder window are the program's; the recorder asks for a row every two
// seconds (interval 1) from a controller with thirteen expansion devices.
// Beside them, the reference: a plain client on its own socket asking the
// same reads as the recorder's rows (taken from the echoing side's traffic)
// every two seconds, one after the other, each sent again under a new id
// after the same time-out until it is answered; a row is all of them answered.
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
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace {

constexpr int kLateMs = 2000; // past the default time-out (1.6 s)

struct Side {
    Side(const char* n, bool zero) : name(n), zero_ids(zero) {}
    const char* name;
    bool zero_ids;
    bool plain_client = false;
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

// A read request as the simulator logs it: function code, address, count.
using Read = std::tuple<int, int, int>;

// The reads the echoing side's program made, and how often.
std::map<Read, int> reads_seen;
int rows_seen = 0;

void note_reads(const QByteArray& output)
{
    static const QRegularExpression line(QStringLiteral("READ fc=(\\d+) addr=(\\d+) count=(\\d+)"));
    for (auto m = line.globalMatch(QString::fromLatin1(output)); m.hasNext();) {
        const auto hit = m.next();
        ++reads_seen[{hit.captured(1).toInt(), hit.captured(2).toInt(), hit.captured(3).toInt()}];
    }
}

// The reads of a row: those the program made for (nearly) every row; the
// main window's own periodic reads come far less often.
std::vector<Read> row_reads()
{
    std::vector<Read> reads;
    for (const auto& [read, times] : reads_seen)
        if (times * 2 >= rows_seen)
            reads.push_back(read);
    return reads;
}

constexpr int kPlainTimeOutMs = 1600; // the program's reply time-out
constexpr int kRowEveryMs = 2000;

// Waits for the answer carrying id tid; frames of other ids are dropped.
bool plain_answer(QTcpSocket& socket, QByteArray& pending, quint16 tid, int timeout_ms)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        while (pending.size() >= 7) {
            const int length = (static_cast<quint8>(pending[4]) << 8) | static_cast<quint8>(pending[5]);
            if (pending.size() < 6 + length)
                break;
            const quint16 id = static_cast<quint16>((static_cast<quint8>(pending[0]) << 8) | static_cast<quint8>(pending[1]));
            pending.remove(0, 6 + length);
            if (id == tid)
                return true;
        }
        const qint64 left = timeout_ms - waited.elapsed();
        if (left <= 0 || !socket.waitForReadyRead(static_cast<int>(left)))
            return false;
        pending += socket.readAll();
    }
}

void plain_send(QTcpSocket& socket, quint16 tid, const Read& read)
{
    const auto [fc, address, count] = read;
    const char frame[] = {static_cast<char>(tid >> 8), static_cast<char>(tid & 0xFF), 0, 0, 0, 6, 1,
                          static_cast<char>(fc),       static_cast<char>(address >> 8), static_cast<char>(address & 0xFF),
                          static_cast<char>(count >> 8), static_cast<char>(count & 0xFF)};
    socket.write(frame, sizeof frame);
    socket.flush();
}

// The plain client: the row's reads every two seconds, each until answered.
bool run_plain_client(Side& side, const QString& port, int seconds)
{
    const std::vector<Read> reads = row_reads();
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port.toInt()));
    if (reads.empty() || !socket.waitForConnected(5000))
        return false;
    QByteArray pending;
    quint16 tid = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 last_row = 0;
    while (clock.elapsed() < seconds * 1000) {
        const qint64 asked = clock.elapsed();
        for (const Read& read : reads) {
            do
                plain_send(socket, ++tid, read);
            while (!plain_answer(socket, pending, tid, kPlainTimeOutMs) && socket.state() == QTcpSocket::ConnectedState);
        }
        if (socket.state() != QTcpSocket::ConnectedState)
            return false;
        side.rows += 1;
        side.longest_gap_ms = std::max(side.longest_gap_ms, static_cast<double>(clock.elapsed() - last_row));
        last_row = clock.elapsed();
        // Late answers that come meanwhile are read and dropped.
        while (clock.elapsed() < asked + kRowEveryMs)
            if (socket.waitForReadyRead(static_cast<int>(std::max<qint64>(1, asked + kRowEveryMs - clock.elapsed()))))
                pending += socket.readAll();
    }
    side.longest_gap_ms = std::max(side.longest_gap_ms, static_cast<double>(clock.elapsed() - last_row));
    side.ms += static_cast<double>(clock.elapsed());
    return true;
}

// One run against a fresh simulator: logs in, records for the given time.
bool run_side(Side& side, int seconds, int late_every, int answer_ms)
{
    QProcess sim;
    end_with_parent(sim);
    QStringList sim_options = simulator_options(side, late_every, answer_ms);
    const bool learn_reads = !side.zero_ids && !side.plain_client;
    if (learn_reads)
        sim_options << QStringLiteral("--log-reads");
    const QString port = start_peer(sim, QStringLiteral(CONTROLLER_SIM), sim_options, QStringLiteral("PORT "));
    if (port.isEmpty())
        return false;
    QObject::connect(&sim, &QProcess::readyReadStandardOutput, [&sim, learn_reads] {
        const QByteArray output = sim.readAllStandardOutput();
        if (learn_reads)
            note_reads(output);
    });
    if (side.plain_client) {
        const bool ok = run_plain_client(side, port, seconds);
        sim.kill();
        sim.waitForFinished();
        return ok;
    }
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
        if (learn_reads)
            rows_seen += std::max(0, recorder->recorder().num_campioni());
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

// The program's sides in turns, the order swapped every other round, the
// plain client last in each round: it asks what the echoing side's rows read.
bool run_rounds(std::vector<Side*> sides, Side& plain, const Options& o)
{
    for (int k = 0; k < o.rounds; ++k) {
        if (k % 2 == 1)
            std::reverse(sides.begin(), sides.end());
        std::vector<Side*> round = sides;
        round.push_back(&plain);
        for (Side* side : round) {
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
    Side plain{"plain client, echoes ids", false};
    plain.plain_client = true;
    if (!run_rounds({&zero, &echo}, plain, o))
        return 2;
    std::printf("a row: %zu reads\n", row_reads().size());
    for (const Side* side : {&zero, &echo, &plain})
        std::printf("%s: %.0f rows, %.1f a minute, longest time between rows %.1f s\n", side->name, side->rows,
                    per_minute(*side), side->longest_gap_ms / 1000.0);
    report(QStringLiteral("recorder rows a minute, zero ids against a plain client"), per_minute(zero),
           per_minute(plain), QStringLiteral("/min"));
    report(QStringLiteral("recorder rows a minute, echoed ids against a plain client"), per_minute(echo),
           per_minute(plain), QStringLiteral("/min"));
    return 0;
}
