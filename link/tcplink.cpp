#include "link/tcplink.h"

#include "core/messages.h"
#include "core/programlog.h"
#include "core/services.h"
#include "core/wait.h"
#include "link/linkports.h"
#include "link/modbusframe.h"
#include "link/richieste.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <utility>

std::array<quint8, kBufferModbusSize> buffer_modbus{};
int lunghezza_frame = 0;
bool TCP_last_query = false;
bool attesa_risposta = false;
int TCP_timeout_tick = 0;
int TCP_timeout = 3;
qint32 contatore_query = 0;
bool connesso_TCP = false;
bool connessione_aperta = false;
int tipo_connessione = 0;
int log_enable = 0;
QByteArray tcp_reply_pending;
ReplyExpectation tcp_reply_expected;

namespace {

// connetti_TCP is running the log-in on a connected socket.
bool tcp_log_in_running = false;
// Links begun so far.
quint64 tcp_links_begun = 0;

// The longest reply frame: the header and the largest length field.
constexpr qsizetype kMaxReplyFrame = kMbapHeaderBytes + kMaxReplyLength;

struct Winsock1Connections {
    QMetaObject::Connection data_arrival;
    QMetaObject::Connection peer_close;
    QMetaObject::Connection state;
};
Winsock1Connections winsock1_connections;

QTcpSocket* socket()
{
    return link_ports.Winsock1;
}

bool socket_connected()
{
    return socket() && socket()->state() == QAbstractSocket::ConnectedState;
}

bool socket_closed()
{
    return !socket() || socket()->state() == QAbstractSocket::UnconnectedState;
}

void set_timer2(bool on)
{
    if (link_ports.Timer2)
        link_ports.Timer2->set_enabled(on);
}

// The wait for a reply ends on Timer2; this deadline only guards against a
// Timer2 that never ticks.
int reply_wait_deadline_ms()
{
    return (std::clamp(TCP_timeout, 1, 10) + 3) * kTimer2IntervalMs;
}

// The task suspended in the request's wait, and the number of that wait.
// Plain values: a frame destroyed while it waits takes itself off here.
struct ReplyWaiter {
    std::coroutine_handle<> task;
    quint64 wait = 0;
};
ReplyWaiter reply_waiter;
quint64 reply_waits = 0;

bool reply_wait_over()
{
    return !socket_connected() || TCP_last_query || !attesa_risposta;
}

// Goes on with the task of that wait, if it still waits there.
void resume_reply_waiter(quint64 wait)
{
    if (!reply_waiter.task || reply_waiter.wait != wait)
        return;
    const std::coroutine_handle<> task = std::exchange(reply_waiter, {}).task;
    const PollStep step;
    task.resume();
}

// Called whenever something that ends a request's wait has happened (a
// reply, Timer2's time-out, the socket leaving the connected state). The
// task goes on from the event loop, not on top of the handler that ended
// its wait (a close may still be under way there).
void reply_wait_may_end()
{
    if (!reply_waiter.task || !reply_wait_over())
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        resume_reply_waiter(reply_waiter.wait);
        return;
    }
    QTimer::singleShot(0, app, [wait = reply_waiter.wait] { resume_reply_waiter(wait); });
}

// The wait of one sent request.
class ReplyWait {
public:
    ReplyWait() = default;
    ReplyWait(const ReplyWait&) = delete;
    ReplyWait& operator=(const ReplyWait&) = delete;
    // A task dropped while it waits (the program's end, a caller's
    // deadline) ends its request here: no wait is left open behind it.
    ~ReplyWait()
    {
        if (wait_ == 0 || reply_waiter.wait != wait_)
            return;
        reply_waiter = {};
        attesa_risposta = false;
        set_timer2(false);
    }
    bool await_ready() const { return reply_wait_over(); }
    void await_suspend(std::coroutine_handle<> task)
    {
        wait_ = ++reply_waits;
        reply_waiter = {task, wait_};
        // Timer2 ends the wait; this deadline only guards against a Timer2
        // that never ticks.
        if (QCoreApplication* app = QCoreApplication::instance())
            QTimer::singleShot(reply_wait_deadline_ms(), app, [wait = wait_] {
                if (reply_waiter.wait != wait)
                    return;
                attesa_risposta = false;
                resume_reply_waiter(wait);
            });
    }
    void await_resume() const {}

private:
    quint64 wait_ = 0;
};

