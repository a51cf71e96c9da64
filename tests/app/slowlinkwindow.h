#pragma once
// The program's main window, started as the program starts it, logged in to
// the controller simulator answering every request late, with a timer that
// keeps asking for the runtime block as the monitoring windows do: the poll
// always has something to send, and spends much of its time waiting for
// replies.

#include "tests/mainwin/window/startedmainwindow.h"

#include "tests/support/controllersim.h"

#include "core/wait.h"
#include "link/connection.h"
#include "link/richieste.h"
#include "link/tcplink.h"

#include <QTimer>

class SlowLinkWindow : public StartedMainWindow {
protected:
    void start_on_slow_link(int answer_ms, QStringList sim_arguments = {})
    {
        sim_arguments << QStringLiteral("--delay-ms") << QString::number(answer_ms);
        port = sim.start_file(ControllerSimProcess::seed_path(QStringLiteral("general_pid.txt")), sim_arguments);
        ASSERT_NE(port, 0);
        start();
        ASSERT_TRUE(log_in());
        QObject::connect(&asker, &QTimer::timeout, [] { richieste_query[0][kRuntimeColumn] = 1; });
        asker.start(kAskEveryMs);
    }
    void TearDown() override
    {
        asker.stop();
        if (connesso_TCP)
            closed_connection();
        sim.stop();
        StartedMainWindow::TearDown();
    }

    static bool reply_awaited() { return attesa_risposta && connesso_TCP; }
    bool log_in() const
    {
        connetti_TCP(QString::number(port), QStringLiteral("127.0.0.1"));
        return wait_until([] { return connesso_TCP; }, 15000);
    }

    ControllerSimProcess sim;
    quint16 port = 0;
    QTimer asker;

private:
    static constexpr int kRuntimeColumn = 1;
    static constexpr int kAskEveryMs = 50;
};
