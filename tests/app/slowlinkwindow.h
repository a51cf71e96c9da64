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
#include <QtWidgets/qtestsupport_widgets.h>

#include <algorithm>
#include <ostream>
#include <vector>

// A pace of the simulator's answers, and the main window at its designed
// size or smaller.
struct SlowLink {
    const char* name;
    int answer_ms;
    bool small_window;
    // The controller answers transaction id 0 whatever it is sent, and now
    // and then a reply comes past the time-out.
    bool zero_ids_some_late = false;
};
inline void PrintTo(const SlowLink& link, std::ostream* out) { *out << link.name; }

// The sweeps run on each: answers soon, late (500 ms), later than the
// program waits for them (2 s), soon with the main window shrunk, and soon
// from a controller that answers id 0 with one reply in ten 3.5 s late.
inline const std::vector<SlowLink>& slow_links()
{
    static const std::vector<SlowLink> links{
        {"Answers60ms", 60, false, false},
        {"Answers500ms", 500, false, false},
        {"Answers2s", 2000, false, false},
        {"Answers60msSmallWindow", 60, true, false},
        {"Answers60msIdZeroSomeLate", 60, false, true},
    };
    return links;
}

// How late the late replies of a link that has them come.
constexpr int kSomeLateMs = 3500;

// The simulator's options for the link's habit beyond its pace.
inline QStringList link_habit_options(const SlowLink& link)
{
    if (!link.zero_ids_some_late)
        return {};
    QStringList options{QStringLiteral("--zero-ids"), QStringLiteral("--late-ms"), QString::number(kSomeLateMs)};
    for (int n = 10; n <= 5000; n += 10)
        options << QStringLiteral("--late-request") << QString::number(n);
    return options;
}

// The longest the program waits for an answer, with its default time-out.
constexpr int kLongestReplyWaitMs = 1600;

// Those whose answers come within that wait, so a block can be read, with
// the main window at its designed size, so the window's fields are in sight.
inline std::vector<SlowLink> links_answering_in_time()
{
    std::vector<SlowLink> out;
    for (const SlowLink& link : slow_links())
        if (link.answer_ms < kLongestReplyWaitMs && !link.small_window)
            out.push_back(link);
    return out;
}

// A few ticks of the poll when each answer comes that late, or the request
// times out first.
inline int few_ticks_ms(int answer_ms)
{
    return 6000 + 6 * std::min(answer_ms, kLongestReplyWaitMs);
}

// The same on that link, with room for two of its late replies.
inline int few_ticks_ms(const SlowLink& link)
{
    return few_ticks_ms(link.answer_ms) + (link.zero_ids_some_late ? 2 * kSomeLateMs : 0);
}

class SlowLinkWindow : public StartedMainWindow {
protected:
    void start_on_slow_link(int answer_ms, QStringList sim_arguments = {},
                            const QString& seed = QStringLiteral("general_pid.txt"))
    {
        sim_arguments << QStringLiteral("--delay-ms") << QString::number(answer_ms);
        port = sim.start_file(ControllerSimProcess::seed_path(seed), sim_arguments);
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

    // The main window well below its designed size, as on a small screen.
    void shrink_main_window()
    {
        window->resize(window->width() * 2 / 3, window->height() * 2 / 3);
        process_pending_events();
    }

    // Shows a registered window as its menu does, on screen; whatever the
    // show started (a request for the window's block) settles.
    QWidget* shown(const QString& name)
    {
        QWidget* w = window->finestre().show(name);
        if (!w || !QTest::qWaitForWindowExposed(w->window()))
            return nullptr;
        process_pending_events();
        return w;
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
