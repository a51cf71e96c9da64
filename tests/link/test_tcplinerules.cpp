// The TCP line's frame rules on small cases: how the id habit is learnt and
// learnt again, a copy of an old answer, an unchanged block, a silent
// controller, and which marker goes out when some forms go unanswered.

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

// A marker's answer: its registers, or an empty answer of its code.
QByteArray marker_answer(const QByteArray& marker)
{
    if (marker.at(1) == 4)
        return hex("01 04") + QByteArray(1, static_cast<char>(2 * marker.at(5))) + QByteArray(2 * marker.at(5), '\0');
    return hex("01") + marker.mid(1, 1) + hex("00");
}

// A line logged in with the log-in's answer carrying login_answer_id.
struct Line {
    TcpLineRules rules;
    qint64 now = 0;

    std::optional<LineSend> ask(const QByteArray& pdu) { return rules.begin(pdu, now); }
    std::optional<LineSend> take(quint16 id, const QByteArray& pdu) { return rules.frame(frame(id, pdu), now += 10); }
    // On a new connection of a line without ids, markers go first.
    void log_in(quint16 answer_id)
    {
        std::optional<LineSend> sent = ask(kLogIn);
        while (sent && sent->marker)
            sent = take(0, marker_answer(sent->pdu));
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
    } cases[] = {
        {"ids sent back", kOwn, kOwn, IdHabit::echoed},
        {"id 0", 0, 0, IdHabit::none},
        {"a fixed id never sent", 7, 7, IdHabit::none},
        // The log-in's own id: the next frame, which cannot be the log-in's,
        // tells.
        {"a fixed id, the log-in's", 1, 1, IdHabit::none},
    };
    for (const auto& c : cases) {
        Line line;
        line.log_in(c.log_in_answer_id);
        const std::optional<LineSend> read = line.ask(kRead100);
        ASSERT_TRUE(read) << c.name;
        line.take(c.read_answer_id == kOwn ? read->id : c.read_answer_id, answer(5));
        EXPECT_EQ(line.rules.outcome(), LineOutcome::taken) << c.name;
        EXPECT_EQ(line.rules.habit(), c.habit) << c.name;
        // Every request carries an id of its own, so that an echo can show
        // itself again.
        const std::optional<LineSend> next = line.ask(hex("01 01 00 00 00 20"));
        ASSERT_TRUE(next) << c.name;
        EXPECT_EQ(next->id, read->id + 1) << c.name;
    }
}

// An echoing line: a stray frame with id 0 or an id never sent is dropped
// and the echo stands; three in a row make it a line without ids, and two
// answers in a row with their own ids make it echo again.
TEST(TcpLineRules, OneStrayFrameDoesNotDecideTheIdHabit)
{
    Line line;
    line.log_in(0xFFFF);
    std::optional<LineSend> read = line.ask(kRead100);
    line.take(read->id, answer(1));
    ASSERT_EQ(line.rules.habit(), IdHabit::echoed);
    read = line.ask(kRead200);
    line.take(0, answer(9)); // zeros run into a header
    EXPECT_EQ(line.rules.judgement(), FrameJudgement::other_id);
    line.take(read->id, answer(2));
    EXPECT_EQ(line.rules.outcome(), LineOutcome::taken);
    EXPECT_EQ(line.rules.habit(), IdHabit::echoed);
    for (int i = 0; i < 3; ++i) {
        read = line.ask(hex("01 03 00 10 00 01"));
        line.take(0, answer(10 + i));
    }
    EXPECT_EQ(line.rules.habit(), IdHabit::none);
    for (int i = 0; i < 2; ++i) {
        read = line.ask(hex("01 02 00 20 00 20"));
        ASSERT_TRUE(read && !read->marker);
        line.take(read->id, hex("01 02 04 00 00 00") + QByteArray(1, static_cast<char>(20 + i)));
        EXPECT_EQ(line.rules.outcome(), LineOutcome::taken);
    }
    EXPECT_EQ(line.rules.habit(), IdHabit::echoed);
}

