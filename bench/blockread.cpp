// Block read: 25 holding registers read as the poll reads a block (MB_query
// through the main window's socket and status bar, and with the trace on
// through the connection window's trace box) against modbus_read_registers
// of libmodbus. Each side talks to its own copy of the same libmodbus server
// build, and the two take turns in rounds so that both meet the same machine.
//
//   bench_blockread [--reads 2000] [--round 100] [--glib]
//
// The program runs on Qt's own event dispatcher (app/main.cpp); --glib
// measures it on GLib's instead. With glibc the heap allocations of each
// side's reads are counted too (malloc, calloc and realloc calls).

#include "bench/benchsupport.h"

#include "core/programsettings.h"
#include "core/wait.h"
#include "link/linkports.h"
#include "link/tcplink.h"
#include "linkui/linkwindows.h"
#include "mainwin/quarvel_mdi.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>

#include <modbus.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define BLOCKREAD_COUNTS_ALLOCATIONS 1
#endif

namespace {

// Heap allocations made so far by the whole process.
std::atomic<quint64> allocations{0};

} // namespace

#ifdef BLOCKREAD_COUNTS_ALLOCATIONS
// glibc's allocator under its own names: the calls below count and pass on,
// so every library the process loads is counted.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);

void* malloc(std::size_t size) noexcept
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) noexcept
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}
}
#endif

namespace {

constexpr int kRegisters = 25;
constexpr int kWarmUpReads = 50;
// The server's holding register i holds 1000 + i.
constexpr int kFirstRegisterValue = 1000;

// One side's reads: their failures and the heap allocations they made.
struct Side {
    int failures = 0;
    quint64 allocations = 0;
};

double microseconds_of(const std::function<bool()>& read, Side& side)
{
    const quint64 allocations_before = allocations.load(std::memory_order_relaxed);
    const auto start = std::chrono::steady_clock::now();
    const bool ok = read();
    const auto end = std::chrono::steady_clock::now();
    side.allocations += allocations.load(std::memory_order_relaxed) - allocations_before;
    if (!ok)
        ++side.failures;
    return std::chrono::duration<double, std::micro>(end - start).count();
}

bool program_read()
{
    Task<void> request = MB_query(1, 3, 0, kRegisters);
    if (!wait_for_task(request, reply_wait_limit_ms() + 1000))
        return false;
    return TCP_last_query && buffer_modbus[2] == 2 * kRegisters &&
           ((buffer_modbus[3] << 8) | buffer_modbus[4]) == kFirstRegisterValue;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool glib = std::find_if(argv, argv + argc, [](const char* a) { return qstrcmp(a, "--glib") == 0; }) !=
                      argv + argc;
    if (!glib && !qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const int reads = int_option(args, QStringLiteral("--reads"), 2000);
    const int round = std::max(1, int_option(args, QStringLiteral("--round"), 100));

    QTemporaryDir data;
    program_settings.app_path = data.path() + QLatin1Char('/');

    QProcess server_program;
    QProcess server_reference;
    const int port_program = start_peer(server_program, QStringLiteral(MODBUS_TCP_SERVER), {}, {}).toInt();
    const int port_reference = start_peer(server_reference, QStringLiteral(MODBUS_TCP_SERVER), {}, {}).toInt();
    if (port_program <= 0 || port_reference <= 0) {
        std::fprintf(stderr, "bench_blockread: the libmodbus server did not start\n");
        return 2;
    }

    // The program's side: its main window, shown and past the splash, its
    // socket connected as a logged-in link (the libmodbus server knows no
    // log-in, so the flags are set as the log-in sets them).
    Quarvel_mdi window;
    window.show();
    window.Timer_intro_Timer();
    QTcpSocket& socket = window.Winsock1();
    socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port_program));
    if (!wait_until([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000)) {
        std::fprintf(stderr, "bench_blockread: cannot connect to the server\n");
        return 2;
    }
    connesso_TCP = true;
    connessione_aperta = true;
    tipo_connessione = 1;
    link_ports.Timer2->set_interval(kTimer2IntervalMs);

    modbus_t* reference = modbus_new_tcp("127.0.0.1", port_reference);
    if (!reference || modbus_connect(reference) != 0) {
        std::fprintf(stderr, "bench_blockread: libmodbus cannot connect\n");
        return 2;
    }
    const auto reference_read = [reference] {
        uint16_t registers[kRegisters];
        return modbus_read_registers(reference, 0, kRegisters, registers) == kRegisters &&
               registers[0] == kFirstRegisterValue;
    };

    std::printf("block read: %d reads of %d registers each side, rounds of %d, platform %s\n", reads, kRegisters, round,
                qPrintable(QGuiApplication::platformName()));
    for (const bool trace : {false, true}) {
        log_enable = trace ? 1 : 0;
        if (trace)
            window.apri_finestra(kConnectWindow);
        Side side_program;
        Side side_reference;
        for (int i = 0; i < kWarmUpReads; ++i) {
            microseconds_of(program_read, side_program);
            microseconds_of(reference_read, side_reference);
        }
        side_program = side_reference = {};
        std::vector<double> program;
        std::vector<double> referenced;
        for (int done = 0, k = 0; done < reads; done += round, ++k) {
            const int n = std::min(round, reads - done);
            const auto run_program = [&] {
                for (int i = 0; i < n; ++i)
                    program.push_back(microseconds_of(program_read, side_program));
            };
            const auto run_reference = [&] {
                for (int i = 0; i < n; ++i)
                    referenced.push_back(microseconds_of(reference_read, side_reference));
            };
            if (k % 2 == 0) {
                run_program();
                run_reference();
            } else {
                run_reference();
                run_program();
            }
        }
        if (side_program.failures || side_reference.failures)
            std::printf("failed reads: program %d, reference %d\n", side_program.failures, side_reference.failures);
        const Figures p = figures_of(program);
        const Figures r = figures_of(referenced);
        const QString mode = trace ? QStringLiteral("trace on") : QStringLiteral("trace off");
        report(QStringLiteral("block read median, %1").arg(mode), p.median, r.median, QStringLiteral("us"));
        report(QStringLiteral("block read p99, %1").arg(mode), p.p99, r.p99, QStringLiteral("us"));
#ifdef BLOCKREAD_COUNTS_ALLOCATIONS
        std::printf("block read allocations per read, %s: program %.1f, reference %.1f\n", qPrintable(mode),
                    static_cast<double>(side_program.allocations) / static_cast<double>(program.size()),
                    static_cast<double>(side_reference.allocations) / static_cast<double>(referenced.size()));
#endif
    }

    modbus_close(reference);
    modbus_free(reference);
    connesso_TCP = false;
    socket.abort();
    server_program.kill();
    server_reference.kill();
    server_program.waitForFinished();
    server_reference.waitForFinished();
    return 0;
}
