#pragma once
// How the program ends. The main window's close (its close box, the exit
// menu, SIGTERM, SIGINT, SIGHUP) can come while a message box, a dialog or a
// wait is open, that is inside a local event loop that some window's code
// started from a timer, a socket or a click and will return into. The close then
// ends those first: the boxes and dialogs are dismissed as Cancel (or their
// only button), the waits end as at their deadline, every local loop returns
// and the main loop after them; the shut-down runs once after that, with no
// window's code left under it and every window still there.

class Quarvel_mdi;

// SIGTERM, SIGINT and SIGHUP (the terminal or session that started the
// program ended; not when it was started to ignore that) close the window as
// its close box does, at any moment of the run (the start-up included); the
// handler only wakes the event loop.
void close_on_signals(Quarvel_mdi& window);

// Runs the main loop until the program is to end, then the shut-down; the
// program's exit status.
int run_main_loop(Quarvel_mdi& window);
// True while run_main_loop's loop runs: a close is then carried out after it.
bool main_loop_running();
// True once one of those signals asked for the end: the shut-down then opens no
// box that would hold the exit (a system shutting down waits for no one).
bool ended_by_signal();
// A new main window starts a new run: nothing of an earlier end holds.
void program_run_begins();

// Ends what is open (boxes, dialogs, waits) and, when the main loop runs,
// has it return once they have.
void unwind_for_end();
