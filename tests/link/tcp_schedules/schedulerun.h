#pragma once
// One schedule: the link's frame rules and its framer against a scripted
// controller, on a clock of their own. The link's caller logs in, then reads
// and writes blocks at random for a while; the controller's faults then stop,
// and every block must be read again. Every frame the rules take is judged
// against the request the controller made it for.

#include "tests/link/tcp_schedules/scriptedcontroller.h"

#include <QString>

#include <cstdint>

namespace schedules {

// A schedule's habits, drawn from its seed.
Habits habits_for_seed(std::uint32_t seed);

struct RunResult {
    bool ok = true;
    QString finding;  // what went wrong, with the schedule that led there
    int taken = 0;    // answers taken for the caller
    int requests = 0; // caller's requests
};

// Runs the schedule: caller_requests with the faults, then the faults stop.
RunResult run_schedule(const Habits& habits, std::uint32_t seed, int caller_requests = 120);

} // namespace schedules
