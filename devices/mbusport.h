#pragma once
// The main window's M-Bus port MSComm2 and its communication event. The port
// is a serial line (QSerialPort, no flow control, so the request-to-send line
// is the program's to set) that the M-Bus reader opens, configures and writes
// to; this layer only routes the port's events:
//   - bytes received: the M-Bus receiver (MBus_receiver, the reader's
//     MBus_receive once it is attached) is called and reads
//     the waiting bytes from the port itself;
//   - the last byte written has left: the RTS line is set off;
//   - anything else (line errors, line-state changes): nothing; bytes that did
//     arrive are read at the next receive event;
//   - the device failed: the line has closed itself, which ends a transfer
//     under way; the transfer names the device and the reason.
// The layer records the RTS state last asked for (RTSEnable), since many
// lines (ptys, USB adapters) have no RTS of their own to read back.

#include "link/serialline.h"

#include <functional>

// Event values of the port beyond kCommEventSend (1) and kCommEventReceive
// (2): line errors. The handler ignores them.
constexpr int kCommEventBreak = 1001;
constexpr int kCommEventFrame = 1004;
constexpr int kCommEventOverrun = 1006;
constexpr int kCommEventRxOver = 1008;
constexpr int kCommEventRxParity = 1009;

// The M-Bus receiver the receive event calls; empty until the M-Bus reader
// sets it (tests set their own).
extern std::function<void()> MBus_receiver;

// The line MSComm2 is; nullptr while none is attached.
SerialLine* MSComm2();
// Makes line the M-Bus port and routes its events to MSComm2_OnComm;
// nullptr detaches the one attached.
void attach_MSComm2(SerialLine* line);

// The RTS line as last asked for; setting it asks the port (a line without
// RTS ignores it) and records it.
bool MSComm2_RTSEnable();
void set_MSComm2_RTSEnable(bool on);

// The port's communication event.
void MSComm2_OnComm(int CommEvent);

// The M-Bus port the main window owns: a serial line on a QSerialPort,
// attached as MSComm2 for as long as its owner lives.
class MBusPort : public QObject {
public:
    explicit MBusPort(QObject* owner, SerialPortNaming naming = {});
    ~MBusPort() override;

    QSerialLine& line() { return line_; }

private:
    QSerialLine line_;
};
