/*
 * Drives email_timer_tick by hand, with a lambda in place of the real send, to pin down when a
 * change of the exception status word causes a mail. The tests set the link flags,
 * exception_status and the kEmailRow cells of richieste_query, which are shared state, and keep
 * the server's own memory in an EmailServerState. In column 0 of that row the tick writes 1 to ask
 * for a refresh, and a 2 found there means the answer has arrived; the tick then compares the word
 * and puts the cell back to 0.
 */
#include "tests/notices/reportfixture.h"

#include "notices/emailserver.h"

namespace {

using EmailServerTest = NoticeFixture;

struct TickCase {
    const char* name;
    qint32 mailed_before;
    qint32 word;
    bool mails;
    qint32 mailed_after;
};

// A received refresh compares the word with the last one mailed.
TEST_F(EmailServerTest, ComparisonTable)
{
    // The words are compared as signed numbers, so 0x80000001 is -2147483647 and lies below 0.
    const TickCase cases[] = {
        {"rise from 0", 0, 5, true, 5},
        {"same word", 5, 5, false, 5},
        {"fall lowers without a mail", 5, 1, false, 1},
        {"rise above the lowered word", 1, 3, true, 3},
        {"bit 31 is negative: a fall", 0, static_cast<qint32>(0x80000001u), false, static_cast<qint32>(0x80000001u)},
        {"from bit 31 to 0 is a rise", static_cast<qint32>(0x80000001u), 0, true, 0},
    };
    for (const TickCase& c : cases) {
        // All rows run inside one test, so the shared state must be put back for each of them.
        reset_state();
        connesso_TCP = true;
        EmailServerState s;
        s.exception_status_mailed = c.mailed_before;
        exception_status = c.word;
        richieste_query[kEmailRow][0] = 2;
        int mails = 0;
        email_timer_tick(s, [&] { ++mails; });
        EXPECT_EQ(mails, c.mails ? 1 : 0) << c.name;
        EXPECT_EQ(s.exception_status_mailed, c.mailed_after) << c.name;
        EXPECT_EQ(richieste_query[kEmailRow][0], 0) << c.name;
    }
}

TEST_F(EmailServerTest, RiseMailsOnceAndOnlyWhenTheRefreshWasReceived)
{
    connesso_TCP = true;
    exception_status = 4;
    EmailServerState s;
    int mails = 0;
    email_timer_tick(s, [&] { ++mails; });
    EXPECT_EQ(mails, 0); // nothing received yet
    richieste_query[kEmailRow][0] = 2;
    email_timer_tick(s, [&] { ++mails; });
    // A second refresh brings the same word, 4, which equals the one already mailed, so the count
    // stays at 1.
    richieste_query[kEmailRow][0] = 2;
    email_timer_tick(s, [&] { ++mails; });
    EXPECT_EQ(mails, 1);
}

TEST_F(EmailServerTest, FailedOrChangingSendTakesTheWordAfterTheSend)
{
    connesso_TCP = true;
    exception_status = 2;
    richieste_query[kEmailRow][0] = 2;
    EmailServerState s;
    // The send fails (nothing to report back) while the word moves on.
    email_timer_tick(s, [&] { exception_status = 6; });
    // The stored word is the 6 read after the send and not the 2 that triggered it, so the next
    // refresh with 6 is no rise.
    EXPECT_EQ(s.exception_status_mailed, 6);
    richieste_query[kEmailRow][0] = 2;
    int mails = 0;
    email_timer_tick(s, [&] { ++mails; });
    EXPECT_EQ(mails, 0);
}

TEST_F(EmailServerTest, DisconnectedTickDoesNothing)
{
    EmailServerState s;
    // One short of the thirteenth tick, so a tick that counted while disconnected would show up as
    // a request in the row.
    s.tick_count = 12;
    richieste_query[kEmailRow][0] = 2;
    exception_status = 9;
    int mails = 0;
    email_timer_tick(s, [&] { ++mails; });
    EXPECT_EQ(mails, 0);
    EXPECT_EQ(s.tick_count, 12);
    EXPECT_EQ(richieste_query[kEmailRow][0], 2);
    EXPECT_EQ(richieste_query[kEmailRow][kEmailSolarColumn], 0);
}

TEST_F(EmailServerTest, ThirteenthTickAsksForTheRefreshAndTheSolarBlock)
{
    // The serial link alone is enough for the ticks to count.
    connesso_RS485 = true;
    EmailServerState s;
    for (int i = 1; i <= 12; ++i) {
        email_timer_tick(s, [] {});
        EXPECT_EQ(s.tick_count, i);
        EXPECT_EQ(richieste_query[kEmailRow][0], 0);
    }
    email_timer_tick(s, [] {});
    // The counter goes back to 0 on the tick that makes the request, so the cycle is thirteen
    // ticks long.
    EXPECT_EQ(s.tick_count, 0);
    EXPECT_EQ(richieste_query[kEmailRow][0], 1);
    EXPECT_EQ(richieste_query[kEmailRow][kEmailSolarColumn], 1);
}

TEST_F(EmailServerTest, TickDuringASendStartsNoSecondSend)
{
    connesso_TCP = true;
    exception_status = 3;
    richieste_query[kEmailRow][0] = 2;
    EmailServerState s;
    int mails = 0;
    // The inner tick finds a received refresh and a higher word, 7, which would normally mail; the
    // send in progress must hold it back.
    email_timer_tick(s, [&] {
        ++mails;
        exception_status = 7;
        richieste_query[kEmailRow][0] = 2;
        email_timer_tick(s, [&] { ++mails; }); // the timer ticks while the mail goes out
    });
    EXPECT_EQ(mails, 1);
    EXPECT_EQ(s.exception_status_mailed, 7);
    // Only one of the two ticks was counted.
    EXPECT_EQ(s.tick_count, 1);
}

} // namespace
