#include "link/rtumaster.h"

#include "core/conversions.h"
#include "core/programlog.h"
#include "core/services.h"
#include "link/linkports.h"
#include "link/refusedrequest.h"
#include "link/rs485ident.h"
#include "link/rturules.h"
#include "link/serialline.h"
#include "link/tcplink.h"
#include "link/traceline.h"

#include <algorithm>
#include <cstdio>
#include <utility>

std::array<query_RS485, kRS485RingLast + 1> RS485_coda_query{};
int RS485_query_wr = 0;
int RS485_query_rd = 0;
int RS485_query_pendenti = 0;
quint64 RS485_queries_taken = 0;
std::array<quint8, kRS485BufferSize> RS485_buffer{};
int RS485_lunghezza_frame = 0;
bool RS485_occupato = false;
bool RS485_risposta_OK = false;
int RS485_timeout_tick = 0;
int log_enable_RS485 = 0;
std::array<RS485AnswerRing, kRS485Slaves> RS485_risposte{};
std::array<int, kRS485Slaves> RS485_risposte_num{};
std::array<int, kRS485Slaves> RS485_risposte_wr{};
std::array<int, kRS485Slaves> RS485_risposte_rd{};
bool MBus_attesa = false;
std::array<qint16, 2> MBus_rx{};
QDeadlineTimer MBus_line_deadline;
RS485Ports rs485_ports;
int RS485_marker_wait_ms = kRS485MarkerWaitMs;
RS485Clock RS485_clock_ms = &RS485_steady_clock_ms;

qint64 RS485_steady_clock_ms()
{
    return QDeadlineTimer::current().deadline();
}

