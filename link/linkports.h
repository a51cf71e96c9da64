#pragma once
// What the controller links need of the main window: its TCP client, its
// timers, its status bar and the trace box of the connection window. The main
// window owns the real ones and hands them in through link_ports; tests hand
// in their own and drive the timers by hand.

#include <QString>

#include <functional>

class QTcpSocket;
class QTimer;

// The main window's status bar, panels numbered 1 to 8.
class StatusBarSink {
public:
    virtual ~StatusBarSink() = default;
    virtual void set_panel(int n, const QString& text) = 0;
};

// The most characters a trace box holds (CR LF counts two): a line that
// would take it past this empties the box first, and the poll ticks empty a
// box found past it.
constexpr int kTraceBoxLimit = 5000;

// The connection window: its traffic trace box LogTxTr_Hex, its open/close
// button and its software-download button.
class ConnectWindowSink {
public:
    virtual ~ConnectWindowSink() = default;
    // Appends text as it stands (trace lines carry their own CR LF).
    virtual void append_trace(const QString& text) = 0;
    // Replaces the whole text of the trace box.
    virtual void set_trace_text(const QString& text) = 0;
    virtual void set_command1_caption(const QString& text) = 0;
    // Makes the button Software_download visible.
    virtual void show_software_download() = 0;
    // Characters in the trace box; the poll tick empties it past 5000. A sink
    // without a box reports 0.
    virtual qsizetype trace_length() const { return 0; }
};

// A timer of the main window. Its tick handler (Timer2_Timer, ...) is called
// by whoever owns the timer: the main window connects its QTimer to it, tests
// call it themselves.
class LinkTimer {
public:
    virtual ~LinkTimer() = default;
    virtual void set_interval(int ms) = 0;
    virtual void set_enabled(bool on) = 0;
    virtual bool enabled() const = 0;
};

// LinkTimer over a QTimer the caller owns.
class QtLinkTimer final : public LinkTimer {
public:
    explicit QtLinkTimer(QTimer* timer) : timer_(timer) {}
    void set_interval(int ms) override;
    void set_enabled(bool on) override;
    bool enabled() const override;

private:
    QTimer* timer_;
};

// The main window's controls that the links use; any may be missing (null).
struct LinkPorts {
    QTcpSocket* Winsock1 = nullptr; // set through attach_Winsock1 (tcplink.h)
    LinkTimer* Timer1 = nullptr;        // TCP poll tick
    LinkTimer* Timer2 = nullptr;        // TCP reply time-out
    LinkTimer* Timer3 = nullptr;        // RS485 answer time-out
    LinkTimer* Timer4 = nullptr;        // M-Bus answer wait
    LinkTimer* Timer_poll485 = nullptr; // compact controller's poll
    LinkTimer* Timer_log_chk = nullptr; // periodic block requests and server push
    StatusBarSink* StatusBar1 = nullptr;
    ConnectWindowSink* Connect = nullptr;
};

extern LinkPorts link_ports;

// Operations of the link that other parts of the program provide. Until they
// are filled they do nothing; an empty GET_Slave_ID counts as a failed log-in.
struct TcpLinkHooks {
    std::function<void()> closed_connection;               // closes the link and clears its state
    std::function<bool(int unit)> GET_Slave_ID;            // the controller log-in
    std::function<void(bool on)> abilita_menu_connessione; // the connection menus
};

extern TcpLinkHooks tcp_link_hooks;

// Small helpers over the ports: each does nothing when the port is missing.
void set_status_panel(int n, const QString& text);
void append_trace(const QString& text);
void set_trace_text(const QString& text);
void show_software_download();
void run_closed_connection();
