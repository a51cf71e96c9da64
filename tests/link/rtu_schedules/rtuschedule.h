#pragma once
// Random schedules of an RS485 ring played against the master's own code.
//
// A schedule is a ring of scripted slaves and the clients that ask them. The
// slaves answer in order, each with its habits: answers on time or late by
// any amount, requests they do not hear, answers lost, answers sent twice
// (at once or later), refusals, junk bytes before a frame, frames in
// pieces, identification answers lost or late, spells of silence past the
// marker wait. The clients read blocks on their tick, as the module windows
// do, write now and then, and an identification is sent outside the ring
// now and then, as the scan does. After a while the habits stop: every
// answer made before still comes in its time, and from then on every
// request is answered once and at once.
//
// The run goes in time of its own (milliseconds): Timer3 ticks every
// 200 ms while it is on, deliveries come when due. Every frame a slave
// sends is known (here, not in the frame) to be made for the frame it heard,
// and the master says where in the bytes it received each answer it files
// ended, so each answer is judged by that record, never by its bytes: it
// must be a frame the slave sent, made for the very request the master
// files it for. A write goes out once, in its own turn. Once the habits
// have stopped and every earlier answer has come, every block each client
// reads must be read again within a bound while the poll goes on.
//
// Like a module, a slave may lack functions: it ignores them (sends
// nothing) or refuses them (exception 01), whatever its habits. Its client
// reads only functions it has.

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

// What a slave does with the requests it hears, in percent of them.
struct SlaveHabits {
    int late = 0; // answered late
    int late_min_ms = 450;
    int late_max_ms = 12000;
    int deaf = 0;             // the request is not heard
    int lost = 0;             // the answer is lost
    int repeat = 0;           // the answer is sent twice
    int repeat_max_ms = 3000; // the copy follows after 0 to this
    int refuse = 0;           // a read is refused (exception 02)
    int junk = 0;             // junk bytes before the frame
    int split = 0;            // the frame comes in pieces
    int id_lost = 0;          // an identification's answer is lost
    int id_late = 0;          // an identification's answer is late
};

// What a slave does with one request it hears (the n-th, from 0), whatever
// its habits say.
struct HeardAct {
    bool deaf = false;
    bool lost = false;
    int late_ms = -1;   // -1: on time
    int repeat_ms = -1; // -1: no copy
};

// A spell in which the slave sends nothing: what is due in it comes when
// it ends, in order.
struct Stall {
    qint64 from_ms = 0;
    qint64 to_ms = 0;
};

struct ScheduleRead {
    int fc = 3;
    int address = 0;
    int count = 1;
};

struct ScheduleWrite {
    qint64 at_ms = 0;
    int fc = 6;
    int address = 0;
    int value = 0;
};

struct ScheduledSlave {
    int id = 1;
    SlaveHabits habits;
    std::map<int, HeardAct> acts;    // by the number of the request heard, from 0
    std::map<int, HeardAct> id_acts; // by the number of the identification heard, from 0
    std::vector<Stall> stalls;
    std::vector<ScheduleRead> reads; // its client's block reads, in order, on every tick
    std::vector<ScheduleWrite> writes;
    int tick_ms = 500; // its client's tick
    // What the device does with identifications, habits or not: answers
    // them, never answers them, or refuses them (exception 01).
    enum class Identification { answered, ignored, refused } identification = Identification::answered;
    // The read functions (1, 2, 4) it lacks: ignored (true) or refused.
    std::map<int, bool> lacks;
    // What it does with reads of a shape its client never asks, habits or
    // not: answers them, or refuses (exception 02) those longer than any of
    // its client's of their function, or every one (a module refusing a read
    // past its table).
    enum class OtherReads { answered, longer_refused, refused } other_reads = OtherReads::answered;
    // Whatever the habits: every answer this late (-1: as the habits say),
    // or nothing heard at all.
    int always_late_ms = -1;
    bool silent = false;
    // From this time on it hears nothing (-1: never so); what it made
    // before still comes.
    qint64 silent_from_ms = -1;
    // No habits at all: its reads are judged beside a line of such slaves alone.
    bool healthy = false;
};

struct Schedule {
    quint64 seed = 0;
    std::vector<ScheduledSlave> slaves;
    qint64 calm_at_ms = 20000;           // the habits stop
    std::vector<qint64> identifications; // when an identification goes outside the ring (to the first slave)
    int marker_wait_ms = 5000;
    bool trace = false; // the master's traffic trace on
    // When set, the run ends here; otherwise once every block could be
    // read again after the habits.
    qint64 length_ms = 0;
};

// The schedule of a seed: 1 to 4 slaves, each with habits drawn at random,
// or healthy; some refuse the reads their client does not make, some
// clients read one function in one shape.
Schedule random_schedule(quint64 seed);
// The schedule as readable lines.
QString describe(const Schedule& schedule);

// What went on the line for one slave, and what was taken from it.
struct SlaveTally {
    int reads_taken = 0;    // answers with data taken for its client's reads
    int ring_frames = 0;    // its client's requests that went out
    int other_frames = 0;   // markers, probes and identifications sent to it
    int writes_queued = 0;
    int writes_sent = 0;
    qint64 last_read_ms = -1; // when an answer of its client's reads was last taken
    std::vector<qint64> read_times; // when each was taken
    // Those taken from `from` on.
    int reads_from(qint64 from) const;
};

struct ScheduleOutcome {
    QStringList findings; // empty: nothing wrong
    QStringList events;   // what happened, when asked for
    int frames_sent = 0;
    int answers_taken = 0;
    qint64 ended_ms = 0;
    qint64 settled_ms = 0; // the habits were over and every answer made under them had come
    qint64 busy_ms = 0;    // the line waited for an answer
    std::map<int, SlaveTally> tallies; // by slave id
    // What the master says of each slave (slave_said), by slave id: each
    // change with its time, the first at the slave's first frame sent.
    std::map<int, std::vector<std::pair<qint64, QString>>> said;
};

// What the master says of the slave now, in a word: "answers", "late",
// "silent" or "untold" (its answers cannot be told apart).
QString slave_said(int id);
// What was said of the slave at time t ("" before anything was).
QString said_at(const ScheduleOutcome& outcome, int id, qint64 t);
// Every word said of the slave from `from` to `to`, in order, each once.
QStringList said_between(const ScheduleOutcome& outcome, int id, qint64 from, qint64 to);

// Plays the schedule against the master (its state is reset first and
// after). With events, every frame and answer is written down.
ScheduleOutcome play_schedule(const Schedule& schedule, bool events = false);

// The healthy slaves' reads from a marker wait after the habits are over
// (while other slaves still lag, stay silent or refuse reads) beside those
// each has in the same
// time on the same line without faults, where every slave answers as a
// healthy one: a finding for each below 0.9x. A line kept busy more than a
// third of the time without faults leaves no room to judge.
QStringList judge_rates(const Schedule& schedule, const ScheduleOutcome& outcome);

// Plays the schedules of seeds first to first + count - 1, judging the
// rates of their healthy slaves; the findings of the first failing one,
// with its schedule and events, or empty.
QString play_seeds(quint64 first, int count, int* played = nullptr);