namespace {

// What the receive side does with bytes until the next frame goes out.
enum class Gathering {
    collecting, // a frame is on the line: its answer may come
    overflowed, // too many bytes without a frame; dropped until the time-out
    idle,       // nothing is awaited: frames that come are judged as late
};

struct MasterState {
    Gathering gathering = Gathering::idle;
    bool queue_held = false; // an identification owns the line
    // The frame on the line: its slave and what it asks, and its number
    // among the requests queued (0 for a frame sent outside the ring).
    int slave = -1;
    int fc = -1;
    int address = 0;
    quint64 request = 0;
    quint64 sending = 0; // the ring's request being built
    // What the next frame that goes out is: a request of the ring (or an
    // identification outside it), a marker or a probe.
    RtuSend next_kind = RtuSend::request;
    // The request (its number) in whose turn a marker or probe went last:
    // a read has one at most.
    quint64 probed_turn = 0;
    // Bytes received since the last frame found in them, and how many came
    // since a frame was last found (or a frame went out).
    QByteArray gathered;
    int unframed = 0;
    // The request each stored answer answered, and the one last taken.
    std::array<std::array<quint64, kRS485RingLast + 1>, kRS485Slaves> answered_request{};
    std::array<quint64, kRS485Slaves> taken_request{};
    // Bytes the port has brought since the start; where the frame last
    // taken ended among them, and where each stored answer and the one last
    // taken ended.
    quint64 received = 0;
    quint64 frame_end = 0;
    std::array<std::array<quint64, kRS485RingLast + 1>, kRS485Slaves> answer_end{};
    std::array<quint64, kRS485Slaves> taken_end{};
    // Requests of each slave dropped unanswered and not yet told.
    std::array<int, kRS485Slaves> dropped{};
    // Slaves whose answers could not be told apart, said once until an
    // answer of theirs is taken again; and whether panel 8 says so now.
    std::array<bool, 256> doubt_said{};
    int doubt_on_panel = -1;
};
MasterState master;
RtuLineRules rules;

SerialLine* line()
{
    return rs485_ports.MSComm1;
}

int wrap(int index)
{
    return index > kRS485RingLast ? 0 : index;
}

void set_timer3(bool on)
{
    if (link_ports.Timer3)
        link_ports.Timer3->set_enabled(on);
}

bool tracing()
{
    return log_enable_RS485 == 1 && rs485_ports.Connect_RS485;
}

void trace(const QString& text)
{
    rs485_ports.Connect_RS485->append_trace(text);
}

void count_query()
{
    contatore_query = contatore_query > kQueryCounterLimit ? 1 : contatore_query + 1;
    set_status_panel(5, QStringLiteral("Query:%1").arg(contatore_query));
}

// The ring may hand the line the next request.
bool ring_may_send()
{
    return !RS485_occupato && !master.queue_held;
}

QString frame_bytes(const quint8* frame, int length)
{
    return rs485_tx_trace_line(frame, length).mid(3).trimmed();
}

void trace_dropped(const char* what, const quint8* frame, int length)
{
    if (tracing() && length > 0)
        trace(QStringLiteral("%1 dropped: %2\r\n").arg(QLatin1String(what), frame_bytes(frame, length)));
}

const quint8* bytes_of(const QByteArray& bytes)
{
    return reinterpret_cast<const quint8*>(bytes.constData());
}

// A request as it goes out: the wire's coil value, 16-bit fields.
RtuRequest wire_request(const query_RS485& q)
{
    const int value = q.fc == 5 ? (q.valore != 0 ? 0xFF00 : 0) : (q.valore & 0xFFFF);
    return {q.slave & 0xFF, q.fc & 0xFF, q.indirizzo & 0xFFFF, value};
}

// The request in RS485_buffer, as RS485_tx_data sends it.
RtuRequest buffer_request()
{
    RtuRequest r{RS485_buffer[0], RS485_buffer[1], 0, 0};
    if (RS485_lunghezza_frame >= 8) {
        r.address = (RS485_buffer[2] << 8) | RS485_buffer[3];
        r.value = (RS485_buffer[4] << 8) | RS485_buffer[5];
    }
    return r;
}

// The highest slave id an answer can come from.
constexpr int kLastSlaveId = 247;

// The length of the answer frame that starts at `f`, as its function code
// and byte count tell: an exception answer 5, a write's echo 8, any other
// answer its byte count and 5.
int answer_length(const quint8* f)
{
    if (f[1] & 0x80)
        return 5;
    return rtu_is_write(f[1]) ? 8 : 5 + f[2];
}

// The length of the whole frame at the front of the gathered bytes; 0 while
// more bytes are needed. A frame is whole when its CRC is good at the
// length its start tells. Bytes that start no frame (no slave's id, or no
// good CRC at that length) are dropped one by one, so a frame behind them
// is found.
int front_frame()
{
    int dropped = 0;
    int length = 0;
    for (;;) {
        const quint8* f = bytes_of(master.gathered) + dropped;
        const int size = static_cast<int>(master.gathered.size()) - dropped;
        const int expected = size >= 3 ? answer_length(f) : 0;
        if (expected > 0 && size >= expected &&
            crc16_modbus(f, expected - 2) == static_cast<quint16>((f[expected - 1] << 8) | f[expected - 2])) {
            length = expected;
            break;
        }
        const bool no_slave = size > 0 && (f[0] == 0 || f[0] > kLastSlaveId);
        if (!no_slave && (size < 3 || size < expected))
            break;
        ++dropped;
    }
    trace_dropped("Bytes", bytes_of(master.gathered), dropped);
    master.gathered.remove(0, dropped);
    return length;
}

void panel_8(const QString& text)
{
    set_status_panel(8, text);
}

// No answer of the slave can be told from those it still owes: nothing is
// taken from it, and that is said once until one of its answers is taken.
void say_in_doubt(int slave)
{
    const auto s = static_cast<size_t>(slave & 0xFF);
    if (master.doubt_said[s])
        return;
    master.doubt_said[s] = true;
    write_log_program(
        QStringLiteral("RS485 slave %1: its answers cannot be told from those of the requests it still "
                       "owes; nothing is taken from it until one can be")
            .arg(slave));
    panel_8(QStringLiteral("RS485 slave %1: answers cannot be told apart, none taken").arg(slave));
    master.doubt_on_panel = slave;
}

void say_told_again(int slave)
{
    const auto s = static_cast<size_t>(slave & 0xFF);
    if (!master.doubt_said[s])
        return;
    master.doubt_said[s] = false;
    write_log_program(QStringLiteral("RS485 slave %1: its answers are told apart again").arg(slave));
    if (master.doubt_on_panel == slave) {
        panel_8(QString());
        master.doubt_on_panel = -1;
    }
}

// The slave's answers are no longer in doubt, whatever it does now: the
// panel no longer says they are.
void doubt_over(int slave)
{
    const auto s = static_cast<size_t>(slave & 0xFF);
    if (!master.doubt_said[s] || rules.state(slave, RS485_clock_ms()) == RtuSlaveState::untold)
        return;
    master.doubt_said[s] = false;
    if (master.doubt_on_panel == slave) {
        panel_8(QString());
        master.doubt_on_panel = -1;
    }
}

void say_withheld(int slave)
{
    write_log_program(QStringLiteral("RS485 slave %1 owes answers to %2 requests: a write to it is not sent")
                          .arg(slave)
                          .arg(rules.owed(slave)));
    panel_8(QStringLiteral("RS485 slave %1 does not answer: a write to it was not sent").arg(slave));
}

// The frame on the line ended: the line is free for the next request.
void end_turn()
{
    RS485_occupato = false;
    RS485_timeout_tick = 0;
    master.gathering = Gathering::idle;
}

// Takes the complete frame for the frame on the line: it stands in the
// buffer from byte 0 (the bytes behind it keep what was there).
void take_frame(const QByteArray& frame)
{
    std::copy(frame.cbegin(), frame.cend(), RS485_buffer.begin());
    RS485_lunghezza_frame = static_cast<int>(frame.size());
    master.frame_end = master.received - static_cast<quint64>(master.gathered.size());
    RS485_risposta_OK = true;
    end_turn();
    if (tracing()) {
        const RS485CrcResult crc = RS485_crc16(false, true);
        trace(rs485_rx_trace_line(RS485_buffer.data(), RS485_lunghezza_frame, crc.crc));
    }
}

// The slave refused the request on the line (an exception answer taken in
// step): noted for whoever waits for the block that request reads.
void note_refusal()
{
    const quint8* f = RS485_buffer.data();
    if (!(f[1] & 0x80) || master.fc == kRtuMarkerFunction)
        return;
    colonna_in_lettura =
        rs485_hooks.column_of_read ? rs485_hooks.column_of_read(master.slave, master.fc, master.address) : -1;
    annota_richiesta_rifiutata(master.fc, master.address, f[2]);
    colonna_in_lettura = -1;
}

// A complete frame: what the rules make of it. True when it is the answer
// of the frame on the line, now in the buffer.
bool judge(const QByteArray& frame)
{
    const RtuSend kind = rules.line_kind();
    const bool on_line = rules.line_slave() == static_cast<quint8>(frame.at(0));
    const int length = static_cast<int>(frame.size());
    const int from = static_cast<quint8>(frame.at(0));
    const RtuVerdict verdict = rules.frame(bytes_of(frame), length, RS485_clock_ms());
    if (verdict == RtuVerdict::answer && kind == RtuSend::request)
        say_told_again(from);
    doubt_over(from);
    switch (verdict) {
    case RtuVerdict::answer:
    case RtuVerdict::identity:
        take_frame(frame);
        return true;
    case RtuVerdict::resync:
        trace_dropped("Marker answer", bytes_of(frame), length);
        end_turn();
        return false;
    case RtuVerdict::in_doubt:
        trace_dropped("Answer in doubt", bytes_of(frame), length);
        if (kind == RtuSend::request)
            say_in_doubt(master.slave);
        end_turn();
        return false;
    case RtuVerdict::stray:
        trace_dropped(on_line ? "Answer of another request" : "Stray answer", bytes_of(frame), length);
        if (on_line)
            end_turn();
        return false;
    case RtuVerdict::late:
        break;
    }
    trace_dropped("Late answer", bytes_of(frame), length);
    return false;
}

// Judges every whole frame at the front of the gathered bytes in turn, up
// to the answer on the line; true once one is.
bool judge_gathered()
{
    for (int length = front_frame(); length > 0; length = front_frame()) {
        const QByteArray frame = master.gathered.left(length);
        master.gathered.remove(0, length);
        master.unframed = 0;
        if (judge(frame))
            return true;
    }
    return false;
}

// Gathers the bytes that came. While an answer is awaited, more bytes than
// any answer has without a frame in them are dropped, with what comes after
// them until the wait ends.
bool gather(const QByteArray& bytes)
{
    master.received += static_cast<quint64>(bytes.size());
    if (master.gathering == Gathering::overflowed) {
        trace_dropped("Bytes", bytes_of(bytes), static_cast<int>(bytes.size()));
        return false;
    }
    master.gathered += bytes;
    master.unframed += static_cast<int>(bytes.size());
    const bool answered = judge_gathered();
    if (master.gathering == Gathering::collecting && master.unframed > kRS485MaxGathered) {
        trace_dropped("Bytes", bytes_of(master.gathered), static_cast<int>(master.gathered.size()));
        master.gathered.clear();
        master.gathering = Gathering::overflowed;
    }
    if (master.gathered.size() > kRS485MaxGathered) {
        // No frame is this long: the oldest bytes are nobody's.
        const int extra = static_cast<int>(master.gathered.size()) - kRS485MaxGathered;
        trace_dropped("Bytes", bytes_of(master.gathered), extra);
        master.gathered.remove(0, extra);
    }
    return answered;
}

// Whether a request of another slave than this one waits behind the head.
bool others_waiting(int slave)
{
    for (int i = 1; i < RS485_query_pendenti; ++i)
        if (RS485_coda_query[static_cast<size_t>((RS485_query_rd + i) % (kRS485RingLast + 1))].slave != slave)
            return true;
    return false;
}

// Drops the head of the ring: it had its turn without going out.
void drop_head_request()
{
    --RS485_query_pendenti;
    ++RS485_queries_taken;
    RS485_query_rd = wrap(RS485_query_rd) + 1;
}

// Takes the head of the ring and sends it.
void send_head_request(const query_RS485& q)
{
    --RS485_query_pendenti;
    ++RS485_queries_taken;
    RS485_query_rd = wrap(RS485_query_rd);
    ++RS485_query_rd;
    master.sending = RS485_queries_taken;
    RS485_build_query(q.slave, q.fc, q.indirizzo, q.valore);
    master.sending = 0;
}

// Sends the slave's marker, an identification, in the turn of the head.
void send_marker(int slave)
{
    RS485_buffer[0] = static_cast<quint8>(slave);
    RS485_buffer[1] = kRtuMarkerFunction;
    RS485_lunghezza_frame = 2;
    master.next_kind = RtuSend::marker;
    RS485_tx_data();
}

void send_probe(const RtuRequest& r)
{
    master.next_kind = RtuSend::probe;
    RS485_buffer[0] = static_cast<quint8>(r.slave);
    RS485_buffer[1] = static_cast<quint8>(r.fc);
    if (r.fc == kRtuMarkerFunction) {
        RS485_lunghezza_frame = 2;
        RS485_tx_data();
        return;
    }
    RS485_buffer[2] = static_cast<quint8>(r.address >> 8);
    RS485_buffer[3] = static_cast<quint8>(r.address);
    RS485_buffer[4] = static_cast<quint8>(r.value >> 8);
    RS485_buffer[5] = static_cast<quint8>(r.value);
    RS485_lunghezza_frame = 6;
    RS485_tx_data();
}

// Judges what the line holds before a frame goes out; a partial frame left
// over is nobody's.
void drop_waiting_input()
{
    if (RS485_port_open() && line()->bytes_waiting() > 0)
        gather(line()->read(0));
    trace_dropped("Bytes", bytes_of(master.gathered), static_cast<int>(master.gathered.size()));
    master.gathered.clear();
    master.unframed = 0;
}

// The frame on the line had no answer in its time.
void line_timed_out()
{
    const int slave = rules.line_slave();
    rules.set_marker_wait(RS485_marker_wait_ms);
    rules.time_out(RS485_clock_ms());
    doubt_over(slave);
}

// A marker or probe sent in the turn of the head of the ring went
// unanswered: a read there has had its turn (a write still goes out).
void pass_head_read()
{
    if (RS485_query_pendenti == 0)
        return;
    const query_RS485& head = RS485_coda_query[static_cast<size_t>(wrap(RS485_query_rd))];
    if (head.slave != master.slave || rtu_is_write(head.fc))
        return;
    rules.passed(head.slave);
    drop_head_request();
}

void count_dropped(int slave)
{
    if (slave >= 1 && slave <= kRS485Slaves)
        ++master.dropped[static_cast<size_t>(slave - 1)];
}

} // namespace

