// Status boxes, the countdown pass, the state picture, the blinking alarm
// text and the emergency frame's places.

#include "recordingtarget.h"

#include "synoptic/statuslogic.h"
#include "synoptic/synopticcolours.h"
#include "synoptic/timedbox.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

namespace {

using S = TimedState;

// One row of the rule table: the box before the pass, the four inputs, then the text, colour and
// state expected after it. An empty back stands for a box that has not been painted yet.
struct Rule {
    const char* what;
    TimedBox before;
    qint32 en;
    qint16 TL;
    qint16 TP;
    QString text;
    std::optional<QColor> back;
    S after;
};

// Where a row starts grey and expects grey, the pass must leave the colour alone; where it expects
// kBoxOn or kBoxOff, the pass must repaint the box.
const QColor kGrey{0xC0, 0xC0, 0xC0};

// The count lives in the box's own text: "12 sec" becomes "11 sec" although TL is 15. TL or TP is
// loaded only at a switch, already one second down, so TL 15 starts at "14 sec" and TP 40 at "39
// sec". A zero or -32000 time starts no count and shows the plain word.
TEST(TimedBoxRules, EveryRule)
{
    const Rule rules[] = {
        {"on without pause: steady", {"9 sec", kGrey, S::CountingOn}, 1, 30, 0, "ON", kBoxOn, S::SteadyOn},
        {"off without work time: steady", {"9 sec", kGrey, S::CountingOff}, 0, 0, 40, "OFF", kBoxOff, S::SteadyOff},
        {"on, fresh box", {"", std::nullopt, S::None}, 1, 20, 40, "ON", kBoxOn, S::CountingOn},
        {"switch on from steady off", {"OFF", kBoxOff, S::SteadyOff}, 1, 15, 40, "14 sec", kBoxOn, S::CountingOn},
        {"switch on from counting off", {"3 sec", kBoxOff, S::CountingOff}, 1, 15, 40, "14 sec", kBoxOn, S::CountingOn},
        {"on, counting down", {"12 sec", kGrey, S::CountingOn}, 1, 15, 40, "11 sec", kGrey, S::CountingOn},
        {"on, count ends", {"0 sec", kGrey, S::CountingOn}, 1, 15, 40, "ON", kGrey, S::CountingOn},
        {"on, steady on with a pause now", {"ON", kBoxOn, S::SteadyOn}, 1, 15, 40, "ON", kBoxOn, S::SteadyOn},
        {"off, fresh box", {"", std::nullopt, S::None}, 0, 25, 40, "OFF", kBoxOff, S::CountingOff},
        {"switch off from steady on", {"ON", kBoxOn, S::SteadyOn}, 0, 25, 40, "39 sec", kBoxOff, S::CountingOff},
        {"switch off from counting on", {"4 sec", kBoxOn, S::CountingOn}, 0, 25, 40, "39 sec", kBoxOff, S::CountingOff},
        {"off, counting down", {"39 sec", kGrey, S::CountingOff}, 0, 25, 40, "38 sec", kGrey, S::CountingOff},
        {"off, count ends", {"0 sec", kGrey, S::CountingOff}, 0, 25, 40, "OFF", kGrey, S::CountingOff},
        {"switch on with no work time left", {"OFF", kBoxOff, S::SteadyOff}, 1, 0, 40, "ON", kBoxOn, S::CountingOn},
        {"switch on with no data", {"OFF", kBoxOff, S::SteadyOff}, 1, -32000, 40, "ON", kBoxOn, S::CountingOn},
        {"switch off with no data", {"ON", kBoxOn, S::SteadyOn}, 0, 25, -32000, "OFF", kBoxOff, S::CountingOff},
        {"switch off with a 16-bit pause", {"ON", kBoxOn, S::SteadyOn}, 0, 25, 32767, "32766 sec", kBoxOff, S::CountingOff},
    };
    for (const Rule& r : rules) {
        SCOPED_TRACE(r.what);
        const TimedBox out = SET_STAT_TL_TP(r.before, r.en, r.TL, r.TP);
        EXPECT_EQ(out.text, r.text);
        EXPECT_EQ(out.back, r.back);
        EXPECT_EQ(out.state, r.after);
    }
}

// The count is read back from the text, so a box holding a word, or nothing, must give 0.
TEST(TimedBoxRules, NumberTheTextBeginsWith)
{
    EXPECT_EQ(timed_box_number("12 sec"), 12);
    EXPECT_EQ(timed_box_number("ON"), 0);
    EXPECT_EQ(timed_box_number(""), 0);
    EXPECT_EQ(timed_box_number("1;Label;120;..."), 1);
    // Too large for 32 bits, so it gives 0 rather than a truncated number.
    EXPECT_EQ(timed_box_number("99999999999 sec"), 0);
}

// Zero and negative values read as off. With the flag set, the box shows "On", spelt unlike the
// "ON" of the timed boxes.
TEST(StatusBox, Spia)
{
    EXPECT_EQ(SET_STAT_spia(45, false, "%").text, "45%");
    EXPECT_EQ(SET_STAT_spia(45, false, "%").back, kBoxOn);
    EXPECT_EQ(SET_STAT_spia(0, false, "%").text, "OFF");
    EXPECT_EQ(SET_STAT_spia(-32000, false, "%").back, kBoxOff);
    EXPECT_EQ(SET_STAT_spia(1, true, "").text, "On");
}

// The countdown pass every 500 ms on a fake clock; records the auger box's
// text after each pass that acted.
class Countdown : public ::testing::Test {
protected:
    // The clock runs on from one call to the next. Two half seconds make one acting pass, so
    // run(84) returns 42 texts.
    QStringList run(int half_seconds)
    {
        QStringList shown;
        for (int i = 0; i < half_seconds; ++i) {
            clock_ms += 500;
            const int second = static_cast<int>((clock_ms / 1000) % 60);
            // The gate is asked before the inputs are looked at, and a pass within a second
            // already seen adds no entry to the result.
            if (!gate.due(second))
                continue;
            for (const TimedBoxCall& c : countdown_calls(in))
                target.timed_box(c.box, c.en, c.TL, c.TP);
            shown.append(target.text("STAT_coclea1"));
        }
        return shown;
    }
    // Gives a default-constructed control when the box has not been drawn yet.
    RecordedControl box() const { return target.controls.value("STAT_coclea1"); }
    // The auger runs with 20 s of work and 40 s of pause, and one pass has seen it.
    void auger_was_running()
    {
        // Bit 7 of the coils is the one that drives STAT_coclea1 here. The pass is needed because
        // a fresh box takes its state without counting; only a later switch starts a count.
        in.coils = 1 << 7;
        in.mdata.Coclea1_TL = 20;
        in.mdata.Coclea1_TP = 40;
        run(2);
    }

