#pragma once
// The M-Bus master's link layer on the main window's second serial port
// (MSComm2): the frames of the M-Bus (single character E5, short frame, long
// frame with its arithmetic checksum), the send with one retry and a wait
// counted in ticks of the main window's Timer4, the recognition of an
// answer, the traffic trace and the change of a meter's primary address.
//
// Every transfer starts from the M-Bus connection window; one runs at a time.
// The wait keeps events running, so Timer4's ticks, the port's receive
// events and the user's clicks run inside it; closing the port during a wait
// ends the transfer (that is how a bus scan is stopped).

#include <QString>
#include <QtGlobal>

#include <array>

// The connection window's traffic box, where traces and messages go.
class MBusTraffic {
public:
    virtual ~MBusTraffic() = default;
    virtual void append_traffic(const QString& text) = 0;
    virtual void set_traffic_text(const QString& text) = 0;
};

constexpr int kMBusTxSize = 31;
constexpr int kMBusRxSize = 261; // the longest long frame: L = 255

constexpr quint8 kMBusAck = 0xE5;
constexpr quint8 kMBusShortStart = 0x10;
constexpr quint8 kMBusLongStart = 0x68;
constexpr quint8 kMBusStop = 0x16;
constexpr quint8 kMBusSndNke = 0x40;
constexpr quint8 kMBusReqUd2 = 0x5B;
constexpr quint8 kMBusSndUd = 0x53;

extern std::array<quint8, kMBusTxSize> MBus_tx_buf;
extern qint16 MBus_tx_len;
extern std::array<quint8, kMBusRxSize> MBus_rx_buf;
extern qint16 MBus_rx_len;
// 1 while the connection window's "Log enable" box is ticked.
extern qint16 MBus_log;
// MBus_rx and MBus_attesa live with the link's timers (link/rtumaster.h).

// The text the traffic box is replaced with when the port is held by another
// program.
inline const QString kMBusPortBusy = QStringLiteral("Porta di comunicazione occupata");

// "TX>" or "RX<" and " 0x.." per byte, CR LF.
QString mbus_trace_line(bool sent, const quint8* bytes, int count);

// The frames.
void MBus_short_frame(int address, int c);
// The 12-byte address-change frame into MBus_tx_buf.
void MBus_address_frame(int address, int new_address);

// The traffic box transfers write to; null while no window is attached.
void set_mbus_traffic(MBusTraffic* box);
MBusTraffic* mbus_traffic();

// Called for each receive event of MSComm2.
void MBus_receive();
void MBus_flush_input();
// Sends MBus_tx_buf and waits: two attempts at most. The outcome is
// MBus_rx[0] (-1 answered, 0 not). Each wait lasts Timer4's six ticks, and
// at least the time the answer takes on the line at the port's speed and
// format (the longest frame for a data request, E5 otherwise), longer while
// bytes keep arriving.
void MBus_tx_data();

// Resets the module state (tests and a new run).
void reset_mbus_master();

// A transfer is under way.
bool mbus_busy();

// The steps every read and address change starts with; false ends the
// operation (its message has been given). The port text is a bare number.
bool MBus_open_port(const QString& port, const QString& settings);
// SND_NKE and the pause after the acknowledgement; false (with its
// traffic line) when the meter did not answer. A port closed during the
// pause is left to the next request to report.
bool MBus_wake_up(int address);

// When the port's device failed during the transfer: the traffic line with
// the address, the device and the system's reason, and true.
bool MBus_device_lost(int address);

// Refuses an address that does not fit a frame byte and a transfer while
// another waits, with a traffic line; true when the transfer may start.
bool mbus_transfer_allowed(int address);

// Sets a meter's primary address.
void MBus_change_address(const QString& port, const QString& settings, int address, int new_address);

// Holds mbus_busy() for the life of a transfer.
class MBusTransfer {
public:
    MBusTransfer();
    ~MBusTransfer();
    MBusTransfer(const MBusTransfer&) = delete;
    MBusTransfer& operator=(const MBusTransfer&) = delete;
};