// A line without ids: a frame like another block's answer received on the
// connection, however long ago, is never taken for this block's answer. The
// block's own new answer behind it is; when only the copy comes, the block is
// read again with one register more, a form whose answer the connection
// has never received, and that answer tells.
TEST(TcpLineRules, ACopyOfAnOldAnswerIsNeverTakenForAnotherBlock)
{
    for (const bool own_answer_follows : {true, false}) {
        Line line;
        line.log_in(0);
        ASSERT_TRUE(line.ask(kRead100));
        line.take(0, answer(1));
        ASSERT_EQ(line.rules.outcome(), LineOutcome::taken);
        for (int i = 0; i < 100; ++i) { // other blocks, for a long while
            line.ask(hex("01 01 00 00 00 20"));
            line.take(0, hex("01 01 04 00 00 00") + QByteArray(1, static_cast<char>(i)));
            line.now += 1000;
        }
        ASSERT_TRUE(line.ask(kRead200));
        const std::optional<LineSend> again = line.take(0, answer(1)); // block 100's answer again
        EXPECT_EQ(line.rules.judgement(), FrameJudgement::held);
        EXPECT_EQ(line.rules.outcome(), LineOutcome::waiting);
        ASSERT_TRUE(again && !again->marker);
        EXPECT_EQ(again->pdu, hex("01 03 00 C8 00 02"));
        if (own_answer_follows)
            line.take(0, answer(2)); // its own answer, before the read's
        line.take(0, hex("01 03 04 00 03 00 09"));
        EXPECT_EQ(line.rules.outcome(), LineOutcome::taken);
        EXPECT_EQ(line.rules.answer().pdu, answer(own_answer_follows ? 2 : 3));
        EXPECT_FALSE(line.rules.wants_new_connection());
    }
}

// A block whose values do not change: its answer like the last one taken for
// it is said unchanged (nothing new stored), whoever sent it; a controller
// that sends nothing has no reply, never replies not told apart.
TEST(TcpLineRules, AnUnchangedBlockAndASilentController)
{
    Line line;
    line.log_in(0);
    ASSERT_TRUE(line.ask(kRead100));
    line.take(0, answer(1));
    ASSERT_EQ(line.rules.outcome(), LineOutcome::taken);
    const std::optional<LineSend> sent = line.ask(kRead100);
    ASSERT_TRUE(sent && !sent->marker);
    // Like its last answer: over at once, nothing new to store.
    EXPECT_FALSE(line.take(0, answer(1)));
    EXPECT_EQ(line.rules.outcome(), LineOutcome::unchanged);
    EXPECT_EQ(line.rules.answer().pdu, answer(1));

    std::optional<LineSend> step = line.ask(kRead200);
    int sends = 0;
    while (line.rules.outcome() == LineOutcome::waiting && sends++ < 10)
        step = line.rules.timed_out(line.now += 1600);
    EXPECT_EQ(line.rules.outcome(), LineOutcome::no_reply);
    step = line.ask(kRead200); // an answer owed: markers before, then the request, all silent
    sends = 0;
    while (line.rules.outcome() == LineOutcome::waiting && sends++ < 10)
        step = line.rules.timed_out(line.now += 1600);
    EXPECT_EQ(line.rules.outcome(), LineOutcome::no_reply);
    EXPECT_FALSE(line.rules.wants_new_connection());
}

// An honest controller without ids, one block read again and again while its
// values flicker, recur, cycle, step or stay: every answer is the block's own
// and is taken (or said unchanged when it is the last one again), no marker
// goes out, no new connection is asked for and the requests owed do not pile
// up.
TEST(TcpLineRules, AHonestBlocksValuesComingBackAreItsOwn)
{
    const struct {
        const char* name;
        int reads;
        int (*value)(int);
    } cases[] = {
        {"flicker 72/73", 200, [](int i) { return 72 + i % 2; }},
        {"72, 72, 73, 73", 200, [](int i) { return 72 + (i / 2) % 2; }},
        {"cycle 70..74", 200, [](int i) { return 70 + i % 5; }},
        {"a slow step up", 1000, [](int i) { return 70 + i / 50; }},
        {"steady", 2000, [](int) { return 72; }},
    };
    for (const auto& c : cases) {
        Line line;
        line.log_in(0);
        int markers = 0;
        for (int i = 0; i < c.reads; ++i) {
            std::optional<LineSend> sent = line.ask(kRead100);
            while (sent && line.rules.outcome() == LineOutcome::waiting) {
                markers += sent->marker ? 1 : 0;
                sent = line.take(0, sent->marker ? marker_answer(sent->pdu) : answer(c.value(i)));
            }
            const LineOutcome outcome = line.rules.outcome();
            ASSERT_TRUE(outcome == LineOutcome::taken || outcome == LineOutcome::unchanged)
                << c.name << ", read " << i << ": " << static_cast<int>(outcome);
            ASSERT_EQ(line.rules.answer().pdu, answer(c.value(i))) << c.name << ", read " << i;
            ASSERT_FALSE(line.rules.wants_new_connection()) << c.name << ", read " << i;
            ASSERT_LE(line.rules.owed_count(), 2u) << c.name << ", read " << i;
        }
        EXPECT_EQ(markers, 0) << c.name;
    }
}