    CountdownInputs in{15, true, false, 0, 0, {}};
    CountdownGate gate;
    RecordingTarget target;
    qint64 clock_ms = 0;
};

// Includes both ends: from 39 it gives 40 texts, "39 sec" down to "0 sec".
QStringList seconds_down(int from)
{
    QStringList out;
    for (int n = from; n >= 0; --n)
        out.append(QString::number(n) + " sec");
    return out;
}

TEST_F(Countdown, FreshBoxOnShowsSteadyOnWithoutCounting)
{
    in.coils = 1 << 7;
    in.mdata.Coclea1_TL = 20;
    in.mdata.Coclea1_TP = 40;
    // The passes fall in seconds 0, 1, 1, 2, 2 and 3. The one in second 0 does not act, which
    // leaves three.
    EXPECT_EQ(run(6), QStringList({"ON", "ON", "ON"}));
    EXPECT_EQ(box().timed.state, S::CountingOn);
}

TEST_F(Countdown, SwitchOffCountsThePauseOncePerSecond)
{
    auger_was_running();
    in.coils = 0;
    in.mdata.Coclea1_TL = 25;
    QStringList expected = seconds_down(39);
    expected.append({"OFF", "OFF"});
    // 42 acting passes: 40 numbers, then two that stay on "OFF" because the count does not start
    // again.
    EXPECT_EQ(run(84), expected);
    EXPECT_EQ(box().back, kBoxOff);
    EXPECT_EQ(box().timed.state, S::CountingOff);
}

TEST_F(Countdown, SwitchOffWithoutWorkTimeIsSteadyOff)
{
    auger_was_running();
    in.coils = 0;
    // The pause is still 40, yet without work time the box goes steady instead of counting it.
    in.mdata.Coclea1_TL = 0;
    EXPECT_EQ(run(2), QStringList{"OFF"});
    EXPECT_EQ(box().timed.state, S::SteadyOff);
}

TEST_F(Countdown, SwitchOnCountsTheWorkTime)
{
    in.mdata.Coclea1_TL = 0;
    run(2);
    EXPECT_EQ(box().timed.state, S::SteadyOff);
    in.coils = 1 << 7;
    in.mdata.Coclea1_TL = 15;
    in.mdata.Coclea1_TP = 40;
    QStringList expected = seconds_down(14);
    expected.append("ON");
    // 16 acting passes: the 15 numbers from 14 to 0, then "ON".
    EXPECT_EQ(run(32), expected);
    EXPECT_EQ(box().back, kBoxOn);
}

TEST_F(Countdown, NoLinkOnlyRemembersTheSecond)
{
    in.tcp_link = false;
    in.coils = 1 << 7;
    run(4);
    EXPECT_TRUE(target.controls.isEmpty());
    // The gate has moved on to second 2 at 2000 ms although no box was drawn.
    EXPECT_EQ(gate.secondo_countdown(), 2);
}

TEST(CountdownCalls, CompactControllerKeepsTheOthersOff)
{
    // The auger's bit is bit 4 of the fifth field here, while coils stays 0.
    CountdownInputs in{4, false, true, 0, 1 << 4, {}};
    const std::vector<TimedBoxCall> calls = countdown_calls(in);
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls[0].box, "STAT_coclea1");
    EXPECT_NE(calls[0].en, 0);
    EXPECT_EQ(calls[0].TL, 1);
    RecordingTarget t;
    for (const TimedBoxCall& c : calls)
        t.timed_box(c.box, c.en, c.TL, c.TP);
    EXPECT_EQ(t.text("USR_STAT_coclea1"), "ON");
    for (const char* off : {"USR_STAT_coclea2", "STAT_agitatore", "USR_STAT_agitatore", "USR_STAT_griglia",
                            "USR_STAT_ceneri", "USR_STAT_stellare"})
        EXPECT_EQ(t.text(off), "OFF") << off;
}

