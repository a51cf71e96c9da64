// The poll tick runs beside everything else the program does, against the
// controller simulator answering slowly or never: a call or a timer that
// comes before or during a reply wait, and waits in its own loop for
// something of its own, sees the requests go on while it waits; a wait of
// its own ends when its condition holds, not when the poll's reply wait
// ends; the open/close button during a reply wait closes the link, and no
// request reaches the controller after it. The simulator's log of the
// requests it received is the judge.

#include "core/wait.h"
#include "link/connection.h"
#include "link/decoders_params.h"
#include "link/decoders_runtime.h"
#include "link/pollcycle.h"
#include "link/richieste.h"
#include "link/tcplink.h"

#include "tests/link/poll_sim/tickfixture.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <functional>
#include <ostream>

#include <sys/types.h>

namespace {

// How long a caller waits in its own loop for what it asked for.
constexpr int kCallerWaitMs = 5000;
// Requests that must reach the controller while a caller waits.
constexpr int kRequestsDuringTheWait = 3;
// How long a whole tick may take against the slow controller: six readers.
constexpr int kTickMs = 15000;

enum class Trigger {
    QueuedBeforeTheTick, // a call placed in the queue just before the tick
    TimerInAReplyWait,   // a timer that fires while the tick waits for a reply
};

enum class Caller {
    ReturnsAtOnce,
    WaitsInItsOwnLoop, // as a window opened from a menu waits for itself
};

struct BesideCase {
    const char* what;
    Trigger trigger;
    Caller caller;
};

const BesideCase kCases[] = {
    {"a call queued before the tick, returning at once", Trigger::QueuedBeforeTheTick, Caller::ReturnsAtOnce},
    {"a call queued before the tick, waiting in its own loop", Trigger::QueuedBeforeTheTick,
     Caller::WaitsInItsOwnLoop},
    {"a timer in a reply wait, returning at once", Trigger::TimerInAReplyWait, Caller::ReturnsAtOnce},
    {"a timer in a reply wait, waiting in its own loop", Trigger::TimerInAReplyWait, Caller::WaitsInItsOwnLoop},
};

void PrintTo(const BesideCase& c, std::ostream* os)
{
    *os << c.what;
}

// The acts of the tick fixture, with the real runtime decoders: the cyclic
// refresh makes the requests of the controller's own blocks.
class PollBeside : public TickFixture {
protected:
    void SetUp() override
    {
        TickFixture::SetUp();
        install_runtime_decoders();
        QObject::connect(&tick_timer, &QTimer::timeout, [] { Timer1_Timer(); });
        tick_timer.setSingleShot(true);
    }
    void TearDown() override
    {
        tick_timer.stop();
        TickFixture::TearDown();
    }

    void log_in_answering_after(int delay_ms)
    {
        log_in(sim.start_file(poll_sim_seed(QStringLiteral("m3_plain.txt")),
                              {QStringLiteral("--log-reads"), QStringLiteral("--delay-ms"), QString::number(delay_ms)}));
        ASSERT_TRUE(connesso_TCP);
    }
    int reads() { return static_cast<int>(sim.lines_starting(QStringLiteral("READ ")).size()); }
    // The controller stops answering, with its connection kept: a peer that
    // accepts and never answers. What it receives meanwhile it reads (and
    // logs) once it goes on.
    void freeze_sim() { ::kill(static_cast<pid_t>(sim.process().processId()), SIGSTOP); }
    void thaw_sim() { ::kill(static_cast<pid_t>(sim.process().processId()), SIGCONT); }

    // The tick as Timer1 starts it: from the event loop.
    void tick_from_the_loop() { tick_timer.start(0); }
    // The tick is over once it has armed Timer1 again (or the link is closed).
    bool wait_tick_end(int timeout_ms = kTickMs)
    {
        return wait_until([this] { return !tick_timer.isActive() && (timer1.enabled() || !connesso_TCP); },
                          timeout_ms);
    }

    QTimer tick_timer;
};

class PollBesideCallers : public PollBeside, public ::testing::WithParamInterface<BesideCase> {};

TEST_P(PollBesideCallers, RequestsGoOnWhileTheCallerWaitsAndTheTickEnds)
{
    const BesideCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(log_in_answering_after(kSlowAnswerMs));
    richieste_query[1][0] = 1; // the cyclic refresh: six readers, six requests

    bool called = false;
    bool caller_saw_requests = false;
    const auto caller = [&] {
        called = true;
        if (c.caller == Caller::ReturnsAtOnce)
            return;
        const int before = reads();
        caller_saw_requests =
            wait_until([&] { return reads() >= before + kRequestsDuringTheWait; }, kCallerWaitMs);
    };
    if (c.trigger == Trigger::QueuedBeforeTheTick) {
        // A timer that fires in the same pass as the tick, just before it,
        // queues the call: the tick has begun when the call's turn comes.
        QTimer poster;
        poster.setSingleShot(true);
        QObject::connect(&poster, &QTimer::timeout,
                         [&] { QMetaObject::invokeMethod(QCoreApplication::instance(), caller, Qt::QueuedConnection); });
        poster.start(0);
        tick_from_the_loop();
        ASSERT_TRUE(wait_until([&] { return called; }, kTickMs)) << c.what << ": never called";
    } else {
        act_when(reply_awaited, caller);
        tick_from_the_loop();
    }
    ASSERT_TRUE(wait_until([&] { return called; }, kTickMs)) << c.what << ": never called";
    if (c.caller == Caller::WaitsInItsOwnLoop) {
        EXPECT_TRUE(caller_saw_requests) << c.what << ": no request reached the controller while the caller waited";
    }
    EXPECT_TRUE(wait_tick_end()) << c.what << ": the tick never ended";
    EXPECT_TRUE(connesso_TCP);
    EXPECT_TRUE(timer1.enabled()) << c.what << ": the poll is not armed again";
    EXPECT_EQ(richieste_query[1][0], 2) << c.what;
}

INSTANTIATE_TEST_SUITE_P(TriggerAndCaller, PollBesideCallers, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BesideCase>& param) {
                             return std::to_string(param.index);
                         });