// Closes the socket and waits until it is closed. A connection still being
// set up is dropped at once (a plain close would wait for it to complete).
void close_Winsock1()
{
    if (socket_closed())
        return;
    if (!socket_connected()) {
        socket()->abort();
        return;
    }
    socket()->close();
    wait_until(socket_closed, kConnectWaitMs);
    if (!socket_closed())
        socket()->abort();
}

// The port text as a TCP port, 0 when it is not one.
quint16 port_number(const QString& port_text)
{
    bool ok = false;
    const int port = port_text.trimmed().toInt(&ok);
    return ok && port >= 1 && port <= 65535 ? static_cast<quint16>(port) : 0;
}

void connection_failed()
{
    connesso_TCP = false;
    connessione_aperta = false;
    set_status_panel(2, messaggio(7));
    append_trace(QStringLiteral("Error can't connect to Vormex\r\n"));
}

void logged_in()
{
    if (link_ports.Connect)
        link_ports.Connect->set_command1_caption(QStringLiteral("Close"));
    set_status_panel(3, QStringLiteral("Board OK"));
    if (link_ports.Timer1)
        link_ports.Timer1->set_enabled(true);
    if (tcp_link_hooks.abilita_menu_connessione)
        tcp_link_hooks.abilita_menu_connessione(true);
    richieste_query[0][14] = 1;
    richieste_query[0][26] = 1;
    contatore_query = 0;
}

void count_query()
{
    contatore_query = contatore_query > kQueryCounterLimit ? 1 : contatore_query + 1;
    set_status_panel(5, QStringLiteral("Query:%1").arg(contatore_query));
}

// Judges the reply bytes gathered so far; a complete or hopeless frame ends
// the wait. Bytes after a complete frame are dropped with it.
void take_reply()
{
    const ReplyVerdict verdict = check_reply(tcp_reply_pending, tcp_reply_expected);
    if (verdict == ReplyVerdict::need_more)
        return;
    const int length = reply_length_field(tcp_reply_pending);
    if (verdict != ReplyVerdict::bad_length)
        lunghezza_frame = length;
    if (tcp_reply_pending.size() > 8)
        set_status_panel(6,
                         QStringLiteral("Len:%1 %2").arg(length).arg(static_cast<quint8>(tcp_reply_pending.at(8)) + 3));
    TCP_last_query = verdict == ReplyVerdict::accepted;
    if (TCP_last_query) {
        const char* pdu = tcp_reply_pending.constData() + kMbapHeaderBytes;
        std::copy(pdu, pdu + length, buffer_modbus.begin());
        if (log_enable == 1)
            append_trace(rx_trace_line(QByteArray::fromRawData(pdu, length)));
    }
    tcp_reply_pending.resize(0);
    set_timer2(false);
    attesa_risposta = false;
}

// Drops what the socket holds, without reading it into a buffer of its own.
void drop_received()
{
    if (socket() && socket()->isOpen() && socket()->bytesAvailable() > 0)
        socket()->skip(socket()->bytesAvailable());
}

// Gathers what has arrived behind the bytes already pending, up to one whole
// frame of the largest size; anything beyond that cannot belong to the frame
// and is dropped.
void gather_received()
{
    QTcpSocket* s = socket();
    if (!s || !s->isOpen())
        return;
    const qint64 available = s->bytesAvailable();
    const qsizetype before = tcp_reply_pending.size();
    const qint64 take = std::min<qint64>(available, kMaxReplyFrame - before);
    if (take > 0) {
        tcp_reply_pending.resize(before + take);
        const qint64 got = s->read(tcp_reply_pending.data() + before, take);
        tcp_reply_pending.resize(before + std::max<qint64>(got, 0));
    }
    drop_received();
}

} // namespace

