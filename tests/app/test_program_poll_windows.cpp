// The program's main window, started as the program starts it (offscreen),
// on a link to the controller simulator answering slowly. While the poll tick
// waits for a reply, every window of the main window's registry is opened,
// many times over, and the code that opened it waits (as a window's own wait,
// a box or a test harness would); the simulator's request log must show the
// poll going on within a few ticks each time. A value typed and left in the
// general-parameters window, opened from its menu during a reply wait, must
// reach the simulator.

#include "tests/mainwin/window/startedmainwindow.h"

#include "tests/datawindow/fieldinput.h"
#include "tests/support/controllersim.h"

#include "core/wait.h"
#include "datawindow/datawindow.h"
#include "link/connection.h"
#include "link/permissions.h"
#include "link/richieste.h"
#include "link/tcplink.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace {

// Every answer of the simulator comes this late.
constexpr int kSlowAnswerMs = 60;
// A few ticks of the poll with slow answers: the deadline of every wait for
// requests to go on.
constexpr int kFewTicksMs = 6000;
// New requests that show the poll going on after an opening.
constexpr int kRequestsAfterOpening = 3;
// Each window is opened this many times.
constexpr int kRounds = 2;
// The runtime block's column, and how often the test's asker asks for it.
constexpr int kRuntimeColumn = 1;
constexpr int kAskEveryMs = 50;
// Openings after which the poll stayed silent before the test stops trying.
constexpr int kStallsBeforeGivingUp = 3;

class PollUnderWindows : public StartedMainWindow {
protected:
    void SetUp() override
    {
        StartedMainWindow::SetUp();
        const quint16 port = sim.start_file(ControllerSimProcess::seed_path(QStringLiteral("general_pid.txt")),
                                            {QStringLiteral("--log-reads"), QStringLiteral("--delay-ms"),
                                             QString::number(kSlowAnswerMs)});
        ASSERT_NE(port, 0);
        start();
        connetti_TCP(QString::number(port), QStringLiteral("127.0.0.1"));
        ASSERT_TRUE(wait_until([] { return connesso_TCP; }, 15000));
        // A window that keeps asking for the runtime block, as the monitoring
        // windows do: the poll always has something to send.
        QObject::connect(&asker, &QTimer::timeout, [] { richieste_query[0][kRuntimeColumn] = 1; });
        asker.start(kAskEveryMs);
    }
    void TearDown() override
    {
        act_timer.stop();
        asker.stop();
        if (connesso_TCP)
            closed_connection();
        sim.stop();
        StartedMainWindow::TearDown();
    }

    int requests() { return sim.lines_starting(QStringLiteral("READ ")).size(); }
    static bool reply_awaited() { return attesa_risposta && connesso_TCP; }

    // Runs act from the event loop at a moment when a request of the link
    // waits for its reply, then waits until it has run.
    bool during_reply_wait(const std::function<void()>& act)
    {
        bool done = false;
        QObject::disconnect(&act_timer, nullptr, nullptr, nullptr);
        QObject::connect(&act_timer, &QTimer::timeout, [this, &done, &act] {
            if (done || !reply_awaited())
                return;
            done = true;
            act_timer.stop();
            act();
        });
        act_timer.start(2);
        const bool ran = wait_until([&done] { return done; }, 60000);
        act_timer.stop();
        return ran;
    }

    // Waits, where it is called, until the simulator has logged more requests.
    bool requests_go_on()
    {
        const int before = requests();
        return wait_until([this, before] { return requests() >= before + kRequestsAfterOpening; }, kFewTicksMs);
    }

    ControllerSimProcess sim;
    QTimer act_timer;
    QTimer asker;
};

TEST_F(PollUnderWindows, RequestsGoOnAfterEveryWindowOpenedDuringAReplyWait)
{
    WindowRegistry& registry = window->finestre();
    const QStringList names = registry.names();
    ASSERT_FALSE(names.isEmpty());
    QStringList stalled;
    for (int round = 0; round < kRounds && stalled.size() < kStallsBeforeGivingUp; ++round) {
        for (const QString& name : names) {
            if (!connesso_TCP)
                break;
            bool went_on = false;
            ASSERT_TRUE(during_reply_wait([&] {
                QPointer<QWidget> w = registry.show(name);
                went_on = requests_go_on();
                if (w)
                    registry.unload(name);
            })) << name.toStdString() << ": no reply wait to open it in";
            if (!went_on)
                stalled << name;
            if (stalled.size() >= kStallsBeforeGivingUp)
                break;
        }
    }
    EXPECT_TRUE(stalled.isEmpty()) << "no request within a few ticks after opening: "
                                   << stalled.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(connesso_TCP) << "the link closed under the openings";
}

TEST_F(PollUnderWindows, AValueTypedInGeneralParametersOpenedDuringAReplyWaitReachesTheController)
{
    abilita_RW = true;
    abilita_pargen.fill(true);
    QAction* item = window->menu(QStringLiteral("MNU_Pargen"));
    ASSERT_NE(item, nullptr);
    bool filled = false;
    bool written = false;
    ASSERT_TRUE(during_reply_wait([&] {
        item->trigger();
        auto* pargen = qobject_cast<DataWindow*>(window->finestre().loaded(QStringLiteral("Pargen")));
        if (!pargen)
            return;
        filled = wait_until([pargen] { return pargen->Wait_msg()->isHidden(); }, kFewTicksMs);
        auto* box = qobject_cast<QLineEdit*>(pargen->control(QStringLiteral("Press_caldaia")));
        if (!filled || !box)
            return;
        retype(box, QStringLiteral("4.5"));
        leave_field(box);
        written = sim.wait_exact_line(QStringLiteral("WRITE fc=6 addr=604 value=45"), kFewTicksMs);
    }));
    EXPECT_TRUE(filled) << "the window never left its wait message";
    EXPECT_TRUE(written) << "the typed value never reached the controller";
}

} // namespace