// A wait of a window (its condition set by one of its own timers) that runs
// when the poll's tick comes ends as soon as its condition holds, while the
// poll still has replies to wait for.
TEST_F(PollBeside, AWaitUnderwayEndsWhenItsConditionHoldsNotWithThePollsReplyWait)
{
    ASSERT_NO_FATAL_FAILURE(log_in_answering_after(kSlowAnswerMs));
    richieste_query[1][0] = 1;
    const int before = reads();
    bool window_ready = false;
    act_when(reply_awaited, [&] { window_ready = true; });
    tick_from_the_loop();
    ASSERT_TRUE(wait_until([&] { return window_ready; }, kTickMs));
    const int requests_when_ready = reads() - before;
    EXPECT_FALSE(timer1.enabled()) << "the wait ended only once the whole tick was over";
    ASSERT_TRUE(wait_tick_end());
    // Every request of the tick has reached the controller by now.
    const int requests_of_the_tick = reads() - before;
    EXPECT_LT(requests_when_ready, requests_of_the_tick) << "the wait ended only once the whole tick was over";
}

// A field left during a reply wait queues its write and asks its block again
// (here the general parameters, read later in the same cycle): the write
// reaches the controller before that read, so the re-read shows the value.
TEST_F(PollBeside, AWriteQueuedInAReplyWaitGoesOutBeforeTheNextRead)
{
    ASSERT_NO_FATAL_FAILURE(log_in_answering_after(kSlowAnswerMs));
    install_parameter_decoders();
    richieste_query[1][0] = 1;
    act_when(reply_awaited, [] {
        accoda_comando(6, 700, 42);
        richieste_query[8][19] = 1;
    });
    tick_from_the_loop();
    ASSERT_TRUE(wait_tick_end());
    ASSERT_TRUE(act_done);
    const QStringList lines = sim.lines();
    const qsizetype write = lines.indexOf(QStringLiteral("WRITE fc=6 addr=700 value=42"));
    const qsizetype read = lines.indexOf(QStringLiteral("READ fc=3 addr=700 count=14"));
    ASSERT_GE(write, 0) << "the write did not go out in the cycle it was queued in";
    ASSERT_GE(read, 0) << "the block was not read in that cycle";
    EXPECT_LT(write, read) << "the block was read before the write went out";
    EXPECT_EQ(richieste_query[8][19], 2);
}

// The open/close button pressed while the tick waits for a controller that
// never answers: the link closes with its log line, the tick ends without a
// request more, and a new link is polled again.
TEST_F(PollBeside, CloseDuringAReplyWaitEndsTheTickWithoutARequestMore)
{
    ASSERT_NO_FATAL_FAILURE(log_in_answering_after(0));
    richieste_query[1][0] = 1;
    const int before = reads();
    freeze_sim();
    act_when(reply_awaited, [&] { connetti_TCP(sim_port, QStringLiteral("127.0.0.1")); });
    tick_from_the_loop();
    const bool closed_in_the_wait = wait_until([&] { return act_done; }, kTickMs);
    thaw_sim();
    ASSERT_TRUE(closed_in_the_wait);
    EXPECT_FALSE(connesso_TCP);
    EXPECT_TRUE(wait_tick_end(2000)) << "the tick still runs after the close";
    EXPECT_FALSE(poll_cycle_running()) << "the cycle is left suspended after the close";
    EXPECT_TRUE(log_texts().contains(QStringLiteral("connetti_TCP() Connection closed")));
    // The controller, going on, reads the one request sent before the close.
    EXPECT_TRUE(wait_until([&] { return reads() > before; }, 5000));
    EXPECT_FALSE(wait_until([&] { return reads() > before + 1; }, 500)) << "a request went out after the close";

    // The next link is polled from its first tick.
    sim.stop();
    ASSERT_NO_FATAL_FAILURE(log_in_answering_after(0));
    richieste_query[1][0] = 1;
    tick_from_the_loop();
    EXPECT_TRUE(wait_tick_end());
    EXPECT_EQ(richieste_query[1][0], 2);
}

} // namespace