void reset_tcp_link_state()
{
    buffer_modbus.fill(0);
    lunghezza_frame = 0;
    TCP_last_query = false;
    attesa_risposta = false;
    TCP_timeout_tick = 0;
    TCP_timeout = 3;
    contatore_query = 0;
    connesso_TCP = false;
    connessione_aperta = false;
    tcp_log_in_running = false;
    tipo_connessione = 0;
    log_enable = 0;
    tcp_reply_pending.clear();
    tcp_reply_expected = {};
    reply_waiter = {};
}

void attach_Winsock1(QTcpSocket* s)
{
    QObject::disconnect(winsock1_connections.data_arrival);
    QObject::disconnect(winsock1_connections.peer_close);
    QObject::disconnect(winsock1_connections.state);
    link_ports.Winsock1 = s;
    if (!s)
        return;
    winsock1_connections.state = QObject::connect(s, &QAbstractSocket::stateChanged, s, [] { reply_wait_may_end(); });
    winsock1_connections.data_arrival = QObject::connect(s, &QTcpSocket::readyRead, s, &Winsock1_DataArrival);
    winsock1_connections.peer_close =
        QObject::connect(s, &QAbstractSocket::errorOccurred, s, [](QAbstractSocket::SocketError error) {
            if (error == QAbstractSocket::RemoteHostClosedError)
                Winsock1_Close();
        });
}

void connetti_TCP(const QString& port_text, const QString& host_text)
{
    if (tipo_connessione == 0 && connessione_aperta) {
        append_trace(QStringLiteral("Error connection already open by COM\r\n"));
        return;
    }
    if (!socket())
        return;
    if (!socket_closed()) {
        close_Winsock1();
        write_log_program(QStringLiteral("connetti_TCP() Connection closed"));
        run_closed_connection();
        return;
    }
    const quint16 port = port_number(port_text);
    if (port == 0) {
        connection_failed();
        return;
    }
    ++tcp_links_begun;
    socket()->connectToHost(host_text, port);
    // A refused or failed attempt falls back to closed at once; one still
    // connecting after the wait stays half-open until the next call closes it.
    wait_until([] { return socket_connected() || socket_closed(); }, kConnectWaitMs);
    if (socket_closed() && socket()->error() == QAbstractSocket::HostNotFoundError) {
        notifier().message(socket()->errorString());
        return;
    }
    if (link_ports.Timer2)
        link_ports.Timer2->set_interval(kTimer2IntervalMs);
    if (!socket_connected()) {
        connection_failed();
        return;
    }
    connessione_aperta = true;
    tipo_connessione = 1;
    set_status_panel(2, messaggio(6));
    // The link counts as connected only once the log-in has filled the
    // identity record: the log-in waits for the controller while window
    // ticks run, and a tick that found the link up would work on the
    // identity of the link before (or of none).
    tcp_log_in_running = true;
    const bool logged = tcp_link_hooks.GET_Slave_ID && tcp_link_hooks.GET_Slave_ID(1);
    tcp_log_in_running = false;
    if (logged && connessione_aperta && socket_connected()) {
        connesso_TCP = true;
        logged_in();
        return;
    }
    close_Winsock1();
    connesso_TCP = false;
    connessione_aperta = false;
}

bool link_open_for_log_in()
{
    return connesso_TCP || (tcp_log_in_running && connessione_aperta);
}

bool tcp_socket_connected()
{
    return socket_connected();
}

quint64 tcp_link_number()
{
    return tcp_links_begun;
}

Task<void> MB_query(int unit, int fc, int start, int value)
{
    TCP_last_query = false;
    buffer_modbus[0] = static_cast<quint8>(unit);
    buffer_modbus[1] = static_cast<quint8>(fc);
    buffer_modbus[2] = static_cast<quint8>(start >> 8);
    buffer_modbus[3] = static_cast<quint8>(start);
    if (fc == 5) {
        buffer_modbus[4] = value != 0 ? 0xFF : 0x00;
        buffer_modbus[5] = 0x00;
    } else {
        buffer_modbus[4] = static_cast<quint8>(value >> 8);
        buffer_modbus[5] = static_cast<quint8>(value);
    }
    lunghezza_frame = 6;
    if (!connesso_TCP)
        co_return;
    co_await Send_and_receive_CDM();
}

