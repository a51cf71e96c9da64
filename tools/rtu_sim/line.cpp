#include "line.h"

#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kMaxFrame = 256;
constexpr int kByteGapMs = 2;
// Between two answers a release sends.
constexpr qint64 kReleaseGapMs = 50;
// The step between the delays of a late=MIN-MAX device's answers.
constexpr qint64 kLateStrideMs = 977;

bool apply_settings(QSerialPort& port, const QString& text)
{
    const QStringList p = text.split(QLatin1Char(','));
    if (p.size() != 4)
        return false;
    bool ok = false;
    const int baud = p.at(0).toInt(&ok);
    if (!ok || baud <= 0)
        return false;
    port.setBaudRate(baud);
    const QString parity = p.at(1).toUpper();
    port.setParity(parity == QLatin1String("E")   ? QSerialPort::EvenParity
                   : parity == QLatin1String("O") ? QSerialPort::OddParity
                                                  : QSerialPort::NoParity);
    port.setDataBits(static_cast<QSerialPort::DataBits>(p.at(2).toInt()));
    port.setStopBits(p.at(3) == QLatin1String("2") ? QSerialPort::TwoStop : QSerialPort::OneStop);
    return true;
}

void report(const QByteArray& request)
{
    const auto be16 = [&request](int i) {
        return (static_cast<uint8_t>(request.at(i)) << 8) | static_cast<uint8_t>(request.at(i + 1));
    };
    const int fc = static_cast<uint8_t>(request.at(1));
    if (request.size() >= 8 && fc >= 1 && fc <= 6)
        std::printf("REQ id=%d fc=%d addr=%d value=%d\n", static_cast<uint8_t>(request.at(0)), fc, be16(2), be16(4));
    else
        std::printf("REQ id=%d fc=%d\n", static_cast<uint8_t>(request.at(0)), fc);
    std::fflush(stdout);
}

} // namespace

SimSerialLine::SimSerialLine(SimLine devices) : devices_(std::move(devices))
{
    clock_.start();
    connect(&port_, &QSerialPort::readyRead, this, &SimSerialLine::take_bytes);
    pump_timer_.setSingleShot(true);
    pump_timer_.setTimerType(Qt::PreciseTimer);
    connect(&pump_timer_, &QTimer::timeout, this, &SimSerialLine::pump);
}

bool SimSerialLine::open(const QString& path, const QString& settings, QString* error)
{
    port_.setPortName(path);
    if (!apply_settings(port_, settings)) {
        *error = QStringLiteral("bad settings '%1'").arg(settings);
        return false;
    }
    if (!port_.open(QIODevice::ReadWrite)) {
        *error = port_.errorString();
        return false;
    }
    return true;
}

QByteArray SimSerialLine::next_request()
{
    for (;;) {
        // The master sends one 0x00 after every frame; id 0 (broadcast) is not served.
        while (!pending_.isEmpty() && pending_.at(0) == '\0')
            pending_.remove(0, 1);
        if (pending_.size() < 2)
            return {};
        const int length = request_length(static_cast<uint8_t>(pending_.at(1)));
        if (length > 0) {
            if (pending_.size() < length)
                return {};
            const QByteArray frame = pending_.left(length);
            if (with_crc(frame.left(length - 2)) == frame) {
                pending_.remove(0, length);
                return frame;
            }
            pending_.remove(0, 1); // not a frame here: look one byte further
            continue;
        }
        // Other function codes: the shortest prefix whose CRC matches.
        for (int n = 4; n <= pending_.size() && n <= kMaxFrame; ++n) {
            const QByteArray frame = pending_.left(n);
            if (with_crc(frame.left(n - 2)) == frame) {
                pending_.remove(0, n);
                return frame;
            }
        }
        if (pending_.size() > kMaxFrame) {
            pending_.remove(0, 1);
            continue;
        }
        return {};
    }
}

void SimSerialLine::take_bytes()
{
    pending_ += port_.readAll();
    for (QByteArray request = next_request(); !request.isEmpty(); request = next_request()) {
        report(request);
        const QByteArray answer = answer_to(devices_, request);
        if (!answer.isEmpty())
            deliver(static_cast<uint8_t>(request.at(0)), static_cast<uint8_t>(request.at(1)), answer);
    }
}

void SimSerialLine::deliver(int id, int fc, const QByteArray& answer)
{
    SimDevice& d = devices_[id];
    int late_ms = d.late_ms;
    if (d.late_max_ms > d.late_ms) {
        // Spread over the range by a fixed stride, so every run sees the same delays.
        const int span = d.late_max_ms - d.late_ms + 1;
        late_ms = d.late_ms + static_cast<int>((static_cast<qint64>(d.late_step++) * kLateStrideMs) % span);
    }
    if (fc == 17 && d.id_late_ms >= 0)
        late_ms = d.id_late_ms;
    if (d.late_next > 0) {
        --d.late_next;
        late_ms = d.late_next_ms;
    }
    // A device answers in order, as a real one does: an answer never
    // overtakes the late answer of an earlier request.
    const qint64 now = clock_.elapsed();
    qint64& last = last_due_[id];
    const qint64 due = std::max(now + late_ms, last > now ? last + 1 : qint64(0));
    last = due;
    waiting_.insert({due, ++serial_}, {id, answer, d.bytewise});
    pump();
}

void SimSerialLine::pump()
{
    // One answer at a time leaves the line: the next waits until the one
    // before has gone whole, and goes no earlier than it is due.
    while (!sending_ && !waiting_.isEmpty()) {
        const qint64 wait = waiting_.firstKey().first - clock_.elapsed();
        if (wait > 0) {
            pump_timer_.start(static_cast<int>(wait));
            return;
        }
        const Waiting w = waiting_.take(waiting_.firstKey());
        if (w.bytewise) {
            sending_ = true;
            send_bytewise(w.answer);
            return;
        }
        port_.write(w.answer);
        port_.flush();
    }
}

QString SimSerialLine::apply(const QString& statement)
{
    const QStringList words = statement.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() != 2 || words.at(0) != QLatin1String("release"))
        return apply_statement(devices_, statement);
    bool ok = false;
    const int id = words.at(1).toInt(&ok);
    if (!ok)
        return QStringLiteral("release needs a slave id");
    // The device's answers still waiting go out now, in order, each a
    // little after the one before, as a device sends them one by one.
    QList<Waiting> released;
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (it.value().id == id) {
            released.append(it.value());
            it = waiting_.erase(it);
        } else {
            ++it;
        }
    }
    const qint64 now = clock_.elapsed();
    for (qsizetype k = 0; k < released.size(); ++k)
        waiting_.insert({now + k * kReleaseGapMs, ++serial_}, released.at(k));
    last_due_[id] = now + released.size() * kReleaseGapMs;
    pump();
    return {};
}

void SimSerialLine::send_bytewise(QByteArray rest)
{
    if (rest.isEmpty()) {
        sending_ = false;
        pump();
        return;
    }
    port_.write(rest.left(1));
    port_.flush();
    rest.remove(0, 1);
    QTimer::singleShot(kByteGapMs, this, [this, rest] { send_bytewise(rest); });
}
