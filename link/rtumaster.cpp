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

namespace {

// What the receive side does with bytes until the next frame goes out.
enum class Gathering {
    collecting, // bytes build the answer
    answered,   // the answer is complete and filed; later bytes are dropped
    overflowed, // too many bytes without an answer; dropped until the time-out
};

struct MasterState {
    Gathering gathering = Gathering::collecting;
    bool queue_held = false;   // an identification owns the line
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
    master = {};
}

void RS485_clear_queues()
{
    RS485_queries_taken += static_cast<quint64>(RS485_query_pendenti);
    RS485_coda_query.fill({});
    RS485_query_wr = 0;
    RS485_query_rd = 0;
    RS485_query_pendenti = 0;
    RS485_risposte_num.fill(0);
    RS485_risposte_wr.fill(0);
    RS485_risposte_rd.fill(0);
    RS485_lunghezza_frame = 0;
    RS485_occupato = false;
    RS485_risposta_OK = false;
    RS485_timeout_tick = 0;
    master.gathering = Gathering::collecting;
    set_timer3(false);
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
    const bool was_empty = RS485_query_pendenti == 0;
    ++RS485_query_pendenti;
    RS485_query_wr = wrap(RS485_query_wr);
    RS485_coda_query[RS485_query_wr] = {slave, fc, address, value};
    ++RS485_query_wr;
    if (was_empty && ring_may_send())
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
    RS485_build_query(q.slave, q.fc, q.indirizzo, q.valore);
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
        if (master.gathering != Gathering::collecting)
            continue;
        if (RS485_lunghezza_frame >= kRS485MaxGathered) {
            // No answer is this long: start again and let the time-out end the wait.
            RS485_lunghezza_frame = 0;
            master.gathering = Gathering::overflowed;
            continue;
        }
        RS485_buffer[RS485_lunghezza_frame++] = static_cast<quint8>(byte.at(0));
    }
    if (master.gathering != Gathering::collecting || RS485_lunghezza_frame < 5)
        return false;
    const RS485CrcResult crc = RS485_crc16(false, true);
    if (!crc.match)
        return false;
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
    ++RS485_risposte_rd[k];
    return stored;
}

void RS485_device_lost()
{
    // Nothing is on the line any more: the wait ends and the timer stops.
    set_timer3(false);
    RS485_occupato = false;
    RS485_timeout_tick = 0;
    const QString reason = line() ? line()->failure().text : QString();
    write_log_program(QStringLiteral("MSComm1_OnComm() Connection closed: ") + reason);
    if (rs485_ports.Connect_RS485)
        rs485_ports.Connect_RS485->append_trace(reason + QStringLiteral("\r\n"));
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
    RS485_occupato = false;
    RS485_timeout_tick = 0;
    set_timer3(false);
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
