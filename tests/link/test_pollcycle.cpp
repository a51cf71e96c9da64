// The log-check timer's schedule over the main window's row, without a link.

#include "link/pollcycle.h"
#include "link/richieste.h"
#include "link/tcplink.h"

#include "tests/link/linktestsupport.h"

namespace {

// The schedule lives in globals (the counter and the request rows), so it is reset on both sides
// of a test; a count left over would shift the ticks at which cells are asked.
class LogCheckTimer : public LinkFixture {
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        reset_poll_cycle_state();
    }
    void TearDown() override
    {
        reset_poll_cycle_state();
        LinkFixture::TearDown();
    }

    // Row 0's cells 1, 7, 10, 14 and 26 after one tick from the given count,
    // starting from an idle row.
    static std::array<qint16, 5> tick_from(qint16 count)
    {
        richieste_query = {};
        contatore_log_chk = count;
        Timer_log_chk_Timer();
        const auto& row = richieste_query[0];
        return {row[1], row[7], row[10], row[14], row[26]};
    }
};

TEST_F(LogCheckTimer, AsksRuntimeAndSettingsEveryMinuteAndTheRestEveryTwo)
{
    struct Case {
        qint16 count;
        std::array<qint16, 5> cells;
        qint16 next;
    };
    // Count 120 asks all five cells, sets numero_eventi to 20 and wraps to 0; 0 and 60 ask just
    // cells 1 and 7.
    const Case cases[] = {
        {0, {1, 1, 0, 0, 0}, 1},   {1, {0, 0, 0, 0, 0}, 2},    {59, {0, 0, 0, 0, 0}, 60},
        {60, {1, 1, 0, 0, 0}, 61}, {119, {0, 0, 0, 0, 0}, 120}, {120, {1, 1, 1, 1, 1}, 0},
    };
    for (const Case& c : cases) {
        numero_eventi = 0;
        EXPECT_EQ(tick_from(c.count), c.cells) << "count " << c.count;
        EXPECT_EQ(contatore_log_chk, c.next) << "count " << c.count;
        EXPECT_EQ(numero_eventi, c.count == 120 ? 20 : 0) << "count " << c.count;
    }
}

TEST_F(LogCheckTimer, FullCycleHasOneHundredAndTwentyOneTicks)
{
    QList<int> asked_at;
    // Counts 0 to 120 make 121 ticks, so the 122nd runs at count 0 again and adds the final 0 to
    // the list.
    for (int tick = 0; tick < 122; ++tick) {
        // Cleared before the tick, so a 1 afterwards was set by this very tick.
        richieste_query[0][7] = 0;
        const qint16 count = contatore_log_chk;
        Timer_log_chk_Timer();
        if (richieste_query[0][7] == 1)
            asked_at << count;
    }
    EXPECT_EQ(asked_at, (QList<int>{0, 60, 120, 0}));
    EXPECT_EQ(richieste_query[23], (std::array<qint16, kRichiesteColumns>{}));
}

TEST_F(LogCheckTimer, ServerPushWaitsForALink)
{
    // With no link the pending 2 must survive the tick and nothing may be queued.
    richieste_query[0][26] = 2;
    Timer_log_chk_Timer();
    EXPECT_EQ(richieste_query[0][26], 2);
    EXPECT_EQ(coda_pendenti, 0);
}

} // namespace
