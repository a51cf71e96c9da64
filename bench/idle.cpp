// Idle: the CPU the program uses while nobody touches it, read from /proc
// over a stretch of time once its start-up has settled: with no link, and
// connected to the controller simulator and polling. The reference is a bare
// QMainWindow program of the same Qt over the same stretch.
//
//   bench_idle [--seconds 60] [--settle 5]

#include "bench/benchsupport.h"
#include "bench/programrun.h"

#include "core/localdb.h"
#include "core/programsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cstdio>

namespace {

// Written to the simulator's seed file as one line. Its ro value is the same as the Passwd_RO that
// add_customer stores.
const QString kSeed =
    QStringLiteral("login firmware=2.74 protocol=1.5.3 serial=0011223344AA maker=4 model=2 type=15 recipes=5 rtc=30 "
                   "events=20 datalog=10 ain=4 aout=2 features=0x00 rs485=3 valves=2 devregs=6 ro=1234\n");
// Used both as the codice of the inserted row and as the argument after -C, so the program is
// started on the customer just added.
constexpr int kCustomer = 12;

// Both are whole seconds; the settling time passes before the first CPU reading and so never
// enters the figure.
struct Stretch {
    int settle_s = 5;
    int seconds = 60;
};

// Percent of one core that the running process used over the stretch.
double idle_percent(QProcess& process, const Stretch& stretch)
{
    QThread::sleep(static_cast<unsigned long>(stretch.settle_s));
    const qint64 pid = process.processId();
    // The counters are cumulative since the process began, so only the difference of two readings
    // belongs to the stretch.
    const double cpu_before = cpu_seconds(pid);
    QElapsedTimer wall;
    wall.start();
    QThread::sleep(static_cast<unsigned long>(stretch.seconds));
    const double cpu_after = cpu_seconds(pid);
    // The time really elapsed is the divisor, since a sleep can last longer than asked.
    const double elapsed = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    // cpu_seconds is negative once the process is gone; a difference taken from that would be
    // meaningless, so -1 is returned instead.
    if (cpu_before < 0 || cpu_after < 0 || process.state() != QProcess::Running) {
        std::fprintf(stderr, "bench_idle: the process ended during the stretch\n");
        return -1;
    }
    // For example 0.3 s of CPU over 60 s gives 0.5. All threads are summed, so a process busy on
    // several cores can exceed 100.
    return 100.0 * (cpu_after - cpu_before) / elapsed;
}

// One complete run: the process is started, left to settle, measured and stopped before the figure
// is returned, so the runs in main never overlap.
double measure(const QString& exe, const QStringList& arguments, const QString& folder, const Stretch& stretch)
{
    QProcess process;
    ProgramRun::start(process, exe, arguments, folder);
    const double percent = idle_percent(process, stretch);
    ProgramRun::stop(process);
    return percent;
}

// The local database of a data folder with one customer whose controller is at address.
bool add_customer(const QString& folder, const QString& address)
{
    // The database functions work on this process's own settings, so the path must point at the
    // folder before init_localdb is called.
    program_settings.app_path = folder + QLatin1Char('/');
    init_localdb();
    // The address goes into QVIP, the second bound value; the first is the customer number.
    const LocalDb::Result r = LocalDb::exec(
        QStringLiteral("INSERT INTO customer (codice, Nome, Cognome, Indir, CAP, Citta, Telf, Telc, Email, QVIP, "
                       "QVSMS, QVEmail, Passwd_RO, Nota) VALUES (?, 'Bench', '', '', '', '', '', '', '', ?, '', '', "
                       "'1234', '')"),
        {kCustomer, address});
    // Closed here, before main starts the program on the same folder; the result is held in r and
    // outlives the closing.
    chiudi_db();
    return r.ok;
}

// Looks through the text files of Log_program one by one and stops at the first that contains the
// text. A missing folder lists nothing, which gives false.
bool log_mentions(const QString& folder, const QString& text)
{
    for (const QString& name : QDir(folder + QStringLiteral("/Log_program")).entryList({QStringLiteral("*.txt")})) {
        QFile file(folder + QStringLiteral("/Log_program/") + name);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toLatin1()))
            return true;
    }
    return false;
}

} // namespace

// Three runs follow one another: the bare window, the program alone, and the program with the
// simulator. The exit code is 2 when the set-up fails, 1 when the figures were printed but no
// log-in was found, and 0 otherwise.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    Stretch stretch;
    // At least one second, so that the percentage has a stretch to divide by; settling may be 0.
    stretch.seconds = std::max(1, int_option(args, QStringLiteral("--seconds"), 60));
    stretch.settle_s = std::max(0, int_option(args, QStringLiteral("--settle"), 5));
    std::printf("idle: %d s after %d s of settling, platform %s\n", stretch.seconds, stretch.settle_s,
                qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "X11");

    ProgramRun reference_run;
    const double reference =
        measure(QStringLiteral(MINIMAL_WINDOW), {}, reference_run.data_folder(QStringLiteral("ref")), stretch);

    ProgramRun alone;
    if (!alone.valid()) {
        std::fprintf(stderr, "bench_idle: cannot copy the program\n");
        return 2;
    }
    const double no_link =
        measure(alone.program(), ProgramRun::arguments(), alone.data_folder(QStringLiteral("data")), stretch);

    QProcess simulator;
    ProgramRun connected_run;
    const QString seed = connected_run.data_folder(QStringLiteral("sim")) + QStringLiteral("/seed.txt");
    QFile seed_file(seed);
    if (!seed_file.open(QIODevice::WriteOnly) || seed_file.write(kSeed.toLatin1()) < 0)
        return 2;
    // Closing flushes the buffered text to disk, so the simulator finds the whole seed when it
    // starts.
    seed_file.close();
    // The simulator has to be up before the customer is added, because its port is known only from
    // the line it prints and becomes part of the stored address.
    const QString port = start_peer(simulator, QStringLiteral(CONTROLLER_SIM), {QStringLiteral("--seed"), seed},
                                    QStringLiteral("PORT "));
    const QString folder = connected_run.data_folder(QStringLiteral("data"));
    if (port.isEmpty() || !add_customer(folder, QStringLiteral("127.0.0.1:") + port)) {
        std::fprintf(stderr, "bench_idle: the controller simulator did not start\n");
        return 2;
    }
    const double connected =
        measure(connected_run.program(), ProgramRun::arguments({QStringLiteral("-C"), QString::number(kCustomer)}),
                folder, stretch);
    // Read after the program has been stopped. Without this log line the connected figure may
    // describe a program that was not polling at all.
    const bool logged_in = log_mentions(folder, QStringLiteral("Connected with Vormex"));
    // Killed only now, so that it could answer during the whole connected stretch.
    simulator.kill();
    simulator.waitForFinished();
    if (!logged_in)
        std::printf("warning: the program did not log in to the simulator\n");

    // Both figures are set against the same bare-window run, so their two ratios can be compared
    // with each other.
    report(QStringLiteral("idle CPU, no link"), no_link, reference, QStringLiteral("% of a core"));
    report(QStringLiteral("idle CPU, connected and polling"), connected, reference, QStringLiteral("% of a core"));
    return logged_in ? 0 : 1;
}
