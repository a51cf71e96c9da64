// Every way out of the TCP poll tick, against the controller simulator: after
// each, the poll timer runs or the link is closed with a log line; no link is
// left up and silent. The acts that happen while the tick waits for a reply
// run from a timer of the test that fires inside that wait, as a user's act
// or a window's timer would.

#include "core/wait.h"
#include "link/blockreaders.h"
#include "link/connection.h"
#include "link/pollcycle.h"
#include "link/richieste.h"
#include "link/tcplink.h"

#include "tests/link/poll_sim/tickfixture.h"
#include "tests/link/polltick.h"

#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace {

enum class Exit {
    NoLink,
    OpenWithoutLogIn,
    DuringLogIn,
    ReplyAfterDeadline,
    ProgramEnd,
    NestedWaitOfAWindow,
    LinkLostInTheWait,
};

struct ExitCase {
    const char* what;
    Exit exit;
};

const ExitCase kExits[] = {
    {"no link", Exit::NoLink},
    {"a socket left open without a log-in", Exit::OpenWithoutLogIn},
    {"a tick while the log-in runs", Exit::DuringLogIn},
    {"a reply after the deadline", Exit::ReplyAfterDeadline},
    {"a reply wait ended by the program's end", Exit::ProgramEnd},
    {"a window opened during the reply wait, waiting longer than the reply may", Exit::NestedWaitOfAWindow},
    {"the controller gone during the reply wait", Exit::LinkLostInTheWait},
};

class TickExits : public TickFixture, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(TickExits, TheTimerRunsOrTheLinkIsClosedWithALogLine)
{
    const ExitCase& c = GetParam();
    switch (c.exit) {
    case Exit::NoLink:
        timer1.set_enabled(true);
        Timer1_Timer();
        break;
    case Exit::OpenWithoutLogIn:
        log_in_slow();
        connesso_TCP = false;
        Timer1_Timer();
        break;
    case Exit::DuringLogIn:
        start_slow_sim();
        // The tick comes while the log-in waits for the controller.
        act_when([] { return attesa_risposta && !connesso_TCP; }, [] { Timer1_Timer(); });
        connetti_TCP(sim_port, QStringLiteral("127.0.0.1"));
        ASSERT_TRUE(act_done) << "no tick during the log-in";
        ASSERT_TRUE(connesso_TCP);
        break;
    case Exit::ReplyAfterDeadline:
        log_in_slow();
        // Timer2 judges the reply lost long before the controller answers.
        TCP_timeout = 1;
        link_ports.Timer2->set_interval(20);
        richieste_query[0][1] = 1;
        run_tick();
        EXPECT_EQ(richieste_query[0][1], 1) << "the late reply was taken";
        break;
    case Exit::ProgramEnd:
        log_in_slow();
        richieste_query[0][1] = 1;
        act_when(reply_awaited, [] { end_waits(); });
        Timer1_Timer();
        wait_until([this] { return act_done; }, kWindowWaitMs);
        ASSERT_TRUE(act_done);
        // The shut-down's own waits wait again; the cycle is not held by the
        // program's end and ends with its reply.
        shutdown_begins();
        EXPECT_TRUE(wait_until([] { return !poll_cycle_running(); }, kCycleLimitMs));
        break;
    case Exit::NestedWaitOfAWindow:
        log_in_slow();
        richieste_query[0][1] = 1;
        act_when(reply_awaited, [] {
            wait_until([] { return false; }, kWindowWaitMs);
        });
        run_tick();
        ASSERT_TRUE(act_done);
        break;
    case Exit::LinkLostInTheWait:
        log_in_slow();
        richieste_query[0][1] = 1;
        act_when(reply_awaited, [this] { sim.stop(); });
        run_tick();
        ASSERT_TRUE(act_done);
        break;
    }
    const bool running = timer1.enabled();
    const bool closed = !connesso_TCP && (!link_ports.Winsock1 || link_ports.Winsock1->state() != QAbstractSocket::ConnectedState);
    EXPECT_TRUE(running || closed) << c.what << ": the link is up and nothing polls it";
    if (!running && c.exit != Exit::NoLink) {
        EXPECT_TRUE(log_tells_of_a_close()) << c.what << ": the link was closed without a word";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWayOut, TickExits, ::testing::ValuesIn(kExits),
                         [](const ::testing::TestParamInfo<ExitCase>& param) {
                             return std::to_string(param.index);
                         });

} // namespace
