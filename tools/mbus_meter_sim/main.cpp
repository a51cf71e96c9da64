// mbus_meter_sim --device <pty> --seed <file> [--settings 2400,E,8,1]
//
// Seed lines (one meter each):
//   meter <address> data=<hex> [delay=<ms>] [latedata=<ms>] [split=<pieces>]
//         [badcs] [badstop] [lmismatch] [e5plus] [e5data] [nonke] [paced]
// data is the user data after the CI field: the 12-byte header and the
// records. The meter answers SND_NKE (C 40) with E5 (e5plus: E5 and one more
// byte; nonke: nothing), REQ_UD2 (C 5B or 7B) with RSP_UD (C 08, CI 72; e5data:
// a lone E5), and the address change (SND_UD, CI 51, DIF 01, VIF 7A) with E5,
// moving to the new address. latedata gives the meter's first RSP_UD that
// delay instead of delay=. Absent addresses stay silent. A paced meter
// hands its answers to the line one byte at a time, each when a real line of
// the --settings speed and format would have finished sending it (a pty has
// no speed of its own).
//
// Prints "READY" once the port is open, then "REQ <hex>" for every frame
// received and "ADDR <old> <new>" for an address change.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QSerialPort>
#include <QTimer>

#include <cstdio>

namespace {

struct Meter {
    QByteArray data;
    int delay_ms = 0;
    int late_data_ms = -1; // the first data answer's delay; -1 once used
    int split = 1;
    bool bad_checksum = false;
    bool bad_stop = false;
    bool length_mismatch = false;
    bool ack_plus_byte = false;
    bool ack_for_data = false;
    bool silent_to_nke = false;
    bool paced = false;
};

void print(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

quint8 checksum(const QByteArray& bytes)
{
    int sum = 0;
    for (const char b : bytes)
        sum += static_cast<quint8>(b);
    return static_cast<quint8>(sum % 256);
}

QByteArray long_frame(const Meter& m, int address)
{
    QByteArray body;
    body.append(char(0x08));
    body.append(char(address));
    body.append(char(0x72));
    body.append(m.data);
    const int l = static_cast<int>(body.size());
    QByteArray frame;
    frame.append(char(0x68));
    frame.append(char(l));
    frame.append(char(m.length_mismatch ? l + 1 : l));
    frame.append(char(0x68));
    frame.append(body);
    frame.append(char(checksum(body) + (m.bad_checksum ? 1 : 0)));
    frame.append(char(m.bad_stop ? 0x17 : 0x16));
    return frame;
}

class Bus : public QObject {
public:
    QMap<int, Meter> meters;

    bool open(const QString& device, const QString& settings)
    {
        const QStringList p = settings.split(u',');
        if (p.size() != 4)
            return false;
        port_.setPortName(device);
        port_.setBaudRate(p.at(0).toInt());
        port_.setParity(p.at(1) == u"E" ? QSerialPort::EvenParity
                        : p.at(1) == u"O" ? QSerialPort::OddParity
                                          : QSerialPort::NoParity);
        port_.setDataBits(static_cast<QSerialPort::DataBits>(p.at(2).toInt()));
        port_.setStopBits(p.at(3) == u"2" ? QSerialPort::TwoStop : QSerialPort::OneStop);
        connect(&port_, &QSerialPort::readyRead, this, &Bus::take);
        // A start bit, the data bits, the parity bit and the stop bits.
        const int bits = 1 + p.at(2).toInt() + (p.at(1) == u"N" ? 0 : 1) + (p.at(3) == u"2" ? 2 : 1);
        char_ms_ = 1000.0 * bits / p.at(0).toInt();
        pacer_.setTimerType(Qt::PreciseTimer);
        pacer_.setInterval(std::max(1, static_cast<int>(char_ms_)));
        connect(&pacer_, &QTimer::timeout, this, &Bus::pace);
        return port_.open(QIODevice::ReadWrite);
    }

private:
    void take()
    {
        pending_ += port_.readAll();
        for (;;) {
            while (!pending_.isEmpty() && quint8(pending_.at(0)) != 0x10 && quint8(pending_.at(0)) != 0x68)
                pending_.remove(0, 1);
            if (pending_.isEmpty())
                return;
            qsizetype size = 5;
            if (quint8(pending_.at(0)) == 0x68) {
                if (pending_.size() < 2)
                    return;
                size = quint8(pending_.at(1)) + 6;
            }
            if (pending_.size() < size)
                return;
            const QByteArray frame = pending_.left(size);
            pending_.remove(0, size);
            print("REQ " + frame.toHex());
            answer(frame);
        }
    }

    void answer(const QByteArray& f)
    {
        const auto byte = [&](int i) { return static_cast<quint8>(f.at(i)); };
        if (byte(0) == 0x10) {
            const int c = byte(1);
            const int a = byte(2);
            if (!meters.contains(a))
                return;
            Meter& m = meters[a];
            if (c == 0x40) {
                if (!m.silent_to_nke)
                    send(m, m.ack_plus_byte ? QByteArray("\xE5\x00", 2) : QByteArray("\xE5", 1));
            } else if (c == 0x5B || c == 0x7B) {
                Meter timing = m;
                if (m.late_data_ms >= 0) {
                    timing.delay_ms = m.late_data_ms;
                    m.late_data_ms = -1;
                }
                send(timing, m.ack_for_data ? QByteArray("\xE5", 1) : long_frame(m, a));
            }
            return;
        }
        // The address change: 68 06 06 68 53 A 51 01 7A N CS 16.
        if (f.size() == 12 && byte(4) == 0x53 && byte(6) == 0x51 && byte(7) == 0x01 && byte(8) == 0x7A) {
            const int a = byte(5);
            const int n = byte(9);
            if (!meters.contains(a))
                return;
            const Meter m = meters.take(a);
            meters[n] = m;
            print("ADDR " + QByteArray::number(a) + ' ' + QByteArray::number(n));
            send(m, QByteArray("\xE5", 1));
        }
    }

    void send(const Meter& m, const QByteArray& bytes)
    {
        if (m.paced) {
            QTimer::singleShot(m.delay_ms, this, [this, bytes] {
                paced_ = bytes;
                paced_sent_ = 0;
                paced_clock_.start();
                pacer_.start();
            });
            return;
        }
        const int pieces = std::max(1, std::min<int>(m.split, static_cast<int>(bytes.size())));
        const qsizetype step = (bytes.size() + pieces - 1) / pieces;
        for (int i = 0; i < pieces; ++i) {
            const QByteArray piece = bytes.mid(i * step, step);
            QTimer::singleShot(m.delay_ms + i * 30, this, [this, piece] {
                port_.write(piece);
                port_.flush();
            });
        }
    }

    // Writes every byte of the paced answer whose last bit is due by now.
    void pace()
    {
        const auto due = std::min<qsizetype>(paced_.size(), static_cast<qsizetype>(paced_clock_.elapsed() / char_ms_));
        if (due > paced_sent_) {
            port_.write(paced_.mid(paced_sent_, due - paced_sent_));
            port_.flush();
            paced_sent_ = due;
        }
        if (paced_sent_ >= paced_.size())
            pacer_.stop();
    }

    QSerialPort port_;
    QByteArray pending_;
    double char_ms_ = 1;
    QTimer pacer_;
    QElapsedTimer paced_clock_;
    QByteArray paced_;
    qsizetype paced_sent_ = 0;
};

bool read_seed(const QString& path, Bus& bus)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QList<QByteArray> words = raw.trimmed().split(' ');
        if (words.size() < 2 || words.at(0) != "meter")
            continue;
        Meter m;
        for (const QByteArray& w : words.mid(2)) {
            if (w.startsWith("data="))
                m.data = QByteArray::fromHex(w.mid(5));
            else if (w.startsWith("delay="))
                m.delay_ms = w.mid(6).toInt();
            else if (w.startsWith("latedata="))
                m.late_data_ms = w.mid(9).toInt();
            else if (w.startsWith("split="))
                m.split = w.mid(6).toInt();
            else if (w == "badcs")
                m.bad_checksum = true;
            else if (w == "badstop")
                m.bad_stop = true;
            else if (w == "lmismatch")
                m.length_mismatch = true;
            else if (w == "e5plus")
                m.ack_plus_byte = true;
            else if (w == "e5data")
                m.ack_for_data = true;
            else if (w == "nonke")
                m.silent_to_nke = true;
            else if (w == "paced")
                m.paced = true;
        }
        bus.meters[words.at(1).toInt()] = m;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("device"), QStringLiteral("serial device"), QStringLiteral("path")});
    parser.addOption({QStringLiteral("seed"), QStringLiteral("meters"), QStringLiteral("path")});
    parser.addOption({QStringLiteral("settings"), QStringLiteral("line settings"), QStringLiteral("text"),
                      QStringLiteral("2400,E,8,1")});
    parser.process(app);
    Bus bus;
    if (!read_seed(parser.value(QStringLiteral("seed")), bus)) {
        std::fprintf(stderr, "mbus_meter_sim: cannot read the seed\n");
        return 2;
    }
    if (!bus.open(parser.value(QStringLiteral("device")), parser.value(QStringLiteral("settings")))) {
        std::fprintf(stderr, "mbus_meter_sim: cannot open the device\n");
        return 1;
    }
    print("READY");
    return app.exec();
}
