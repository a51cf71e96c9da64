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
#include <deque>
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
// reply: learnt from the log-in's reply and the first reply after it.
enum class IdEcho {
    unknown,
    // The log-in's reply carried the id of one of its requests: an echo, or
    // a controller that answers one fixed id. The next reply tells.
    unproven,
    echoed, // every request carries its own id, a reply with another is dropped
    // Any other habit (0, or a fixed id, whatever it is sent): the ids tell
    // nothing, requests carry 0, and the line is served as one without ids.
    none,
};

// A frame seen on a line without ids: its bytes from the unit id on, and the
// request it was taken for (none when it was dropped).
struct TakenReply {
    QByteArray request;
    QByteArray pdu;
    qint64 at_ms = 0;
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
    // Markers sent on this link: each differs from the ones before it, so
    // the answer of one that timed out is not taken for the next one's.
    quint32 markers = 0;
    // The function code of the marker in flight.
    quint8 marker_code = 0;
    // The controller refuses the marker reads: their refusals are all alike,
    // so the markers that follow use function codes of their own.
    bool read_markers_refused = false;
    // The id the log-in's reply carried, while the habit is unproven.
    int log_in_reply_id = -1;
    // The request in flight (its PDU), what its wait ended on, and whether
    // the controller refused it.
    QByteArray request;
    ReplyVerdict verdict = ReplyVerdict::need_more;
    QByteArray taken;
    bool refused = false;
    // Without ids: the replies taken lately, so that a copy of one of them is
    // not taken for another request's answer.
    QElapsedTimer clock;
    std::deque<TakenReply> recent;
    // The line has sent a copy of a reply while in step.
    bool repeats = false;
    // On a line not yet seen to repeat, the answer taken for the request in
    // flight is like a reply taken lately for another request: it stands
    // only once a marker has been answered behind it.
    bool held = false;
    // On a line that repeats, the answer of the request in flight may have
    // been a copy: its wait ended without taking it.
    bool doubt = false;
    QByteArray doubted_pdu;
    // The request is sent again after a marker, and its first answer taken.
    bool confirming = false;
    // While the marker behind an answer waits, a frame that could answer the
    // request and differs from the one taken is watched for.
    bool watching = false;
    ReplyExpectation watched_expectation;
    QByteArray watched_pdu;
    bool conflict = false;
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
// For a controller that refuses those reads: read-only function codes that
// no request of the program uses, so their answer or their refusal (the code
// with 0x80 added) is the marker's own and differs from the three before it.
constexpr quint8 kOwnMarkerCodes[] = {7, 11, 24, 43};
// How long a reply taken on a line without ids is kept to tell its copies.
constexpr qint64 kRecentReplyMs = 5000;
constexpr size_t kRecentReplies = 64;
// Markers one request sends at most while they go unanswered; the next
// request starts them again.
constexpr int kMarkersPerRequest = 3;

// Something came or failed to come that a late reply may follow: on a link
// whose replies carry no ids, nothing is data until the marker is answered.
// The log-in's own attempts are all alike and need no marker between them.
void out_of_step()
{
    if (transactions.echo != IdEcho::echoed && !tcp_log_in_running)
        transactions.in_step = false;
}

bool without_ids()
{
    return transactions.echo == IdEcho::none;
}

qint64 link_clock_ms()
{
    if (!transactions.clock.isValid())
        transactions.clock.start();
    return transactions.clock.elapsed();
}

// The reply taken lately whose bytes are pdu's, or none.
const TakenReply* recent_like(const QByteArray& pdu)
{
    const qint64 now = link_clock_ms();
    while (!transactions.recent.empty() && now - transactions.recent.front().at_ms > kRecentReplyMs)
        transactions.recent.pop_front();
    for (auto it = transactions.recent.rbegin(); it != transactions.recent.rend(); ++it)
        if (it->pdu == pdu)
            return &*it;
    return nullptr;
}

void remember_taken(const QByteArray& request, const QByteArray& pdu)
{
    if (!without_ids())
        return;
    transactions.recent.push_back({request, pdu, link_clock_ms()});
    if (transactions.recent.size() > kRecentReplies)
        transactions.recent.pop_front();
}

QByteArray pdu_of(const QByteArray& frame)
{
    return frame.mid(kMbapHeaderBytes, reply_length_field(frame));
}

// The frame answers the request in flight as to its kind: its answer or its
// refusal, whatever its bytes hold.
bool fits(const QByteArray& frame, const ReplyExpectation& expected)
{
    const ReplyVerdict verdict = check_reply(frame, expected);
    return verdict == ReplyVerdict::accepted || verdict == ReplyVerdict::exception;
}

// The frame is the echo a write request is answered with: a single write
// sent back whole, a multiple write's address and count.
bool write_echo(const QByteArray& frame, const QByteArray& request)
{
    constexpr int kEchoBytes = 6;
    if (request.size() < kEchoBytes || reply_length_field(frame) != kEchoBytes)
        return false;
    const quint8 fc = static_cast<quint8>(request.at(1));
    if (fc != 5 && fc != 6 && fc != 15 && fc != 16)
        return false;
    return pdu_of(frame) == request.left(kEchoBytes);
}

// The frame is the request's own answer: its reply, its refusal, or the echo
// of a write (which the reply check does not take as data).
bool answers(const QByteArray& frame, ReplyVerdict verdict, const QByteArray& request)
{
    return verdict == ReplyVerdict::accepted || verdict == ReplyVerdict::exception || write_echo(frame, request);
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
    if (transactions.echo == IdEcho::none)
        return 0;
    transactions.last_id = transactions.last_id == 0xFFFF ? 1 : static_cast<quint16>(transactions.last_id + 1);
    return transactions.last_id;
}

// The ids the reply to the request just built may carry: its own on a link
// that echoes them; any for the log-in (its requests are all alike, and the
// habit is learnt from its reply), while the habit is unproven
// (settle_id_habit judges the reply) and without ids. A link that has had no
// log-in takes its own id or 0.
void expect_transaction(ReplyExpectation& expected, bool log_in_request)
{
    const int id = transactions.last_id;
    const bool any = transactions.echo == IdEcho::unproven || transactions.echo == IdEcho::none ||
                     (transactions.echo == IdEcho::unknown && log_in_request);
    expected.first_id = any ? kAnyTransaction : id;
    expected.last_id = any ? kAnyTransaction : id;
    expected.zero_id_too = transactions.echo == IdEcho::unknown;
}

// The log-in's reply tells whether the controller may echo the ids: it
// carries the id of one of the log-in's requests. Any other id (0 or one it
// was never sent) is a habit without ids. Without ids the controller may
// still answer an earlier log-in attempt that timed out: the link starts out
// of step, and its first request is the marker.
void learn_id_echo(int reply_id)
{
    if (!tcp_log_in_running || transactions.echo != IdEcho::unknown)
        return;
    transactions.in_step = transactions.log_in_requests <= 1;
    if (reply_id != 0 && reply_id >= transactions.first_log_in_id && reply_id <= transactions.last_id) {
        transactions.echo = IdEcho::unproven;
        transactions.log_in_reply_id = reply_id;
        return;
    }
    transactions.echo = IdEcho::none;
}

void echo_proven()
{
    transactions.echo = IdEcho::echoed;
    transactions.in_step = true;
}

// While the habit is unproven, the first frame after the log-in settles it:
// the request's own id proves the echo, and so does the id of an earlier
// request of the link (its late reply, dropped). The log-in's reply id again
// on an answer to another request, or any id never sent, is a habit without
// ids. True when the frame is another request's.
bool settle_id_habit(const QByteArray& frame)
{
    if (transactions.echo != IdEcho::unproven)
        return false;
    const int id = reply_transaction_id(frame);
    if (id == transactions.log_in_reply_id) {
        const int fc = static_cast<quint8>(frame.at(7)) & 0x7F;
        if (fc != tcp_reply_expected.function_code)
            return true; // the log-in's reply again
        transactions.echo = IdEcho::none;
        return false;
    }
    if (id != 0 && id >= transactions.first_log_in_id && id <= transactions.last_id) {
        echo_proven();
        return id != transactions.last_id;
    }
    transactions.echo = IdEcho::none;
    return false;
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

// The controller refused the request in flight (its exception code in the
// frame taken).
void note_refusal()
{
    const QByteArray& r = transactions.request;
    if (r.size() < 4 || transactions.taken.size() <= kMbapHeaderBytes + 2)
        return;
    transactions.refused = true;
    annota_richiesta_rifiutata(static_cast<quint8>(r.at(1)), (static_cast<quint8>(r.at(2)) << 8) | static_cast<quint8>(r.at(3)),
                               static_cast<quint8>(transactions.taken.at(kMbapHeaderBytes + 2)));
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
    transactions.verdict = verdict;
    transactions.taken = frame.left(kMbapHeaderBytes + std::max(length, 0));
    const bool own_answer = answers(frame, verdict, transactions.request);
    if (own_answer)
        remember_taken(transactions.request, pdu_of(frame));
    // A refusal in doubt is noted once it stands.
    if (verdict == ReplyVerdict::exception && !transactions.held && !transactions.confirming)
        note_refusal();
    // A write's echo is its answer: the line stays in step.
    if (!own_answer)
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
// Without ids it may be the reply the next request would wait for. A copy of
// a reply taken lately is no such reply; one that comes while the line is in
// step tells that the line repeats its replies.
void drop_frame(const QByteArray& frame)
{
    if (log_enable == 1)
        append_trace(dropped_trace_line(frame));
    if (transactions.watching && fits(frame, transactions.watched_expectation) &&
        pdu_of(frame) != transactions.watched_pdu)
        transactions.conflict = true;
    if (!without_ids()) {
        out_of_step();
        return;
    }
    const QByteArray pdu = pdu_of(frame);
    const bool copy = recent_like(pdu) != nullptr;
    remember_taken(QByteArray(), pdu);
    if (copy) {
        if (transactions.in_step)
            transactions.repeats = true;
        return;
    }
    out_of_step();
}

// Ends the wait of the request in flight without taking a reply.
void end_wait_untaken()
{
    set_timer2(false);
    attesa_risposta = false;
}

// What a frame is to the marker in flight.
enum class MarkerFrame {
    answer,       // its own answer (or its refusal, for a marker of a code of its own)
    refused_read, // a refusal of a marker read: the marker's, or an earlier one's
    other,
};

MarkerFrame judge_marker_frame(const QByteArray& frame)
{
    const quint8 fc = static_cast<quint8>(frame.at(7));
    if (transactions.marker_code != kMarkerFunctionCode)
        return (fc & 0x7F) == transactions.marker_code ? MarkerFrame::answer : MarkerFrame::other;
    if (check_reply(frame, tcp_reply_expected) == ReplyVerdict::accepted)
        return MarkerFrame::answer;
    return fc == (kMarkerFunctionCode | 0x80) ? MarkerFrame::refused_read : MarkerFrame::other;
}

// A frame that comes while a marker waits. Its answer ends the wait in step;
// a refusal of a marker read ends it out of step, and the markers that follow
// use codes of their own. Anything else is dropped; while a reply is being
// confirmed, a frame that could answer its request and differs from it is
// noted.
bool take_marker_frame(const QByteArray& frame)
{
    const MarkerFrame kind = judge_marker_frame(frame);
    if (kind == MarkerFrame::other) {
        drop_frame(frame);
        return false;
    }
    if (log_enable == 1)
        append_trace(kind == MarkerFrame::answer ? rx_trace_line(pdu_of(frame)) : dropped_trace_line(frame));
    remember_taken(transactions.request, pdu_of(frame));
    transactions.answered = true;
    TCP_last_query = kind == MarkerFrame::answer;
    if (kind == MarkerFrame::refused_read)
        transactions.read_markers_refused = true;
    end_wait_untaken();
    return true;
}

// Without ids, whether a frame that answers the request in flight as to its
// kind is taken: nothing out of step; one like a reply taken lately for
// another request is held until a marker behind it is answered; once the line
// has been seen to repeat its replies, any such copy is dropped in doubt and
// the request asked again; a frame of another kind that is such a copy is
// dropped. False when the frame was dropped.
bool take_without_ids(const QByteArray& frame)
{
    if (!transactions.in_step) {
        drop_frame(frame);
        return false;
    }
    const TakenReply* like = recent_like(pdu_of(frame));
    if (!like)
        return true;
    if (!fits(frame, tcp_reply_expected) && !write_echo(frame, transactions.request)) {
        drop_frame(frame);
        return false;
    }
    // Before the line has been seen to repeat its replies, a frame in step
    // is the request's answer unless it is one taken for another request.
    if (transactions.confirming ||
        (!transactions.repeats && (like->request.isEmpty() || like->request == transactions.request)))
        return true;
    if (!transactions.repeats) {
        transactions.held = true;
        return true;
    }
    if (log_enable == 1)
        append_trace(dropped_trace_line(frame));
    transactions.doubt = true;
    transactions.doubted_pdu = pdu_of(frame);
    return false;
}

// A copy of the reply just taken right behind it: the line repeats.
void note_copy_behind(const QByteArray& rest)
{
    if (!without_ids() || !frame_header_usable(rest) || rest.size() < reply_frame_size(rest))
        return;
    if (pdu_of(rest) == pdu_of(transactions.taken))
        transactions.repeats = true;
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
        if (!awaiting) {
            drop_frame(frame);
            continue;
        }
        if (transactions.marker) {
            // Whole frames behind the marker's answer are judged as they come.
            if (!take_marker_frame(frame))
                continue;
            return;
        }
        if (settle_id_habit(frame) || check_reply(frame, tcp_reply_expected) == ReplyVerdict::other_transaction) {
            drop_frame(frame);
            continue;
        }
        if (without_ids() && !take_without_ids(frame))
            continue;
        transactions.doubt = false;
        judge_reply(frame);
        // Without ids, whole frames behind it are judged as they come
        // (copies, or an answer that contradicts one being confirmed).
        if (without_ids()) {
            note_copy_behind(tcp_reply_pending);
            return;
        }
        drop_bytes(std::exchange(tcp_reply_pending, {}));
        return;
    }
    drop_bytes(skipped);
    // Only copies of replies taken lately came: the answer may have been
    // one of them. The request goes out again behind a marker.
    if (awaiting && transactions.doubt) {
        transactions.answered = true;
        out_of_step();
        end_wait_untaken();
    }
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
        transactions.request = QByteArray(pdu.constData(), pdu.size());
        transactions.verdict = ReplyVerdict::need_more;
        transactions.taken.clear();
        transactions.doubt = false;
        transactions.held = false;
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
        const quint32 n = transactions.markers++;
        const bool own_code = transactions.read_markers_refused;
        const quint8 code = own_code ? kOwnMarkerCodes[n % std::size(kOwnMarkerCodes)] : kMarkerFunctionCode;
        const quint8 count = own_code ? 1 : kMarkerCounts[n % std::size(kMarkerCounts)];
        const quint8 marker[] = {kControllerUnitId, code, 0, 0, 0, count};
        transactions.marker_code = code;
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

namespace {

// An answer that may have been a copy of a reply taken lately, with the
// request's own answer still to come. A marker goes out behind it; the
// controller answers in order, so the request's own answer comes before the
// marker's. The answer stands when nothing that could answer the request and
// differs from it came before (a copy of it, or one alike, changes nothing);
// else the request goes without a reply, and the line is known to repeat.
Task<void> stand_after_marker()
{
    const std::array<quint8, kBufferModbusSize> reply = buffer_modbus;
    const int reply_length = lunghezza_frame;
    const bool accepted = TCP_last_query;
    const QByteArray asked = transactions.request;
    const QByteArray taken = transactions.taken;
    const ReplyVerdict verdict = transactions.verdict;
    transactions.watched_expectation = tcp_reply_expected;
    transactions.watched_pdu = pdu_of(taken);
    transactions.conflict = false;
    transactions.watching = true;
    transactions.in_step = false;
    const bool in_step = co_await send_markers();
    transactions.watching = false;
    if (transactions.conflict)
        transactions.repeats = true;
    if (!in_step || transactions.conflict) {
        TCP_last_query = false;
        out_of_step();
        co_return;
    }
    buffer_modbus = reply;
    lunghezza_frame = reply_length;
    TCP_last_query = accepted;
    transactions.request = asked;
    transactions.taken = taken;
    transactions.verdict = verdict;
    if (verdict == ReplyVerdict::exception)
        note_refusal();
}

// The request standing in buffer_modbus, kept across the markers.
struct StandingRequest {
    std::array<quint8, kBufferModbusSize> bytes;
    int length;
};

// On a line that repeats, an answer dropped in doubt: after a marker the
// request goes out again and its first answer is taken, then it stands
// after a second marker as above.
Task<void> confirm_reply(StandingRequest request)
{
    transactions.doubt = false;
    const bool in_step = co_await send_markers();
    if (!in_step) {
        TCP_last_query = false;
        co_return;
    }
    buffer_modbus = request.bytes;
    lunghezza_frame = request.length;
    transactions.confirming = true;
    co_await send_and_wait();
    transactions.confirming = false;
    if (!answers(transactions.taken, transactions.verdict, transactions.request))
        co_return;
    co_await stand_after_marker();
}

} // namespace

Task<void> Send_and_receive_CDM()
{
    transactions.refused = false;
    // Without ids, nothing is taken as an answer until the link is in step:
    // the request goes out only once the marker has been answered, and the
    // next request tries the marker again when it is not.
    const bool line_without_ids = tipo_connessione == 1 && without_ids() && !tcp_log_in_running && socket_connected();
    if (line_without_ids && !transactions.in_step) {
        const bool in_step = co_await send_markers();
        if (!in_step) {
            TCP_last_query = false;
            co_return;
        }
    }
    const StandingRequest request{buffer_modbus, lunghezza_frame};
    co_await send_and_wait();
    if (!line_without_ids)
        co_return;
    if (transactions.doubt)
        co_await confirm_reply(request);
    else if (transactions.held)
        co_await stand_after_marker();
}

bool tcp_last_request_refused()
{
    return transactions.refused;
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