void attach_MSComm1(SerialLine* l)
{
    if (rs485_ports.MSComm1)
        rs485_ports.MSComm1->on_comm = nullptr;
    rs485_ports.MSComm1 = l;
    if (l)
        l->on_comm = &MSComm1_OnComm;
}

bool RS485_port_open()
{
    return line() && line()->is_open();
}

void RS485_close_port()
{
    if (line())
        line()->close();
    RS485_drop_requests();
    // A part of a frame the closed port brought is nobody's. What the
    // slaves still owe stays owed: they may still send it.
    master.gathered.clear();
}

int RS485_take_dropped(int slave)
{
    if (slave < 1 || slave > kRS485Slaves)
        return 0;
    return std::exchange(master.dropped[static_cast<size_t>(slave - 1)], 0);
}

QString RS485_port_closed_word()
{
    const QString device = line() ? line()->last_device() : QString();
    return device.isEmpty() ? QStringLiteral("the RS485 port is closed")
                            : QStringLiteral("the RS485 port %1 is closed").arg(device);
}

int RS485_drop_requests()
{
    const int dropped = RS485_query_pendenti;
    if (RS485_occupato)
        count_dropped(master.slave);
    rules.line_dropped();
    for (int i = 0; i < dropped; ++i)
        count_dropped(
            RS485_coda_query[static_cast<size_t>((RS485_query_rd + i) % (kRS485RingLast + 1))].slave);
    RS485_queries_taken += static_cast<quint64>(dropped);
    RS485_coda_query.fill({});
    RS485_query_wr = 0;
    RS485_query_rd = 0;
    RS485_query_pendenti = 0;
    end_turn();
    set_timer3(false);
    return dropped;
}

