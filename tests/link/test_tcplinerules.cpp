// The TCP line's frame rules on cases the seeded schedules do not make: how
// the id habit is learnt from the first frames, a copy that a controller
// sends out of order, and which marker goes out when some forms go
// unanswered.

#include "link/tcplinerules.h"

#include "tests/link/linktestsupport.h"

#include <optional>

namespace {

const QByteArray kLogIn = hex("01 11 12 34 00 00 00 00 00 00");
const QByteArray kLogInAnswer = hex("01 11 03 02 02 02");
const QByteArray kRead100 = hex("01 03 00 64 00 01");
const QByteArray kRead200 = hex("01 03 00 C8 00 01");

TcpFrame frame(quint16 id, const QByteArray& pdu)
{
    TcpFrame f;
    f.id = id;
    f.pdu = pdu;
    return f;
}

QByteArray answer(int value)
{
    return hex("01 03 02 00") + QByteArray(1, static_cast<char>(value));
}

// A line logged in with the log-in's answer carrying login_answer_id.
struct Line {
    TcpLineRules rules;
    qint64 now = 0;

    std::optional<LineSend> ask(const QByteArray& pdu) { return rules.begin(pdu, now); }
    std::optional<LineSend> take(quint16 id, const QByteArray& pdu) { return rules.frame(frame(id, pdu), now += 10); }
    void log_in(quint16 answer_id)
    {
        const std::optional<LineSend> sent = ask(kLogIn);
        ASSERT_TRUE(sent);
        take(answer_id == 0xFFFF ? sent->id : answer_id, kLogInAnswer);
        ASSERT_EQ(rules.outcome(), LineOutcome::taken);
    }
};

TEST(TcpLineRules, TheIdHabitIsLearntFromTheFirstFrames)
{
    constexpr quint16 kOwn = 0xFFFF; // the id of the request answered
    const struct {
        const char* name;
        quint16 log_in_answer_id;
        quint16 read_answer_id;
        IdHabit habit;
        quint16 next_request_id; // 0: requests carry 0
    } cases[] = {
        {"ids sent back", kOwn, kOwn, IdHabit::echoed, 3},
        {"id 0", 0, 0, IdHabit::none, 0},
        {"a fixed id never sent", 7, 7, IdHabit::none, 0},
        // The log-in's own id: the next frame, which cannot be the log-in's,
        // tells.
        {"a fixed id, the log-in's", 1, 1, IdHabit::none, 0},
    };
    for (const auto& c : cases) {
        Line line;
        line.log_in(c.log_in_answer_id);
        const std::optional<LineSend> read = line.ask(kRead100);
        ASSERT_TRUE(read) << c.name;
        line.take(c.read_answer_id == kOwn ? read->id : c.read_answer_id, answer(5));
        EXPECT_EQ(line.rules.outcome(), LineOutcome::taken) << c.name;
        EXPECT_EQ(line.rules.habit(), c.habit) << c.name;
        const std::optional<LineSend> next = line.ask(hex("01 01 00 00 00 20"));
        ASSERT_TRUE(next) << c.name;
        EXPECT_EQ(next->id, c.next_request_id) << c.name;
    }
}

// A controller without ids that sends a copy of the answer of block 100 out
// of order, while block 200 is asked: the copy is held behind a marker, and
// when block 200's own answer comes before the marker's, neither is taken.
TEST(TcpLineRules, ACopySentOutOfOrderIsNotTakenForAnotherBlocksAnswer)
{
    Line line;
    line.log_in(0);
    ASSERT_TRUE(line.ask(kRead100));
    line.take(0, answer(1));
    ASSERT_EQ(line.rules.outcome(), LineOutcome::taken);
    ASSERT_TRUE(line.ask(hex("01 01 00 00 00 20")));
    line.take(0, hex("01 01 04 00 00 00 00"));
    ASSERT_EQ(line.rules.outcome(), LineOutcome::taken);
    ASSERT_TRUE(line.ask(kRead200));
    const std::optional<LineSend> marker = line.take(0, answer(1)); // block 100's answer again
    ASSERT_TRUE(marker && marker->marker) << "the copy is taken at once";
    EXPECT_EQ(line.rules.judgement(), FrameJudgement::held);
    line.take(0, answer(2)); // block 200's own answer
    EXPECT_EQ(line.rules.judgement(), FrameJudgement::conflict);
    EXPECT_EQ(line.rules.outcome(), LineOutcome::no_reply);
}

// On a controller without ids that lets the first marker forms time out,
// the request's markers move on to forms it answers, and once one has been
// answered that form is chosen first.
TEST(TcpLineRules, MarkersMoveOnToFormsTheControllerAnswers)
{
    Line line;
    line.log_in(0);
    ASSERT_TRUE(line.ask(kRead100));
    line.take(0, answer(1));
    std::optional<LineSend> sent = line.ask(kRead100); // like the answer just taken: a marker first
    ASSERT_TRUE(sent && sent->marker);
    const QByteArray first_form = sent->pdu;
    sent = line.rules.timed_out(line.now += 1600);
    ASSERT_TRUE(sent && sent->marker);
    EXPECT_NE(sent->pdu, first_form);
    // The second form is answered (an exception is an answer): the request follows.
    const QByteArray refusal = hex("01") + QByteArray(1, static_cast<char>(sent->pdu.at(1) | 0x80)) + hex("01");
    const QByteArray answered_form = sent->pdu;
    sent = line.take(0, refusal);
    ASSERT_TRUE(sent && !sent->marker);
    line.take(0, answer(1));
    ASSERT_EQ(line.rules.outcome(), LineOutcome::taken);
    sent = line.ask(kRead100);
    ASSERT_TRUE(sent && sent->marker);
    EXPECT_EQ(sent->pdu, answered_form);
}

} // namespace