// A new connection takes nothing of the old one: a late reply of the old
// connection and a copy of its log-in answer, handed to the new one ahead of
// its own, are nobody's answers; the log-in on a line without ids goes behind
// a marker, and its own answer behind the marker's is taken. Ids are never
// used again.
TEST(TcpLineRules, ANewConnectionTakesNothingOfTheOldOne)
{
    Line line;
    line.log_in(0);
    const std::optional<LineSend> old_read = line.ask(kRead100);
    ASSERT_TRUE(old_read);
    line.rules.timed_out(line.now += 1600); // its answer may still come, on the new connection
    line.rules.reset();
    std::optional<LineSend> sent = line.ask(kLogIn);
    ASSERT_TRUE(sent && sent->marker);
    EXPECT_GT(sent->id, old_read->id);
    line.take(0, answer(5)); // the old read's late reply
    line.take(0, kLogInAnswer); // a copy of the old log-in answer
    EXPECT_EQ(line.rules.outcome(), LineOutcome::waiting);
    sent = line.take(0, marker_answer(sent->pdu));
    ASSERT_TRUE(sent && !sent->marker);
    EXPECT_EQ(sent->pdu, kLogIn);
    EXPECT_EQ(line.rules.outcome(), LineOutcome::waiting);
    line.take(0, kLogInAnswer);
    EXPECT_EQ(line.rules.outcome(), LineOutcome::taken);
}

// A controller whose every answer comes past its wait: on a new connection
// the first marker's answer tells that the old connection has sent all it
// will, even when it comes while the next marker waits, so the log-in goes
// out behind it and its answer is taken.
TEST(TcpLineRules, AMarkerAnsweredPastItsWaitStillOpensTheNewConnection)
{
    Line line;
    line.log_in(0);
    ASSERT_TRUE(line.ask(kRead100));
    line.rules.timed_out(line.now += 1600); // its answer may still come, on the new connection
    line.rules.reset(line.now);
    std::optional<LineSend> sent = line.ask(kLogIn);
    ASSERT_TRUE(sent && sent->marker);
    const QByteArray first_marker = sent->pdu;
    sent = line.rules.timed_out(line.now += 1600);
    ASSERT_TRUE(sent && sent->marker);
    line.take(0, answer(5)); // the old read's late reply
    line.take(0, marker_answer(first_marker)); // the first marker's, late
    EXPECT_EQ(line.rules.outcome(), LineOutcome::waiting);
    sent = line.rules.timed_out(line.now += 1600);
    ASSERT_TRUE(sent);
    EXPECT_FALSE(sent->marker);
    EXPECT_EQ(sent->pdu, kLogIn);
    line.take(0, kLogInAnswer);
    EXPECT_EQ(line.rules.outcome(), LineOutcome::taken);
}

// On a controller without ids that lets the first marker forms time out,
// the request's markers move on to other forms.
TEST(TcpLineRules, MarkersMoveOnToOtherForms)
{
    Line line;
    line.log_in(0);
    ASSERT_TRUE(line.ask(kRead100));
    line.rules.timed_out(line.now += 1600); // its answer may still come
    std::optional<LineSend> sent = line.ask(kRead200);
    ASSERT_TRUE(sent && sent->marker);
    const QByteArray first_form = sent->pdu;
    sent = line.rules.timed_out(line.now += 1600);
    ASSERT_TRUE(sent && sent->marker);
    EXPECT_NE(sent->pdu, first_form);
    // The second form is answered (an exception is an answer): the request follows.
    const QByteArray refusal = hex("01") + QByteArray(1, static_cast<char>(sent->pdu.at(1) | 0x80)) + hex("01");
    sent = line.take(0, refusal);
    ASSERT_TRUE(sent && !sent->marker);
    line.take(0, answer(1));
    EXPECT_EQ(line.rules.outcome(), LineOutcome::taken);
}