void reset_rtu_master_state()
{
    RS485_clear_queues();
    RS485_buffer.fill(0);
    for (auto& ring : RS485_risposte)
        for (auto& slot : ring)
            slot.fill(0);
    log_enable_RS485 = 0;
    MBus_attesa = false;
    MBus_rx.fill(0);
    MBus_line_deadline = QDeadlineTimer();
    RS485_marker_wait_ms = kRS485MarkerWaitMs;
    RS485_clock_ms = &RS485_steady_clock_ms;
    master = {};
    rules.forget();
}

void RS485_clear_queues()
{
    RS485_drop_requests();
    RS485_risposte_num.fill(0);
    RS485_risposte_wr.fill(0);
    RS485_risposte_rd.fill(0);
    RS485_lunghezza_frame = 0;
    RS485_risposta_OK = false;
}

void RS485_hold_queue(bool hold)
{
    master.queue_held = hold;
    if (!hold && ring_may_send())
        RS485_send_next_query();
}

void RS485_put_queue_query(qint16 slave, qint16 fc, qint16 address, qint16 value)
{
    if (RS485_query_pendenti >= kRS485MaxPending)
        return;
    ++RS485_query_pendenti;
    RS485_query_wr = wrap(RS485_query_wr);
    RS485_coda_query[RS485_query_wr] = {slave, fc, address, value};
    ++RS485_query_wr;
    // Whatever waits goes out as soon as the line is free, so no request
    // stays behind one that found no line.
    if (ring_may_send())
        RS485_send_next_query();
}

