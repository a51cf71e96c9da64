#include "link/rtumaster.h"

#include "core/conversions.h"
#include "core/programlog.h"
#include "core/services.h"
#include "link/linkports.h"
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
int RS485_late_answer_ms = kRS485LateAnswerMs;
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

namespace {

// What the receive side does with bytes until the next frame goes out.
enum class Gathering {
    collecting, // bytes build the answer
    answered,   // the answer is complete and filed; later bytes are dropped
    overflowed, // too many bytes without an answer; dropped until the time-out
    late,       // the wait has timed out: a frame gathered now is dropped
    idle,       // nothing is on the line: bytes are dropped
};

struct MasterState {
    Gathering gathering = Gathering::collecting;
    bool queue_held = false;   // an identification owns the line
    // The frame on the line: its slave and function code, and its number
    // among the requests queued (0 for a frame sent outside the ring).
    int slave = -1;
    int fc = -1;
    quint64 request = 0;
    quint64 sending = 0; // the ring's request being built
    // After a time-out: until this deadline no request goes out.
    bool draining = false;
    bool drain_heard = false; // a byte came while draining
    QDeadlineTimer drain_until;
    // Slaves (by id byte) that let a whole drain pass without a byte and
    // have sent nothing since: absent, so nothing late can come from them.
    std::array<bool, 256> silent{};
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
    return !RS485_occupato && !master.queue_held && !master.draining;
}

// A completed frame comes from the slave asked and answers its function
// (or is its exception answer).
bool answers_frame_on_line()
{
    return RS485_buffer[0] == master.slave && (RS485_buffer[1] & 0x7F) == master.fc;
}

QString frame_bytes(int length)
{
    return rs485_tx_trace_line(RS485_buffer.data(), length).mid(3).trimmed();
}

// A complete frame that answers nothing on the line now: dropped, traced,
// and the gathering starts again.
void drop_frame(const char* what)
{
    if (tracing())
        trace(QStringLiteral("%1 dropped: %2\r\n").arg(QLatin1String(what), frame_bytes(RS485_lunghezza_frame)));
    RS485_lunghezza_frame = 0;
}

void end_drain()
{
    if (master.draining && !master.drain_heard && master.slave >= 0)
        master.silent[static_cast<size_t>(master.slave)] = true;
    master.draining = false;
    master.gathering = Gathering::idle;
    RS485_timeout_tick = 0;
    set_timer3(false);
    if (ring_may_send())
        RS485_send_next_query();
}

void drop_waiting_input()
{
    if (RS485_port_open())
        line()->read(0);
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
    master.draining = false;
    master.gathering = Gathering::idle;
    set_timer3(false);
    return dropped;
}

void reset_rtu_master_state()
{
    RS485_clear_queues();
    RS485_buffer.fill(0);
    RS485_late_answer_ms = kRS485LateAnswerMs;
    for (auto& ring : RS485_risposte)
        for (auto& slot : ring)
            slot.fill(0);
    log_enable_RS485 = 0;
    MBus_attesa = false;
    MBus_rx.fill(0);
    MBus_line_deadline = QDeadlineTimer();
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

void RS485_send_next_query()
{
    if (RS485_query_pendenti == 0)
        return;
    --RS485_query_pendenti;
    ++RS485_queries_taken;
    RS485_query_rd = wrap(RS485_query_rd);
    const query_RS485 q = RS485_coda_query[RS485_query_rd];
    ++RS485_query_rd;
    master.sending = RS485_queries_taken;
    RS485_build_query(q.slave, q.fc, q.indirizzo, q.valore);
    master.sending = 0;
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
    // Whoever sends owns the line now; a drain under way ends here.
    master.draining = false;
    master.slave = RS485_buffer[0];
    master.fc = RS485_buffer[1];
    master.request = master.sending;
    RS485_flush_input();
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
    if (RS485_port_open() && line()->bytes_waiting() > 0)
        drop_waiting_input();
}

bool RS485_receive()
{
    while (RS485_port_open() && line()->bytes_waiting() > 0) {
        const QByteArray byte = line()->read(1);
        if (byte.isEmpty())
            break;
        const bool late = master.gathering == Gathering::late;
        if (master.gathering != Gathering::collecting && !late)
            continue;
        master.drain_heard = master.drain_heard || late;
        if (RS485_lunghezza_frame >= kRS485MaxGathered) {
            // No answer is this long: start again and let the time-out end the wait.
            RS485_lunghezza_frame = 0;
            if (!late)
                master.gathering = Gathering::overflowed;
            continue;
        }
        RS485_buffer[RS485_lunghezza_frame++] = static_cast<quint8>(byte.at(0));
    }
    const bool late = master.gathering == Gathering::late;
    if ((master.gathering != Gathering::collecting && !late) || RS485_lunghezza_frame < 5)
        return false;
    const RS485CrcResult crc = RS485_crc16(false, true);
    if (!crc.match)
        return false;
    master.silent[RS485_buffer[0]] = false;
    if (late) {
        // The answer that timed out: once it is in, nothing more is awaited.
        const bool awaited = answers_frame_on_line();
        drop_frame("Late answer");
        if (awaited && master.draining)
            end_drain();
        return false;
    }
    if (!answers_frame_on_line()) {
        drop_frame("Answer of another request");
        return false;
    }
    RS485_risposta_OK = true;
    RS485_occupato = false;
    master.gathering = Gathering::answered;
    if (tracing())
        trace(rs485_rx_trace_line(RS485_buffer.data(), RS485_lunghezza_frame, crc.crc));
    return true;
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
    if (master.draining) {
        if (master.drain_until.hasExpired())
            end_drain();
        return;
    }
    ++RS485_timeout_tick;
    if (RS485_timeout_tick <= kRS485TimeoutTicks)
        return;
    RS485_occupato = false;
    RS485_timeout_tick = 0;
    if (master.gathering == Gathering::collecting || master.gathering == Gathering::overflowed) {
        // No answer: whatever the slave still sends is late and is dropped
        // while the line drains. Timer3 runs on to end the drain.
        master.gathering = Gathering::late;
        RS485_lunghezza_frame = 0;
        master.draining = true;
        master.drain_heard = false;
        // A slave that is not there sends nothing late either.
        const bool absent = master.slave >= 0 && master.silent[static_cast<size_t>(master.slave)];
        master.drain_until = QDeadlineTimer(absent ? 0 : std::max(0, RS485_late_answer_ms));
        if (!master.drain_until.hasExpired())
            return;
    }
    end_drain();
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
