#pragma once
// What the RS485 tests share: an in-memory serial line whose far end the test
// scripts, frames with their CRC, and a fixture that resets the master, the
// device list and the link flags around every test, with Timer3 and Timer4
// ticked by hand.

#include "core/makers.h"
#include "core/messages.h"
#include "link/identity.h"
#include "link/linkports.h"
#include "link/rs485ident.h"
#include "link/rtumaster.h"
#include "link/serialline.h"
#include "link/tcplink.h"
#include "tests/link/framebytes.h"
#include "tests/link/linktestsupport.h"

#include <QList>
#include <QTimer>

#include <functional>

// A serial line in memory. What the master writes is kept in written and
// handed to respond; bytes from the far end arrive through deliver (one
// receive event) or deliver_later (from the event loop, as a real port does).
class MemoryLine final : public SerialLine {
public:
    SerialOpenResult open(const QString& port, const QString& settings) override
    {
        opened_port = port;
        opened_settings = settings;
        open_ = open_result.ok();
        return open_result;
    }
    void close() override
    {
        open_ = false;
        ++close_calls;
    }
    bool is_open() const override { return open_; }
    qint64 bytes_waiting() const override { return input.size(); }
    QByteArray read(qint64 max) override
    {
        const qint64 n = max > 0 ? std::min<qint64>(max, input.size()) : input.size();
        const QByteArray out = input.left(n);
        input.remove(0, n);
        return out;
    }
    void write(const QByteArray& bytes) override
    {
        written.append(bytes);
        if (answer_markers && is_marker(bytes)) {
            // The slave's identification: six data bytes.
            deliver_later(with_crc(bytes.left(2) + QByteArray::fromHex("06010001000B03")));
            return;
        }
        if (respond)
            respond(bytes);
    }
    // The master's marker: an identification request (function 17).
    static bool is_marker(const QByteArray& frame)
    {
        return frame.size() >= 2 && static_cast<quint8>(frame.at(1)) == 17;
    }
    void set_rts(bool on) override { rts.append(on); }

    void deliver(const QByteArray& bytes)
    {
        input += bytes;
        raise(kCommEventReceive);
    }
    void deliver_later(const QByteArray& bytes)
    {
        ++in_flight;
        // Bound to the line: what is still due when it goes is dropped, not
        // handed to a line of a later test.
        QTimer::singleShot(0, &lifetime_, [this, bytes] {
            --in_flight;
            deliver(bytes);
        });
    }
    void send_event() { raise(kCommEventSend); }
    // The adapter pulled out: the line closes itself and says why.
    void lose_device()
    {
        device_failed({SerialOpenError::no_such_port, QStringLiteral("/dev/ttyUSB0: No such file or directory")});
        close_failed();
    }
    void set_open(bool on) { open_ = on; }

    SerialOpenResult open_result;
    QString opened_port;
    QString opened_settings;
    QList<QByteArray> written;
    QByteArray input;
    QList<bool> rts;
    int close_calls = 0;
    int in_flight = 0;
    std::function<void(const QByteArray& request)> respond;
    // Markers are answered by the line itself, as any slave answers its
    // identification, and never reach respond.
    bool answer_markers = false;

private:
    bool open_ = false;
    QObject lifetime_;
};

// The frame with its CRC, low byte first.
inline QByteArray crc_frame(const char* hex_text)
{
    return with_crc(hex(hex_text));
}

class RtuFixture : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        reset_everything();
        STR_quarvel_trap_error = messaggi_predefiniti();
        carica_tabelle_costruttori();
        link_ports.Timer3 = &timer3;
        link_ports.Timer4 = &timer4;
        link_ports.Timer_poll485 = &timer_poll485;
        link_ports.StatusBar1 = &status;
        rs485_ports.Connect_RS485 = &window;
        attach_MSComm1(&line);
        tcp_link_hooks.closed_connection = [this] {
            ++closed_connection_calls;
            RS485_close_port();
        };
        tcp_link_hooks.abilita_menu_connessione = [this](bool on) { menu_calls.append(on); };
        // With ticks_allowed, Timer3 ticks from the event loop while it is on and
        // no answer is on its way.
        QObject::connect(&ticker_, &QTimer::timeout, &ticker_, [this] {
            if (timer3.enabled() && line.in_flight == 0 && ticks_allowed)
                Timer3_Timer();
        });
        ticker_.start(0);
    }

    void TearDown() override
    {
        ticker_.stop();
        reset_everything();
        STR_quarvel_trap_error.clear();
        ServicesFixture::TearDown();
    }

    void reset_everything()
    {
        attach_MSComm1(nullptr);
        rs485_ports = {};
        link_ports = {};
        tcp_link_hooks = {};
        reset_rtu_master_state();
        reset_rs485_ident_state();
        reset_tcp_link_state();
        reset_identity_state();
    }

    // Three Timer3 ticks: the time-out of the frame on the line.
    void time_out()
    {
        for (int i = 0; i < 3; ++i)
            Timer3_Timer();
    }

    MemoryLine line;
    ManualTimer timer3;
    ManualTimer timer4;
    ManualTimer timer_poll485;
    RecordingStatusBar status;
    RecordingConnectWindow window;
    int closed_connection_calls = 0;
    QList<bool> menu_calls;
    bool ticks_allowed = false; // identification tests let the event loop tick Timer3

private:
    QTimer ticker_;
};