int RS485_pending_reads(int slave)
{
    int count = 0;
    for (int i = 0; i < RS485_query_pendenti; ++i) {
        const query_RS485& q =
            RS485_coda_query[static_cast<size_t>((RS485_query_rd + i) % (kRS485RingLast + 1))];
        count += q.slave == slave && q.fc >= 1 && q.fc <= 4 ? 1 : 0;
    }
    return count;
}

void RS485_send_next_query()
{
    while (RS485_query_pendenti > 0) {
        const query_RS485 q = RS485_coda_query[static_cast<size_t>(wrap(RS485_query_rd))];
        const qint64 now = RS485_clock_ms();
        RtuPlan plan = rules.plan(wire_request(q), now, others_waiting(q.slave));
        // A read has one marker or probe in its turn at most: found, or
        // not, its slave has had its share of the line.
        const quint64 turn = RS485_queries_taken + 1;
        if ((plan.turn == RtuTurn::marker || plan.turn == RtuTurn::probe) && master.probed_turn == turn &&
            !rtu_is_write(q.fc)) {
            plan.turn = RtuTurn::pass;
            rules.probe_spent(q.slave, now);
        }
        switch (plan.turn) {
        case RtuTurn::send:
            send_head_request(q);
            return;
        case RtuTurn::marker:
            master.probed_turn = turn;
            if (RS485_port_open())
                send_marker(q.slave);
            return;
        case RtuTurn::probe:
            master.probed_turn = turn;
            if (RS485_port_open())
                send_probe(plan.probe);
            return;
        case RtuTurn::pass:
            // No answer it could have could be told from those its slave
            // still owes: the read has its turn unanswered.
            rules.passed(q.slave);
            if (rules.state(q.slave, now) == RtuSlaveState::untold)
                say_in_doubt(q.slave);
            drop_head_request();
            continue;
        case RtuTurn::withhold:
            count_dropped(q.slave);
            say_withheld(q.slave);
            drop_head_request();
            continue;
        }
    }
}

