#include "devices/mbusmaster.h"

#include "core/services.h"
#include "core/wait.h"
#include "devices/mbusport.h"
#include "link/linkports.h"
#include "link/rtumaster.h"
#include "link/traceline.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <algorithm>

std::array<quint8, kMBusTxSize> MBus_tx_buf{};
qint16 MBus_tx_len = 0;
std::array<quint8, kMBusRxSize> MBus_rx_buf{};
qint16 MBus_rx_len = 0;
qint16 MBus_log = 0;

namespace {

MBusTraffic* traffic_box = nullptr;
int transfers = 0;
// The speed and format of the port's last opening.
SerialSettings line_settings;

// The longest a meter may keep the line quiet before it answers: 330 bit
// times and 50 ms (EN 13757-2).
constexpr int kReplyDelayBits = 330;
constexpr int kReplyDelayMs = 50;

// A late answer is awaited as long as the attempt's own wait, and no longer
// than this: a meter that answers at all answers within a fraction of it.
constexpr qint64 kLateAnswerLimitMs = 2000;

// A wait is ended by Timer4's sixth tick; this only bounds it should the
// timer be missing.
constexpr int kWaitLimitMs = 120000;

void traffic(const QString& text)
{
    if (traffic_box)
        traffic_box->append_traffic(text);
}

void traffic_line(int address, const char* text)
{
    traffic(QString::number(address) + QLatin1String(text) + QStringLiteral("\r\n"));
}

// After an attempt that timed out: until this deadline whatever comes is
// that attempt's late answer and is dropped before anything is sent again.
struct LateAnswer {
    bool expected = false;
    QDeadlineTimer until;
};
LateAnswer late_answer;

bool port_open()
{
    SerialLine* line = MSComm2();
    return line && line->is_open();
}

void enable_timer4()
{
    if (link_ports.Timer4)
        link_ports.Timer4->set_enabled(true);
}

// Bits a character takes on the line: start, data, parity and stop bits.
double bits_per_character(const SerialSettings& s)
{
    const double stop = s.stop_bits == QSerialPort::TwoStop          ? 2.0
                        : s.stop_bits == QSerialPort::OneAndHalfStop ? 1.5
                                                                     : 1.0;
    return 1 + static_cast<int>(s.data_bits) + (s.parity == QSerialPort::NoParity ? 0 : 1) + stop;
}

// The time an answer of count characters can take to arrive whole: the
// meter's longest reply delay, then the characters at the line's speed.
QDeadlineTimer answer_deadline(int count)
{
    const double bits = kReplyDelayBits + count * bits_per_character(line_settings);
    const auto ms = static_cast<qint64>(bits * 1000.0 / std::max(1, line_settings.baud)) + 1 + kReplyDelayMs;
    return QDeadlineTimer(ms, Qt::PreciseTimer);
}

// The frame in MBus_tx_buf asks for the meter's data (a long frame);
// anything else is answered by the single character E5.
bool asks_for_data()
{
    return MBus_tx_buf[0] == kMBusShortStart && MBus_tx_buf[1] == kMBusReqUd2;
}

void answered()
{
    MBus_rx[0] = -1;
    MBus_attesa = false;
}

// The primary address the frame sent asks, or -1 when any meter may answer
// (the secondary and broadcast addresses, a long frame).
int asked_address()
{
    if (MBus_tx_buf[0] != kMBusShortStart || MBus_tx_buf[2] >= 0xFD)
        return -1;
    return MBus_tx_buf[2];
}

void drop_received(const char* what)
{
    if (MBus_log == 1)
        traffic(QLatin1String(what) + QStringLiteral(" dropped:") +
                mbus_trace_line(false, MBus_rx_buf.data(), MBus_rx_len).mid(3));
    MBus_rx_len = 0;
    MBus_rx[0] = 0;
}

// Lets the late answer of an attempt that timed out arrive and drops it:
// the line is listened to until the answer is in or until it has had as
// long again as the attempt's own wait (kLateAnswerLimitMs at most).
void drain_late_answer()
{
    if (!late_answer.expected)
        return;
    MBus_rx_len = 0;
    MBus_rx[0] = 0;
    MBus_attesa = false;
    wait_until([] { return !port_open() || MBus_rx[0] != 0 || late_answer.until.hasExpired(); },
               static_cast<int>(std::clamp<qint64>(late_answer.until.remainingTime(), 0, kWaitLimitMs)));
    if (MBus_rx[0] != 0 || MBus_rx_len > 0)
        drop_received("Late answer");
    late_answer = {};
}

} // namespace