int reply_wait_limit_ms()
{
    return reply_wait_deadline_ms();
}

bool reply_wait_suspended()
{
    return static_cast<bool>(reply_waiter.task);
}

void svuota_buffer_RX()
{
    if (tipo_connessione != 1)
        return;
    if (!socket_connected()) {
        write_log_program(QStringLiteral("svuota_buffer_RX() Connection closed"));
        run_closed_connection();
        return;
    }
    // What has come since the last request belongs to none: it is dropped
    // as it stands, without waiting for more.
    drop_received();
    tcp_reply_pending.resize(0);
}

void aggiungi_MBAP()
{
    lunghezza_frame = std::clamp(lunghezza_frame, 0, kBufferModbusSize - kMbapHeaderBytes);
    std::copy_backward(buffer_modbus.begin(), buffer_modbus.begin() + lunghezza_frame,
                       buffer_modbus.begin() + lunghezza_frame + kMbapHeaderBytes);
    buffer_modbus[0] = 0;
    buffer_modbus[1] = 0;
    buffer_modbus[2] = 0;
    buffer_modbus[3] = 0;
    buffer_modbus[4] = static_cast<quint8>(lunghezza_frame >> 8);
    buffer_modbus[5] = static_cast<quint8>(lunghezza_frame);
    lunghezza_frame += kMbapHeaderBytes;
    if (log_enable == 1)
        append_trace(tx_trace_line(
            QByteArray::fromRawData(reinterpret_cast<const char*>(buffer_modbus.data()), lunghezza_frame)));
}

Task<void> Send_and_receive_CDM()
{
    svuota_buffer_RX();
    if (tipo_connessione == 1)
        aggiungi_MBAP();
    attesa_risposta = true;
    TCP_timeout_tick = 0;
    set_timer2(true);
    if (tipo_connessione == 1 && socket_connected()) {
        TCP_last_query = false;
        const char* frame = reinterpret_cast<const char*>(buffer_modbus.data());
        tcp_reply_expected = expected_reply(
            QByteArray::fromRawData(frame + kMbapHeaderBytes, std::max(lunghezza_frame - kMbapHeaderBytes, 0)));
        tcp_reply_pending.resize(0);
        tcp_reply_pending.reserve(kMaxReplyFrame);
        // The controller expects one 0x00 after every request, outside the length field.
        std::array<char, kBufferModbusSize + 1> out;
        std::copy(frame, frame + lunghezza_frame, out.begin());
        out[static_cast<size_t>(lunghezza_frame)] = '\0';
        socket()->write(out.data(), lunghezza_frame + 1);
        socket()->flush();
        co_await ReplyWait{};
    } else if (tipo_connessione == 1) {
        set_timer2(false);
        attesa_risposta = false;
        write_log_program(QStringLiteral("Send_and_receive_CDM() Connection closed"));
        run_closed_connection();
    }
    count_query();
    set_timer2(false);
    attesa_risposta = false;
}

void riempi_buffer(quint8 value)
{
    std::fill(buffer_modbus.begin(), buffer_modbus.end() - 1, value);
}

void Winsock1_DataArrival()
{
    if (!socket() || !socket()->isOpen())
        return;
    gather_received();
    if (attesa_risposta)
        take_reply();
    else
        tcp_reply_pending.resize(0);
    reply_wait_may_end();
}

void Winsock1_Close()
{
    write_log_program(QStringLiteral("Winsock1_Close() Connection close by remote (Vormex)"));
    run_closed_connection();
    if (socket())
        socket()->close();
}

void Timer2_Timer()
{
    ++TCP_timeout_tick;
    if (TCP_timeout_tick > TCP_timeout) {
        attesa_risposta = false;
        TCP_timeout_tick = 0;
        set_timer2(false);
        reply_wait_may_end();
    }
}