bool RS485_in_step(int slave)
{
    return slave < 0 || slave > 255 || rules.in_step(slave);
}

RtuSlaveState RS485_slave_state(int slave)
{
    return slave < 0 || slave > 255 ? RtuSlaveState::answers : rules.state(slave, RS485_clock_ms());
}

bool RS485_answers_late(int slave)
{
    return RS485_slave_state(slave) == RtuSlaveState::late;
}

bool RS485_set_aside(int slave)
{
    return slave >= 0 && slave <= 255 &&
           (rules.state(slave, RS485_clock_ms()) == RtuSlaveState::untold ||
            rules.set_aside(slave, RS485_clock_ms()));
}

int RS485_read_left_empty(int slave, int fc, int address)
{
    return slave < 0 || slave > 255 ? 0 : rules.read_left_empty(slave, fc, address);
}

int RS485_unanswered(int slave)
{
    return slave < 0 || slave > 255 ? 0 : rules.unanswered(slave);
}

int RS485_waiting_requests(int slave)
{
    int count = RS485_occupato && master.slave == slave ? 1 : 0;
    for (int i = 0; i < RS485_query_pendenti; ++i)
        count +=
            RS485_coda_query[static_cast<size_t>((RS485_query_rd + i) % (kRS485RingLast + 1))].slave == slave
                ? 1
                : 0;
    return count;
}

void RS485_build_query(qint16 slave, qint16 fc, qint16 address, qint16 value)
{
    RS485_buffer[0] = static_cast<quint8>(slave);
    RS485_buffer[1] = static_cast<quint8>(fc);
    RS485_buffer[2] = static_cast<quint8>(address >> 8);
    RS485_buffer[3] = static_cast<quint8>(address);
    if (fc == 5) {
        RS485_buffer[4] = value != 0 ? 0xFF : 0x00;
        RS485_buffer[5] = 0x00;
    } else {
        RS485_buffer[4] = static_cast<quint8>(static_cast<quint16>(value) >> 8);
        RS485_buffer[5] = static_cast<quint8>(value);
    }
    RS485_lunghezza_frame = 6;
    if (RS485_port_open())
        RS485_tx_data();
}

void RS485_tx_data()
{
    RS485_log_tx();
    RS485_occupato = true;
    RS485_timeout_tick = 0;
    // What came before is judged before the frame goes out: late answers
    // among it still count for their slaves.
    RS485_flush_input();
    const RtuRequest sent = buffer_request();
    const RtuSend kind = std::exchange(master.next_kind, RtuSend::request);
    master.slave = sent.slave;
    master.fc = sent.fc;
    master.address = sent.address;
    master.request = master.sending;
    set_timer3(true);
    if (!RS485_port_open())
        return;
    QByteArray frame(reinterpret_cast<const char*>(RS485_buffer.data()), RS485_lunghezza_frame);
    // The devices expect one 0x00 after every frame.
    frame.append('\0');
    line()->write(frame);
    rules.sent(sent,
               kind == RtuSend::request && sent.fc == kRtuMarkerFunction && master.request == 0
                   ? RtuSend::identification
                   : kind,
               RS485_clock_ms());
    RS485_lunghezza_frame = 0;
    RS485_risposta_OK = false;
    master.gathering = Gathering::collecting;
    master.unframed = 0;
    count_query();
}

