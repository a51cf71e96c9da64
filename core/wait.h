#pragma once
// The one way the program waits: a local event loop that keeps timers, sockets
// and user actions running until a condition holds or a deadline passes.

#include <functional>

// Returns true when done() held before timeout_ms ran out. done() is checked
// first, then every poll_ms while events run.
bool wait_until(const std::function<bool()>& done, int timeout_ms, int poll_ms = 2);

// Lets pending events run once, without waiting.
void process_pending_events();
