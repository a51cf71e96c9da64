// The animations: flow steps and frame ticks as plain functions, then the
// window's timers on the Standard and Ridazivav pictures.

#include "boilerfixture.h"

#include "link/boilerlayout.h"
#include "synoptic/animations.h"

#include <QLabel>

namespace {

// Lets a line be written as zeros and ones, where 1 is a lit segment.
std::vector<bool> lit(std::initializer_list<int> bits)
{
    return std::vector<bool>(bits.begin(), bits.end());
}

TEST(FlowStep, OneLitSegmentRunsAlongTheLine)
{
    // From a dark line the first step lights segment 0, the second moves the light to 1, and the
    // third wraps it round to 0 again.
    std::vector<bool> line(2, false);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        animazione_flusso(line, false);
        seen.push_back(line[0] ? 0 : 1);
        EXPECT_NE(line[0], line[1]);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 0, 1}));
}

TEST(FlowStep, SeveralLitLoseOnlyTheHighest)
{
    // Only the highest lit segment moves on by one. In {1,0,1,0} segment 2 goes dark and 3 lights,
    // while 0 stays. In {1,1,0,1} segment 3 wraps onto 0, which is already lit, so the line ends
    // with one light fewer.
    struct Case {
        std::vector<bool> before;
        std::vector<bool> after;
    };
    const Case cases[] = {
        {lit({1, 0, 1, 0}), lit({1, 0, 0, 1})},
        {lit({1, 1, 0, 1}), lit({1, 1, 0, 0}) /* the last wraps to 0, already lit */},
        {lit({0, 1, 1, 0, 0, 0, 0}), lit({0, 1, 0, 1, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        std::vector<bool> line = c.before;
        animazione_flusso(line, false);
        EXPECT_EQ(line, c.after);
    }
    // With true as the second argument the step clears the whole line instead of moving anything.
    std::vector<bool> line = lit({1, 0, 1});
    animazione_flusso(line, true);
    EXPECT_EQ(line, lit({0, 0, 0}));
}

TEST(FrameTick, ListsCycle)
{
    // Two ticks more than the list is long show the wrap: 11 frames give 1 to 11, then 1 and 2.
    // The counter is passed by reference and carries the position between ticks.
    for (int frames : {kAugerStandardFrames, kAugerRidazivavFrames, kInjectorFrames}) {
        qint16 counter = 0;
        std::vector<int> shown;
        for (int i = 0; i < frames + 2; ++i) {
            const FrameTick t = frame_tick(counter, frames, true, true);
            ASSERT_TRUE(t.frame);
            EXPECT_FALSE(t.stop);
            shown.push_back(*t.frame);
        }
        std::vector<int> expected;
        for (int i = 0; i < frames + 2; ++i)
            expected.push_back(i % frames + 1);
        EXPECT_EQ(shown, expected) << frames;
    }
}

TEST(FrameTick, CounterFromTheOtherListRestarts)
{
    // 20 lies beyond the 13 frames of the shorter list, so the tick must restart at frame 1 rather
    // than ask for a frame that list lacks.
    qint16 counter = 20; // left by the Standard list
    EXPECT_EQ(frame_tick(counter, kAugerRidazivavFrames, true, true).frame, 1);
    EXPECT_EQ(counter, 1);
}

TEST(FrameTick, StopAndNoPicture)
{
    // The last argument tells whether the part still runs. A stop on a visible picture also asks
    // for frame 1, the rest position. With no picture there is no frame to draw, but the stop is
    // still reported, so the timer can end.
    qint16 counter = 5;
    const FrameTick stop = frame_tick(counter, kAugerStandardFrames, true, false);
    EXPECT_EQ(stop.frame, 1);
    EXPECT_TRUE(stop.stop);
    const FrameTick unseen_stop = frame_tick(counter, 0, false, false);
    EXPECT_FALSE(unseen_stop.frame);
    EXPECT_TRUE(unseen_stop.stop);
    const FrameTick unseen_run = frame_tick(counter, 0, false, true);
    EXPECT_FALSE(unseen_run.frame);
    EXPECT_FALSE(unseen_run.stop) << "the timer keeps running";
    EXPECT_EQ(counter, 0);
    // When both flags are set the Standard list wins; with neither there are 0 frames.
    EXPECT_EQ(auger_frames(true, true), kAugerStandardFrames);
    EXPECT_EQ(auger_frames(false, true), kAugerRidazivavFrames);
    EXPECT_EQ(auger_frames(false, false), 0);
}

TEST(FrameTick, RequestMark)
{
    // The mark is read as a number: any of the nonzero values here runs, while zero and an empty
    // mark do not.
    EXPECT_TRUE(mark_runs("1"));
    EXPECT_TRUE(mark_runs("-1"));
    EXPECT_FALSE(mark_runs("0"));
    EXPECT_FALSE(mark_runs(""));
}

TEST(FlowLines, SegmentCounts)
{
    const std::pair<const char*, size_t> counts[] = {
        {"Line_circuito1_fredda", 3},       {"Line_circuito1_calda", 3},       {"Line_circuito1b_fredda", 2},
        {"Line_circuito1b_calda", 2},       {"Line_circuito2_fredda", 4},      {"Line_circuito2_calda", 4},
        {"Line_circuito_solare_fredda", 7}, {"Line_circuito_solare_calda", 5}, {"Line_circuito_gas", 8},
    };
    // The lines are compared by position, so their order counts as well as their names. The size
    // is asserted first because the loop indexes flow_lines() by the length of this table.
    ASSERT_EQ(flow_lines().size(), std::size(counts));
    for (size_t i = 0; i < std::size(counts); ++i) {
        EXPECT_STREQ(flow_lines()[i].name, counts[i].first);
        EXPECT_EQ(flow_lines()[i].segments.size(), counts[i].second);
    }
}

class BoilerAnimations : public BoilerWindow {
protected:
    // Maker 4 shows Schema_Borna_Standard (0) for model 2, Schema_Borna_Ridazivav (0) for model 1.
    Boiler& open_on(qint16 model)
    {
        // The window is open before the controller is known, so the refresh is called by hand to
        // take up the new maker and model without waiting for the window's own timer.
        Boiler& b = open();
        connect_tcp(4, model);
        b.Timer_boiler_Timer();
        return b;
    }
    std::vector<bool> segments(const char* line) const
    {
        // isHidden() reports a segment's own flag, whereas isVisible() would also depend on the
        // picture and window around it being shown.
        std::vector<bool> out;
        for (QWidget* s : w->controls(QLatin1String(line)))
            out.push_back(!s->isHidden());
        return out;
    }
    // Fires the timeout handlers at once, without waiting out the interval. It does not need the
    // timer to be active, and the handlers have finished when it returns if they live in this
    // thread.
    static void tick(QTimer* t) { QMetaObject::invokeMethod(t, "timeout", Qt::DirectConnection); }
    // The same array has elements on several pictures, so the one wanted is found by the name of
    // its parent. The result is -1 when the picture has no such element, and 0 when the element
    // has no frame set yet.
    int frame_on(const char* array, const char* picture) const
    {
        for (QWidget* c : w->controls(QLatin1String(array)))
            if (c->parentWidget()->objectName() == QLatin1String(picture))
                return c->property("frame").toInt();
        return -1;
    }
};

TEST_F(BoilerAnimations, TimersAtLoad)
{
    Boiler& b = open();
    for (const char* part : {"pompa1", "pompa2", "pompaSol", "coclea1", "iniettore"}) {
        QTimer* t = b.animation_timer(QLatin1String(part));
        ASSERT_NE(t, nullptr) << part;
        EXPECT_EQ(t->interval(), 600);
        // Of the five timers only the injector's runs from the start; InjectorFirstTickStopsIt
        // shows how it ends.
        EXPECT_EQ(t->isActive(), QLatin1String(part) == "iniettore") << part;
    }
    EXPECT_EQ(b.animation_timer("iniettore")->property("Tag").toString(), "");
    EXPECT_EQ(segments("Line_circuito1b_fredda"), lit({0, 0}));
}

TEST_F(BoilerAnimations, PumpRunsThenStops)
{
    Boiler& b = open_on(2);
    coils_status = 1 << 2; // pump 1
    blocks_read();
    b.Timer_boiler_Timer();
    QTimer* pump = b.animation_timer("pompa1");
    ASSERT_TRUE(pump->isActive());
    EXPECT_EQ(pump->property("Tag").toString(), "1");
    // Starting a running QTimer again registers it anew, normally under another id. A restart at
    // each refresh would also put off the next tick, and refreshes closer together than 600 ms
    // would hold the animation still.
    const int id = pump->timerId();
    blocks_read();
    b.Timer_boiler_Timer();
    EXPECT_EQ(pump->timerId(), id) << "a running timer is not started again";
    // One tick advances all the lines checked for this pump, each wrapping at its own length: the
    // two-segment line is back at 0 on the third tick.
    tick(pump);
    EXPECT_EQ(segments("Line_circuito1b_fredda"), lit({1, 0}));
    EXPECT_EQ(segments("Line_circuito1_calda"), lit({1, 0, 0}));
    tick(pump);
    EXPECT_EQ(segments("Line_circuito1b_fredda"), lit({0, 1}));
    tick(pump);
    EXPECT_EQ(segments("Line_circuito1b_fredda"), lit({1, 0}));
    EXPECT_EQ(segments("Line_circuito2_calda"), lit({0, 0, 0, 0})) << "pump 2's lines are not pump 1's";
    // The refresh does not stop the timer itself. The next tick finds the request gone, clears the
    // lines and then ends, so no segment stays lit.
    coils_status = 0;
    blocks_read();
    b.Timer_boiler_Timer();
    EXPECT_TRUE(pump->isActive()) << "stopped by its own next tick";
    tick(pump);
    EXPECT_FALSE(pump->isActive());
    EXPECT_EQ(segments("Line_circuito1b_fredda"), lit({0, 0}));
    EXPECT_EQ(segments("Line_circuito1_calda"), lit({0, 0, 0}));
    EXPECT_EQ(segments("Line_circuito_gas"), std::vector<bool>(8, false));
}

TEST_F(BoilerAnimations, AugerOnTheStandardPicture)
{
    Boiler& b = open_on(2);
    ASSERT_TRUE(shown("Schema_Borna_Standard", 0));
    coils_status = 1 << 7;
    blocks_read();
    b.Timer_boiler_Timer();
    QTimer* auger = b.animation_timer("coclea1");
    ASSERT_TRUE(auger->isActive());
    // The list has 26 frames, so tick 27 gives (27 - 1) % 26 + 1 = 1 and shows the wrap.
    for (int frame = 1; frame <= 27; ++frame) {
        tick(auger);
        EXPECT_EQ(frame_on("Picture_coclea1", "Schema_Borna_Standard_0"), (frame - 1) % 26 + 1);
    }
    coils_status = 0;
    blocks_read();
    b.Timer_boiler_Timer();
    tick(auger);
    EXPECT_EQ(frame_on("Picture_coclea1", "Schema_Borna_Standard_0"), 1);
    EXPECT_FALSE(auger->isActive());
}

TEST_F(BoilerAnimations, AugerAndInjectorOnTheRidazivavPicture)
{
    Boiler& b = open_on(1);
    ASSERT_TRUE(shown("Schema_Borna_Ridazivav", 0));
    // Bit 7 requests the auger and bit 26 the injector.
    coils_status = (1 << 7) | (1 << 26);
    blocks_read();
    b.Timer_boiler_Timer();
    QTimer* auger = b.animation_timer("coclea1");
    QTimer* injector = b.animation_timer("iniettore");
    ASSERT_TRUE(injector->isActive());
    // Each part keeps its own counter over a list of its own length. At i = 11 the injector is
    // back at frame 1 while the auger shows 12; at i = 13 the auger wraps to 1 and the injector
    // shows 3.
    for (int i = 0; i < 14; ++i) {
        tick(auger);
        tick(injector);
        EXPECT_EQ(frame_on("Picture_coclea1", "Schema_Borna_Ridazivav_0"), i % 13 + 1);
        EXPECT_EQ(frame_on("Picture_coclea_iniettore", "Schema_Borna_Ridazivav_0"), i % 11 + 1);
    }
}

TEST_F(BoilerAnimations, InjectorFirstTickStopsIt)
{
    Boiler& b = open_on(1);
    // No coil was set, so the timer still runs only because it was active from load. Its first
    // tick finds no request, draws frame 1 and stops.
    QTimer* injector = b.animation_timer("iniettore");
    tick(injector);
    EXPECT_FALSE(injector->isActive());
    EXPECT_EQ(frame_on("Picture_coclea_iniettore", "Schema_Borna_Ridazivav_0"), 1);
}

TEST_F(BoilerAnimations, NoPictureDrawsNothing)
{
    Boiler& b = open();
    connect_tcp(8, 2); // a Kelvaro: neither picture
    b.Timer_boiler_Timer();
    coils_status = 1 << 7;
    blocks_read();
    b.Timer_boiler_Timer();
    QTimer* auger = b.animation_timer("coclea1");
    tick(auger);
    // Without a picture the auger has no frames, yet its timer must go on while the coil is set,
    // so that it is already running if a picture appears. Frame 0 below means nothing was drawn.
    EXPECT_TRUE(auger->isActive());
    EXPECT_EQ(frame_on("Picture_coclea1", "Schema_Borna_Standard_0"), 0);
    coils_status = 0;
    blocks_read();
    b.Timer_boiler_Timer();
    tick(auger);
    EXPECT_FALSE(auger->isActive());
}

} // namespace