QString mbus_trace_line(bool sent, const quint8* bytes, int count)
{
    return trace_line(sent ? QLatin1StringView("TX>") : QLatin1StringView("RX<"), bytes, count);
}

void MBus_short_frame(int address, int c)
{
    MBus_tx_buf[0] = kMBusShortStart;
    MBus_tx_buf[1] = static_cast<quint8>(c);
    MBus_tx_buf[2] = static_cast<quint8>(address);
    MBus_tx_buf[3] = static_cast<quint8>((c + address) % 256);
    MBus_tx_buf[4] = kMBusStop;
    MBus_tx_len = 5;
}

void MBus_address_frame(int address, int new_address)
{
    const std::array<quint8, 6> body{kMBusSndUd, static_cast<quint8>(address), 0x51, 0x01, 0x7A,
                                     static_cast<quint8>(new_address)};
    MBus_tx_buf[0] = kMBusLongStart;
    MBus_tx_buf[1] = 0x06;
    MBus_tx_buf[2] = 0x06;
    MBus_tx_buf[3] = kMBusLongStart;
    int sum = 0;
    for (size_t i = 0; i < body.size(); ++i) {
        MBus_tx_buf[4 + i] = body[i];
        sum += body[i];
    }
    MBus_tx_buf[10] = static_cast<quint8>(sum % 256);
    MBus_tx_buf[11] = kMBusStop;
    MBus_tx_len = 12;
}

void set_mbus_traffic(MBusTraffic* box)
{
    traffic_box = box;
}

MBusTraffic* mbus_traffic()
{
    return traffic_box;
}

void reset_mbus_master()
{
    MBus_tx_buf.fill(0);
    MBus_tx_len = 0;
    MBus_rx_buf.fill(0);
    MBus_rx_len = 0;
    MBus_log = 0;
    MBus_rx.fill(0);
    MBus_attesa = false;
    MBus_line_deadline = QDeadlineTimer();
    line_settings = {};
    transfers = 0;
    late_answer = {};
}

bool mbus_busy()
{
    return transfers > 0;
}

MBusTransfer::MBusTransfer()
{
    ++transfers;
}

MBusTransfer::~MBusTransfer()
{
    --transfers;
}

void MBus_receive()
{
    SerialLine* line = MSComm2();
    if (!line)
        return;
    while (line->bytes_waiting() > 0) {
        const QByteArray bytes = line->read(0);
        if (bytes.isEmpty())
            break;
        for (const char b : bytes) {
            // Bytes past the longest frame are dropped.
            if (MBus_rx_len >= kMBusRxSize)
                break;
            MBus_rx_buf[static_cast<size_t>(MBus_rx_len++)] = static_cast<quint8>(b);
        }
    }
    // While bytes keep arriving the wait lasts until the rest of the longest
    // frame could have come.
    if (MBus_attesa) {
        const QDeadlineTimer rest = answer_deadline(kMBusRxSize - MBus_rx_len);
        if (rest.deadlineNSecs() > MBus_line_deadline.deadlineNSecs())
            MBus_line_deadline = rest;
    }
    if (MBus_rx_len == 1 && MBus_rx_buf[0] == kMBusAck) {
        // An acknowledgement names no meter. To a data request of a primary
        // address it is no answer: the meter that answers tells its
        // address, so a late acknowledgement is dropped.
        if (asks_for_data() && asked_address() >= 0 && MBus_attesa)
            drop_received("Acknowledgement");
        else
            answered();
    } else if (MBus_rx_buf[0] == kMBusLongStart && MBus_rx_len > 4) {
        const int l = MBus_rx_buf[1];
        if (l != MBus_rx_buf[2]) {
            // Two different length bytes: the attempt ends at once, unanswered.
            MBus_rx[0] = 0;
            MBus_attesa = false;
        } else if (MBus_rx_len == l + 6 && MBus_rx_buf[static_cast<size_t>(MBus_rx_len - 1)] == kMBusStop) {
            int sum = 0;
            for (int i = 4; i <= l + 3; ++i)
                sum += MBus_rx_buf[static_cast<size_t>(i)];
            const int asked = asked_address();
            if (sum % 256 != MBus_rx_buf[static_cast<size_t>(MBus_rx_len - 2)]) {
                // Not accepted; the attempt runs to its time-out.
            } else if (!late_answer.expected && asked >= 0 && MBus_rx_buf[5] != asked) {
                // Another meter's data: the answer to an earlier request.
                drop_received("Answer of another meter");
            } else {
                answered();
            }
        }
    }
    if (MBus_rx[0] == -1 && MBus_log == 1)
        traffic(mbus_trace_line(false, MBus_rx_buf.data(), MBus_rx_len));
}

