// Block read: 25 holding registers read as the poll reads a block (MB_query
// through the main window's socket and status bar, and with the trace on
// through the connection window's trace box) against modbus_read_registers
// of libmodbus. Each side talks to its own copy of the same libmodbus server
// build, and the two take turns in rounds so that both meet the same machine.
//
//   bench_blockread [--reads 2000] [--round 100] [--glib]
//
// The program runs on Qt's own event dispatcher (app/main.cpp); --glib
// measures it on GLib's instead.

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

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

constexpr int kRegisters = 25;
constexpr int kWarmUpReads = 50;
// The server's holding register i holds 1000 + i.
constexpr int kFirstRegisterValue = 1000;

double microseconds_of(const std::function<bool()>& read, int& failures)
{
    const auto start = std::chrono::steady_clock::now();
    const bool ok = read();
    const auto end = std::chrono::steady_clock::now();
    if (!ok)
        ++failures;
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
        int failures_program = 0;
        int failures_reference = 0;
        for (int i = 0; i < kWarmUpReads; ++i) {
            microseconds_of(program_read, failures_program);
            microseconds_of(reference_read, failures_reference);
        }
        failures_program = failures_reference = 0;
        std::vector<double> program;
        std::vector<double> referenced;
        for (int done = 0, k = 0; done < reads; done += round, ++k) {
            const int n = std::min(round, reads - done);
            const auto run_program = [&] {
                for (int i = 0; i < n; ++i)
                    program.push_back(microseconds_of(program_read, failures_program));
            };
            const auto run_reference = [&] {
                for (int i = 0; i < n; ++i)
                    referenced.push_back(microseconds_of(reference_read, failures_reference));
            };
            if (k % 2 == 0) {
                run_program();
                run_reference();
            } else {
                run_reference();
                run_program();
            }
        }
        if (failures_program || failures_reference)
            std::printf("failed reads: program %d, reference %d\n", failures_program, failures_reference);
        const Figures p = figures_of(program);
        const Figures r = figures_of(referenced);
        const QString mode = trace ? QStringLiteral("trace on") : QStringLiteral("trace off");
        report(QStringLiteral("block read median, %1").arg(mode), p.median, r.median, QStringLiteral("us"));
        report(QStringLiteral("block read p99, %1").arg(mode), p.p99, r.p99, QStringLiteral("us"));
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
