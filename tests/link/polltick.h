#pragma once
// One tick of the TCP poll run to the end of its cycle, as Timer1 starts it
// and the event loop carries it on.

#include "core/wait.h"
#include "link/pollcycle.h"

#include <gtest/gtest.h>

// Longer than any cycle a test makes.
constexpr int kCycleLimitMs = 60000;

inline void run_tick()
{
    Timer1_Timer();
    EXPECT_TRUE(wait_until([] { return !poll_cycle_running(); }, kCycleLimitMs)) << "the poll cycle did not end";
}