void MBus_flush_input()
{
    process_pending_events();
    SerialLine* line = MSComm2();
    if (line && line->bytes_waiting() > 0) {
        line->read(0);
        process_pending_events();
    }
}

void MBus_tx_data()
{
    MBus_rx[0] = 0;
    int attempts = 0;
    while (port_open() && MBus_rx[0] == 0 && attempts < 2) {
        drain_late_answer();
        MBus_flush_input();
        MBus_rx_len = 0;
        MBus_rx[0] = 0;
        MBus_attesa = true;
        MBus_rx[1] = 0;
        MBus_line_deadline = answer_deadline(asks_for_data() ? kMBusRxSize : 1);
        enable_timer4();
        if (!port_open())
            break;
        MSComm2()->write(QByteArray(reinterpret_cast<const char*>(MBus_tx_buf.data()), MBus_tx_len));
        if (MBus_log == 1)
            traffic(mbus_trace_line(true, MBus_tx_buf.data(), MBus_tx_len));
        QElapsedTimer waited;
        waited.start();
        wait_until([] { return !port_open() || MBus_rx[0] != 0 || !MBus_attesa; }, kWaitLimitMs);
        MBus_rx[1] = 0;
        ++attempts;
        // Timed out: the answer may still come. Where the answer names the
        // meter asked (a primary address) a late one is told apart and
        // dropped, so the next frame goes at once; otherwise it is awaited
        // before anything else is sent. A broken frame (two lengths) has come.
        if (port_open() && MBus_rx[0] == 0 && MBus_rx_len == 0 && asked_address() < 0)
            late_answer = {true, QDeadlineTimer(std::min(waited.elapsed(), kLateAnswerLimitMs), Qt::PreciseTimer)};
        if (!port_open())
            break;
    }
}

bool MBus_open_port(const QString& port, const QString& settings)
{
    SerialLine* line = MSComm2();
    if (!line) {
        notifier().message(QStringLiteral("M-Bus port not available"));
        return false;
    }
    line->close();
    const SerialOpenResult opened = line->open(port, settings);
    if (opened.ok()) {
        line_settings = parse_serial_settings(settings).value_or(SerialSettings{});
        return true;
    }
    if (opened.error == SerialOpenError::in_use) {
        // The line that follows names the device and the system's reason.
        if (traffic_box)
            traffic_box->set_traffic_text(kMBusPortBusy + QStringLiteral("\r\n") + opened.text);
        return false;
    }
    notifier().message(opened.text);
    return false;
}

bool MBus_device_lost(int address)
{
    SerialLine* line = MSComm2();
    if (!line || !line->device_lost())
        return false;
    traffic(QString::number(address) + QStringLiteral(": ") + line->failure().text + QStringLiteral("\r\n"));
    return true;
}

bool MBus_wake_up(int address)
{
    MBus_short_frame(address, kMBusSndNke);
    MBus_tx_data();
    if (MBus_device_lost(address))
        return false;
    if (MBus_rx[0] == 0) {
        traffic_line(address, ": (MBus_SND_NKE) Device not responding");
        return false;
    }
    // The pause after the acknowledgement: Timer4 runs on from the send and
    // ends it on its sixth tick. A port closed meanwhile (a stopped scan)
    // leaves the next request unanswered, and the caller says so.
    MBus_attesa = true;
    MBus_line_deadline = QDeadlineTimer();
    enable_timer4();
    wait_until([] { return !MBus_attesa || !port_open(); }, kWaitLimitMs);
    MBus_rx[1] = 0;
    return true;
}

bool mbus_transfer_allowed(int address)
{
    if (address < 0 || address > 255) {
        traffic_line(address, ": Invalid M-Bus address");
        return false;
    }
    if (mbus_busy()) {
        traffic_line(address, ": M-Bus transfer in progress");
        return false;
    }
    return true;
}

void MBus_change_address(const QString& port, const QString& settings, int address, int new_address)
{
    if (!mbus_transfer_allowed(address) || !mbus_transfer_allowed(new_address))
        return;
    MBusTransfer transfer;
    if (!MBus_open_port(port, settings) || !MBus_wake_up(address))
        return;
    MBus_address_frame(address, new_address);
    MBus_tx_data();
    if (!MBus_device_lost(address) && MBus_rx[0] == 0)
        traffic_line(address, ": (MBus_REQ_UD2) Device not responding");
}