void RS485_log_tx()
{
    RS485_lunghezza_frame = std::clamp(RS485_lunghezza_frame, 0, kRS485BufferSize - 2);
    RS485_crc16(true, false);
    if (tracing())
        trace(rs485_tx_trace_line(RS485_buffer.data(), RS485_lunghezza_frame));
}

quint16 crc16_modbus(const quint8* bytes, int count)
{
    quint16 crc = 0xFFFF;
    for (int i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<quint16>((crc >> 1) ^ 0xA001) : static_cast<quint16>(crc >> 1);
    }
    return crc;
}

RS485CrcResult RS485_crc16(bool append, bool check)
{
    const int length = RS485_lunghezza_frame;
    if (check) {
        if (length < 4)
            return {};
        const quint16 crc = crc16_modbus(RS485_buffer.data(), length - 2);
        const quint16 sent = static_cast<quint16>((RS485_buffer[length - 1] << 8) | RS485_buffer[length - 2]);
        return {crc, crc == sent};
    }
    const quint16 crc = crc16_modbus(RS485_buffer.data(), length);
    if (append) {
        RS485_buffer[length] = static_cast<quint8>(crc & 0xFF);
        RS485_buffer[length + 1] = static_cast<quint8>(crc >> 8);
        RS485_lunghezza_frame += 2;
    }
    return {crc, false};
}

void RS485_flush_input()
{
    // What the line holds before a frame goes out belongs to no request: it
    // is judged as it stands, without letting events run (the send is a
    // step of the RS485 cycle, and nothing may run on top of it).
    drop_waiting_input();
}

bool RS485_receive()
{
    if (!RS485_port_open() || line()->bytes_waiting() == 0)
        return false;
    const bool answered = gather(line()->read(0));
    if (answered)
        note_refusal();
    return answered;
}

void RS485_put_queue_response()
{
    const int s = RS485_buffer[0];
    if (s < 1 || s > kRS485Slaves)
        return;
    const int k = s - 1;
    if (RS485_risposte_num[k] >= kRS485StoredMax)
        return;
    if (RS485_lunghezza_frame > kRS485MaxAnswerLength) {
        const QString text = QStringLiteral("Buffer overflow RS485_MbusDataLen > RS485_RESPONSE_LEN %1")
                                 .arg(RS485_lunghezza_frame);
        notifier().message(text);
        write_log_program(QStringLiteral("RS485_put_queue_response():") + text);
        return;
    }
    ++RS485_risposte_num[k];
    RS485_risposte_wr[k] = wrap(RS485_risposte_wr[k]);
    master.answered_request[static_cast<size_t>(k)][static_cast<size_t>(RS485_risposte_wr[k])] =
        master.request;
    master.answer_end[static_cast<size_t>(k)][static_cast<size_t>(RS485_risposte_wr[k])] = master.frame_end;
    // The answer and the one byte after it; the slot keeps no length.
    std::copy_n(RS485_buffer.cbegin(), RS485_lunghezza_frame + 1,
                RS485_risposte[k][RS485_risposte_wr[k]].begin());
    ++RS485_risposte_wr[k];
}

