/*
 * Relays one Modbus TCP connection to the simulator and cuts both byte streams into frames by
 * their length field. Request bytes are forwarded before they are parsed; each complete request
 * then joins a queue, and each complete reply takes the oldest entry, which tells deliver what was
 * asked. Everything runs in socket signals, so an event loop must turn. A new connection replaces
 * both sockets and empties the buffers and the queue.
 */
#include "tests/link/poll_sim/lineproxy.h"

#include <QTimer>

#include <algorithm>

namespace {

// Transaction id, protocol id and length, two bytes each. The unit id is already counted by the
// length, so it is byte 0 of what this code calls a PDU and the function code is byte 1.
constexpr int kHeader = 6;
constexpr int kDialMs = 3000;

int length_field(const QByteArray& b)
{
    // The casts keep bytes from 0x80 up from being sign-extended: 00 90 gives 144.
    return (static_cast<quint8>(b.at(4)) << 8) | static_cast<quint8>(b.at(5));
}

bool is_marker(const QByteArray& pdu)
{
    // The size test also turns away the empty request that stands for a reply with nothing queued.
    if (pdu.size() < 6 || static_cast<quint8>(pdu.at(1)) != 4 || pdu.at(2) != 0 || pdu.at(3) != 0 || pdu.at(4) != 0)
        return false;
    const int count = static_cast<quint8>(pdu.at(5));
    return count == 1 || count == 3 || count == 5 || count == 7;
}

} // namespace

LineProxy::LineProxy()
{
    QObject::connect(&server_, &QTcpServer::newConnection, [this] { accept(); });
}

LineProxy::~LineProxy()
{
    server_.close();
    // The handlers capture this, and a socket can still signal while members are being destroyed,
    // so they are cut off first.
    if (program_)
        program_->disconnect();
    if (simulator_)
        simulator_->disconnect();
}

quint16 LineProxy::start(quint16 upstream_port, const ProxyHabits& habits)
{
    habits_ = habits;
    upstream_port_ = upstream_port;
    if (upstream_port == 0 || !server_.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server_.serverPort();
}

void LineProxy::accept()
{
    QTcpSocket* next = server_.nextPendingConnection();
    if (!next)
        return;
    program_.reset(next);
    // The server made the socket its child; clearing the parent leaves the unique_ptr as sole
    // owner.
    program_->setParent(nullptr);
    simulator_ = std::make_unique<QTcpSocket>();
    simulator_->connectToHost(QHostAddress::LocalHost, upstream_port_);
    simulator_->waitForConnected(kDialMs);
    // A half frame or an unanswered request left from the previous connection would pair the new
    // replies with the wrong requests.
    from_program_.clear();
    from_simulator_.clear();
    unanswered_.clear();
    QObject::connect(program_.get(), &QTcpSocket::readyRead, [this] { from_program(); });
    QObject::connect(simulator_.get(), &QTcpSocket::readyRead, [this] { from_simulator(); });
    QObject::connect(program_.get(), &QTcpSocket::disconnected, [this] {
        if (simulator_)
            simulator_->disconnectFromHost();
    });
    // Bytes that arrived before readyRead was connected would not be signalled again, so they are
    // fetched here.
    from_program();
}

// Requests are a header, the PDU and the link's trailing 0x00: each is noted
// and passed on as it came.
void LineProxy::from_program()
{
    const QByteArray bytes = program_->readAll();
    if (simulator_)
        simulator_->write(bytes);
    from_program_ += bytes;
    while (from_program_.size() >= kHeader) {
        // The extra 1 is the trailing 0x00, which the length does not count: a read request with
        // length 6 takes 13 bytes and yields a PDU of 6.
        const int whole = kHeader + length_field(from_program_) + 1;
        if (from_program_.size() < whole)
            break;
        const QByteArray pdu = from_program_.mid(kHeader, whole - kHeader - 1);
        requests.append(pdu);
        unanswered_.append(pdu);
        from_program_.remove(0, whole);
    }
}

void LineProxy::from_simulator()
{
    from_simulator_ += simulator_->readAll();
    while (from_simulator_.size() >= kHeader) {
        const int whole = kHeader + length_field(from_simulator_);
        if (from_simulator_.size() < whole)
            break;
        const QByteArray frame = from_simulator_.left(whole);
        from_simulator_.remove(0, whole);
        deliver(frame, unanswered_.isEmpty() ? QByteArray() : unanswered_.takeFirst());
    }
}

void LineProxy::deliver(QByteArray frame, const QByteArray& request)
{
    // The exception keeps the first four bytes and the unit id; 0003 is the new length and 84 is
    // function 4 with its error bit set.
    if (habits_.refuse_markers && is_marker(request))
        frame = frame.left(4) + QByteArray::fromHex("0003") + frame.mid(kHeader, 1) + QByteArray::fromHex("8402");
    if (habits_.reply_id >= 0) {
        // High byte first: 0x0102 is sent as 01 02.
        frame[0] = static_cast<char>(habits_.reply_id >> 8);
        frame[1] = static_cast<char>(habits_.reply_id);
    }
    if (!program_)
        return;
    program_->write(frame);
    program_->flush();
    if (habits_.repeat_ms == 0) {
        program_->write(frame);
        program_->flush();
    } else if (habits_.repeat_ms > 0) {
        // As the timer's context object the socket cancels the late copy when it is deleted; the
        // state check covers one that is merely closed.
        QTcpSocket* to = program_.get();
        QTimer::singleShot(habits_.repeat_ms, to, [to, frame] {
            if (to->state() == QAbstractSocket::ConnectedState)
                to->write(frame);
        });
    }
}
