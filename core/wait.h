#pragma once
// The one way the program waits: a local event loop that keeps timers, sockets
// and user actions running until a condition holds or a deadline passes.
//
// On one thread a condition can only change while an event is handled (a
// reply arriving, a socket closing, a timer tick, a user action), so the
// condition is checked each time the loop has handled what was pending and is
// about to sleep: a wait ends as soon as its condition can have changed, with
// no polling interval. A condition that something outside the program makes
// true (a file appearing) needs an event of its own to wake the loop, such as
// a QFileSystemWatcher.
//
// Waits nest: a wait started while another runs (from a timer or a handler)
// ends first. The event loops and deadline timers are kept per depth and
// reused, so a wait allocates nothing of its own.

#include <functional>

class QObject;

// Returns true when done() held before timeout_ms ran out. done() is checked
// first, then each time the loop has run the pending events.
bool wait_until(const std::function<bool()>& done, int timeout_ms);

// Lets pending events run once, without waiting.
void process_pending_events();

// Runs f from the event loop, at a moment when no wait (nor a turn of
// process_pending_events, nor a step of the poll) is in progress: a message
// box shown from a timer or a click then sits on nothing, and the link goes
// on while the box is open. Nothing runs once context is gone.
void after_waits(QObject* context, std::function<void()> f);

// A wait (or a turn of process_pending_events, or a step of the poll) is in
// progress: code running now runs on top of it, and it cannot go on before
// that code returns.
bool wait_in_progress();

// A step of a poll cycle (between two of its waits) is running. The poll's
// waits hold nothing: a cycle suspended in a reply wait goes on from the
// event loop. While a step runs, wait_in_progress() holds, so nothing under
// it starts a loop of its own (a box shows without one) that would hold the
// cycle, and work given to after_waits() runs once the step is over.
class PollStep {
public:
    PollStep();
    ~PollStep();
    PollStep(const PollStep&) = delete;
    PollStep& operator=(const PollStep&) = delete;
};

// The end of the program. When it is asked for while code waits (a box, a
// dialog, a wait under a timer or a click), that code has to unwind before
// the shut-down can run: end_waits() ends every wait in progress at once, as
// its deadline would, and makes later waits return false without waiting, so
// nothing under them stays suspended. The shut-down's own waits wait again
// after shutdown_begins(). unwinding_for_end() holds between the two: code
// then shows no new box. program_ending() holds from either call on, for code
// that would otherwise start something long (a report) on its way out. A new
// main window starts a new run: program_end_reset().
void end_waits();
void shutdown_begins();
bool unwinding_for_end();
bool program_ending();
void program_end_reset();
