#pragma once
// A step of work that can wait without holding the thread: a coroutine that
// suspends at each co_await of something not yet there (a controller's
// reply) and goes on from the event loop once it is. Nothing waits under it:
// while it is suspended the event loop runs everything else, and a click or
// a key is handled at once.
//
// A Task starts when it is awaited (co_await inside another task) or started
// (start(), for the task at the root of a chain, with a function called when
// it has ended). The Task object owns its frame: destroying it while the
// task is suspended ends the chain there, and every frame below it goes too.
// A task's arguments are kept in its frame; one taken by reference must
// outlive the task (the decoders pass the data map's own records), so a
// temporary is passed by value.

// moc reads the headers that include this one and cannot parse the
// library's coroutine headers; it needs nothing of them.
#ifndef Q_MOC_RUN

#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/wait.h"

template <typename T> class Task;

namespace task_detail {

struct PromiseBase {
    std::coroutine_handle<> continuation;
    std::function<void()> on_end;

    std::suspend_always initial_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { std::terminate(); }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <typename Promise> std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> h) noexcept
        {
            PromiseBase& p = h.promise();
            if (p.continuation)
                return p.continuation;
            // The function may destroy this frame: it is moved out first and
            // nothing of the frame is touched after it.
            std::function<void()> on_end = std::move(p.on_end);
            if (on_end)
                on_end();
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
};

template <typename T> struct Promise : PromiseBase {
    std::optional<T> value;
    Task<T> get_return_object() noexcept;
    void return_value(T v) noexcept { value = std::move(v); }
};

template <> struct Promise<void> : PromiseBase {
    Task<void> get_return_object() noexcept;
    void return_void() noexcept {}
};

} // namespace task_detail

template <typename T = void> class [[nodiscard]] Task {
public:
    using promise_type = task_detail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) noexcept : h_(h) {}
    Task(Task&& other) noexcept : h_(std::exchange(other.h_, {})) {}
    Task& operator=(Task&& other) noexcept
    {
        if (this != &other) {
            reset();
            h_ = std::exchange(other.h_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { reset(); }

    // Holds a frame (started or not, ended or not).
    bool valid() const noexcept { return static_cast<bool>(h_); }
    // Has run to its end.
    bool done() const noexcept { return h_ && h_.done(); }
    // Runs the task up to its first wait; on_end is called when it has
    // ended, from wherever it ends (it may destroy this Task).
    void start(std::function<void()> on_end = {})
    {
        h_.promise().on_end = std::move(on_end);
        h_.resume();
    }
    // The result of a task that has ended.
    T result() const
        requires(!std::is_void_v<T>)
    {
        return *h_.promise().value;
    }
    // Drops the frame, wherever the task stands.
    void reset() noexcept
    {
        if (h_)
            std::exchange(h_, {}).destroy();
    }

    // co_await task: runs it and goes on with its result once it has ended.
    auto operator co_await() && noexcept
    {
        struct Awaiter {
            Handle h;
            bool await_ready() const noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<> caller) noexcept
            {
                h.promise().continuation = caller;
                return h;
            }
            T await_resume()
            {
                if constexpr (!std::is_void_v<T>)
                    return std::move(*h.promise().value);
            }
        };
        return Awaiter{h_};
    }

private:
    Handle h_;
};

template <typename T> Task<T> task_detail::Promise<T>::get_return_object() noexcept
{
    return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}

inline Task<void> task_detail::Promise<void>::get_return_object() noexcept
{
    return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}

// Starts the task and waits, with events running, until it has ended or the
// deadline has passed; true when it ended. A task still waiting at the
// deadline is dropped. For work outside the poll that needs a request's
// outcome before it can go on (the log-in, which runs before the poll).
template <typename T> bool wait_for_task(Task<T>& task, int timeout_ms)
{
    bool ended = false;
    task.start([&ended] { ended = true; });
    if (wait_until([&ended] { return ended; }, timeout_ms))
        return true;
    task.reset();
    return false;
}

#endif // Q_MOC_RUN
