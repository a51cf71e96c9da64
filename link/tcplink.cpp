#include "link/tcplink.h"

#include "core/messages.h"
#include "core/programlog.h"
#include "core/services.h"
#include "core/wait.h"
#include "link/linkports.h"
#include "link/modbusframe.h"
#include "link/refusedrequest.h"
#include "link/richieste.h"
#include "link/tcplinerules.h"

#include <QBasicTimer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <coroutine>
#include <cstdio>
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

// What the link knows of the line it is connected on: which request each
// frame answers (the rules), the bytes of a frame still arriving, where the
// link was opened (a new connection goes there), the log-in request (it goes
// out again on a new connection) and how the caller's last request ended. A
// new link starts afresh.
struct LineState {
    TcpLineRules rules;
    TcpFramer framer;
    QElapsedTimer clock;
    QString host;
    quint16 port = 0;
    QByteArray log_in_request;
    // The caller's request under way (its PDU), and how the last one ended.
    QByteArray request;
    LineOutcome outcome = LineOutcome::no_reply;
    // Frames received since a caller's request last took its answer: none
    // means the controller has gone silent, not that its replies are untold.
    int frames_since_taken = 0;
    // When the last frame came (ms of the line's clock), and whether the
    // silence since has been said.
    qint64 last_frame_ms = 0;
    bool silence_said = false;
    // Frames received on the link, and how many had come when the caller's
    // last request went out: the controller has sent something since when
    // more have come.
    quint64 frames_received = 0;
    quint64 frames_at_request = 0;
    // The caller's requests in a row that got no reply in time.
    int timed_out_in_row = 0;
    // Frames that came while the caller's request was under way and that the
    // rules dropped as neither its answer nor a late one (copies, frames
    // nothing owed explains, frames more than one request could have sent).
    int dropped_in_request = 0;
    // Why the poll asked for a new connection (empty: it did not).
    QString renewal_asked;
};
LineState line;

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

qint64 line_clock_ms()
{
    if (!line.clock.isValid())
        line.clock.start();
    return line.clock.elapsed();
}

// The wait for a reply ends on Timer2; this deadline only guards against a
// Timer2 that never ticks.
int reply_wait_deadline_ms()
{
    return (std::clamp(TCP_timeout, 1, 10) + 3) * kTimer2IntervalMs;
}

// The task suspended in a wait of the link, and the number of that wait.
// Plain values: a frame destroyed while it waits takes itself off here.
struct ReplyWaiter {
    std::coroutine_handle<> task;
    quint64 wait = 0;
};
ReplyWaiter reply_waiter;
quint64 reply_waits = 0;
// What ends the wait under way: a reply's wait ends when the link is no
// longer connected or nothing waits for a reply any more; a new
// connection's, when the socket is connected or closed.
bool (*reply_wait_condition)() = nullptr;

bool reply_wait_over()
{
    return !socket_connected() || !line.rules.awaiting();
}

bool connection_settled()
{
    return socket_connected() || socket_closed();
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

void wait_timed_out();

// What wakes the link from the event loop: the deadline of the frame sent
// last, and the going on of a waiting task, posted behind the events already
// queued. It lives with the application.
//
// The deadline is one timer for all frames: a frame sent while it runs and
// rings no later than the frame's deadline leaves it running, and a ring
// before the deadline of the frame sent last waits for the rest. So a frame
// sent costs no timer of its own, and no guard of an earlier frame is left
// behind.
class LinkWakeups final : public QObject {
public:
    explicit LinkWakeups(QObject* parent) : QObject(parent) { clock_.start(); }

    // The frame sent last: its deadline runs from now.
    void guard_frame(int ms)
    {
        // The clock counts whole milliseconds, the first of them already
        // begun: one more, so that the wait is never shorter than asked.
        deadline_at_ = clock_.elapsed() + ms + 1;
        if (!deadline_.isActive() || rings_at_ > deadline_at_)
            ring_in(ms);
    }
    void post_resume(quint64 wait) { QCoreApplication::postEvent(this, new ResumeEvent(wait)); }

protected:
    void timerEvent(QTimerEvent* event) override
    {
        if (event->timerId() != deadline_.timerId()) {
            QObject::timerEvent(event);
            return;
        }
        deadline_.stop();
        if (!attesa_risposta)
            return;
        const qint64 left = deadline_at_ - clock_.elapsed();
        if (left > 0) {
            ring_in(left);
            return;
        }
        wait_timed_out();
    }
    void customEvent(QEvent* event) override
    {
        if (event->type() == ResumeEvent::kType)
            resume_reply_waiter(static_cast<ResumeEvent*>(event)->wait);
    }

private:
    struct ResumeEvent final : QEvent {
        static constexpr QEvent::Type kType = QEvent::User;
        explicit ResumeEvent(quint64 w) : QEvent(kType), wait(w) {}
        quint64 wait;
    };

    void ring_in(qint64 ms)
    {
        rings_at_ = clock_.elapsed() + ms;
        deadline_.start(static_cast<int>(ms), ms >= 2000 ? Qt::CoarseTimer : Qt::PreciseTimer, this);
    }

    QElapsedTimer clock_;
    QBasicTimer deadline_;
    qint64 deadline_at_ = 0;
    qint64 rings_at_ = 0;
};

// Null when there is no application.
LinkWakeups* link_wakeups()
{
    static QPointer<LinkWakeups> instance;
    if (!instance) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return nullptr;
        instance = new LinkWakeups(app);
    }
    return instance;
}