TEST(CountdownCalls, FullSizeOrderAndStarValve)
{
    CountdownInputs in{14, true, false, 1 << 26, 0, {}};
    const std::vector<TimedBoxCall> calls = countdown_calls(in);
    QStringList boxes;
    for (const TimedBoxCall& c : calls)
        boxes.append(c.box);
    EXPECT_EQ(boxes, QStringList({"STAT_coclea1", "USR_STAT_coclea1", "USR_STAT_coclea2", "STAT_agitatore",
                                  "USR_STAT_agitatore", "USR_STAT_griglia", "USR_STAT_ceneri", "USR_STAT_stellare"}));
    // With a pause of 0 an "on" box goes steady, as in the first row of the rule table.
    EXPECT_EQ(calls.back().TL, 1);
    EXPECT_EQ(calls.back().TP, 0);
    // A full-size controller reached over RS485 only is not counted.
    EXPECT_TRUE(countdown_calls({14, false, true, 0, 0, {}}).empty());
}

TEST(StatePicture, ByCodeAndLink)
{
    // Over TCP the index is one higher than over RS485 for codes 1 to 16. Code 17 has a picture
    // over TCP only, and codes outside 1 to 17 give index 0, not an empty result.
    const struct {
        qint16 code;
        int tcp;
        int rs485;
    } rows[] = {{0, 0, 0},  {1, 3, 2},  {5, 3, 2},  {6, 4, 3},  {12, 4, 3}, {13, 5, 4},  {14, 5, 4},
                {15, 6, 5}, {16, 6, 5}, {17, 7, 0}, {18, 0, 0}, {-1, 0, 0}, {999, 0, 0}};
    for (const auto& r : rows) {
        EXPECT_EQ(icona_stato(r.code, true, false)->index, r.tcp) << r.code;
        EXPECT_FALSE(icona_stato(r.code, true, false)->compact);
        EXPECT_EQ(icona_stato(r.code, false, true)->index, r.rs485) << r.code;
        EXPECT_TRUE(icona_stato(r.code, false, true)->compact);
    }
    // Without a link there is no result at all, so a caller must test it before dereferencing.
    EXPECT_FALSE(icona_stato(6, false, false).has_value());
}

// The colour passed in is the only memory of the blink, so each result has to be fed back in.
// Clearing the alarm in the dark phase must bring the normal colour back.
TEST(Blink, AlternatesWhileAnAlarmIsSet)
{
    const QColor normal = Qt::black;
    QColor c = normal;
    c = lampeggio(c, 1, normal);
    EXPECT_EQ(c, kLampOff);
    c = lampeggio(c, 1, normal);
    EXPECT_EQ(c, normal);
    c = lampeggio(c, 1, normal);
    EXPECT_EQ(c, kLampOff);
    c = lampeggio(c, 0, normal);
    EXPECT_EQ(c, normal);
    EXPECT_EQ(lampeggio(c, 0, normal), normal);
}

TEST(EmergencyFrame, TwoDoubleClicksBringItBack)
{
    const int io_top = 3000;
    const int io_height = 2000;
    // The frame's lower place, 5000 twips plus the gap. The current top alone tells which way a
    // double click moves it.
    const int below = io_top + io_height + kEmergencyGapTwips;
    const EmergencyPlace up = doppio_click_emergenze(below, io_top, io_height, 15);
    EXPECT_EQ(up.top, io_top);
    EXPECT_FALSE(up.io_full);
    EXPECT_FALSE(up.io_compact);
    const EmergencyPlace back = doppio_click_emergenze(up.top, io_top, io_height, 15);
    EXPECT_EQ(back.top, below);
    EXPECT_TRUE(back.io_full);
    EXPECT_FALSE(back.io_compact);
    // From the upper place, code 4 brings back the compact I/O frame where code 15 brings back the
    // full one.
    EXPECT_TRUE(doppio_click_emergenze(io_top, io_top, io_height, 4).io_compact);
}

} // namespace
