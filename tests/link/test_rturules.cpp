// The rules of the RS485 line on their own: what a frame is, given what the
// slave was asked and what it answered, and what goes out in a request's
// turn.

#include "link/rtumaster.h"
#include "link/rturules.h"
#include "tests/link/framebytes.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds a frame from its bytes without the CRC, which with_crc() adds, so a case lists just
// slave, function and data.
QByteArray frame(std::initializer_list<int> bytes)
{
    return with_crc(bytes_of(bytes));
}

// Judging is not a pure query: an answer passed in also settles the request it belongs to. The
// setup steps below rely on that, calling this and discarding the verdict to record that the slave
// has answered.
RtuVerdict judge(RtuLineRules& rules, const QByteArray& f)
{
    return rules.frame(reinterpret_cast<const quint8*>(f.constData()), static_cast<int>(f.size()));
}

// kRead1 and kRead3 differ only in the register asked. An answer carries no register address, so
// either read could have sent kAnswer1 or kAnswer3; the cases of doubt rest on this.
const RtuRequest kRead1{9, 3, 1, 1};
const RtuRequest kRead3{9, 3, 3, 1};
// Eight inputs pack into one byte, (8 + 7) / 8 = 1, hence the byte count 1 in kInputsAnswer.
const RtuRequest kInputs{9, 2, 0, 8};
// The same request serves as a marker and as an identification; only the RtuSend kind given to
// sent() tells them apart.
const RtuRequest kMarker{9, 17, 0, 0};
const QByteArray kAnswer1 = frame({9, 3, 2, 0, 1});
const QByteArray kAnswer3 = frame({9, 3, 2, 0, 3});
const QByteArray kInputsAnswer = frame({9, 2, 1, 5});
const QByteArray kIdentity = frame({9, 17, 6, 1, 0, 1, 0, 2, 0});

TEST(RtuLineRules, WhatAFrameIs)
{
    const struct {
        const char* name;
        std::function<void(RtuLineRules&)> before;
        QByteArray frame;
        RtuVerdict verdict;
    } cases[] = {
        {"the answer of the request on the line", [](RtuLineRules& r) { r.sent(kRead1, RtuSend::request); },
         kAnswer1, RtuVerdict::answer},
        {"the refusal of the request on the line", [](RtuLineRules& r) { r.sent(kRead1, RtuSend::request); },
         frame({9, 0x83, 2}), RtuVerdict::answer},
        {"a copy of the last answer while another function is asked",
         [](RtuLineRules& r) {
             // The read is already answered and no function 3 is owed, yet its repeated answer
             // counts as late and not as stray, because it equals the last answer taken.
             r.sent(kRead1, RtuSend::request);
             judge(r, kAnswer1);
             r.sent(kInputs, RtuSend::request);
         },
         kAnswer1, RtuVerdict::late},
        {"the late answer of a read that timed out, a read of another function on the line",
         [](RtuLineRules& r) {
             // Function 3 cannot answer the function 2 request on the line, so the frame belongs
             // to the read that timed out. That it carries 3 where kAnswer1 carries 1 plays no
             // part.
             r.sent(kRead1, RtuSend::request);
             r.time_out(0);
             r.sent(kInputs, RtuSend::request);
         },
         kAnswer3, RtuVerdict::late},
        {"an answer both the read on the line and an earlier one owed could send",
         [](RtuLineRules& r) {
             // Both reads ask one register with function 3, so a byte count of 2 fits either and
             // the frame cannot be assigned.
             r.sent(kRead1, RtuSend::request);
             r.time_out(0);
             r.sent(kRead3, RtuSend::request);
         },
         kAnswer3, RtuVerdict::in_doubt},
        {"an answer no request owed fits", [](RtuLineRules& r) { r.sent(kRead1, RtuSend::request); },
         frame({9, 3, 4, 0, 1, 0, 2}), RtuVerdict::stray},
        {"the answer of the marker on the line",
         [](RtuLineRules& r) {
             r.sent(kRead1, RtuSend::request);
             r.time_out(0);
             r.sent(kMarker, RtuSend::marker);
         },
         kIdentity, RtuVerdict::resync},
        {"an identification answer once the attempt before is answered or lost",
         [](RtuLineRules& r) {
             // The slave answers in order, so the inputs' answer proves that the first
             // identification's answer has come or is lost. The identity that follows can only be
             // the second one's; without that step the verdict is the next case's.
             r.sent(kMarker, RtuSend::identification);
             r.time_out(0);
             r.sent(kInputs, RtuSend::request);
             judge(r, kInputsAnswer);
             r.sent(kMarker, RtuSend::identification);
         },
         kIdentity, RtuVerdict::answer},
        {"an identification answer two attempts in a row may have had",
         [](RtuLineRules& r) {
             r.sent(kMarker, RtuSend::identification);
             r.time_out(0);
             r.sent(kMarker, RtuSend::identification);
         },
         kIdentity, RtuVerdict::identity},
    };
    // Each case gets its own rules object, since requests owed and the last answer would otherwise
    // carry over.
    for (const auto& c : cases) {
        RtuLineRules rules;
        c.before(rules);
        EXPECT_EQ(judge(rules, c.frame), c.verdict) << c.name;
    }
}

