// The main window's poll tick runs detached from whatever else waits: a
// window that opens while the tick waits for a reply, and then waits for the
// tick's work, sees that work done within its own wait instead of holding the
// tick up until that wait gives up.

#include "tests/link/poll_sim/tickfixture.h"


namespace {

class DetachedTick : public TickFixture {};

TEST_F(DetachedTick, AWindowWaitingForTheTickDuringItsReplyWaitSeesItEnd)
{
    log_in_slow();
    richieste_query[0][1] = 1; // two readers: two requests, each answered slowly
    bool seen = false;
    act_when(reply_awaited, [&seen] {
        seen = wait_until([] { return richieste_query[0][1] == 2 && !detached_run_pending(); }, kWindowWaitMs);
    });
    Timer1_tick();
    ASSERT_TRUE(wait_until([this] { return act_done && !detached_run_pending(); }, 3 * kWindowWaitMs));
    EXPECT_TRUE(seen) << "the tick stayed under the window's wait";
    EXPECT_EQ(richieste_query[0][1], 2);
    EXPECT_TRUE(timer1.enabled());
}

} // namespace