// Called whenever something that may end a wait has happened (a reply,
// Timer2's time-out, the socket's state). The task goes on from the event
// loop, not on top of the handler that ended its wait (a close may still be
// under way there).
void reply_wait_may_end()
{
    if (!reply_waiter.task || !reply_wait_condition || !reply_wait_condition())
        return;
    LinkWakeups* wakeups = link_wakeups();
    if (!wakeups) {
        resume_reply_waiter(reply_waiter.wait);
        return;
    }
    wakeups->post_resume(reply_waiter.wait);
}

// One wait of the link: until its condition holds, or its deadline (when it
// has one) passes.
class ReplyWait {
public:
    explicit ReplyWait(bool (*condition)() = reply_wait_over, int deadline_ms = 0)
        : condition_(condition)
        , deadline_ms_(deadline_ms)
    {
    }
    ReplyWait(const ReplyWait&) = delete;
    ReplyWait& operator=(const ReplyWait&) = delete;
    // A task dropped while it waits (the program's end, a caller's
    // deadline) ends its request here: no wait is left open behind it.
    ~ReplyWait()
    {
        if (wait_ == 0 || reply_waiter.wait != wait_)
            return;
        reply_waiter = {};
        reply_wait_condition = nullptr;
        attesa_risposta = false;
        set_timer2(false);
        line.rules.abandon();
    }
    bool await_ready() const { return condition_(); }
    void await_suspend(std::coroutine_handle<> task)
    {
        wait_ = ++reply_waits;
        reply_waiter = {task, wait_};
        reply_wait_condition = condition_;
        QCoreApplication* app = QCoreApplication::instance();
        if (app && deadline_ms_ > 0)
            QTimer::singleShot(deadline_ms_, app, [wait = wait_] { resume_reply_waiter(wait); });
    }
    void await_resume()
    {
        wait_ = 0;
        reply_wait_condition = nullptr;
    }

private:
    bool (*condition_)();
    int deadline_ms_;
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

// A block the poll asks for has gone unread for several cycles.
UnreadBlocks unread_blocks = UnreadBlocks::none;

// Status-bar panel 4 tells the link's own state after every request: its
// reply taken, none in time, or frames that could not be told apart. A
// refusal is the controller's answer, and so is a write's echo that fails the
// reply check: both leave the panel as it was.
void show_link_state(LineOutcome outcome)
{
    switch (outcome) {
    case LineOutcome::taken:
    case LineOutcome::unchanged:
        if (TCP_last_query)
            set_status_panel(4, tcp_link_state_text(true));
        break;
    case LineOutcome::refused:
    case LineOutcome::waiting:
        break;
    case LineOutcome::no_reply:
        // "Connection ERR" only when the controller sent nothing at all while
        // the request waited: a late reply of another request is an answer.
        set_status_panel(4, tcp_last_request_answered_late() ? tcp_late_reply_text() : tcp_link_state_text(false));
        break;
    case LineOutcome::untold:
        set_status_panel(4, kRepliesUntoldText);
        break;
    }
}

// A status-bar panel whose text is a few figures, written on every request:
// the text is formatted in place and handed on as the same string while it
// stays the same, so a request that changes nothing builds no new string.
class FiguresPanel {
public:
    explicit FiguresPanel(int n) : n_(n) {}
    template <typename... Figures> void show(const char* format, Figures... figures)
    {
        char text[64];
        const int length = std::snprintf(text, sizeof text, format, figures...);
        const QLatin1StringView now(text, std::clamp(length, 0, static_cast<int>(sizeof text) - 1));
        if (text_ != now)
            text_ = now;
        set_status_panel(n_, text_);
    }

private:
    int n_;
    QString text_;
};

FiguresPanel query_panel(5);
FiguresPanel reply_length_panel(6);

void count_query()
{
    contatore_query = contatore_query > kQueryCounterLimit ? 1 : contatore_query + 1;
    query_panel.show("Query:%d", static_cast<int>(contatore_query));
}

// The controller refused the caller's request: noted with its exception code.
void note_refusal(const QByteArray& request, const TcpFrame& refusal)
{
    if (request.size() < 4 || refusal.third_byte() < 0)
        return;
    annota_richiesta_rifiutata(static_cast<quint8>(request.at(1)),
                               (static_cast<quint8>(request.at(2)) << 8) | static_cast<quint8>(request.at(3)),
                               refusal.third_byte());
}

// Every frame that comes while the link waits shows its length in panel 6.
void show_reply_length(const TcpFrame& frame)
{
    reply_length_panel.show("Len:%lld %d", static_cast<long long>(frame.pdu.size()), frame.third_byte() + 3);
}

// A reply taken is traced when it passes the reply check, a refused one (or
// the request's own reply that answers nothing) not at all; a marker's answer is traced as an answer, anything else as dropped.
void trace_frame(const TcpFrame& frame, FrameJudgement judgement)
{
    if (log_enable != 1)
        return;
    switch (judgement) {
    case FrameJudgement::taken:
    case FrameJudgement::held:
        if (check_reply(frame, expected_reply(line.request)) == ReplyVerdict::accepted)
            append_trace(rx_trace_line(frame.pdu));
        break;
    case FrameJudgement::marker:
        append_trace(rx_trace_line(frame.pdu));
        break;
    case FrameJudgement::malformed:
        break;
    default:
        append_trace(dropped_trace_line(frame.bytes()));
        break;
    }
}

// Bytes that begin no frame, traced as they are dropped.
void drop_bytes(const QByteArray& bytes)
{
    if (!bytes.isEmpty() && log_enable == 1)
        append_trace(dropped_bytes_trace_line(bytes));
}

// Puts the header with the id in front of the PDU standing in buffer_modbus
// and writes the sent-frame trace.
void put_header(quint16 id)
{
    lunghezza_frame = std::clamp(lunghezza_frame, 0, kBufferModbusSize - kMbapHeaderBytes);
    std::copy_backward(buffer_modbus.begin(), buffer_modbus.begin() + lunghezza_frame,
                       buffer_modbus.begin() + lunghezza_frame + kMbapHeaderBytes);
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

void follow(const std::optional<LineSend>& next);
void take_frames(bool more_may_come = true);

// Frames sent so far: what a time-out finds tells it whether a frame went out
// meanwhile.
quint64 frames_sent = 0;

// The wait of the frame sent last is over without its reply: the rules say
// what goes out next, if anything.
void wait_timed_out()
{
    // A whole frame held back for bytes that have not come stands now, and
    // is weighed before the wait is given up: it may be the reply.
    const quint64 sent = frames_sent;
    take_frames(false);
    if (frames_sent != sent || !attesa_risposta) {
        reply_wait_may_end();
        return;
    }
    set_timer2(false);
    attesa_risposta = false;
    if (line.rules.awaiting())
        follow(line.rules.timed_out(line_clock_ms()));
    reply_wait_may_end();
}

// Sends one frame of the rules (the caller's request, or a marker) and
// starts its wait: Timer2 counts from 0 again. The wait ends on Timer2; a
// deadline only guards against a Timer2 that never ticks.
void send_frame(const LineSend& send)
{
    const qsizetype length = std::min<qsizetype>(send.pdu.size(), kBufferModbusSize - kMbapHeaderBytes);
    std::copy(send.pdu.begin(), send.pdu.begin() + length, buffer_modbus.begin());
    lunghezza_frame = static_cast<int>(length);
    line.framer.expect(send.pdu, send.id);
    put_header(send.id);
    attesa_risposta = true;
    TCP_timeout_tick = 0;
    set_timer2(true);
    // The controller expects one 0x00 after every request, outside the length field.
    std::array<char, kBufferModbusSize + 1> out;
    std::copy(buffer_modbus.begin(), buffer_modbus.begin() + lunghezza_frame, out.begin());
    out[static_cast<size_t>(lunghezza_frame)] = '\0';
    socket()->write(out.data(), lunghezza_frame + 1);
    socket()->flush();
    count_query();
    ++frames_sent;
    if (LinkWakeups* wakeups = link_wakeups())
        wakeups->guard_frame(reply_wait_deadline_ms());
}

// What the rules say next: a frame to send starts a new wait, the caller's
// request over ends the wait.
void follow(const std::optional<LineSend>& next)
{
    if (next && socket_connected()) {
        send_frame(*next);
        return;
    }
    if (line.rules.outcome() != LineOutcome::waiting) {
        set_timer2(false);
        attesa_risposta = false;
    }
}

// A frame the rules dropped that is neither an answer, a marker's answer
// nor an earlier request's late answer: the controller answered, but what it
// sent could not be taken.
bool frame_dropped_unexplained(FrameJudgement judgement)
{
    switch (judgement) {
    case FrameJudgement::copy:
    case FrameJudgement::untold:
    case FrameJudgement::unexplained:
    case FrameJudgement::conflict:
        return true;
    default:
        return false;
    }
}

// Takes the whole frames gathered so far to the rules. While the caller's
// request is under way, what they answer moves it on.
void take_frames(bool more_may_come)
{
    for (;;) {
        QByteArray skipped;
        const std::optional<TcpFrame> frame = line.framer.next(&skipped, more_may_come);
        drop_bytes(skipped);
        if (!frame)
            return;
        const bool waiting = line.rules.awaiting();
        if (waiting)
            show_reply_length(*frame);
        const std::optional<LineSend> next = line.rules.frame(*frame, line_clock_ms());
        trace_frame(*frame, line.rules.judgement());
        ++line.frames_since_taken;
        ++line.frames_received;
        line.last_frame_ms = line_clock_ms();
        line.silence_said = false;
        if (waiting && frame_dropped_unexplained(line.rules.judgement()))
            ++line.dropped_in_request;
        if (waiting)
            follow(next);
        // The reply of a request whose wait ran out came after all: the
        // controller answers, and the panel says so at once.
        else if (line.outcome == LineOutcome::no_reply && connesso_TCP)
            set_status_panel(4, tcp_link_state_text(true));
    }
}

// Gathers what has arrived behind the bytes already pending.
void gather_received()
{
    QTcpSocket* s = socket();
    if (!s || !s->isOpen())
        return;
    if (s->bytesAvailable() <= 0)
        return;
    // Read straight behind the bytes pending, with no buffer of its own.
    std::array<char, 4096> chunk;
    for (qint64 n = 0; (n = s->read(chunk.data(), static_cast<qint64>(chunk.size()))) > 0;)
        line.framer.append(chunk.data(), n);
}

// Nothing received for this long while requests go out: the controller does
// not answer.
constexpr qint64 kSilenceSaidMs = 10000;

// The caller's request ended: TCP_last_query, buffer_modbus and the panels
// tell how. A write's echo is its answer, but as before it counts as a reply
// taken only when it passes the length rule (an address from 768 to 1023).
void conclude(const QByteArray& request)
{
    LineOutcome outcome = line.rules.outcome();
    // Nothing at all came since the last answer taken: the controller does
    // not answer, whatever the rules made of the answers it owes.
    if (outcome == LineOutcome::untold && line.frames_since_taken == 0)
        outcome = LineOutcome::no_reply;
    // Said once as it begins, not on every request that meets it.
    if (outcome == LineOutcome::untold && line.outcome != LineOutcome::untold && request.size() >= 4)
        write_log_program(QStringLiteral("ERROR: %1: nothing taken for fc=%2 addr=%3")
                              .arg(kRepliesUntoldText)
                              .arg(static_cast<quint8>(request.at(1)))
                              .arg((static_cast<quint8>(request.at(2)) << 8) | static_cast<quint8>(request.at(3))));
    if (outcome == LineOutcome::taken || outcome == LineOutcome::unchanged)
        line.frames_since_taken = 0;
    line.timed_out_in_row = outcome == LineOutcome::no_reply ? line.timed_out_in_row + 1 : 0;
    // Requests that get nothing at all for a while: said once, as a
    // controller that does not answer, until a frame comes again.
    if (outcome == LineOutcome::no_reply && !line.silence_said &&
        line_clock_ms() - line.last_frame_ms >= kSilenceSaidMs) {
        line.silence_said = true;
        write_log_program(QStringLiteral("ERROR: the controller does not answer: nothing received for %1 s")
                              .arg((line_clock_ms() - line.last_frame_ms) / 1000));
    }
    line.outcome = outcome;
    TCP_last_query = false;
    // An answer confirmed unchanged is the one stored last: stored again.
    if (outcome == LineOutcome::taken || outcome == LineOutcome::unchanged || outcome == LineOutcome::refused) {
        const TcpFrame& answer = line.rules.answer();
        lunghezza_frame = static_cast<int>(answer.pdu.size());
        TCP_last_query = check_reply(answer, expected_reply(request)) == ReplyVerdict::accepted;
        if (TCP_last_query)
            std::copy(answer.pdu.begin(), answer.pdu.end(), buffer_modbus.begin());
        if (outcome == LineOutcome::refused || (outcome == LineOutcome::unchanged && answer.is_exception()))
            note_refusal(request, answer);
    }
    show_link_state(outcome);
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
    line = {};
    unread_blocks = UnreadBlocks::none;
    tipo_connessione = 0;
    log_enable = 0;
    reply_waiter = {};
    reply_wait_condition = nullptr;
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
    // A new link to the same controller is a new connection to it: the line
    // rules keep what they know of it (ids never used again, its id habit,
    // the old connection's frames for a while).
    const bool same_controller = line.host == host_text && line.port == port;
    TcpLineRules rules = std::move(line.rules);
    line = {};
    line.rules = std::move(rules);
    if (same_controller)
        line.rules.reset(line_clock_ms());
    else
        line.rules.new_controller();
    line.host = host_text;
    line.port = port;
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
    // are judged and dropped, without waiting for more. A frame still
    // arriving stays: its last bytes come behind the next request, and the
    // rules tell whose it is.
    gather_received();
    take_frames();
}

void aggiungi_MBAP()
{
    put_header(0);
}

namespace {

// One caller's request on the line, from its first frame sent (a marker, or
// the request itself) to its outcome: each frame's reply, or its time-out,
// moves it on as the rules say.
Task<void> exchange(const QByteArray& request)
{
    line.request = request;
    line.dropped_in_request = 0;
    line.frames_at_request = line.frames_received;
    follow(line.rules.begin(request, line_clock_ms()));
    while (line.rules.awaiting() && socket_connected())
        co_await ReplyWait{};
    line.rules.abandon();
    set_timer2(false);
    attesa_risposta = false;
    conclude(request);
}

// Nothing on this connection can be told apart any more: a new connection
// carries none of its frames. The log-in goes out on it again; the link
// stays up unless the connection cannot be made.
Task<void> renew_connection()
{
    if (line.outcome == LineOutcome::no_reply && line.frames_since_taken == 0 && line.renewal_asked.isEmpty()) {
        write_log_program(QStringLiteral("ERROR: the controller does not answer: new connection"));
        set_status_panel(4, QStringLiteral("Modbus Connection ERR"));
    } else {
        write_log_program(QStringLiteral("ERROR: %1: %2new connection")
                              .arg(kRepliesUntoldText,
                                   line.renewal_asked.isEmpty() ? QString() : line.renewal_asked + QStringLiteral(": ")));
        set_status_panel(4, kRepliesUntoldText);
    }
    line.renewal_asked.clear();
    line.frames_since_taken = 0;
    socket()->abort();
    line.rules.reset(line_clock_ms());
    line.framer.clear();
    socket()->connectToHost(line.host, line.port);
    co_await ReplyWait(connection_settled, kConnectWaitMs);
    if (!socket_connected()) {
        if (socket() && !socket_closed())
            socket()->abort();
        if (link_counted_open()) {
            write_log_program(QStringLiteral("Send_and_receive_CDM() Connection closed"));
            run_closed_connection();
        }
        co_return;
    }
    constexpr int kLogInAttempts = 3;
    for (int attempt = 0; attempt < kLogInAttempts && !line.log_in_request.isEmpty() && socket_connected(); ++attempt) {
        co_await exchange(line.log_in_request);
        if (line.outcome == LineOutcome::taken)
            break;
    }
}

} // namespace

Task<void> Send_and_receive_CDM()
{
    svuota_buffer_RX();
    TCP_last_query = false;
    if (tipo_connessione != 1) {
        count_query();
        co_return;
    }
    if (!socket_connected()) {
        set_timer2(false);
        attesa_risposta = false;
        if (link_counted_open()) {
            write_log_program(QStringLiteral("Send_and_receive_CDM() Connection closed"));
            run_closed_connection();
        }
        count_query();
        co_return;
    }
    const QByteArray request(reinterpret_cast<const char*>(buffer_modbus.data()), std::max(lunghezza_frame, 0));
    if (request.size() > 1 && static_cast<quint8>(request.at(1)) == kLoginFunctionCode)
        line.log_in_request = request;
    co_await exchange(request);
    const bool refused = line.outcome == LineOutcome::refused;
    const bool taken = TCP_last_query;
    const std::array<quint8, kBufferModbusSize> answer = buffer_modbus;
    const int answer_length = lunghezza_frame;
    if ((line.rules.wants_new_connection() || !line.renewal_asked.isEmpty()) && socket_connected() &&
        !program_ending()) {
        const bool untold = line.outcome == LineOutcome::untold;
        co_await renew_connection();
        // Nothing could be told for the request: it goes first on the new
        // connection, which carries nothing of the old one.
        if (untold && line.outcome == LineOutcome::taken && socket_connected()) {
            co_await exchange(request);
            co_return;
        }
        // The request's own outcome stands.
        line.outcome = refused ? LineOutcome::refused : taken ? LineOutcome::taken : LineOutcome::untold;
        buffer_modbus = answer;
        lunghezza_frame = answer_length;
        TCP_last_query = taken;
    }
}

bool tcp_last_request_refused()
{
    return line.outcome == LineOutcome::refused;
}

bool tcp_last_request_answered_late()
{
    return line.outcome == LineOutcome::no_reply && line.frames_received != line.frames_at_request;
}

QString tcp_late_reply_text()
{
    // One reply past its wait on a line that otherwise answers in time is
    // the controller's answer all the same; when request after request goes
    // past its wait the windows wait for their blocks, and the panel says
    // why.
    if (line.timed_out_in_row > 1 && unread_blocks != UnreadBlocks::untold)
        return kRepliesLateText;
    return tcp_link_state_text(true);
}

bool tcp_last_request_untold()
{
    return line.outcome == LineOutcome::untold;
}

void set_unread_blocks(UnreadBlocks state)
{
    unread_blocks = state;
}

QString tcp_link_state_text(bool last_taken)
{
    if (unread_blocks == UnreadBlocks::untold)
        return kRepliesUntoldText;
    if (!last_taken || unread_blocks == UnreadBlocks::timed_out)
        return QStringLiteral("Modbus Connection ERR");
    return QStringLiteral("Modbus OK");
}

bool tcp_last_request_dropped()
{
    return line.outcome == LineOutcome::untold ||
           (line.outcome == LineOutcome::no_reply && line.dropped_in_request > 0);
}

void ask_new_tcp_connection(const QString& why)
{
    if (connesso_TCP)
        line.renewal_asked = why;
}

bool tcp_last_answer_known()
{
    return line.outcome == LineOutcome::taken || line.outcome == LineOutcome::unchanged;
}

qsizetype tcp_bytes_pending()
{
    return line.framer.pending_bytes();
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
    take_frames();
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
        TCP_timeout_tick = 0;
        wait_timed_out();
    }
}
