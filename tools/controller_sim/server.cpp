/*
 * Bytes from each connection are cut into Modbus TCP frames, answered by the responder and turned
 * into timed pieces that a single-shot timer writes out. Pieces that must keep their order wait in
 * one queue; copies with a time of their own wait in another, sorted by due time. Each session
 * counts its own requests, late answers and stale meters, so these start afresh on a new
 * connection, while the answer count is shared by the whole server. Event lines reach the server
 * by signal to be printed and logged.
 */
#include "server.h"

#include <QHostAddress>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kHeaderSize = 6;
constexpr int kMaxLength = 254;   // unit id and the largest PDU

int word_at(const QByteArray& bytes, int offset)
{
    return (static_cast<uint8_t>(bytes[offset]) << 8) | static_cast<uint8_t>(bytes[offset + 1]);
}

// Protocol id 0 and a length that holds at least a unit id and a function code.
bool plausible_header(const QByteArray& bytes)
{
    const int length = word_at(bytes, 4);
    return word_at(bytes, 2) == 0 && length >= 2 && length <= kMaxLength;
}

// pdu_size counts from the unit id on, which is what the length field covers; it goes out high
// byte first, so 300 becomes 0x01 0x2C.
QByteArray header_for(const QByteArray& request_header, qsizetype pdu_size, bool zero_id)
{
    QByteArray header = request_header.left(4);
    if (zero_id) {
        header[0] = 0;
        header[1] = 0;
    }
    header.append(static_cast<char>(pdu_size >> 8));
    header.append(static_cast<char>(pdu_size & 0xFF));
    return header;
}

} // namespace

QByteArray take_frame(QByteArray& received, QByteArray* header)
{
    while (received.size() >= kHeaderSize + 2) {
        if (!plausible_header(received)) {
            // Dropping one byte at a time finds the next real start. With a stray 0x00 before 00
            // 01 00 00 00 06, the protocol id reads 0x0100 and the zero goes; with transaction id
            // 0x0100 it reads 0, but the length then reads 0 too and the minimum of 2 rejects it.
            received.remove(0, 1);
            continue;
        }
        const int length = word_at(received, 4);
        if (received.size() < kHeaderSize + length)
            return {};
        *header = received.left(kHeaderSize);
        const QByteArray pdu = received.mid(kHeaderSize, length);
        received.remove(0, kHeaderSize + length);
        return pdu;
    }
    return {};
}