// A gateway's meter records, read with a function whose count is always 1
// (no wider read tells them), several holding the same values, on an honest
// controller without ids: each equal record's answer is told by the marker
// behind it, so the first fill costs no new connection and every record
// holds its own values. Once the line has shown a copy, an answer like
// another record's is not taken that way any more.
TEST(TcpLineRules, EqualRecordsOfAnHonestLineAreToldWithoutANewConnection)
{
    const auto read_meter = [](int n) { return hex("01 0C 00") + QByteArray(1, static_cast<char>(n)) + hex("00 01"); };
    const auto record = [](int n) {
        // Meters 2 and 5 hold values of their own; the others are empty.
        QByteArray values(kMeterRecordBytes, '\0');
        values[0] = static_cast<char>(n == 2 || n == 5 ? n : 0);
        return hex("01 0C") + QByteArray(1, static_cast<char>(kMeterRecordBytes)) + values;
    };
    Line line;
    line.log_in(0);
    int renewals = 0;
    for (int round = 0; round < 3; ++round) {
        for (int n = 0; n < 8; ++n) {
            std::optional<LineSend> sent = line.ask(read_meter(n));
            while (sent && line.rules.outcome() == LineOutcome::waiting)
                sent = line.take(0, sent->marker ? marker_answer(sent->pdu) : record(n));
            const LineOutcome outcome = line.rules.outcome();
            ASSERT_TRUE(outcome == LineOutcome::taken || outcome == LineOutcome::unchanged)
                << "round " << round << ", meter " << n << ": " << static_cast<int>(outcome);
            EXPECT_EQ(line.rules.answer().pdu, record(n)) << "round " << round << ", meter " << n;
            if (line.rules.wants_new_connection()) {
                ++renewals;
                line.rules.reset(line.now);
                line.log_in(0);
            }
        }
    }
    EXPECT_EQ(renewals, 0);

    // A copy of meter 0's record while nothing is owed: the line copies.
    line.take(0, record(0));
    EXPECT_EQ(line.rules.judgement(), FrameJudgement::copy);
    std::optional<LineSend> sent = line.ask(read_meter(9));
    while (sent && sent->marker)
        sent = line.take(0, marker_answer(sent->pdu));
    ASSERT_TRUE(sent);
    sent = line.take(0, record(0)); // meter 9's answer, or another copy
    EXPECT_EQ(line.rules.judgement(), FrameJudgement::held);
    ASSERT_TRUE(sent && sent->marker);
    line.take(0, marker_answer(sent->pdu));
    EXPECT_NE(line.rules.outcome(), LineOutcome::taken);
}

// A controller without ids that now and then loses a meter's answer and
// sends the frame it sent last in its place (a stack re-sending its stale
// buffer): the previous meter's record, whose values may have moved since it
// was last read, is never taken for this meter's; the read goes again and its
// own record is taken, with no new connection.
TEST(TcpLineRules, AStaleBufferSentInPlaceOfALostAnswerIsNoOtherMetersRecord)
{
    const auto read_meter = [](int n) { return hex("01 0C 00") + QByteArray(1, static_cast<char>(n)) + hex("00 01"); };
    // Meter n's record in a round: its serial first, then readings that move.
    const auto record = [](int n, int round) {
        QByteArray values(kMeterRecordBytes, '\0');
        values[0] = static_cast<char>(0x30 + n);
        values[1] = static_cast<char>(round);
        return hex("01 0C") + QByteArray(1, static_cast<char>(kMeterRecordBytes)) + values;
    };
    const struct {
        const char* name;
        int rounds;
        bool (*lost)(int read); // the meter read, counted from 0, whose answer is lost
    } cases[] = {
        {"at the first fill", 2, [](int read) { return read == 5; }},
        {"every 37th read, readings moving", 60, [](int read) { return read % 37 == 36; }},
    };
    for (const auto& c : cases) {
        Line line;
        line.log_in(0);
        QByteArray last_sent = kLogInAnswer;
        int reads = 0;
        int stale = 0;
        int taken = 0;
        for (int round = 0; round < c.rounds; ++round) {
            for (int n = 0; n < 8; ++n) {
                std::optional<LineSend> sent = line.ask(read_meter(n));
                for (int steps = 0; line.rules.outcome() == LineOutcome::waiting && steps < 40; ++steps) {
                    if (!sent) {
                        sent = line.rules.timed_out(line.now += 1600);
                        continue;
                    }
                    QByteArray reply = sent->marker ? marker_answer(sent->pdu) : record(n, round);
                    if (!sent->marker && c.lost(reads++)) {
                        reply = last_sent;
                        ++stale;
                    }
                    last_sent = reply;
                    sent = line.take(0, reply);
                }
                const LineOutcome outcome = line.rules.outcome();
                if (outcome == LineOutcome::taken || outcome == LineOutcome::unchanged) {
                    ++taken;
                    const QByteArray values = line.rules.answer().pdu.mid(3);
                    ASSERT_EQ(values.size(), kMeterRecordBytes) << c.name;
                    ASSERT_EQ(values.at(0), 0x30 + n) << c.name << ": round " << round << ", meter " << n
                                                      << " took meter " << values.at(0) - 0x30 << "'s record";
                }
                ASSERT_FALSE(line.rules.wants_new_connection()) << c.name << ": round " << round << ", meter " << n;
            }
        }
        EXPECT_GT(stale, 0) << c.name;
        EXPECT_EQ(taken, 8 * c.rounds) << c.name;
    }
}

} // namespace
