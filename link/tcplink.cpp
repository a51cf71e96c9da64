#include "link/tcplink.h"

#include "core/messages.h"
#include "core/programlog.h"
#include "core/services.h"
#include "core/wait.h"
#include "link/linkports.h"
#include "link/modbusframe.h"
#include "link/refusedrequest.h"
#include "link/richieste.h"

#include <QCoreApplication>
#include <QElapsedTimer>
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
// connetti_TCP is setting a link up: from the connection's start to the end
// of its log-in.
bool tcp_link_starting = false;
// Links begun so far.
quint64 tcp_links_begun = 0;

// Whether the controller sends each request's transaction id back in its
// reply: learnt from the log-in's reply.
enum class IdEcho {
    unknown,
    echoed, // every request carries its own id, a reply with another is dropped
    zero,   // the controller answers 0 whatever it is sent: requests carry 0
};

// What the link knows about the replies it waits for. A new link starts
// afresh.
struct TransactionState {
    IdEcho echo = IdEcho::unknown;
    // Id of the last request sent on this link.
    quint16 last_id = 0;
    // Id of the link's first log-in request, 0 before it.
    quint16 first_log_in_id = 0;
    // Log-in requests sent on this link.
    int log_in_requests = 0;
    // When the request in flight went out, and whether a reply (taken or
    // refused) ended its wait.
    QElapsedTimer sent;
    bool answered = false;
    // Without ids to tell replies apart, a link whose request timed out or
    // whose frame was refused is out of step: a late reply may still come.
    // Until a marker request has been answered nothing from it is data.
    bool in_step = true;
    // The request in flight is a marker: only its own answer ends its wait.
    bool marker = false;
    // Markers sent on this link: each reads another count of registers, so
    // the answer of one that timed out is not taken for the next one's.
    quint32 markers = 0;
};
TransactionState transactions;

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
void resume_waiter(ReplyWaiter& waiter, quint64 wait)
{
    if (!waiter.task || waiter.wait != wait)
        return;
    const std::coroutine_handle<> task = std::exchange(waiter, {}).task;
    const PollStep step;
    task.resume();
}