Session::Session(QTcpSocket* socket, Responder& responder, const DeliveryOptions& delivery, int& answers,
                 QObject* parent)
    : QObject(parent)
    , socket_(socket)
    , responder_(responder)
    , delivery_(delivery)
    , answers_(answers)
{
    clock_.start();
    send_timer_.setSingleShot(true);
    // Without this, small writes could be merged and the pieces would not leave as separate
    // segments.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(&send_timer_, &QTimer::timeout, this, &Session::pump);
    connect(socket, &QTcpSocket::readyRead, this, &Session::on_ready_read);
    if (delivery_.log_answers)
        connect(socket, &QTcpSocket::disconnected, this, [this] { emit event(QStringLiteral("CLOSED")); });
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void Session::on_ready_read()
{
    received_.append(socket_->readAll());
    QByteArray header;
    for (QByteArray pdu = take_frame(received_, &header); !pdu.isEmpty(); pdu = take_frame(received_, &header)) {
        const Answer answer = responder_.answer(pdu);
        for (const QString& line : answer.events)
            emit event(line);
        if (answer.pdu.isEmpty())
            continue;
        QByteArray frame = header_for(header, answer.pdu.size(), delivery_.zero_ids) + answer.pdu;
        const int fc = static_cast<uint8_t>(pdu[1]);
        if (fc == 12 && pdu.size() >= 4 && !last_answer_.isEmpty()) {
            const int meter = (static_cast<uint8_t>(pdu[2]) << 8) | static_cast<uint8_t>(pdu[3]);
            if (delivery_.stale_meters.contains(meter) && !stale_given_.contains(meter)) {
                stale_given_.insert(meter);
                frame = last_answer_;
                emit event(QStringLiteral("STALE fc=12 addr=%1").arg(meter));
            }
        }
        const int delay = fc == 17 && delivery_.prompt_logins ? 0 : answer_delay(pdu);
        QString sent;
        if (delivery_.log_answers)
            sent = pdu.size() >= 4 && fc != 17
                       ? QStringLiteral("ANSWER fc=%1 addr=%2").arg(fc).arg((static_cast<uint8_t>(pdu[2]) << 8) | static_cast<uint8_t>(pdu[3]))
                       : QStringLiteral("ANSWER fc=%1").arg(fc);
        if (!delivery_.split) {
            queue_answer(frame, delay, sent);
            continue;
        }
        const qsizetype half = frame.size() / 2;
        // This path bypasses queue_answer, so split answers get none of its extras and leave
        // answers_ and last_answer_ alone. A frame of 11 bytes goes as 5 and 6, and the log line
        // rides on the second piece.
        queue(frame.left(half), delay);
        queue(frame.mid(half), delay + delivery_.split_pause_ms, sent);
    }
}

int Session::answer_delay(const QByteArray& pdu)
{
    const int fc = static_cast<uint8_t>(pdu[1]);
    if (fc == 17)
        return delivery_.delay_ms;
    ++requests_;
    const int address = pdu.size() >= 4 ? (static_cast<uint8_t>(pdu[2]) << 8) | static_cast<uint8_t>(pdu[3]) : -1;
    const int count = pdu.size() >= 6 ? (static_cast<uint8_t>(pdu[4]) << 8) | static_cast<uint8_t>(pdu[5]) : -1;
    bool late = delivery_.late_requests.contains(requests_) ||
                (delivery_.late_every > 0 && requests_ % delivery_.late_every == 0);
    if (delivery_.late_addresses.contains(address) || delivery_.late_reads.contains({address, count})) {
        // The count is kept by start address alone, so late_addresses and late_reads share it.
        // With late_times 2 the first two matching requests are late; the third finds given at 2
        // and takes delay_ms, unless its number makes it late.
        int& given = late_given_[address];
        if (delivery_.late_times == 0 || given < delivery_.late_times) {
            ++given;
            late = true;
        }
    }
    if (!late)
        return delivery_.delay_ms;
    emit event(QStringLiteral("LATE fc=%1 addr=%2").arg(fc).arg(address));
    return delivery_.late_ms;
}

// A piece queued a little after the one before it leaves in its own segment.
constexpr qint64 kOwnSegmentMs = 5;

void Session::queue_answer(const QByteArray& frame, qint64 after_ms, const QString& sent_line)
{
    const bool log_in = frame.size() > kHeaderSize + 1 && static_cast<uint8_t>(frame[kHeaderSize + 1]) == 17;
    // Number 0 marks a log-in, and the number > 0 tests below keep it from matching a knob left at
    // 0, which means never.
    const int number = log_in ? 0 : ++answers_;
    if (number > 0 && number == delivery_.zeros_before) {
        queue(QByteArray(delivery_.zeros_count, '\0'), after_ms);
        after_ms += kOwnSegmentMs;
    }
    QByteArray before;
    if (number > 0 && number == delivery_.protocol_copy_before && !last_answer_.isEmpty()) {
        // This needs the previous answer, so it comes before last_answer_ is replaced. Joined to
        // the frame, it leaves in one piece and one write.
        before = last_answer_;
        before[3] = 1;
    }
    if (!log_in)
        last_answer_ = frame;
    if (delivery_.wrong_protocol) {
        QByteArray other = frame;
        other[3] = 1;
        // Offsets 6, 7 and 8 hold unit id, function code and byte count, so the filling starts at
        // 9.
        for (qsizetype i = kHeaderSize + 3; i < other.size(); ++i)
            other[i] = 0x55;
        queue(other, after_ms);
        after_ms += kOwnSegmentMs;
    }
    queue(before + frame, after_ms, sent_line);
    // The copy goes to loose_ and holds nothing up, whereas the repeat below goes through queue
    // and does. With copy_every 3, answers 3, 6 and 9 are copied; max keeps the divisor from being
    // 0.
    if (delivery_.copy_ms >= 0 && number > 0 && number % std::max(delivery_.copy_every, 1) == 0) {
        loose_.push_back({clock_.elapsed() + after_ms + delivery_.copy_ms, frame, {}});
        std::stable_sort(loose_.begin(), loose_.end(),
                         [](const Piece& a, const Piece& b) { return a.due_ms < b.due_ms; });
        pump();
    }
    if (delivery_.stray_byte)
        queue(QByteArray(1, '\0'), after_ms + kOwnSegmentMs);
    if (delivery_.repeat_ms >= 0)
        queue(frame, after_ms + delivery_.repeat_ms);
}

// Pieces leave in the order they were queued, none before its time.
void Session::queue(const QByteArray& bytes, qint64 after_ms, const QString& sent_line)
{
    outgoing_.push_back({clock_.elapsed() + after_ms, bytes, sent_line});
    pump();
}

void Session::pump_loose()
{
    while (!loose_.empty() && loose_.front().due_ms <= clock_.elapsed()) {
        if (socket_ && socket_->state() == QAbstractSocket::ConnectedState) {
            socket_->write(loose_.front().bytes);
            socket_->flush();
        }
        loose_.pop_front();
    }
}

void Session::pump()
{
    pump_loose();
    // Only the front is looked at: if it is due at 1000 ms and the next at 200, both leave at
    // 1000. Once the connection is gone, due pieces are dropped unsent.
    while (!outgoing_.empty() && outgoing_.front().due_ms <= clock_.elapsed()) {
        if (socket_ && socket_->state() == QAbstractSocket::ConnectedState) {
            socket_->write(outgoing_.front().bytes);
            socket_->flush();
            if (!outgoing_.front().sent_line.isEmpty())
                emit event(outgoing_.front().sent_line);
        }
        outgoing_.pop_front();
    }
    qint64 due = -1;
    if (!outgoing_.empty())
        due = outgoing_.front().due_ms;
    if (!loose_.empty() && (due < 0 || loose_.front().due_ms < due))
        due = loose_.front().due_ms;
    if (due < 0)
        return;
    const int wait = static_cast<int>(std::max<qint64>(0, due - clock_.elapsed()));
    // A running timer is only brought forward here, not put back. If it fires early, pump finds
    // nothing due and sets it again.
    if (!send_timer_.isActive() || send_timer_.remainingTime() > wait)
        send_timer_.start(wait);
}

SimServer::SimServer(Responder& responder, const DeliveryOptions& delivery, QObject* parent)
    : QObject(parent)
    , responder_(responder)
    , delivery_(delivery)
{
    connect(&server_, &QTcpServer::newConnection, this, &SimServer::on_new_connection);
}

bool SimServer::listen(quint16 port) { return server_.listen(QHostAddress::LocalHost, port); }

bool SimServer::open_log(const QString& path)
{
    log_.setFileName(path);
    return log_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

void SimServer::on_new_connection()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        auto* session = new Session(socket, responder_, delivery_, answers_, this);
        connect(session, &Session::event, this, &SimServer::record);
    }
}

void SimServer::record(const QString& line)
{
    std::fprintf(stdout, "%s\n", qPrintable(line));
    // Flushed line by line so that a reader on a pipe sees each event at once.
    std::fflush(stdout);
    if (log_.isOpen()) {
        log_.write(line.toUtf8() + '\n');
        log_.flush();
    }
}