int RS485_get_queue_response(int slave, std::array<quint8, kRS485AnswerCopyBytes>& destination)
{
    if (slave < 1 || slave > kRS485Slaves)
        return 0;
    const int k = slave - 1;
    const int stored = RS485_risposte_num[k];
    if (stored == 0)
        return 0;
    --RS485_risposte_num[k];
    RS485_risposte_rd[k] = wrap(RS485_risposte_rd[k]);
    const RS485Answer& slot = RS485_risposte[k][RS485_risposte_rd[k]];
    std::copy_n(slot.cbegin(), kRS485AnswerCopyBytes, destination.begin());
    master.taken_request[static_cast<size_t>(k)] =
        master.answered_request[static_cast<size_t>(k)][static_cast<size_t>(RS485_risposte_rd[k])];
    master.taken_end[static_cast<size_t>(k)] =
        master.answer_end[static_cast<size_t>(k)][static_cast<size_t>(RS485_risposte_rd[k])];
    ++RS485_risposte_rd[k];
    return stored;
}

quint64 RS485_taken_answer_request(int slave)
{
    if (slave < 1 || slave > kRS485Slaves)
        return 0;
    return master.taken_request[static_cast<size_t>(slave - 1)];
}

quint64 RS485_taken_answer_end(int slave)
{
    if (slave < 1 || slave > kRS485Slaves)
        return 0;
    return master.taken_end[static_cast<size_t>(slave - 1)];
}

void RS485_device_lost()
{
    // Nothing is on the line any more: the wait ends, the timer stops and
    // what waited for this port goes with it, so a port opened later starts
    // with the requests made from then on.
    const int dropped = RS485_drop_requests();
    const QString reason = line() ? line()->failure().text : QString();
    write_log_program(QStringLiteral("MSComm1_OnComm() Connection closed: ") + reason);
    if (rs485_ports.Connect_RS485)
        rs485_ports.Connect_RS485->append_trace(reason + QStringLiteral("\r\n"));
    set_status_panel(8,
                     QStringLiteral("RS485 port lost (%1): %2 requests not sent").arg(reason).arg(dropped));
    // An RS485 link ends as a TCP link whose peer has gone does; a port left
    // open by a scan only closes.
    if (connesso_RS485 || (tipo_connessione == 0 && connessione_aperta))
        run_closed_connection();
}

void MSComm1_OnComm(int event)
{
    if (event == kCommEventDeviceLost) {
        RS485_device_lost();
        return;
    }
    if (event == kCommEventSend) {
        if (line())
            line()->set_rts(false);
        return;
    }
    if (event != kCommEventReceive)
        return;
    if (RS485_receive()) {
        set_status_panel(6, QStringLiteral("Cmd:%1 Len:%2").arg(RS485_buffer[1]).arg(RS485_lunghezza_frame));
        RS485_put_queue_response();
    }
    if (ring_may_send())
        RS485_send_next_query();
}

void Timer3_Timer()
{
    ++RS485_timeout_tick;
    if (RS485_timeout_tick <= kRS485TimeoutTicks)
        return;
    RS485_timeout_tick = 0;
    set_timer3(false);
    if (RS485_occupato && master.gathering != Gathering::idle) {
        // No answer: whatever the slave still sends is late, and judged as
        // such. What has come of it is kept for the rest of it.
        if (master.gathering == Gathering::overflowed)
            master.gathered.clear();
        const RtuSend kind = rules.line_kind();
        line_timed_out();
        if (kind == RtuSend::marker || kind == RtuSend::probe)
            pass_head_read();
    }
    end_turn();
    if (ring_may_send())
        RS485_send_next_query();
}

void Timer4_Timer()
{
    if (MBus_rx[1] <= kMBusWaitTicks)
        ++MBus_rx[1];
    // However short the tick, the wait lasts as long as the answer takes.
    if (MBus_rx[1] <= kMBusWaitTicks || !MBus_line_deadline.hasExpired())
        return;
    MBus_attesa = false;
    MBus_rx[1] = 0;
    if (link_ports.Timer4)
        link_ports.Timer4->set_enabled(false);
}

QString rs485_tx_trace_line(const quint8* frame, int length)
{
    return trace_line(QLatin1StringView("TX>"), frame, length);
}

QString rs485_rx_trace_line(const quint8* frame, int length, quint16 crc)
{
    // The CRC as one number, high byte first, at least two digits.
    char tail[8];
    const int n = std::snprintf(tail, sizeof tail, " 0x%02X", static_cast<unsigned>(crc));
    return trace_line(QLatin1StringView("RX<"), frame, std::max(length - 2, 0), QLatin1StringView(tail, n));
}