void resume_reply_waiter(quint64 wait)
{
    resume_waiter(reply_waiter, wait);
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

// The unit id of the controller's requests.
constexpr quint8 kControllerUnitId = 1;
// The markers: reads of the first input registers in counts that no block
// of the controller is read with (its analogue inputs take 8 or 12, its
// outputs 2), so no other request's answer looks like theirs, and each
// marker's answer differs from the three markers' before it.
constexpr quint8 kMarkerFunctionCode = 4;
constexpr quint8 kMarkerCounts[] = {1, 3, 5, 7};
// Markers one request sends at most while they go unanswered; the next
// request starts them again.
constexpr int kMarkersPerRequest = 3;

// Something came or failed to come that a late reply may follow: on a link
// whose replies carry no ids, nothing is data until the marker is answered.
// The log-in's own attempts are all alike and need no marker between them.
void out_of_step()
{
    if (transactions.echo == IdEcho::zero && !tcp_log_in_running)
        transactions.in_step = false;
}

// A request that got no reply in time: its reply may still come.
void request_timed_out()
{
    out_of_step();
}

// The id the next request carries: its own on a link that is not known to
// answer 0, never 0 itself.
quint16 next_transaction_id()
{
    if (transactions.echo == IdEcho::zero)
        return 0;
    transactions.last_id = transactions.last_id == 0xFFFF ? 1 : static_cast<quint16>(transactions.last_id + 1);
    return transactions.last_id;
}

// The ids the reply to the request just built may carry. During the log-in
// the controller's habit is not known yet: a reply to any of the link's
// log-in requests (they are all alike) or one with id 0 is taken.
void expect_transaction(ReplyExpectation& expected, bool log_in_request)
{
    const int id = transactions.last_id;
    switch (transactions.echo) {
    case IdEcho::echoed:
        expected.first_id = id;
        expected.last_id = id;
        return;
    case IdEcho::zero:
        expected.first_id = 0;
        expected.last_id = 0;
        return;
    case IdEcho::unknown:
        expected.first_id = log_in_request && transactions.first_log_in_id != 0 ? transactions.first_log_in_id : id;
        expected.last_id = id;
        expected.zero_id_too = true;
        return;
    }
}

// The log-in's reply tells whether the controller echoes the ids. One that
// answers 0 may still answer an earlier log-in attempt that timed out: the
// link starts out of step, and its first request is the marker.
void learn_id_echo(int reply_id)
{
    if (!tcp_log_in_running || transactions.echo != IdEcho::unknown)
        return;
    if (reply_id != 0) {
        transactions.echo = IdEcho::echoed;
        return;
    }
    transactions.echo = IdEcho::zero;
    transactions.in_step = transactions.log_in_requests <= 1;
}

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

// Status-bar panel 4 tells the link's own state after every request: its
// reply taken, or none in time. A refusal is the controller's answer and
// leaves the panel as it was.
void show_link_state()
{
    if (transactions.answered && !TCP_last_query)
        return;
    set_status_panel(4, TCP_last_query ? QStringLiteral("Modbus OK") : QStringLiteral("Modbus Connection ERR"));
}

void count_query()
{
    contatore_query = contatore_query > kQueryCounterLimit ? 1 : contatore_query + 1;
    set_status_panel(5, QStringLiteral("Query:%1").arg(contatore_query));
}

// Judges the frame that ends the wait of the request in flight.
void judge_reply(const QByteArray& frame)
{
    const ReplyVerdict verdict = check_reply(frame, tcp_reply_expected);
    const int length = reply_length_field(frame);
    if (verdict != ReplyVerdict::bad_length)
        lunghezza_frame = length;
    if (frame.size() > 8)
        set_status_panel(6, QStringLiteral("Len:%1 %2").arg(length).arg(static_cast<quint8>(frame.at(8)) + 3));
    TCP_last_query = verdict == ReplyVerdict::accepted;
    transactions.answered = true;
    if (verdict == ReplyVerdict::exception) // the request still stands after the MBAP header
        annota_richiesta_rifiutata(buffer_modbus[7], (buffer_modbus[8] << 8) | buffer_modbus[9],
                                   static_cast<quint8>(frame.at(8)));
    if (!TCP_last_query)
        out_of_step();
    if (TCP_last_query) {
        const char* pdu = frame.constData() + kMbapHeaderBytes;
        std::copy(pdu, pdu + length, buffer_modbus.begin());
        if (log_enable == 1)
            append_trace(rx_trace_line(QByteArray::fromRawData(pdu, length)));
        learn_id_echo(reply_transaction_id(frame));
    }
    set_timer2(false);
    attesa_risposta = false;
}

// A whole frame that no request takes: a late reply, or another request's.
// Without ids it may be the reply the next request would wait for.
void drop_frame(const QByteArray& frame)
{
    if (log_enable == 1)
        append_trace(dropped_trace_line(frame));
    out_of_step();
}

// Bytes that begin no frame, traced as they are dropped.
void drop_bytes(const QByteArray& bytes)
{
    if (!bytes.isEmpty() && log_enable == 1)
        append_trace(dropped_bytes_trace_line(bytes));
}

// Takes the whole frames gathered so far off the front of the pending bytes.
// Bytes that cannot begin a frame (stray bytes between frames, a header of
// another protocol or with a length no reply has) are dropped until a header
// that can be one. The reply of the request in flight ends its wait, and what
// follows it is dropped with it; any other frame (the late reply of a request
// that timed out, one that came when nothing waited, anything before the
// marker's answer) is dropped and the wait goes on.
void take_frames(bool awaiting)
{
    QByteArray skipped;
    while (tcp_reply_pending.size() >= kMbapHeaderBytes) {
        if (!frame_header_usable(tcp_reply_pending)) {
            skipped.append(tcp_reply_pending.front());
            tcp_reply_pending.remove(0, 1);
            continue;
        }
        const qsizetype size = reply_frame_size(tcp_reply_pending);
        if (tcp_reply_pending.size() < size)
            break;
        drop_bytes(std::exchange(skipped, {}));
        const QByteArray frame = tcp_reply_pending.left(size);
        tcp_reply_pending.remove(0, size);
        const ReplyVerdict verdict = awaiting ? check_reply(frame, tcp_reply_expected) : ReplyVerdict::other_transaction;
        if (verdict == ReplyVerdict::other_transaction ||
            (transactions.marker && verdict != ReplyVerdict::accepted)) {
            drop_frame(frame);
            continue;
        }
        judge_reply(frame);
        drop_bytes(std::exchange(tcp_reply_pending, {}));
        return;
    }
    drop_bytes(skipped);
}

// Gathers what has arrived behind the bytes already pending.
void gather_received()
{
    QTcpSocket* s = socket();
    if (!s || !s->isOpen())
        return;
    if (s->bytesAvailable() > 0)
        tcp_reply_pending.append(s->readAll());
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
    tcp_link_starting = false;
    transactions = {};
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
    winsock1_connections.state =
        QObject::connect(s, &QAbstractSocket::stateChanged, s, [] { reply_wait_may_end(); });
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
    transactions = {};
    tcp_reply_pending.resize(0);
    // From here to the end of the log-in the link is being set up: nothing
    // that ends with the link before (its poll cycle, its tick) closes it.
    tcp_link_starting = true;
    const struct StartingEnds {
        ~StartingEnds() { tcp_link_starting = false; }
    } starting_ends;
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

bool tcp_link_being_set_up()
{
    return tcp_link_starting;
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

namespace {

// The link is still counted open: a close that finds it so runs
// closed_connection; once that has run, later finds of the same loss do not.
bool link_counted_open()
{
    return connesso_TCP || connessione_aperta;
}

} // namespace

void svuota_buffer_RX()
{
    if (tipo_connessione != 1)
        return;
    if (!socket_connected()) {
        if (!link_counted_open())
            return;
        write_log_program(QStringLiteral("svuota_buffer_RX() Connection closed"));
        run_closed_connection();
        return;
    }
    // What has come since the last request belongs to none: its whole frames
    // are dropped, without waiting for more. A frame still arriving is kept
    // to be dropped whole when its id says whose it is; without ids nothing
    // could tell it from the next reply: it goes too, and the link is out of
    // step. Fewer bytes than a header are kept: they begin no frame yet.
    gather_received();
    take_frames(false);
    if (transactions.echo != IdEcho::echoed && tcp_reply_pending.size() >= kMbapHeaderBytes) {
        drop_bytes(std::exchange(tcp_reply_pending, {}));
        out_of_step();
    }
}

void aggiungi_MBAP()
{
    lunghezza_frame = std::clamp(lunghezza_frame, 0, kBufferModbusSize - kMbapHeaderBytes);
    std::copy_backward(buffer_modbus.begin(), buffer_modbus.begin() + lunghezza_frame,
                       buffer_modbus.begin() + lunghezza_frame + kMbapHeaderBytes);
    const quint16 id = next_transaction_id();
    buffer_modbus[0] = static_cast<quint8>(id >> 8);
    buffer_modbus[1] = static_cast<quint8>(id);
    buffer_modbus[2] = 0;
    buffer_modbus[3] = 0;
    buffer_modbus[4] = static_cast<quint8>(lunghezza_frame >> 8);
    buffer_modbus[5] = static_cast<quint8>(lunghezza_frame);
    lunghezza_frame += kMbapHeaderBytes;
    if (log_enable == 1)
        append_trace(tx_trace_line(
            QByteArray::fromRawData(reinterpret_cast<const char*>(buffer_modbus.data()), lunghezza_frame)));
}

namespace {

// Sends the PDU standing in buffer_modbus and waits for its reply.
Task<void> send_and_wait()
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
        const QByteArray pdu =
            QByteArray::fromRawData(frame + kMbapHeaderBytes, std::max(lunghezza_frame - kMbapHeaderBytes, 0));
        tcp_reply_expected = expected_reply(pdu);
        const bool log_in_request = pdu.size() > 1 && static_cast<quint8>(pdu.at(1)) == kLoginFunctionCode;
        if (log_in_request && ++transactions.log_in_requests == 1)
            transactions.first_log_in_id = transactions.last_id;
        expect_transaction(tcp_reply_expected, log_in_request);
        tcp_reply_pending.reserve(kMaxReplyFrame);
        transactions.sent.start();
        transactions.answered = false;
        // The controller expects one 0x00 after every request, outside the length field.
        std::array<char, kBufferModbusSize + 1> out;
        std::copy(frame, frame + lunghezza_frame, out.begin());
        out[static_cast<size_t>(lunghezza_frame)] = '\0';
        socket()->write(out.data(), lunghezza_frame + 1);
        socket()->flush();
        co_await ReplyWait{};
        // Neither answered nor ended by the link's close: it timed out.
        if (!transactions.answered && socket_connected())
            request_timed_out();
        if (transactions.answered || socket_connected())
            show_link_state();
    } else if (tipo_connessione == 1) {
        set_timer2(false);
        attesa_risposta = false;
        if (link_counted_open()) {
            write_log_program(QStringLiteral("Send_and_receive_CDM() Connection closed"));
            run_closed_connection();
        }
    }
    count_query();
    set_timer2(false);
    attesa_risposta = false;
}

// Brings a link out of step back into step: a marker goes out, and
// everything before its answer is dropped; while it goes unanswered the next
// marker follows. The controller answers in order, so a marker's answer
// means every late reply has come and gone. True once one has been answered;
// the request standing in buffer_modbus is kept.
Task<bool> send_markers()
{
    const std::array<quint8, kBufferModbusSize> request = buffer_modbus;
    const int request_length = lunghezza_frame;
    const struct MarkerEnds {
        ~MarkerEnds() { transactions.marker = false; }
    } marker_ends;
    for (int k = 0; k < kMarkersPerRequest && !transactions.in_step && socket_connected() && !program_ending(); ++k) {
        const quint8 count = kMarkerCounts[transactions.markers++ % std::size(kMarkerCounts)];
        const quint8 marker[] = {kControllerUnitId, kMarkerFunctionCode, 0, 0, 0, count};
        std::copy(std::begin(marker), std::end(marker), buffer_modbus.begin());
        lunghezza_frame = static_cast<int>(std::size(marker));
        transactions.marker = true;
        co_await send_and_wait();
        transactions.marker = false;
        if (TCP_last_query)
            transactions.in_step = true;
    }
    buffer_modbus = request;
    lunghezza_frame = request_length;
    TCP_last_query = false;
    co_return transactions.in_step;
}

} // namespace

Task<void> Send_and_receive_CDM()
{
    // Without ids, nothing is taken as an answer until the link is in step:
    // the request goes out only once the marker has been answered, and the
    // next request tries the marker again when it is not.
    if (tipo_connessione == 1 && !transactions.in_step && !tcp_log_in_running && socket_connected()) {
        const bool in_step = co_await send_markers();
        if (!in_step) {
            TCP_last_query = false;
            co_return;
        }
    }
    co_await send_and_wait();
}

bool tcp_link_in_step()
{
    return transactions.echo != IdEcho::unknown && transactions.in_step && !transactions.marker;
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
    take_frames(attesa_risposta);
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
