// The main window owns the controls of the controller links (the TCP client,
// the RS485 port, the poll and reply timers) and the windows and menus the
// link opens and closes; here they are joined to the link.

#include "mainwin/quarvel_mdi.h"

#include "core/messages.h"
#include "datawindow/writepath.h"
#include "link/compactcontroller.h"
#include "link/connection.h"
#include "link/linkinstall.h"
#include "link/pollcycle.h"
#include "link/rs485dialog.h"
#include "link/rs485ident.h"
#include "link/rtumaster.h"
#include "link/tcplink.h"
#include "linkui/connectrs485window.h"
#include "linkui/connectwindow.h"
#include "linkui/linkwindows.h"
#include "linkui/passworddialog.h"
#include "mainwin/settingsfile.h"

#include <QAction>

namespace {
// The message that says why a connection window does not close while its link is up.
constexpr int kMessageCloseTheLinkFirst = 5;
constexpr int kTimer2DesignMs = 800;
constexpr int kTimer3Ms = 200;
constexpr int kTimer4Ms = 1000;
} // namespace

void Quarvel_mdi::collega_link()
{
    winsock1_.setObjectName(QStringLiteral("Winsock1"));
    attach_Winsock1(&winsock1_);
    attach_MSComm1(&mscomm1_);

    const auto set_timer = [this](QTimer& timer, const char* name, int interval, void (*tick)()) {
        timer.setObjectName(QLatin1String(name));
        timer.setInterval(interval);
        connect(&timer, &QTimer::timeout, this, tick);
    };
    set_timer(timer1_, "Timer1", kTimer1FirstIntervalMs, Timer1_Timer);
    set_timer(timer2_, "Timer2", kTimer2DesignMs, Timer2_Timer);
    set_timer(timer3_, "Timer3", kTimer3Ms, Timer3_Timer);
    set_timer(timer4_, "Timer4", kTimer4Ms, Timer4_Timer);
    set_timer(timer_log_chk_, "Timer_log_chk", kTimerLogChkIntervalMs, Timer_log_chk_Timer);
    set_timer(timer_poll485_, "Timer_poll485", kTimerPoll485FirstMs, Timer_poll485_Timer);
    link_ports.Timer1 = &link_timer1_;
    link_ports.Timer2 = &link_timer2_;
    link_ports.Timer3 = &link_timer3_;
    link_ports.Timer4 = &link_timer4_;
    link_ports.Timer_log_chk = &link_timer_log_chk_;
    link_ports.Timer_poll485 = &link_timer_poll485_;
    link_ports.StatusBar1 = &status_sink_;

    install_link();
    reset_poll_cycle_state();
    connection_hooks.unload_window = [this](const QString& name) { registry_.unload(name); };
    connection_hooks.set_menu_visible = [this](const QString& name, bool visible) {
        if (QAction* action = menu(name))
            action->setVisible(visible);
    };

    registry_.register_window(kConnectWindow, [] { return new ConnectWindow; });
    rs485_dialog.port_setting = [] { return dati_programma.Connect_RS485_port; };
    rs485_dialog.set_port_setting = [](qint16 port) { dati_programma.Connect_RS485_port = port; };
    registry_.register_window(kConnectRs485Window, [] { return new ConnectRs485Window; });
    // A connection window the user closes while its link is up stays; the
    // status bar says why, as its trace does.
    const auto close_the_link_first = [this](const QString& name, const bool& linked) {
        registry_.on_close_refused(name, [this, name, &linked] {
            if (linked)
                say_refusal(messaggio(kMessageCloseTheLinkFirst), registry_.loaded(name));
        });
    };
    close_the_link_first(kConnectWindow, connesso_TCP);
    close_the_link_first(kConnectRs485Window, connesso_RS485);
    registry_.register_window(kPasswordWindow, [] { return new PasswordDialog; }, WindowRegistry::Kind::Outside);

    // Runs from start-up for the whole run, with or without a link.
    timer_log_chk_.start();
}

void Quarvel_mdi::scollega_link()
{
    // A cycle still waiting for a reply goes with the window that polls.
    abandon_poll_cycle();
    attach_Winsock1(nullptr);
    attach_MSComm1(nullptr);
    link_ports = {};
    connection_hooks.unload_window = nullptr;
    connection_hooks.set_menu_visible = nullptr;
}
