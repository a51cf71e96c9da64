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

// Returns true when done() held before timeout_ms ran out. done() is checked
// first, then each time the loop has run the pending events.
bool wait_until(const std::function<bool()>& done, int timeout_ms);

// Lets pending events run once, without waiting.
void process_pending_events();
