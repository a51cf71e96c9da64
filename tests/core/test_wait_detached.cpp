// A detached run (core/wait.h): its own waits sit beside other waits rather
// than under them, waits of loops it starts nest as usual, a second run while
// one is pending goes straight through, and the program's end finishes a run
// that is waiting.

#include "core/wait.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class DetachedRun : public ::testing::Test {
protected:
    void TearDown() override
    {
        wait_until([] { return !detached_run_pending(); }, 5000);
        program_end_reset();
    }
};

// Fires f once from the event loop after ms.
void later(int ms, std::function<void()> f)
{
    QTimer::singleShot(ms, std::move(f));
}

TEST_F(DetachedRun, ItsWaitEndsOnItsEventWhileAWaitStartedAfterItStillRuns)
{
    bool flag = false;
    QStringList steps;
    run_detached([&] {
        steps << "run waits";
        steps << (wait_until([&] { return flag; }, 5000) ? "run saw the flag" : "run gave up");
    });
    // The caller goes on as soon as the run waits.
    ASSERT_TRUE(detached_run_pending());
    steps << "caller goes on";
    later(20, [&] { flag = true; });
    // This wait began after the run's; the run's still ends first, inside it.
    const bool finished = wait_until([] { return !detached_run_pending(); }, 3000);
    EXPECT_TRUE(finished);
    EXPECT_EQ(steps, (QStringList{"run waits", "caller goes on", "run saw the flag"}));
}

TEST_F(DetachedRun, WaitsInsideALoopOfTheRunNestAndASecondRunGoesStraightThrough)
{
    QStringList steps;
    run_detached([&] {
        // A box of the run: its own loop, and a wait of a handler inside it.
        QEventLoop box;
        later(10, [&] {
            steps << (wait_until([] { return false; }, 30) ? "inner met" : "inner deadline");
            // A second run while the first is pending runs at once.
            run_detached([&] { steps << "second run"; });
            box.quit();
        });
        box.exec();
        steps << "box closed";
        process_pending_events();
        steps << "run ends";
    });
    ASSERT_TRUE(wait_until([] { return !detached_run_pending(); }, 3000));
    EXPECT_EQ(steps, (QStringList{"inner deadline", "second run", "box closed", "run ends"}));
}

TEST_F(DetachedRun, TheProgramsEndFinishesAWaitingRunWithoutWaiting)
{
    int waits_left = 0;
    bool ended = false;
    run_detached([&] {
        for (int i = 0; i < 3; ++i)
            if (!wait_until([] { return false; }, 60000))
                ++waits_left;
        ended = true;
    });
    ASSERT_TRUE(detached_run_pending());
    end_waits();
    shutdown_begins();
    EXPECT_TRUE(ended);
    EXPECT_EQ(waits_left, 3);
    EXPECT_FALSE(detached_run_pending());
}

} // namespace
