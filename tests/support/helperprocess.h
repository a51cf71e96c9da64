#pragma once
// Helper processes of the tests (simulators, peers, X servers, socat, busy
// loops): how long a test waits for one, and how it makes sure none outlives
// the test, however the test ends.

#include <QList>
#include <QProcess>
#include <QString>

// How long a test waits for a helper process to be ready (a simulator's
// port, a display, a server, a pty pair) or to show what it was asked to do.
// A loaded machine can take many seconds to start a process; every such wait
// ends as soon as its condition holds, so a quiet machine pays nothing for it.
inline constexpr int kHelperReadyMs = 60000;

// The helper runs in a process group of its own (with every process it
// starts), and the system ends it should the test die before it: call before
// starting it. end_helper() then ends the whole group.
void own_helper(QProcess& process);
// Kills the helper's whole process group, then waits for the helper itself.
void end_helper(QProcess& process);

// Waits for a line of the helper's standard output that starts with prefix and
// returns it without its line end; the lines before it are passed over. Empty
// after timeout_ms or once the helper has ended without it.
QString helper_line(QProcess& process, const QString& prefix, int timeout_ms = kHelperReadyMs);

// The processes that descend from pid (children, their children, ...), as
// /proc shows them now.
QList<qint64> descendants(qint64 pid);
// The process exists and has not ended (a zombie has ended).
bool process_running(qint64 pid);

// Makes the test process take in every process that a helper started and
// left behind when the helper ended (a "timeout" killed under its shell), so
// that end_leftover_processes() finds them. Called once, first in main().
void keep_orphans();
// Kills every process that still descends from the test process: called last
// in main(), after the tests, whatever they left.
void end_leftover_processes();
