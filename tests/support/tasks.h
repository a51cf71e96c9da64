#pragma once
// A task of the program run to its end from a test: started, then waited
// for with events running, as the event loop would carry it on.

#include "core/task.h"

#include <gtest/gtest.h>

#include <type_traits>

// Longer than any chain of request waits a test makes.
constexpr int kTaskLimitMs = 60000;

// Runs the task to its end and returns its result; a task that does not end
// in time is a failure of the test.
template <typename T> T finish(Task<T> task, int timeout_ms = kTaskLimitMs)
{
    const bool ended = wait_for_task(task, timeout_ms);
    EXPECT_TRUE(ended) << "the task did not end";
    if constexpr (!std::is_void_v<T>)
        return ended ? task.result() : T{};
}
