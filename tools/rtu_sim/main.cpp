// RTU device simulator: the devices of one RS485 line answering a Modbus RTU
// master on a serial device (a socat pty in the tests).
//
//   rtu_sim --device PATH --seed FILE [--settings 19200,E,8,1]
//
// Prints "READY" once the device is open, then one line per request it
// takes: "REQ id=I fc=F addr=A value=V" for function codes 1 to 6, "REQ
// id=I fc=F" for others; the compact controller logs each function 5 write
// after its REQ line as "WRITE id=I coil=C value=ON" (OFF, or the raw value),
// and the io modules log their coil writes so and their register writes as
// "WRITE id=I reg=R value=V" (V signed). Function codes: 17 identification, 1 coils, 2
// discrete inputs, 3 holding and 4 input registers, 5 and 6 single writes
// (echoed), 8 the compact controller's alarm flags; others get exception 01. Unseeded addresses read as 0. The seed
// format is described in devices.h; sample_seed.txt is an example.
//
// While it runs, each line on stdin is a seed statement applied to the
// devices at once, as a change made at the device itself ("hr 23 9 0x0501"
// sets a register behind the master; a device line with "silent" mutes it;
// "mute ID MS" mutes it for MS milliseconds; "release ID" sends the device's
// late answers at once, in order).
// The simulator answers "SET <statement>" once it is applied, or "BAD
// <problem>".

#include "devices.h"
#include "line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <unistd.h>

#include <cstdio>

namespace {

int fail(const QString& text)
{
    std::fprintf(stderr, "rtu_sim: %s\n", qPrintable(text));
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated RS485 Modbus RTU devices"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("device"), QStringLiteral("Serial device path."), QStringLiteral("path")});
    parser.addOption({QStringLiteral("seed"), QStringLiteral("Seed file of the devices."), QStringLiteral("file")});
    parser.addOption({QStringLiteral("settings"), QStringLiteral("Port settings."), QStringLiteral("text"),
                      QStringLiteral("19200,E,8,1")});
    parser.process(app);
    if (!parser.isSet(QStringLiteral("device")) || !parser.isSet(QStringLiteral("seed")))
        return fail(QStringLiteral("--device and --seed are required"));

    QFile file(parser.value(QStringLiteral("seed")));
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(file.fileName()));
    QString error;
    auto devices = parse_seed(QString::fromUtf8(file.readAll()), &error);
    if (!devices)
        return fail(error);

    SimSerialLine line(std::move(*devices));
    if (!line.open(parser.value(QStringLiteral("device")), parser.value(QStringLiteral("settings")), &error))
        return fail(error);
    QByteArray typed;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char chunk[512];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            input.setEnabled(false); // stdin closed: the seed stays as it is
            return;
        }
        typed.append(chunk, static_cast<qsizetype>(n));
        for (qsizetype end = typed.indexOf('\n'); end >= 0; end = typed.indexOf('\n')) {
            const QString statement = QString::fromUtf8(typed.left(end)).trimmed();
            typed.remove(0, end + 1);
            const QString problem = line.apply(statement);
            if (problem.isEmpty())
                std::printf("SET %s\n", qPrintable(statement));
            else
                std::printf("BAD %s\n", qPrintable(problem));
            std::fflush(stdout);
        }
    });
    std::printf("READY\n");
    std::fflush(stdout);
    return app.exec();
}