TEST(RtuLineRules, WhatGoesOutInARequestsTurn)
{
    // Cases use kWaitMs - 1 and kWaitMs to pin the boundary: with the marker timed out at 0, a
    // read is passed over at 4999 and a probe goes at 5000.
    constexpr qint64 kWaitMs = 5000;
    // Leaves two answers owed, a one-register read's and a marker's, both timed out at 0.
    const auto marker_unanswered = [](RtuLineRules& r) {
        r.sent(kRead1, RtuSend::request);
        r.time_out(0);
        r.sent(kMarker, RtuSend::marker);
        r.time_out(0);
    };
    const struct {
        const char* name;
        std::function<void(RtuLineRules&)> before;
        RtuRequest head;
        qint64 now;
        RtuTurn turn;
        RtuRequest probe;
    } cases[] = {
        {"a slave that owes nothing", [](RtuLineRules&) {}, kRead1, 0, RtuTurn::send, {}},
        {"a read like the last answer",
         [](RtuLineRules& r) {
             // Nothing is owed here, but a repeat of kAnswer1 would look like the answer to
             // kRead3, so a marker has to separate them.
             r.sent(kRead1, RtuSend::request);
             judge(r, kAnswer1);
         },
         kRead3,
         0,
         RtuTurn::marker,
         {}},
        {"a read of another function after a time-out",
         [](RtuLineRules& r) {
             r.sent(kRead1, RtuSend::request);
             r.time_out(0);
         },
         kInputs,
         0,
         RtuTurn::send,
         {}},
        {"a read of the function owed, its marker unanswered, within the wait",
         marker_unanswered,
         kRead3,
         kWaitMs - 1,
         RtuTurn::pass,
         {}},
        {"a write within the wait",
         marker_unanswered,
         RtuRequest{9, 6, 4, 17},
         kWaitMs - 1,
         RtuTurn::send,
         {}},
        {"after the wait, the marker owed unanswered in its time, nothing answered yet: the read asked, "
         "two registers where one is owed (only a refusal could be the other's)",
         marker_unanswered, kRead3, kWaitMs, RtuTurn::probe, RtuRequest{9, 3, 3, 2}},
        {"after the wait, the oldest owed an identification: no marker, whose answer could be its copy",
         [](RtuLineRules& r) {
             // The last answer is an identity, so a new marker's answer could be mistaken for a
             // copy of it. The probe asks two registers instead: its answer has byte count 4, the
             // owed read's has 2.
             r.sent(kMarker, RtuSend::marker);
             judge(r, kIdentity);
             r.sent(kRead1, RtuSend::request);
             r.time_out(0);
         },
         kRead3, 0, RtuTurn::probe, RtuRequest{9, 3, 3, 2}},
        {"a slave that answered only reads of registers, its marker unanswered: its own read reshaped, never "
         "a function it never answered",
         [](RtuLineRules& r) {
             // The probe takes register 1 from kRead1, which was answered, and not register 3 from
             // the read waiting its turn; only the count grows from 1 to 2.
             r.sent(kRead1, RtuSend::request);
             judge(r, kAnswer1);
             r.sent(kRead3, RtuSend::request);
             r.time_out(0);
             r.sent(kMarker, RtuSend::marker);
             r.time_out(0);
         },
         kRead3, kWaitMs, RtuTurn::probe, RtuRequest{9, 3, 1, 2}},
        {"a slave that let its last marker go unanswered: a read like the last answer goes behind a probe, "
         "no marker",
         [](RtuLineRules& r) {
             // As in the case of a read like the last answer, but this slave left its marker
             // unanswered, so a reshaped read does the separating.
             r.sent(kMarker, RtuSend::marker);
             r.time_out(0);
             r.sent(kRead1, RtuSend::request);
             judge(r, kAnswer1);
         },
         kRead3, kWaitMs, RtuTurn::probe, RtuRequest{9, 3, 1, 2}},
        {"a slave that answered its inputs and refused a read of registers: a single input read, which no "
         "answer owed is like",
         [](RtuLineRules& r) {
             // Functions 3 and 17 are owed and function 2 is not, so the inputs read can go
             // unchanged as the probe.
             r.sent(kInputs, RtuSend::request);
             judge(r, kInputsAnswer);
             r.sent(kRead1, RtuSend::request);
             judge(r, frame({9, 0x83, 2}));
             r.sent(kRead3, RtuSend::request);
             r.time_out(0);
             r.sent(kMarker, RtuSend::marker);
             r.time_out(0);
         },
         kRead3, kWaitMs, RtuTurn::probe, kInputs},
        {"a slave that answers markers, the marker owed not waited for (the ring emptied), a read owed "
         "older: the marker again",
         [](RtuLineRules& r) {
             // line_dropped() ends the marker's turn without a time-out. The turn expected is a
             // probe whose request happens to be the marker, not RtuTurn::marker.
             r.sent(kMarker, RtuSend::marker);
             judge(r, kIdentity);
             r.sent(kRead1, RtuSend::request);
             judge(r, kAnswer1);
             r.sent(kRead3, RtuSend::request);
             r.time_out(0);
             r.sent(kMarker, RtuSend::marker);
             r.line_dropped();
         },
         kRead3, 0, RtuTurn::probe, kMarker},
        {"a slave whose sixth marker in a row is answered in its turn: the read goes out",
         [](RtuLineRules& r) {
             // The markers go out at 6000 to 30000 and each times out 600 later, leaving 5400
             // before the next, more than the wait of 5000. The identity after the sixth, sent at
             // 36000, clears the read and the five earlier markers too, so the read goes at 36100.
             r.sent(kRead1, RtuSend::request, 0);
             r.time_out(600);
             for (int i = 1; i <= 5; ++i) {
                 r.sent(kMarker, RtuSend::marker, i * 6000);
                 r.time_out(i * 6000 + 600);
             }
             r.sent(kMarker, RtuSend::marker, 36000);
             judge(r, kIdentity);
         },
         kRead3, 36100, RtuTurn::send, {}},
    };
    for (const auto& c : cases) {
        RtuLineRules rules(static_cast<int>(kWaitMs));
        c.before(rules);
        const RtuPlan plan = rules.plan(c.head, c.now);
        EXPECT_EQ(plan.turn, c.turn) << c.name;
        // The other turns carry no probe to check, and their rows leave the field empty.
        if (c.turn == RtuTurn::probe) {
            EXPECT_EQ(plan.probe, c.probe) << c.name;
        }
    }
}

} // namespace
