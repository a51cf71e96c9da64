#include "link/rtumaster.h"

#include "core/conversions.h"
#include "core/programlog.h"
#include "core/services.h"
#include "link/linkports.h"
#include "link/refusedrequest.h"
#include "link/rs485ident.h"
#include "link/serialline.h"
#include "link/tcplink.h"
#include "link/traceline.h"

#include <algorithm>
#include <utility>
#include <cstdio>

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

namespace {

// What the receive side does with bytes until the next frame goes out.
enum class Gathering {
    collecting, // bytes build the answer
    answered,   // the answer is complete and filed; later bytes are dropped
    overflowed, // too many bytes without an answer; dropped until the time-out
    idle,       // nothing is on the line: bytes are dropped
};

// The identification: every device of the line answers it, and no request
// of the ring asks it, so its answer tells that everything the slave was
// asked before has been answered.
constexpr int kMarkerFunction = 17;

struct MasterState {
    Gathering gathering = Gathering::collecting;
    bool queue_held = false;   // an identification owns the line
    // The frame on the line: its slave, function code, address and value,
    // and its number among the requests queued (0 for a frame sent outside
    // the ring).
    int slave = -1;
    int fc = -1;
    int address = 0;
    int value = 0;
    bool marker = false; // the frame on the line is a marker of the ring
    // The head of the ring goes out without its marker: a write whose
    // marker went unanswered still reaches the slave (its echo is not taken).
    bool unmarked_next = false;
    quint64 request = 0;
    quint64 sending = 0; // the ring's request being built
    // Slaves (by id byte) out of step: a request of theirs timed out or a
    // frame of theirs was refused, so an answer of theirs may still be on
    // its way. Nothing from them is an answer until a marker is answered.
    std::array<bool, 256> out_of_step{};
    // Slaves that have sent nothing since a marker of theirs went
    // unanswered: a write of theirs goes out without another marker (its
    // echo is not taken either way), so an absent slave costs one time-out
    // per write, not two.
    std::array<bool, 256> silent_since_marker{};
    // Requests of each slave that ended without an answer since its last
    // answer.
    std::array<int, 256> unanswered{};
    // Identifications of each slave (markers, and those sent outside the
    // ring) that ended without their answer, whose answers may still come.
    // Every identification answer is alike, so they are counted: while n
    // are owed, the next n identification answers of the slave are theirs.
    std::array<int, 256> markers_owed{};
    // Until when the answers owed are waited for: pushed on by whatever the
    // slave sends. Past it they are taken as lost (a marker the slave never
    // heard), so the slave is not left waiting for them for good.
    std::array<QDeadlineTimer, 256> marker_wait{};
    // A request other than an identification went to the slave after its
    // latest identification: that identification's answer no longer tells
    // that every answer of the slave has come.
    std::array<bool, 256> asked_since_marker{};
    // Bytes that came while no answer was awaited, gathered until they make
    // a frame (a late answer may come in pieces).
    QByteArray late_bytes;
    // The request each stored answer answered, and the one last taken.
    std::array<std::array<quint64, kRS485RingLast + 1>, kRS485Slaves> answered_request{};
    std::array<quint64, kRS485Slaves> taken_request{};
    // Requests of each slave dropped unanswered and not yet told.
    std::array<int, kRS485Slaves> dropped{};
};
MasterState master;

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

// The data bytes a read of `count` answers with, for the read function
// codes; -1 for the others.
int read_bytes(int fc, int count)
{
    if (fc == 1 || fc == 2)
        return (count + 7) / 8;
    if (fc == 3 || fc == 4)
        return 2 * count;
    return -1;
}

// Whether the frame of `length` bytes in the buffer from `at` is the answer
// of the frame on the line: its slave, its function (or its exception
// answer) and its shape, the byte count of a read, the echo of a write.
bool answers_frame_on_line(int at, int length)
{
    const quint8* f = RS485_buffer.data() + at;
    if (f[0] != master.slave)
        return false;
    if (f[1] == (0x80 | master.fc))
        return length == 5;
    if (f[1] != master.fc)
        return false;
    const int expected = read_bytes(master.fc, master.value);
    if (expected >= 0)
        return f[2] == expected && length == expected + 5;
    if (master.fc == 5 || master.fc == 6) {
        const int value = master.fc == 5 ? (master.value != 0 ? 0xFF00 : 0) : (master.value & 0xFFFF);
        return length == 8 && ((f[2] << 8) | f[3]) == (master.address & 0xFFFF) && ((f[4] << 8) | f[5]) == value;
    }
    return length == f[2] + 5;
}

// A marker's answer: the slave's identification or its refusal of it.
bool is_marker_answer(const quint8* f)
{
    return (f[1] & 0x7F) == kMarkerFunction;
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

void mark_out_of_step(int slave)
{
    if (slave >= 0 && slave <= 255)
        master.out_of_step[static_cast<size_t>(slave)] = true;
}

// The length of the answer frame whose first bytes are gathered from `f`,
// as its function code and byte count tell; -1 where they do not tell.
int answer_length(const quint8* f, int gathered)
{
    if (gathered < 3)
        return -1;
    const int fc = f[1];
    if (fc & 0x80)
        return 5;
    if (fc == 5 || fc == 6 || fc == 15 || fc == 16)
        return 8;
    if ((fc >= 1 && fc <= 4) || fc == 8 || fc == kMarkerFunction || fc == 60 || fc == 61)
        return 5 + f[2];
    return -1;
}

// Whether the `length` bytes from `f` are one whole frame with its CRC.
bool is_whole_frame(const quint8* f, int length)
{
    const int expected = answer_length(f, length);
    if (length < 5 || (expected >= 0 && length != expected))
        return false;
    return crc16_modbus(f, length - 2) == static_cast<quint16>((f[length - 1] << 8) | f[length - 2]);
}

// The slave sends: the identification answers it owes may still come.
void slave_heard(int slave)
{
    const auto s = static_cast<size_t>(slave);
    master.silent_since_marker[s] = false;
    if (master.markers_owed[s] > 0)
        master.marker_wait[s] = QDeadlineTimer(RS485_marker_wait_ms);
}

// An identification answer of the slave that no identification on the line
// awaits. While the slave owes some, it is the oldest one's; the answer of
// its latest, with nothing asked of it since, tells that every answer it
// owed has come: it is back in step. Any other frame now, and an
// identification answer it does not owe (of one taken as lost), mean
// answers still on their way: it is out of step.
void take_late_frame(const quint8* f, int length)
{
    const int from = f[0];
    const auto s = static_cast<size_t>(from);
    slave_heard(from);
    if (is_marker_answer(f) && master.markers_owed[s] > 0) {
        if (--master.markers_owed[s] == 0 && !master.asked_since_marker[s])
            master.out_of_step[s] = false;
    } else {
        mark_out_of_step(from);
    }
    trace_dropped("Late answer", f, length);
}

// Judges the bytes gathered while no answer is awaited: a whole frame that
// ends with the last byte is a late answer; the bytes before it are dropped.
void judge_late_bytes()
{
    const auto* bytes = reinterpret_cast<const quint8*>(master.late_bytes.constData());
    const int size = static_cast<int>(master.late_bytes.size());
    for (int at = 0; at + 5 <= size; ++at) {
        if (!is_whole_frame(bytes + at, size - at))
            continue;
        trace_dropped("Bytes", bytes, at);
        take_late_frame(bytes + at, size - at);
        master.late_bytes.clear();
        return;
    }
    if (size >= kRS485MaxGathered) {
        trace_dropped("Bytes", bytes, 1);
        master.late_bytes.remove(0, 1);
    }
}

void gather_late_bytes(const QByteArray& bytes)
{
    for (const char byte : bytes) {
        master.late_bytes.append(byte);
        judge_late_bytes();
    }
}

// The head of the ring, in whose turn the marker went out, had its turn
// without an answer.
void drop_head_request()
{
    if (RS485_query_pendenti == 0)
        return;
    --RS485_query_pendenti;
    ++RS485_queries_taken;
    RS485_query_rd = wrap(RS485_query_rd) + 1;
}

// The frame on the line ends without an answer: its slave is out of step
// and the line is free for the next request.
void end_unanswered()
{
    if (master.slave >= 0 && master.slave <= 255) {
        const auto s = static_cast<size_t>(master.slave);
        mark_out_of_step(master.slave);
        ++master.unanswered[s];
        if (master.fc == kMarkerFunction) {
            ++master.markers_owed[s];
            master.marker_wait[s] = QDeadlineTimer(RS485_marker_wait_ms);
        }
    }
    if (master.marker) {
        if (master.slave >= 0 && master.slave <= 255)
            master.silent_since_marker[static_cast<size_t>(master.slave)] = true;
        // The request in whose turn the marker went: a read has had its turn
        // unanswered; a write still goes out, its echo not taken.
        const query_RS485& head = RS485_coda_query[static_cast<size_t>(wrap(RS485_query_rd))];
        if (RS485_query_pendenti > 0 && head.slave == master.slave && (head.fc == 5 || head.fc == 6))
            master.unmarked_next = true;
        else
            drop_head_request();
    }
    master.marker = false;
    RS485_occupato = false;
    RS485_timeout_tick = 0;
    master.gathering = Gathering::idle;
}

// Drops what the line holds and the bytes gathered while no answer was
// awaited; late answers among them still count, the rest is nobody's.
void drop_waiting_input()
{
    if (RS485_port_open() && line()->bytes_waiting() > 0)
        gather_late_bytes(line()->read(0));
    trace_dropped("Bytes", reinterpret_cast<const quint8*>(master.late_bytes.constData()),
                  static_cast<int>(master.late_bytes.size()));
    master.late_bytes.clear();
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
    // What the closed port would still have brought is gone: no answer is
    // owed any more, and a slave out of step stays so until its marker.
    master.markers_owed.fill(0);
    master.late_bytes.clear();
}

namespace {

void count_dropped(int slave)
{
    if (slave >= 1 && slave <= kRS485Slaves)
        ++master.dropped[static_cast<size_t>(slave - 1)];
}

} // namespace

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
    for (int i = 0; i < dropped; ++i)
        count_dropped(RS485_coda_query[static_cast<size_t>((RS485_query_rd + i) % (kRS485RingLast + 1))].slave);
    RS485_queries_taken += static_cast<quint64>(dropped);
    RS485_coda_query.fill({});
    RS485_query_wr = 0;
    RS485_query_rd = 0;
    RS485_query_pendenti = 0;
    RS485_occupato = false;
    RS485_timeout_tick = 0;
    master.marker = false;
    master.unmarked_next = false;
    master.gathering = Gathering::idle;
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
    master = {};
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
        const query_RS485& q = RS485_coda_query[static_cast<size_t>((RS485_query_rd + i) % (kRS485RingLast + 1))];
        count += q.slave == slave && q.fc >= 1 && q.fc <= 4 ? 1 : 0;
    }
    return count;
}

