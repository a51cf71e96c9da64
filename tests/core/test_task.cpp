// Tasks waiting without holding the thread: a chain of tasks suspended on
// something outside it goes on when that comes, in order, each with its
// result; a chain dropped while it waits takes every frame with it and
// ends nothing that waited on it.

#include "core/task.h"

#include <gtest/gtest.h>

#include <coroutine>
#include <string>
#include <vector>

namespace {

// Something outside the tasks: a task waits on it until the test lets it go.
struct Gate {
    std::coroutine_handle<> waiting;
    int frames_alive = 0;
    std::vector<std::string> steps;

    struct Wait {
        Gate& gate;
        bool await_ready() const { return false; }
        void await_suspend(std::coroutine_handle<> h) { gate.waiting = h; }
        void await_resume() const {}
    };
    Wait wait() { return Wait{*this}; }
    void open() { std::exchange(waiting, {}).resume(); }
};

// Counts the frames alive through a local that lives as long as its frame.
struct Alive {
    explicit Alive(Gate& g) : gate(g) { ++gate.frames_alive; }
    ~Alive() { --gate.frames_alive; }
    Alive(const Alive&) = delete;
    Alive& operator=(const Alive&) = delete;
    Gate& gate;
};

Task<int> leaf(Gate& gate, int value)
{
    const Alive alive(gate);
    gate.steps.push_back("leaf " + std::to_string(value) + " waits");
    co_await gate.wait();
    gate.steps.push_back("leaf " + std::to_string(value) + " goes on");
    co_return value * 10;
}

Task<int> middle(Gate& gate)
{
    const Alive alive(gate);
    const int a = co_await leaf(gate, 1);
    const int b = co_await leaf(gate, 2);
    co_return a + b;
}

Task<void> root(Gate& gate, int& result)
{
    const Alive alive(gate);
    result = co_await middle(gate);
    gate.steps.push_back("root ends");
}

TEST(Task, AChainGoesOnAtEachWaitInOrderAndEndsOnce)
{
    Gate gate;
    int result = 0;
    int ends = 0;
    Task<void> task = root(gate, result);
    EXPECT_TRUE(gate.steps.empty()) << "a task starts only when started";
    task.start([&] { ++ends; });
    EXPECT_EQ(gate.steps, (std::vector<std::string>{"leaf 1 waits"}));
    EXPECT_EQ(gate.frames_alive, 3);
    EXPECT_FALSE(task.done());
    gate.open();
    EXPECT_EQ(gate.steps.back(), "leaf 2 waits");
    EXPECT_EQ(gate.frames_alive, 3) << "the first leaf's frame went with its end";
    gate.open();
    EXPECT_EQ(gate.steps, (std::vector<std::string>{"leaf 1 waits", "leaf 1 goes on", "leaf 2 waits",
                                                    "leaf 2 goes on", "root ends"}));
    EXPECT_EQ(result, 30);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(task.done());
    task.reset();
    EXPECT_EQ(gate.frames_alive, 0);
}

TEST(Task, AChainDroppedWhileItWaitsTakesEveryFrameAndEndsNothing)
{
    Gate gate;
    int result = 0;
    int ends = 0;
    {
        Task<void> task = root(gate, result);
        task.start([&] { ++ends; });
        gate.open(); // the second leaf waits now
        EXPECT_EQ(gate.frames_alive, 3);
    }
    EXPECT_EQ(gate.frames_alive, 0);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(gate.steps.back(), "leaf 2 waits");
}

TEST(Task, TheEndMayDropTheTaskItself)
{
    Gate gate;
    int result = 0;
    Task<void> task = root(gate, result);
    task.start([&] { task.reset(); });
    gate.open();
    gate.open();
    EXPECT_FALSE(task.valid());
    EXPECT_EQ(gate.frames_alive, 0);
    EXPECT_EQ(result, 30);
}

} // namespace
