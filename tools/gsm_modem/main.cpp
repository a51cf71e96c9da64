// gsm_modem --device <pty> --scenario <file> [--settings 19200,N,8,1]
//
// Prints "READY" once the port is open, then one line "RX <hex>" for every
// piece of bytes received and "CMD <n>" when the n-th command (from 1) is
// complete. A command ends with CR or with Ctrl-Z; a LF right after the CR
// of the previous command belongs to it and starts nothing.

#include "scenario.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSerialPort>
#include <QTimer>

#include <cstdio>

namespace {

void print(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    // Through a pipe stdout is block buffered, so without the flush a waiting reader would not see
    // the line yet.
    std::fflush(stdout);
}

// Only the field count and the baud number are checked; a parity other than E or O becomes none,
// and stop bits other than 2 become one. 19200,N,8,1 gives 19200 baud, no parity, 8 data bits and
// one stop bit.
bool apply_settings(QSerialPort& port, const QString& settings)
{
    const QStringList p = settings.split(u',');
    if (p.size() != 4)
        return false;
    bool ok = false;
    const int baud = p.at(0).toInt(&ok);
    if (!ok)
        return false;
    port.setBaudRate(baud);
    port.setParity(p.at(1) == u"E" ? QSerialPort::EvenParity
                   : p.at(1) == u"O" ? QSerialPort::OddParity
                                     : QSerialPort::NoParity);
    port.setDataBits(static_cast<QSerialPort::DataBits>(p.at(2).toInt()));
    port.setStopBits(p.at(3) == u"2" ? QSerialPort::TwoStop : QSerialPort::OneStop);
    return true;
}

// Plays the scenario by position: command n gets steps_[n - 1], whatever its text was. command_
// only tells take whether a command has begun; it persists between reads, so a command may arrive
// in pieces.
class Modem : public QObject {
public:
    Modem(std::vector<Step> steps) : steps_(std::move(steps))
    {
        connect(&port_, &QSerialPort::readyRead, this, &Modem::take);
    }
    bool open(const QString& device, const QString& settings)
    {
        port_.setPortName(device);
        return apply_settings(port_, settings) && port_.open(QIODevice::ReadWrite);
    }

private:
    void take()
    {
        const QByteArray bytes = port_.readAll();
        if (bytes.isEmpty())
            return;
        print("RX " + bytes.toHex());
        for (const char c : bytes) {
            if (c == '\n' && command_.isEmpty() && last_end_ == '\r') {
                // Clearing last_end_ means one LF at most is skipped per CR: in CR LF LF the
                // second LF starts a command. A LF after Ctrl-Z does too.
                last_end_ = 0;
                continue;
            }
            command_.append(c);
            if (c == '\r' || c == '\x1a') {
                last_end_ = c;
                command_.clear();
                answer();
            }
        }
    }
    void answer()
    {
        ++commands_;
        print("CMD " + QByteArray::number(commands_));
        // Past the last step a command is still counted and printed but gets no answer.
        if (static_cast<size_t>(commands_) > steps_.size())
            return;
        for (const Chunk& chunk : steps_.at(static_cast<size_t>(commands_ - 1))) {
            const QByteArray bytes = chunk.bytes;
            // The timers all start now, so delays count from the end of the command, not from the
            // previous chunk: 100 and 300 leave after 100 and 300 ms. The lambda keeps its own
            // copy of bytes because it runs after the loop.
            QTimer::singleShot(chunk.delay_ms, this, [this, bytes] {
                port_.write(bytes);
                port_.flush();
            });
        }
    }

    std::vector<Step> steps_;
    QSerialPort port_;
    QByteArray command_;
    char last_end_ = 0;
    int commands_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("device"), QStringLiteral("serial device"), QStringLiteral("path")});
    parser.addOption({QStringLiteral("scenario"), QStringLiteral("scenario file"), QStringLiteral("path")});
    parser.addOption({QStringLiteral("settings"), QStringLiteral("line settings"), QStringLiteral("text"),
                      QStringLiteral("19200,N,8,1")});
    parser.process(app);

    QFile file(parser.value(QStringLiteral("scenario")));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "gsm_modem: cannot read the scenario\n");
        return 2;
    }
    QString error;
    // Parsed before the port is opened, so a bad scenario ends with 2 without touching the device;
    // a port failure ends with 1.
    auto steps = parse_scenario(file.readAll(), &error);
    if (!steps) {
        std::fprintf(stderr, "gsm_modem: %s\n", qPrintable(error));
        return 2;
    }
    Modem modem(std::move(*steps));
    if (!modem.open(parser.value(QStringLiteral("device")), parser.value(QStringLiteral("settings")))) {
        std::fprintf(stderr, "gsm_modem: cannot open the device\n");
        return 1;
    }
    print("READY");
    return app.exec();
}