namespace {

// Whether the slave still owes the answer of an identification (its
// latest marker's among them) and it is still waited for. Once the wait has
// passed, the answers owed are taken as lost.
bool awaiting_marker_answer(size_t s)
{
    if (master.markers_owed[s] == 0)
        return false;
    if (!master.marker_wait[s].hasExpired())
        return true;
    master.markers_owed[s] = 0;
    return false;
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

} // namespace

void RS485_send_next_query()
{
    while (RS485_query_pendenti > 0) {
        const query_RS485 q = RS485_coda_query[static_cast<size_t>(wrap(RS485_query_rd))];
        const bool known = q.slave >= 0 && q.slave <= 255;
        const auto s = static_cast<size_t>(known ? q.slave : 0);
        const bool write = q.fc == 5 || q.fc == 6;
        const bool silent_write = write && known && master.silent_since_marker[s];
        const bool unmarked = std::exchange(master.unmarked_next, false) || silent_write;
        if (!unmarked && known && master.out_of_step[s]) {
            if (!awaiting_marker_answer(s)) {
                // The slave may still send an answer of an earlier request:
                // its marker goes out in this request's turn, and the
                // request follows once the marker is answered.
                RS485_buffer[0] = static_cast<quint8>(q.slave);
                RS485_buffer[1] = kMarkerFunction;
                RS485_lunghezza_frame = 2;
                if (!RS485_port_open())
                    return;
                RS485_tx_data();
                master.marker = true;
                return;
            }
            // Its latest marker's answer may still come, and only that
            // answer, with nothing asked after it, tells that the slave is
            // in step: no other marker goes out meanwhile. A read has its
            // turn unanswered; a write still goes out, its echo not taken.
            if (!write) {
                ++master.unanswered[s];
                drop_head_request();
                continue;
            }
        }
        send_head_request(q);
        return;
    }
}

bool RS485_in_step(int slave)
{
    return slave < 0 || slave > 255 || !master.out_of_step[static_cast<size_t>(slave)];
}

int RS485_unanswered(int slave)
{
    return slave < 0 || slave > 255 ? 0 : master.unanswered[static_cast<size_t>(slave)];
}

int RS485_waiting_requests(int slave)
{
    int count = RS485_occupato && master.slave == slave ? 1 : 0;
    for (int i = 0; i < RS485_query_pendenti; ++i)
        count += RS485_coda_query[static_cast<size_t>((RS485_query_rd + i) % (kRS485RingLast + 1))].slave == slave ? 1 : 0;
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
    master.slave = RS485_buffer[0];
    master.fc = RS485_buffer[1];
    master.address = (RS485_buffer[2] << 8) | RS485_buffer[3];
    master.value = (RS485_buffer[4] << 8) | RS485_buffer[5];
    master.marker = false;
    master.request = master.sending;
    master.asked_since_marker[static_cast<size_t>(master.slave)] = master.fc != kMarkerFunction;
    set_timer3(true);
    if (!RS485_port_open())
        return;
    QByteArray frame(reinterpret_cast<const char*>(RS485_buffer.data()), RS485_lunghezza_frame);
    // The devices expect one 0x00 after every frame.
    frame.append('\0');
    line()->write(frame);
    RS485_lunghezza_frame = 0;
    RS485_risposta_OK = false;
    master.gathering = Gathering::collecting;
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
    // is dropped as it stands, without letting events run (the send is a
    // step of the RS485 cycle, and nothing may run on top of it).
    drop_waiting_input();
}

namespace {

// A frame from the slave on the line that answers nothing asked of it now:
// the slave is out of step, and a request of the ring ends without its
// answer (its own may follow the frame, and is dropped as late).
void refuse_frame(int at, int length)
{
    trace_dropped("Answer of another request", RS485_buffer.data() + at, length);
    end_unanswered();
}

// A complete frame from `at` to the end of the gathered bytes, judged
// against the frame on the line; true when it is the answer. The bytes
// before it are dropped.
bool judge_frame(int at)
{
    const int length = RS485_lunghezza_frame - at;
    const quint8* f = RS485_buffer.data() + at;
    trace_dropped("Bytes", RS485_buffer.data(), at);
    const int from = f[0];
    const auto s = static_cast<size_t>(from);
    if (from != master.slave) {
        // Late: its slave's request timed out.
        take_late_frame(f, length);
        RS485_lunghezza_frame = 0;
        return false;
    }
    slave_heard(from);
    const auto take = [&] {
        std::copy_n(RS485_buffer.cbegin() + at, length, RS485_buffer.begin());
        RS485_lunghezza_frame = length;
        return true;
    };
    if (is_marker_answer(f)) {
        const bool owed = master.markers_owed[s] > 0;
        if (owed)
            --master.markers_owed[s]; // the oldest owed is answered first
        if (master.fc != kMarkerFunction) {
            // Before this request's answer, the answer of an identification
            // it owed. One it does not owe (of one taken as lost) tells that
            // answers are still on their way: this request's cannot be told.
            if (owed) {
                trace_dropped("Late answer", f, length);
                RS485_lunghezza_frame = 0;
                return false;
            }
            refuse_frame(at, length);
            return false;
        }
        if (owed) {
            if (master.marker) {
                // An earlier marker's: this marker's answer follows.
                trace_dropped("Late answer", f, length);
                RS485_lunghezza_frame = 0;
                return false;
            }
            // An identification sent outside the ring: every answer tells
            // the same identity, so it is taken; this one's own is owed now.
            ++master.markers_owed[s];
            master.marker_wait[s] = QDeadlineTimer(RS485_marker_wait_ms);
            mark_out_of_step(from);
            return take();
        }
        // Its own answer: every answer the slave owed has come before it.
        master.out_of_step[s] = false;
        if (master.marker) {
            trace_dropped("Marker answer", f, length);
            master.marker = false;
            RS485_occupato = false;
            RS485_timeout_tick = 0;
            master.gathering = Gathering::answered;
            RS485_lunghezza_frame = 0;
            return false;
        }
        return take();
    }
    // A late answer while out of step.
    if (master.out_of_step[s]) {
        trace_dropped("Late answer", f, length);
        RS485_lunghezza_frame = 0;
        return false;
    }
    if (!answers_frame_on_line(at, length)) {
        refuse_frame(at, length);
        return false;
    }
    return take();
}

// Whether the gathered bytes from `at` are one whole frame with its CRC.
bool whole_frame(int at)
{
    return is_whole_frame(RS485_buffer.data() + at, RS485_lunghezza_frame - at);
}

// The start of a complete frame ending with the last byte gathered, or -1:
// from the first byte, or after bytes that are no frame (the tail of a late
// answer) where what follows is the frame on the line's answer.
int complete_frame()
{
    const int length = RS485_lunghezza_frame;
    if (whole_frame(0))
        return 0;
    for (int at = 1; at + 5 <= length; ++at) {
        const quint8* f = RS485_buffer.data() + at;
        if (f[0] == master.slave && (is_marker_answer(f) || answers_frame_on_line(at, length - at)) && whole_frame(at))
            return at;
    }
    return -1;
}

// The slave refused the request on the line (an exception answer taken in
// step): noted for whoever waits for the block that request reads.
void note_refusal()
{
    const quint8* f = RS485_buffer.data();
    if (!(f[1] & 0x80) || is_marker_answer(f))
        return;
    colonna_in_lettura =
        rs485_hooks.column_of_read ? rs485_hooks.column_of_read(master.slave, master.fc, master.address) : -1;
    annota_richiesta_rifiutata(master.fc, master.address, f[2]);
    colonna_in_lettura = -1;
}

} // namespace

bool RS485_receive()
{
    // Bytes that come after too many without an answer: nobody's, dropped.
    QByteArray unawaited;
    const auto drop_unawaited = [&unawaited] {
        trace_dropped("Bytes", reinterpret_cast<const quint8*>(unawaited.constData()),
                      static_cast<int>(unawaited.size()));
    };
    while (RS485_port_open() && line()->bytes_waiting() > 0) {
        const QByteArray byte = line()->read(1);
        if (byte.isEmpty())
            break;
        if (master.gathering == Gathering::overflowed) {
            unawaited += byte;
            continue;
        }
        if (master.gathering != Gathering::collecting) {
            // No answer is awaited: a late one still counts for its slave.
            gather_late_bytes(byte);
            continue;
        }
        if (RS485_lunghezza_frame >= kRS485MaxGathered) {
            // No answer is this long: start again and let the time-out end the wait.
            trace_dropped("Bytes", RS485_buffer.data(), RS485_lunghezza_frame);
            RS485_lunghezza_frame = 0;
            master.gathering = Gathering::overflowed;
            continue;
        }
        RS485_buffer[RS485_lunghezza_frame++] = static_cast<quint8>(byte.at(0));
        const int at = complete_frame();
        if (at < 0 || !judge_frame(at))
            continue;
        const RS485CrcResult crc = RS485_crc16(false, true);
        master.unanswered[RS485_buffer[0]] = 0;
        RS485_risposta_OK = true;
        RS485_occupato = false;
        master.gathering = Gathering::answered;
        if (tracing())
            trace(rs485_rx_trace_line(RS485_buffer.data(), RS485_lunghezza_frame, crc.crc));
        note_refusal();
        drop_unawaited();
        return true;
    }
    drop_unawaited();
    return false;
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
        const QString text =
            QStringLiteral("Buffer overflow RS485_MbusDataLen > RS485_RESPONSE_LEN %1").arg(RS485_lunghezza_frame);
        notifier().message(text);
        write_log_program(QStringLiteral("RS485_put_queue_response():") + text);
        return;
    }
    ++RS485_risposte_num[k];
    RS485_risposte_wr[k] = wrap(RS485_risposte_wr[k]);
    master.answered_request[static_cast<size_t>(k)][static_cast<size_t>(RS485_risposte_wr[k])] = master.request;
    // The answer and the one byte after it; the slot keeps no length.
    std::copy_n(RS485_buffer.cbegin(), RS485_lunghezza_frame + 1, RS485_risposte[k][RS485_risposte_wr[k]].begin());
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
    ++RS485_risposte_rd[k];
    return stored;
}

quint64 RS485_taken_answer_request(int slave)
{
    if (slave < 1 || slave > kRS485Slaves)
        return 0;
    return master.taken_request[static_cast<size_t>(slave - 1)];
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
    set_status_panel(8, QStringLiteral("RS485 port lost (%1): %2 requests not sent").arg(reason).arg(dropped));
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
    if (RS485_occupato && (master.gathering == Gathering::collecting || master.gathering == Gathering::overflowed)) {
        // No answer: whatever the slave still sends is late. Its next turn
        // is a marker's, so no late answer is taken for a later request.
        // What has come of the late answer is kept for the rest of it.
        if (master.gathering == Gathering::collecting)
            master.late_bytes = QByteArray(reinterpret_cast<const char*>(RS485_buffer.data()), RS485_lunghezza_frame);
        else
            trace_dropped("Bytes", RS485_buffer.data(), RS485_lunghezza_frame);
        RS485_lunghezza_frame = 0;
        end_unanswered();
    }
    RS485_occupato = false;
    master.gathering = Gathering::idle;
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
