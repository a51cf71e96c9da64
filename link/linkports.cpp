/*
 * Holds the ports and hooks the links share, with null-checked helpers over them, so link code can
 * run when a window, bar or hook is absent.
 */
#include "link/linkports.h"

#include <QTimer>

LinkPorts link_ports;
TcpLinkHooks tcp_link_hooks;

void QtLinkTimer::set_interval(int ms)
{
    // On a running QTimer this also restarts the count.
    timer_->setInterval(ms);
}

void QtLinkTimer::set_enabled(bool on)
{
    // QTimer::start on a running timer would begin its interval again, so enabling one twice
    // leaves its tick undisturbed.
    if (!on)
        timer_->stop();
    else if (!timer_->isActive())
        timer_->start();
}

bool QtLinkTimer::enabled() const
{
    return timer_->isActive();
}

void set_status_panel(int n, const QString& text)
{
    if (link_ports.StatusBar1)
        link_ports.StatusBar1->set_panel(n, text);
}

void append_trace(const QString& text)
{
    if (link_ports.Connect)
        link_ports.Connect->append_trace(text);
}

void set_trace_text(const QString& text)
{
    if (link_ports.Connect)
        link_ports.Connect->set_trace_text(text);
}

void show_software_download()
{
    if (link_ports.Connect)
        link_ports.Connect->show_software_download();
}

void run_closed_connection()
{
    if (tcp_link_hooks.closed_connection)
        tcp_link_hooks.closed_connection();
}
