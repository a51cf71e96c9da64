#include "mainwin/programend.h"

#include "core/wait.h"
#include "mainwin/quarvel_mdi.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool running = false;
bool by_signal = false;

int signal_pipe[2] = {-1, -1};

void on_signal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(signal_pipe[0], &byte, 1);
}

// Dismisses every modal box and window on screen: a dialog as its Cancel
// (Escape) does, any other modal window by hiding it, which ends its wait.
void dismiss_boxes()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isHidden() || !w->isModal())
            continue;
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
        else
            w->hide();
    }
}

} // namespace

void close_on_signals(Quarvel_mdi& window)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signal_pipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signal_pipe[1], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char byte = 0;
        [[maybe_unused]] const auto n = ::read(signal_pipe[1], &byte, 1);
        by_signal = true;
        window.close();
    });
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    // The hang-up of the terminal or session that started the program, unless
    // it was started to outlive it (nohup): then the hang-up stays ignored.
    struct sigaction hangup {};
    if (::sigaction(SIGHUP, nullptr, &hangup) == 0 && hangup.sa_handler != SIG_IGN)
        ::sigaction(SIGHUP, &action, nullptr);
}

int run_main_loop(Quarvel_mdi& window)
{
    running = true;
    const int rc = QApplication::exec();
    running = false;
    window.chiusura();
    return rc;
}

bool main_loop_running()
{
    return running;
}

bool ended_by_signal()
{
    return by_signal;
}

void program_run_begins()
{
    program_end_reset();
    by_signal = false;
}

void unwind_for_end()
{
    end_waits();
    dismiss_boxes();
    // Every local loop returns as soon as the code under it lets it; the main
    // loop returns after the last of them.
    if (running)
        QCoreApplication::exit(0);
}
