#pragma once
// What the link tests share: recording stand-ins for the status bar and the
// connection window, a timer the test ticks by hand, a scripted Modbus TCP
// peer on an ephemeral loopback port, and a fixture that resets the link's
// state around every test.

#include "link/linkports.h"
#include "tests/support/testsupport.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>

class RecordingStatusBar final : public StatusBarSink {
public:
    void set_panel(int n, const QString& text) override { panels[n] = text; }
    QMap<int, QString> panels;
};

class RecordingConnectWindow final : public ConnectWindowSink {
public:
    void append_trace(const QString& text) override { trace += text; }
    void set_trace_text(const QString& text) override { trace = text; }
    void set_command1_caption(const QString& text) override { caption = text; }
    void show_software_download() override { software_download_shown = true; }
    qsizetype trace_length() const override { return trace.size(); }
    QString trace;
    QString caption;
    bool software_download_shown = false;
};

class ManualTimer final : public LinkTimer {
public:
    void set_interval(int ms) override { interval = ms; }
    void set_enabled(bool on) override { enabled_ = on; }
    bool enabled() const override { return enabled_; }
    int interval = 0;

private:
    bool enabled_ = false;
};

// Bytes from hexadecimal text; blanks are ignored.
QByteArray hex(const char* text);
// A reply frame: transaction and protocol id 0, the length field, then pdu.
QByteArray mbap(const QByteArray& pdu);

// A Modbus TCP peer on 127.0.0.1 that accepts one connection, cuts what it
// receives into requests (header, PDU and the trailing byte) and hands each to
// respond. It sends each request's transaction id back, as a controller
// does: the frames at the front of what it sends that carry id 0 (mbap's)
// go out with the id of the last request received, unless echo_ids is off.
class LoopbackPeer {
public:
    LoopbackPeer();
    quint16 port() const { return server_.serverPort(); }
    QTcpSocket* connection() const { return connection_; }
    void send(const QByteArray& bytes);
    bool echo_ids = true;
    // Waits until a client has connected.
    bool wait_for_connection();

    QList<QByteArray> requests;
    QByteArray unframed; // bytes received that make no whole request yet
    std::function<void(const QByteArray& request)> respond;

private:
    void take_requests();

    QTcpServer server_;
    QTcpSocket* connection_ = nullptr;
    QByteArray last_id_ = QByteArray(2, '\0');
};

// Resets the link's shared state, installs the recording ports and hooks, and
// puts everything back after the test.
class LinkFixture : public ServicesFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A client socket handed to the link and connected to peer, with the flags
    // of a logged-in TCP link.
    void open_link();
    // Calls Timer2_Timer once per event-loop turn while Timer2 is on and
    // may_tick() holds, noting attesa_risposta after every tick.
    void start_ticking(std::function<bool()> may_tick = [] { return true; });

    RecordingStatusBar status;
    RecordingConnectWindow window;
    ManualTimer timer1;
    ManualTimer timer2;
    LoopbackPeer peer;
    std::unique_ptr<QTcpSocket> client;
    int closed_connection_calls = 0;
    QList<int> login_units;
    bool login_result = true;
    QList<bool> menu_calls;
    QList<bool> waiting_after_tick;

private:
    QTimer ticker_;
};
