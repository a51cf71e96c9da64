/*
 * Plays the RS485 master against made-up slaves in simulated time and looks for answers filed
 * under the wrong request, blocks that are not read again once the faults are over, and healthy
 * slaves slowed by their neighbours. A seed is turned into a schedule, and a run moves the clock
 * from one event to the next: bytes arriving, a timer tick, an identification, a client's write or
 * read. What the master writes comes back to the run, which decides how the slave behaves and
 * queues its answer. The master and the clock are global state, so runs must follow one another
 * and not overlap.
 */
#include "tests/link/rtu_schedules/rtuschedule.h"

#include "link/linkports.h"
#include "link/refusedrequest.h"
#include "link/rtumaster.h"
#include "link/rturules.h"
#include "link/serialline.h"
#include "tests/link/rtutestsupport.h"

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <tuple>

namespace {

constexpr int kTimer3TickMs = 200;
// An answer on time leaves the slave within this.
constexpr int kOnTimeMaxMs = 120;
// A slave's frames follow each other at least this far apart (a frame's
// time on the wire).
constexpr qint64 kFrameGapMs = 5;
// Once the habits are over and every earlier answer has come, each slave is
// read again within the marker wait and this.
constexpr qint64 kReadAgainMs = 10000;
// A write queued once the habits are over goes out within this.
constexpr qint64 kWriteOutMs = 3000;
// The events kept for a failing schedule.
constexpr int kEventsKept = 400;

QString hex_of(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// The cast through an unsigned byte matters where char is signed: 0x83 would otherwise come out as
// -125 and spoil the addresses and functions put together from it.
int byte_at(const QByteArray& b, int i)
{
    return static_cast<quint8>(b.at(i));
}

// The time of the run being played, for the master's clock.
qint64 current_ms = 0;
// The master takes its clock as a plain function pointer, which cannot carry a run object with it;
// this is why the time stands outside the class.
qint64 run_clock()
{
    return current_ms;
}

// Timer3 ticking every 200 ms of the run's time while it is on.
class RunTimer final : public LinkTimer {
public:
    // The interval the master asks for is ignored: the tick is 200 ms whatever it says.
    void set_interval(int) override {}
    void set_enabled(bool on) override
    {
        // Switching on a timer that already runs leaves its next tick where it was. Switched on at
        // 1000 it ticks at 1200, and switching it on again at 1100 does not move that to 1300.
        if (!on)
            next = -1;
        else if (next < 0)
            next = current_ms + kTimer3TickMs;
    }
    bool enabled() const override { return next >= 0; }
    // When the next tick is due; below zero means the timer is off, so there is no separate flag
    // to keep in step.
    qint64 next = -1;
};

// Keeps the length of the trace and drops its text, so the master still gets a true answer from
// trace_length while a long run stores nothing.
class SilentWindow final : public ConnectWindowSink {
public:
    void append_trace(const QString& text) override { length += text.size(); }
    void set_trace_text(const QString& text) override { length = text.size(); }
    void set_command1_caption(const QString&) override {}
    void show_software_download() override {}
    qsizetype trace_length() const override { return length; }
    qsizetype length = 0;
};

// A frame the master sent: the ring request it is (its number, 0 for a
// marker, a probe or an identification) and what it asks.
struct Sent {
    // Given when the frame is heard, by comparing it with the request whose turn it is; judging an
    // answer rests on this number.
    quint64 number = 0;
    int slave = 0;
    int fc = 0;
    int address = 0;
    // As it stood on the wire: a count for a read, the register value for function 6, and 0xFF00
    // or 0 for a coil.
    int value = 0;
    qint64 at_ms = 0;
};

// An identification carries no address or value, so those are left out of its text instead of
// being shown as zeros.
QString sent_text(const Sent& s)
{
    const QString what = s.fc == 17
                             ? QStringLiteral("identification")
                             : QStringLiteral("fc %1 addr %2 value %3").arg(s.fc).arg(s.address).arg(s.value);
    const QString which =
        s.number > 0 ? QStringLiteral("request #%1").arg(s.number) : QStringLiteral("a frame");
    return QStringLiteral("%1 (%2 to slave %3, sent at %4 ms)").arg(which, what).arg(s.slave).arg(s.at_ms);
}

// One frame on its way from a slave to the master, with the junk that comes before it. It refers
// to its request by index because the list of frames sent may move in memory as it grows.
struct Delivery {
    qint64 due = 0;
    quint64 order = 0;
    int slave = 0;
    size_t made_for = 0; // index into the frames sent
    QByteArray frame;
    QByteArray junk;
    // How many parts the frame is handed over in; the parts follow each other within the same
    // millisecond of the run.
    int pieces = 1;
    bool copy = false;
    quint64 end = 0; // where its last byte stands among every byte the line brought
    // The order number settles ties. In a set, two frames of different slaves due in the same
    // millisecond would otherwise count as equal, and the second would be dropped.
    bool operator<(const Delivery& o) const { return due != o.due ? due < o.due : order < o.order; }
};

// What one slave and its client remember during a run. The script points into the schedule being
// played, so the schedule has to outlive it.
struct SlaveRun {
    const ScheduledSlave* script = nullptr;
    // Each slave draws from its own generator, so what one slave draws does not shift the draws of
    // another.
    std::mt19937_64 random;
    // Counts the frames addressed to the slave, those it turns out to be deaf to included;
    // scripted acts are looked up by this count, starting at 0.
    int heard = 0;
    int identifications_heard = 0;

    qint64 last_due = 0; // a slave answers in order: nothing leaves it before this
    // Registers that were written; one that is not in here reads as a number made from the slave
    // and the register.
    std::map<int, int> holding;
    std::map<int, bool> coils;
    qint64 next_tick = 0;
    // Index of the next write in the script, which must be sorted by time: a write behind a later
    // one would wait for it.
    size_t next_write = 0;
    // When an answer of each block its client reads was last taken.
    std::map<std::tuple<int, int, int>, qint64> read_taken;

    // Gives 0 to 99, so a test of "percent() < p" holds p times in a hundred: not once for 0,
    // every time for 100.
    int percent() { return static_cast<int>(random() % 100); }
    int between(int low, int high)
    {
        // Both ends are included. An empty or reversed range gives low without drawing, which also
        // keeps the divisor above zero.
        return high <= low ? low : low + static_cast<int>(random() % static_cast<quint64>(high - low + 1));
    }
};

// Whether the slave refuses the read for its shape: one its client never
// asks, longer than any of its client's of that function as its trait says.
bool refuses_shape(const ScheduledSlave& slave, const Sent& r)
{
    using OtherReads = ScheduledSlave::OtherReads;
    // Writes and identifications have no shape to refuse and pass here.
    if (r.fc < 1 || r.fc > 4 || slave.other_reads == OtherReads::answered)
        return false;
    int longest = 0;
    for (const ScheduleRead& read : slave.reads) {
        // A block the client does ask for is answered, whatever the trait says about others.
        if (read.fc == r.fc && read.address == r.address && read.count == r.value)
            return false;
        if (read.fc == r.fc)
            longest = std::max(longest, read.count);
    }
    // With client reads of function 3 for 4 and 10 registers, a slave refusing longer reads still
    // answers another read of 6 and refuses one of 11. If the client has no read of that function,
    // longest stays 0 and a read of even one item is refused.
    return slave.other_reads == OtherReads::refused || r.value > longest;
}

// A slave whose every answer comes this late or later may answer after the
// line's time-out (the third Timer3 tick, 400 to 600 ms after the frame).
constexpr int kPastTheTimeOutMs = 400;

// Whether the slave's answers can be taken once its habits are over.
bool answers_in_time(const ScheduledSlave& slave)
{
    // A negative always_late_ms means the trait is not set, and it passes this test as being in
    // time.
    return !slave.silent && slave.always_late_ms < kPastTheTimeOutMs;
}

// One play of one schedule. It keeps a reference to the schedule, which must live as long as the
// run, and it gathers slaves, frames and findings as it goes, so each object is played once.
class Run {
public:
    Run(const Schedule& schedule, bool events) : schedule_(schedule), keep_events_(events) {}
    ScheduleOutcome play();

private:
    void set_up();
    void tear_down();
    void event(const QString& text);
    void find(const QString& text);
    // What the master wrote reaches the ring.
    void heard(const QByteArray& bytes);
    void answer(SlaveRun& slave, size_t made_for, HeardAct act, int exception);
    QByteArray answer_bytes(SlaveRun& slave, const Sent& request, int exception);
    qint64 after_stalls(const SlaveRun& slave, qint64 due) const;
    void schedule_delivery(SlaveRun& slave, size_t made_for, const QByteArray& frame, qint64 due, bool copy);
    HeardAct act_for(SlaveRun& slave, const Sent& request, bool& refused);
    void deliver(const Delivery& d);
    void judge();
    void judge_answer(int id, const std::array<quint8, kRS485AnswerCopyBytes>& taken);
    void check_read_again();
    void note_said();
    void check_said_at_the_end();
    void client_tick(SlaveRun& slave);
    void queue(int slave, int fc, int address, int value);
    void identify_step();
    // The scan's identification starts once the line is free.
    bool identification_may_start() const
    {
        // A second identification waits until the attempts of the first are used up, and none
        // starts while the master still waits on the line.
        return next_identification_ < schedule_.identifications.size() && identify_attempts_ == 0 &&
               !RS485_occupato;
    }
    qint64 next_event() const;
    bool step();
    // An answer made under the habits may arrive long after they end: one made at 9990 ms and
    // 15000 ms late comes at 24990, so with habits over at 10000 the line is settled at 24990.
    qint64 settled() const { return std::max(schedule_.calm_at_ms, habit_due_); }
    qint64 end() const
    {
        // Without a set length the end moves along with the last late answer. Settled at 14000
        // with a marker wait of 5000, the run ends at 14000 + 5000 + 10000 = 29000 ms.
        return schedule_.length_ms > 0 ? schedule_.length_ms
                                       : settled() + schedule_.marker_wait_ms + kReadAgainMs;
    }
    SlaveRun* slave_of(int id);

    const Schedule& schedule_;
    bool keep_events_;
    ScheduleOutcome out_;
    MemoryLine line_; // what the master writes is heard by the ring
    RunTimer timer3_;
    SilentWindow window_;
    std::vector<SlaveRun> slaves_;
    // Frames are added at the end and stay there, since deliveries hold indexes into this list.
    std::vector<Sent> sent_;
    std::map<quint64, QByteArray> queued_; // request number -> its frame
    // Numbers already seen on the wire, so a second frame with the same bytes is not taken for the
    // same request again.
    std::set<quint64> written_;
    std::map<quint64, qint64> writes_queued_; // request number -> when queued
    std::set<Delivery> deliveries_;
    // Every frame delivered, by where its last byte stands among the bytes
    // the line brought (received_ so far).
    std::map<quint64, Delivery> frame_ends_;
    // Counts junk as well as frames. It has to agree with the master's own count of bytes, because
    // the place where an answer ended is how its frame is found again.
    quint64 received_ = 0;
    quint64 order_ = 0;
    qint64 habit_due_ = 0; // when the last answer made under the habits comes
    size_t next_identification_ = 0;
    // Counts down from 3 and is lowered before each frame, which gives two attempts; 0 means no
    // identification is under way.
    int identify_attempts_ = 0;
};

void Run::event(const QString& text)
{
    if (!keep_events_)
        return;
    // Past the limit the oldest event goes, so the ones nearest the finding are kept.
    out_.events.append(QStringLiteral("%1 ms: ").arg(current_ms) + text);
    if (out_.events.size() > kEventsKept)
        out_.events.removeFirst();
}

void Run::find(const QString& text)
{
    // The run stops at its first finding, but the checks made at the end can add one for each
    // block or write, so the list is capped at ten.
    if (out_.findings.size() < 10)
        out_.findings.append(QStringLiteral("%1 ms: ").arg(current_ms) + text);
    event(QStringLiteral("FINDING ") + text);
}

// Gives null for an id the schedule does not have. The pointer stays valid for the whole run,
// because slaves are added during set-up alone.
SlaveRun* Run::slave_of(int id)
{
    for (SlaveRun& s : slaves_)
        if (s.script->id == id)
            return &s;
    return nullptr;
}

void Run::set_up()
{
    current_ms = 0;
    // The master keeps its state in globals, so it is cleared before the ports, the line and the
    // clock of this run are put in place; a request left from an earlier run would upset the
    // numbering of requests.
    reset_rtu_master_state();
    link_ports = {};
    rs485_ports = {};
    link_ports.Timer3 = &timer3_;
    attach_MSComm1(&line_);
    if (schedule_.trace) {
        rs485_ports.Connect_RS485 = &window_;
        log_enable_RS485 = 1;
    }
    RS485_clock_ms = &run_clock;
    RS485_marker_wait_ms = schedule_.marker_wait_ms;
    line_.set_open(true);
    line_.respond = [this](const QByteArray& bytes) { heard(bytes); };
    for (const ScheduledSlave& s : schedule_.slaves) {
        SlaveRun run;
        run.script = &s;
        // Seeded from the schedule's seed and the slave's id, so playing the same schedule again
        // gives the same faults, which the replay with events depends on.
        run.random.seed(schedule_.seed * 1000003u + static_cast<quint64>(s.id));
        slaves_.push_back(std::move(run));
    }
}

void Run::tear_down()
{
    // The globals point at the line, timer and window held in this object; they are cleared before
    // it goes away.
    attach_MSComm1(nullptr);
    reset_rtu_master_state();
    link_ports = {};
    rs485_ports = {};
}

void Run::queue(int slave, int fc, int address, int value)
{
    const int before = RS485_query_pendenti;
    // The number this request will have: those already taken from the ring, those waiting, and one
    // more. With 7 taken and 2 waiting it becomes #10.
    const quint64 number = RS485_queries_taken + static_cast<quint64>(RS485_query_pendenti) + 1;
    QByteArray frame;
    frame.append(static_cast<char>(slave));
    frame.append(static_cast<char>(fc));
    frame.append(static_cast<char>(address >> 8));
    frame.append(static_cast<char>(address));
    // Modbus writes a coil as 0xFF00 or 0. The frame must match byte for byte what the master will
    // send, or heard() would not recognise the request.
    const int wire = fc == 5 ? (value != 0 ? 0xFF00 : 0) : (value & 0xFFFF);
    frame.append(static_cast<char>(wire >> 8));
    frame.append(static_cast<char>(wire));
    // Queued first: a request that goes out at once is written inside the call.
    queued_[number] = frame;
    RS485_put_queue_query(static_cast<qint16>(slave), static_cast<qint16>(fc), static_cast<qint16>(address),
                          static_cast<qint16>(value));
    // An unchanged number of waiting requests has two meanings: the ring was full, or the request
    // went out at once. In the second case the count taken has already reached this number, so
    // both are tested.
    if (RS485_query_pendenti == before && RS485_queries_taken < number)
        queued_.erase(number); // the ring was full
    else if (rtu_is_write(fc)) {
        writes_queued_[number] = current_ms;
        ++out_.tallies[slave].writes_queued;
    }
    event(QStringLiteral("queue #%1 slave %2 fc %3 addr %4 value %5")
              .arg(number)
              .arg(slave)
              .arg(fc)
              .arg(address)
              .arg(value));
}

void Run::heard(const QByteArray& bytes)
{
    ++out_.frames_sent;
    Sent s;
    s.at_ms = current_ms;
    s.slave = byte_at(bytes, 0);
    s.fc = byte_at(bytes, 1);
    // A request has eight bytes and the 0x00 sent after them. An identification is shorter and has
    // no address or value to pick out.
    if (bytes.size() >= 9) {
        s.address = (byte_at(bytes, 2) << 8) | byte_at(bytes, 3);
        s.value = (byte_at(bytes, 4) << 8) | byte_at(bytes, 5);
        const quint64 n = RS485_queries_taken;
        const auto it = queued_.find(n);
        // The last request taken from the ring is the only candidate. Its first six bytes must
        // agree and it must not have been seen before; otherwise the frame keeps number 0, as a
        // marker or probe does.
        if (it != queued_.end() && !written_.count(n) && it->second == bytes.left(6)) {
            s.number = n;
            written_.insert(n);
        }
    }
    // Stored before any answer is made, because the answer refers to this entry by its index.
    sent_.push_back(s);
    event(QStringLiteral("TX %1 = %2").arg(hex_of(bytes.left(bytes.size() - 1)), sent_text(s)));
    SlaveTally& tally = out_.tallies[s.slave];
    ++(s.number > 0 ? tally.ring_frames : tally.other_frames);
    if (s.number > 0 && rtu_is_write(s.fc))
        ++tally.writes_sent;
    // A write changes the slave, so one sent twice or made up by the master is a finding, whereas
    // an extra read is allowed.
    if (rtu_is_write(s.fc) && s.number == 0)
        find(QStringLiteral("a write went out that is no request in its turn: ") + sent_text(s));
    SlaveRun* slave = slave_of(s.slave);
    if (!slave)
        return;
    bool refused = false;
    HeardAct act = act_for(*slave, s, refused);
    // A fixed delay of the slave outranks both the scripted act and the delay drawn from its
    // habits.
    if (slave->script->always_late_ms >= 0)
        act.late_ms = slave->script->always_late_ms;
    act.deaf = act.deaf || slave->script->silent ||
               (slave->script->silent_from_ms >= 0 && current_ms >= slave->script->silent_from_ms);
    // Exception 2 stands for a refused address. A function the slave lacks replaces it further
    // down with 1, the exception for an unknown function.
    int exception = refused || refuses_shape(*slave->script, s) ? 2 : 0;
    const auto identification = slave->script->identification;
    const auto lacking = slave->script->lacks.find(s.fc);
    const bool lacks = lacking != slave->script->lacks.end();
    using Identification = ScheduledSlave::Identification;
    // The entry for a lacking function says how it shows: true means the slave stays quiet, false
    // that it answers with an exception.
    if ((s.fc == 17 && identification == Identification::ignored) || (lacks && lacking->second))
        act.deaf = true;
    if ((s.fc == 17 && identification == Identification::refused) || lacks)
        exception = 1;
    // A slave that does not hear a write does not carry it out either, unlike one whose answer
    // gets lost.
    if (act.deaf) {
        event(QStringLiteral("slave %1 does not hear it").arg(s.slave));
        return;
    }
    answer(*slave, sent_.size() - 1, act, exception);
}

HeardAct Run::act_for(SlaveRun& slave, const Sent& request, bool& refused)
{
    const int n = slave.heard++;
    const bool identification = request.fc == 17;
    // For other frames this is -1, so the search among scripted identifications, which count from
    // 0, finds nothing for them.
    const int id_n = identification ? slave.identifications_heard++ : -1;
    const SlaveHabits& h = slave.script->habits;
    // Acts scripted for this frame come first and hold even after the habits are over.
    const auto scripted = slave.script->acts.find(n);
    if (scripted != slave.script->acts.end())
        return scripted->second;
    const auto id_scripted = slave.script->id_acts.find(id_n);
    if (id_scripted != slave.script->id_acts.end())
        return id_scripted->second;
    HeardAct act;
    // Once the habits are over nothing is drawn here, and the plain act leads to an answer on
    // time.
    if (current_ms >= schedule_.calm_at_ms)
        return act;
    act.deaf = slave.percent() < h.deaf;
    // An identification suffers the worse of the two chances: with 10 for answers in general and
    // 40 for identifications, 40 counts.
    act.lost = slave.percent() < (identification ? std::max(h.lost, h.id_lost) : h.lost);
    if (slave.percent() < (identification ? std::max(h.late, h.id_late) : h.late))
        act.late_ms = slave.between(h.late_min_ms, h.late_max_ms);
    if (slave.percent() < h.repeat)
        act.repeat_ms = slave.between(0, h.repeat_max_ms);
    // The draw is made for reads alone, so a refusal by habit does not touch a write.
    refused = request.fc >= 1 && request.fc <= 4 && slave.percent() < h.refuse;
    return act;
}

QByteArray Run::answer_bytes(SlaveRun& slave, const Sent& r, int exception)
{
    QByteArray a;
    a.append(static_cast<char>(r.slave));
    const bool known = (r.fc >= 1 && r.fc <= 6) || r.fc == 17;
    if (exception != 0 || !known) {
        // An exception answer carries the function with its high bit set, 3 becoming 0x83, and a
        // single byte saying why.
        a.append(static_cast<char>(r.fc | 0x80));
        a.append(static_cast<char>(exception != 0 ? exception : 1));
        return with_crc(a);
    }
    a.append(static_cast<char>(r.fc));
    const int id = r.slave;
    switch (r.fc) {
    case 1:
    case 2: {
        // Eight coils to a byte, rounded up: 10 coils take (10 + 7) / 8 = 2 bytes.
        const int bytes = (r.value + 7) / 8;
        a.append(static_cast<char>(bytes));
        for (int b = 0; b < bytes; ++b) {
            int v = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int k = r.address + 8 * b + bit;
                // A coil nobody wrote reads as off. Inputs follow a fixed pattern: for slave 3
                // numbers 0, 3, 6 and so on are on.
                const bool on = r.fc == 1 ? slave.coils[k] : ((k * 7 + id) % 3 == 0);
                // Bits past the count stay 0: of 10 coils the second byte carries two, and its bit
                // 2 would be number 10, which was not asked for.
                v |= (on && 8 * b + bit < r.value) ? 1 << bit : 0;
            }
            a.append(static_cast<char>(v));
        }
        break;
    }
    case 3:
    case 4:
        a.append(static_cast<char>(2 * r.value));
        for (int k = 0; k < r.value; ++k) {
            const int reg = r.address + k;
            const auto it = slave.holding.find(reg);
            // For slave 3 and register 12, an input register reads 5000 + 30 + 12 = 5042 and a
            // holding register that was not written reads 300 + 12 = 312.
            const int v =
                r.fc == 4 ? 5000 + id * 10 + reg : (it != slave.holding.end() ? it->second : id * 100 + reg);
            a.append(static_cast<char>(v >> 8));
            a.append(static_cast<char>(v));
        }
        break;
    case 5:
    case 6:
        // The write is carried out here, while the answer is built, so later reads show it even if
        // this answer is then lost.
        if (r.fc == 5)
            slave.coils[r.address] = r.value != 0;
        else
            slave.holding[r.address] = r.value;
        // The answer to a write repeats its address and value as they came.
        a.append(static_cast<char>(r.address >> 8));
        a.append(static_cast<char>(r.address));
        a.append(static_cast<char>(r.value >> 8));
        a.append(static_cast<char>(r.value));
        break;
    default: // 17
        // Six data bytes: firmware, protocol revision, model (a display panel), DIP switches.
        a += QByteArray::fromHex("06020701000A") + QByteArray(1, static_cast<char>(id));
        break;
    }
    return with_crc(a);
}

qint64 Run::after_stalls(const SlaveRun& slave, qint64 due) const
{
    // A frame due inside a stall leaves at its end, and the moved time is tested against the
    // stalls further down the list. With stalls from 1000 to 3000 and from 3000 to 5000, a frame
    // due at 2000 leaves at 5000.
    for (const Stall& s : slave.script->stalls)
        if (due >= s.from_ms && due < s.to_ms)
            due = s.to_ms;
    return due;
}

void Run::schedule_delivery(SlaveRun& slave, size_t made_for, const QByteArray& frame, qint64 due, bool copy)
{
    const bool habits = current_ms < schedule_.calm_at_ms;
    // Keeps the slave's frames in order and apart. If its last frame leaves at 8000, one wanted at
    // 7200 goes at 8005, so answers held up by a stall come out one after the other.
    due = std::max(due, slave.last_due + kFrameGapMs);
    if (habits)
        due = after_stalls(slave, due);
    slave.last_due = due;
    Delivery d;
    d.due = due;
    d.order = ++order_;
    d.slave = slave.script->id;
    d.made_for = made_for;
    d.frame = frame;
    d.copy = copy;
    if (habits) {
        // Counts when the frame arrives, not when it was made, so the run waits for late answers
        // before it calls the line settled.
        habit_due_ = std::max(habit_due_, due);
        const SlaveHabits& h = slave.script->habits;
        if (slave.percent() < h.junk) {
            const int n = slave.between(1, 6);
            for (int i = 0; i < n; ++i)
                d.junk.append(static_cast<char>(slave.random() & 0xFF));
        }
        if (slave.percent() < h.split)
            d.pieces = slave.between(2, 3);
    }
    event(QStringLiteral("slave %1 will send %2 at %3 ms%4%5")
              .arg(d.slave)
              .arg(hex_of(frame))
              .arg(due)
              .arg(copy ? QStringLiteral(" (copy)") : QString(),
                   d.junk.isEmpty() ? QString() : QStringLiteral(" after junk ") + hex_of(d.junk)));
    deliveries_.insert(d);
}

void Run::answer(SlaveRun& slave, size_t made_for, HeardAct act, int exception)
{
    // Built before the loss is looked at, because building carries out a write: the slave did it
    // and the master does not learn so.
    const QByteArray frame = answer_bytes(slave, sent_[made_for], exception);
    if (act.lost) {
        event(QStringLiteral("slave %1 answer lost: %2").arg(slave.script->id).arg(hex_of(frame)));
        return;
    }
    // A negative delay means none was drawn, and the answer leaves within 120 ms.
    const qint64 delay = act.late_ms >= 0 ? act.late_ms : slave.between(0, kOnTimeMaxMs);
    schedule_delivery(slave, made_for, frame, current_ms + delay, false);
    // The first frame has set last_due by now, so the copy is timed from the moment the original
    // really leaves, after any stall or shift, and comes at least 5 ms behind it.
    if (act.repeat_ms >= 0)
        schedule_delivery(slave, made_for, frame, slave.last_due + act.repeat_ms, true);
}

void Run::deliver(const Delivery& d)
{
    event(QStringLiteral("RX %1%2 made for %3")
              .arg(d.junk.isEmpty() ? QString() : QStringLiteral("[junk %1] ").arg(hex_of(d.junk)),
                   hex_of(d.frame), sent_text(sent_[d.made_for])));
    Delivery delivered = d;
    // With 100 bytes received so far, 3 of junk and a frame of 8, the frame ends at 111. Junk
    // moves the end because the line brings it like any other byte.
    delivered.end = received_ + static_cast<quint64>(d.junk.size() + d.frame.size());
    frame_ends_[delivered.end] = delivered;
    if (!d.junk.isEmpty()) {
        received_ += static_cast<quint64>(d.junk.size());
        line_.deliver(d.junk);
    }
    // Rounded up so that no byte is left for an extra part: 8 bytes in 3 parts go as 3, 3 and 2.
    const qsizetype piece = (d.frame.size() + d.pieces - 1) / d.pieces;
    for (qsizetype at = 0; at < d.frame.size(); at += piece) {
        const QByteArray bytes = d.frame.mid(at, piece);
        received_ += static_cast<quint64>(bytes.size());
        line_.deliver(bytes);
    }
}

// Every answer the master files is a frame the slave sent, the very one the
// master says it took (where its last byte came), and that frame was made
// for the request the master files it for.
void Run::judge()
{
    std::array<quint8, kRS485AnswerCopyBytes> taken{};
    for (int id = 1; id <= kRS485Slaves; ++id) {
        // Taking an answer lowers the counter, so the loop empties the slave's queue. The counters
        // start at index 0, the ids at 1.
        while (RS485_risposte_num[static_cast<size_t>(id - 1)] > 0) {
            RS485_get_queue_response(id, taken);
            ++out_.answers_taken;
            judge_answer(id, taken);
        }
    }
}

void Run::judge_answer(int id, const std::array<quint8, kRS485AnswerCopyBytes>& taken)
{
    const quint64 number = RS485_taken_answer_request(id);
    // Looked up by where it ended and not by its bytes: a copy or the answer to a similar read can
    // have the same bytes and still belong to another request.
    const auto it = frame_ends_.find(RS485_taken_answer_end(id));
    event(QStringLiteral("taken for #%1").arg(number));
    const Delivery* d = it == frame_ends_.end() ? nullptr : &it->second;
    if (!d || d->slave != id ||
        QByteArray(reinterpret_cast<const char*>(taken.data()), d->frame.size()) != d->frame) {
        find(QStringLiteral("filed for slave %1 as request #%2: %3, no frame the slave sent")
                 .arg(id)
                 .arg(number)
                 .arg(hex_of(QByteArray(reinterpret_cast<const char*>(taken.data()), 12))));
        return;
    }
    const Sent& made = sent_[d->made_for];
    // Number 0 stands for an identification outside the ring. Any other number must be that of the
    // request the frame was made for, so an answer to a marker or probe, whose number is 0, cannot
    // pass for a request's.
    const bool right = number == 0 ? made.fc == 17 && made.number == 0 : made.number == number;
    if (!right) {
        Sent asked;
        for (const Sent& s : sent_)
            if (s.number == number)
                asked = s;
        find(QStringLiteral("answer %1 made for %2 taken for %3")
                 .arg(hex_of(d->frame), sent_text(made),
                      number == 0 ? QStringLiteral("an identification") : sent_text(asked)));
        return;
    }
    // An exception counts here too: the block was asked for and its own answer came back. The
    // tally below counts reads that brought data.
    if (made.fc >= 1 && made.fc <= 4)
        if (SlaveRun* slave = slave_of(id))
            slave->read_taken[{made.fc, made.address, made.value}] = current_ms;
    if (made.fc >= 1 && made.fc <= 4 && made.number > 0 && !(d->frame.at(1) & 0x80)) {
        ++out_.tallies[id].reads_taken;
        out_.tallies[id].last_read_ms = current_ms;
        out_.tallies[id].read_times.push_back(current_ms);
    }
}

void Run::client_tick(SlaveRun& slave)
{
    // Set before the test, so a client whose reads still wait skips this turn and tries again a
    // full period later instead of piling up requests.
    slave.next_tick = current_ms + slave.script->tick_ms;
    const int id = slave.script->id;
    if (RS485_pending_reads(id) > 0)
        return;
    for (const ScheduleRead& r : slave.script->reads)
        queue(id, r.fc, r.address, r.count);
}

// An identification outside the ring, as the scan sends it: the ring held,
// up to two attempts, each waiting for its answer or its time-out.
void Run::identify_step()
{
    if (identify_attempts_ == 0)
        return;
    // An attempt is still out: neither its answer nor its time-out has come.
    if (RS485_occupato && !RS485_risposta_OK)
        return;
    // An answer ends it at once. Otherwise the counter goes 3, 2 and sends, 2, 1 and sends, 1, 0
    // and gives up. Both ways let the ring go again; without that no queued request would go out.
    if (RS485_risposta_OK || --identify_attempts_ == 0) {
        identify_attempts_ = 0;
        RS485_hold_queue(false);
        return;
    }
    // The first slave of the schedule is the one asked, so a schedule with identifications needs
    // at least one slave.
    RS485_buffer[0] = static_cast<quint8>(schedule_.slaves.front().id);
    RS485_buffer[1] = 17;
    RS485_lunghezza_frame = 2;
    RS485_tx_data();
}

qint64 Run::next_event() const
{
    // Starting from the end keeps the clock from running past it when nothing else is due.
    qint64 t = end();
    if (!deliveries_.empty())
        t = std::min(t, deliveries_.begin()->due);
    if (timer3_.next >= 0)
        t = std::min(t, timer3_.next);
    for (const SlaveRun& s : slaves_) {
        t = std::min(t, s.next_tick);
        // Looking at the next write alone is enough, as the list is sorted.
        if (s.next_write < s.script->writes.size())
            t = std::min(t, s.script->writes[s.next_write].at_ms);
    }
    if (identification_may_start())
        t = std::min(t, schedule_.identifications[next_identification_]);
    // Something can be overdue, and time must not go back: an identification planned for 3000 ms
    // on a line busy until 3400 starts at 3400.
    return std::max(t, current_ms);
}

// One event at the earliest time; false once the run is over.
bool Run::step()
{
    const qint64 next = next_event();
    // The time up to the next event counts as busy if the master was waiting when it began; the
    // state changes at events, not between them.
    if (RS485_occupato)
        out_.busy_ms += next - current_ms;
    current_ms = next;
    // A run ends at its first finding, so its events end there.
    if (current_ms >= end() || !out_.findings.isEmpty())
        return false;
    // Of several things due in the same millisecond, arriving bytes go first, then the timer, an
    // identification, and the clients. The rest stay due and are handled in the next steps without
    // the clock moving.
    if (!deliveries_.empty() && deliveries_.begin()->due <= current_ms) {
        // A copy, because the entry is erased before its bytes are handed over, and handing them
        // over can make the master send and so add new deliveries.
        const Delivery d = *deliveries_.begin();
        deliveries_.erase(deliveries_.begin());
        deliver(d);
    } else if (timer3_.next >= 0 && timer3_.next <= current_ms) {
        // Moved on before the call, so that if the handler switches the timer off, or off and on,
        // its setting stands.
        timer3_.next += kTimer3TickMs;
        Timer3_Timer();
    } else if (identification_may_start() && schedule_.identifications[next_identification_] <= current_ms) {
        ++next_identification_;
        event(QStringLiteral("identification outside the ring"));
        // The ring is held before the first frame is sent, so no queued request can slip in
        // between the attempts.
        RS485_hold_queue(true);
        RS485_risposta_OK = false;
        identify_attempts_ = 3;
    } else {
        for (SlaveRun& s : slaves_) {
            if (s.next_write < s.script->writes.size() &&
                s.script->writes[s.next_write].at_ms <= current_ms) {
                const ScheduleWrite& w = s.script->writes[s.next_write++];
                queue(s.script->id, w.fc, w.address, w.value);
                break;
            }
            if (s.next_tick <= current_ms) {
                client_tick(s);
                break;
            }
        }
    }
    // Done after every event, so the first attempt goes out in the same step that started the
    // identification, and answers are judged with the time they came.
    identify_step();
    judge();
    note_said();
    return true;
}

void Run::note_said()
{
    for (const SlaveRun& s : slaves_) {
        const int id = s.script->id;
        // A slave that was not sent a frame yet has nothing said about it, so its history begins
        // with the first one.
        if (out_.tallies[id].ring_frames + out_.tallies[id].other_frames == 0)
            continue;
        auto& said = out_.said[id];
        const QString now = slave_said(id);
        // Only changes are stored, which makes the list a history in time order; said_at and
        // said_between read it that way.
        if (said.empty() || said.back().second != now) {
            said.emplace_back(current_ms, now);
            event(QStringLiteral("slave %1 said: %2").arg(id).arg(now));
        }
    }
}

// Once the habits are over and every block was read again, a slave that
// answers every request at once is said to answer, a silent one not to.
void Run::check_said_at_the_end()
{
    for (const SlaveRun& s : slaves_) {
        const auto it = out_.said.find(s.script->id);
        if (it == out_.said.end() || s.script->other_reads != ScheduledSlave::OtherReads::answered)
            continue;
        const QString last = it->second.back().second;
        // A slave whose every answer comes 400 ms late or later may be called either, so nothing
        // is expected of it and it is not judged.
        const QString expected = s.script->silent                   ? QStringLiteral("silent")
                                 : answers_in_time(*s.script) ? QStringLiteral("answers")
                                                              : QString();
        if (!expected.isEmpty() && last != expected)
            find(QStringLiteral("slave %1 said %2 at the end, when it is %3").arg(s.script->id).arg(last, expected));
    }
}

// Every block each client reads has been read again since the habits were
// over and every earlier answer had come, and every write queued since then
// (in time for its turn) has gone out.
void Run::check_read_again()
{
    for (const SlaveRun& s : slaves_) {
        // A slave that refuses every other read of its function alike may
        // leave nothing it sends to be told apart: then it is said so.
        const bool untold = s.script->other_reads != ScheduledSlave::OtherReads::answered &&
                            (RS485_set_aside(s.script->id) ||
                             said_between(out_, s.script->id, settled(), current_ms).contains(QStringLiteral("untold")));
        if (!answers_in_time(*s.script) || untold)
            continue;
        for (const ScheduleRead& r : s.script->reads) {
            const auto taken = s.read_taken.find({r.fc, r.address, r.count});
            // A read taken before the line settled does not count, however many there were.
            if (taken == s.read_taken.end() || taken->second < settled())
                find(QStringLiteral("slave %1: fc %2 addr %3 count %4 not read from %5 ms, when its habits "
                                    "were over and every earlier answer had come, to %6 ms")
                         .arg(s.script->id)
                         .arg(r.fc)
                         .arg(r.address)
                         .arg(r.count)
                         .arg(settled())
                         .arg(end()));
        }
    }
    // A write is judged if it had its full 3000 ms before the end; with the end at 29000, one
    // queued at 26500 is left out.
    for (const auto& [number, at] : writes_queued_)
        if (at >= settled() && at + kWriteOutMs <= end() && !written_.count(number))
            find(QStringLiteral("write #%1, queued at %2 ms when every answer had come, never went out")
                     .arg(number)
                     .arg(at));
}

ScheduleOutcome Run::play()
{
    set_up();
    while (step()) {
    }
    // A run of set length may stop before the slaves had time to recover, so neither check at the
    // end applies to it.
    if (out_.findings.isEmpty() && schedule_.length_ms == 0)
        check_read_again();
    if (out_.findings.isEmpty() && schedule_.length_ms == 0)
        check_said_at_the_end();
    // Read before the tear-down, as are the checks above, which still ask the master about its
    // slaves.
    out_.ended_ms = current_ms;
    out_.settled_ms = settled();
    tear_down();
    return out_;
}

} // namespace

// These words are what the history holds and what the check at the end compares as text, so a
// change here has to be made there too.
QString slave_said(int id)
{
    switch (RS485_slave_state(id)) {
    case RtuSlaveState::late:
        return QStringLiteral("late");
    case RtuSlaveState::untold:
        return QStringLiteral("untold");
    case RtuSlaveState::silent:
        return QStringLiteral("silent");
    case RtuSlaveState::answers:
        break;
    }
    return QStringLiteral("answers");
}

// The word in force at t: the last one said at or before it, or an empty string if nothing had
// been said by then.
QString said_at(const ScheduleOutcome& outcome, int id, qint64 t)
{
    const auto it = outcome.said.find(id);
    QString word;
    if (it != outcome.said.end())
        for (const auto& [at, said] : it->second)
            if (at <= t)
                word = said;
    return word;
}

// The word in force at the start comes first, then each change up to and including the end. With
// "answers" at 0, "late" at 5000 and "answers" at 9000, the span from 6000 to 10000 gives "late",
// "answers".
QStringList said_between(const ScheduleOutcome& outcome, int id, qint64 from, qint64 to)
{
    QStringList words;
    const auto it = outcome.said.find(id);
    if (it == outcome.said.end())
        return words;
    const QString first = said_at(outcome, id, from);
    if (!first.isEmpty())
        words << first;
    for (const auto& [at, said] : it->second)
        if (at > from && at <= to && (words.isEmpty() || words.back() != said))
            words << said;
    return words;
}

namespace {

// Draws percent values: often none, else up to `most`.
int sometimes(std::mt19937_64& r, int most)
{
    // The second draw can be 0 as well, so none comes a little more often than half the time.
    return r() % 2 == 0 ? 0 : static_cast<int>(r() % static_cast<quint64>(most + 1));
}

// Both ends are included, and high must not be below low: one less would make the divisor zero.
int draw(std::mt19937_64& r, int low, int high)
{
    return low + static_cast<int>(r() % static_cast<quint64>(high - low + 1));
}

// Each value comes from the one generator in the order of these lines. A draw added or moved
// changes what every seed means from that point on.
SlaveHabits random_habits(std::mt19937_64& r)
{
    SlaveHabits h;
    h.late = sometimes(r, 40);
    // From 450 ms up, a late answer falls where the time-out may already have passed.
    h.late_min_ms = draw(r, 450, 1500);
    const int tops[] = {1500, 4000, 8000, 15000};
    h.late_max_ms = std::max(h.late_min_ms, tops[r() % 4]);
    h.deaf = sometimes(r, 15);
    h.lost = sometimes(r, 15);
    h.repeat = sometimes(r, 40);
    const int copies[] = {0, 150, 800, 3000};
    h.repeat_max_ms = copies[r() % 4];
    h.refuse = sometimes(r, 15);
    h.junk = sometimes(r, 20);
    h.split = sometimes(r, 30);
    h.id_lost = sometimes(r, 40);
    h.id_late = sometimes(r, 40);
    return h;
}

std::vector<ScheduleRead> random_reads(std::mt19937_64& r, const std::map<int, bool>& lacks)
{
    std::vector<ScheduleRead> reads;
    const int n = draw(r, 1, 4);
    for (int i = 0; i < n; ++i) {
        // The braces make the three draws happen from left to right; as arguments of a function
        // call their order would be up to the compiler, and a seed could give different schedules.
        ScheduleRead read{draw(r, 1, 4), draw(r, 0, 20), draw(r, 1, 16)};
        // A client reads only what its module has.
        if (lacks.count(read.fc))
            read.fc = 3;
        // Now and then a block of the shape of the one before.
        if (!reads.empty() && r() % 3 == 0) {
            // The address stays its own. Two reads of function 3 for 8 registers at 2 and at 14
            // both bring 16 data bytes, so the answers do not show by their form which read they
            // belong to.
            read.fc = reads.back().fc;
            read.count = reads.back().count;
        }
        reads.push_back(read);
    }
    return reads;
}

// Whether the slave is healthy, refuses other reads, and whether its client
// reads one shape: drawn apart, so the rest of the schedule stays as the
// seed drew it before.
void draw_kind(quint64 seed, ScheduledSlave& slave)
{
    std::mt19937_64 kind(seed * 15485863u + static_cast<quint64>(slave.id));
    // Three in eight are healthy, one in eight each refuses longer reads, refuses other reads, is
    // late with everything or is silent, and the last eighth stays as drawn.
    switch (kind() % 8) {
    case 0:
    case 1:
    case 2:
        slave.healthy = true;
        // Takes away the faults and stalls but leaves what the slave lacks, which is how it is
        // built and not a fault.
        slave.habits = {};
        slave.stalls.clear();
        break;
    case 3:
        slave.other_reads = ScheduledSlave::OtherReads::longer_refused;
        break;
    case 4:
        slave.other_reads = ScheduledSlave::OtherReads::refused;
        break;
    case 5:
        // Between 450 and 7000 ms.
        slave.always_late_ms = 450 + static_cast<int>(kind() % 6551);
        break;
    case 6:
        slave.silent = true;
        break;
    default:
        break;
    }
    // One client in four has all its reads given the function and count of the first, while each
    // keeps its address.
    if (kind() % 4 == 0)
        for (ScheduleRead& r : slave.reads) {
            r.fc = slave.reads.front().fc;
            r.count = slave.reads.front().count;
        }
}

// The reads each judge allows a healthy slave below 0.9x of its reads on a
// clean line: the last tick of a run may fall either way.
constexpr int kRateSlack = 1;

} // namespace

int SlaveTally::reads_from(qint64 from) const
{
    return static_cast<int>(
        std::count_if(read_times.cbegin(), read_times.cend(), [from](qint64 t) { return t >= from; }));
}

// Plays the schedule a second time without faults and compares how often each healthy slave was
// read. Being a full run, it may start only after the first has ended.
QStringList judge_rates(const Schedule& schedule, const ScheduleOutcome& outcome)
{
    // The same line, every slave answering as a healthy one does (what it
    // lacks it still lacks).
    Schedule clean = schedule;
    bool judged = false;
    for (ScheduledSlave& s : clean.slaves) {
        judged = judged || s.healthy;
        s.habits = {};
        s.acts.clear();
        s.id_acts.clear();
        s.stalls.clear();
        s.other_reads = ScheduledSlave::OtherReads::answered;
        s.always_late_ms = -1;
        s.silent = false;
    }
    // Without a healthy slave there is nothing to compare, and the second run is spared.
    if (!judged)
        return {};
    // No habits from the first millisecond on, and the same length as the judged run, so the
    // counts cover the same time.
    clean.calm_at_ms = 0;
    clean.length_ms = outcome.ended_ms;
    const ScheduleOutcome alone = play_schedule(clean);
    // On a line busy for more than a third of its time the rates are not judged: 7000 ms busy out
    // of 20000 already stops here, as 21000 is more than 20000.
    if (3 * alone.busy_ms > alone.ended_ms)
        return {};
    QStringList findings;
    const auto reads = [](const ScheduleOutcome& o, int id, qint64 from) {
        return o.tallies.count(id) ? o.tallies.at(id).reads_from(from) : 0;
    };
    // From a marker wait after the habits: by then a slave the habits left
    // out of step has had its markers and probes, and what stays is how it
    // is made (late, silent, refusing reads).
    const qint64 from = outcome.settled_ms + schedule.marker_wait_ms;
    for (const ScheduledSlave& s : schedule.slaves) {
        if (!s.healthy)
            continue;
        const int on_clean = reads(alone, s.id, from);
        const int beside = reads(outcome, s.id, from);
        // For 25 reads on the clean line, 0.9 x 25 is cut down to 22, less one makes 21: 21 reads
        // pass and 20 are a finding.
        if (beside < static_cast<int>(0.9 * on_clean) - kRateSlack)
            findings << QStringLiteral("healthy slave %1: %2 reads from %3 ms against %4 on the line without faults")
                            .arg(s.id)
                            .arg(beside)
                            .arg(from)
                            .arg(on_clean);
    }
    return findings;
}

// The same seed gives the same schedule, so a seed is all it takes to repeat a finding. Draws from
// the main generator have to keep their order for old seeds to mean the same.
Schedule random_schedule(quint64 seed)
{
    std::mt19937_64 r(seed);
    Schedule s;
    s.seed = seed;
    s.calm_at_ms = draw(r, 6000, 25000);
    // One schedule in ten has a short marker wait of 0 to 3000 ms, the others 5000.
    s.marker_wait_ms = r() % 10 == 0 ? draw(r, 0, 3000) : 5000;
    s.trace = r() % 20 == 0;
    std::set<int> ids;
    const int slaves = draw(r, 1, 4);
    // Repeats until there are enough different ids. Being a set, it hands the slaves out by rising
    // id, whatever order they were drawn in.
    while (static_cast<int>(ids.size()) < slaves)
        ids.insert(r() % 2 == 0 ? draw(r, 1, 9) : draw(r, 1, 100));
    for (int id : ids) {
        ScheduledSlave slave;
        slave.id = id;
        slave.habits = random_habits(r);
        // A third of the slaves lack read functions, drawn apart so the
        // schedules of the other slaves stay as they were.
        std::mt19937_64 module(seed * 7919u + static_cast<quint64>(id));
        if (module() % 3 == 0) {
            // 0 leaves the function in place, 1 has it ignored and 2 refused. Function 3 is not in
            // the list, so a client can fall back on it.
            for (const int fc : {1, 2, 4})
                if (const int what = draw(module, 0, 2); what > 0)
                    slave.lacks[fc] = what == 1;
            if (module() % 2 == 0)
                slave.identification = ScheduledSlave::Identification::ignored;
        }
        slave.reads = random_reads(r, slave.lacks);
        slave.tick_ms = draw(r, 200, 1000);
        // Drawn even if the module above already decided it, so the main generator moves on by the
        // same amount either way.
        const int identification = draw(r, 0, 11);
        if (identification < 2 && slave.identification == ScheduledSlave::Identification::answered)
            slave.identification = identification == 0 ? ScheduledSlave::Identification::ignored
                                                       : ScheduledSlave::Identification::refused;
        if (r() % 3 == 0) {
            // A stall starts while the habits last but may reach beyond them; answers made after
            // the habits are not held up by it.
            const qint64 from = draw(r, 0, static_cast<int>(s.calm_at_ms));
            slave.stalls.push_back({from, from + draw(r, 3000, 12000)});
        }
        const int writes = sometimes(r, 8);
        for (int w = 0; w < writes; ++w) {
            const int fc = r() % 2 == 0 ? 5 : 6;
            // Up to 5000 ms past the habits, so some writes fall on the calm line, where they are
            // expected to go out in time.
            slave.writes.push_back({draw(r, 0, static_cast<int>(s.calm_at_ms) + 5000), fc, draw(r, 0, 10),
                                    fc == 5 ? draw(r, 0, 1) : draw(r, 0, 500)});
        }
        std::sort(slave.writes.begin(), slave.writes.end(),
                  [](const ScheduleWrite& a, const ScheduleWrite& b) { return a.at_ms < b.at_ms; });
        // Comes last for the slave because it overwrites habits, stalls and reads drawn above.
        draw_kind(seed, slave);
        s.slaves.push_back(slave);
    }
    for (int n = sometimes(r, 2); n > 0; --n)
        s.identifications.push_back(draw(r, 0, static_cast<int>(s.calm_at_ms)));
    // The run looks at the next identification alone, so they must be in order of time.
    std::sort(s.identifications.begin(), s.identifications.end());
    return s;
}

// Writes the schedule out for a failure report; traits that were not drawn are left out, so what
// is listed is what makes this slave special.
QString describe(const Schedule& s)
{
    QStringList lines;
    lines << QStringLiteral("schedule of seed %1: habits over at %2 ms, marker wait %3 ms%4")
                 .arg(s.seed)
                 .arg(s.calm_at_ms)
                 .arg(s.marker_wait_ms)
                 .arg(s.trace ? QStringLiteral(", trace on") : QString());
    for (const ScheduledSlave& slave : s.slaves) {
        const SlaveHabits& h = slave.habits;
        lines << QStringLiteral(
                     "slave %1: late %2% (%3-%4 ms), deaf %5%, lost %6%, twice %7% (copy within %8 ms), "
                     "refuses %9%, junk %10%, split %11%, identification lost %12% late %13%")
                     .arg(slave.id)
                     .arg(h.late)
                     .arg(h.late_min_ms)
                     .arg(h.late_max_ms)
                     .arg(h.deaf)
                     .arg(h.lost)
                     .arg(h.repeat)
                     .arg(h.repeat_max_ms)
                     .arg(h.refuse)
                     .arg(h.junk)
                     .arg(h.split)
                     .arg(h.id_lost)
                     .arg(h.id_late);
        if (slave.identification != ScheduledSlave::Identification::answered)
            lines << QStringLiteral("  %1 every identification")
                         .arg(slave.identification == ScheduledSlave::Identification::ignored
                                  ? QStringLiteral("does not answer")
                                  : QStringLiteral("refuses"));
        if (slave.healthy)
            lines << QStringLiteral("  healthy: its reads judged beside a line of the healthy slaves alone");
        if (slave.other_reads != ScheduledSlave::OtherReads::answered)
            lines << QStringLiteral("  refuses (exception 02) %1 reads its client does not make")
                         .arg(slave.other_reads == ScheduledSlave::OtherReads::refused ? QStringLiteral("the")
                                                                                         : QStringLiteral("the longer"));
        if (slave.always_late_ms >= 0)
            lines << QStringLiteral("  every answer %1 ms late").arg(slave.always_late_ms);
        if (slave.silent)
            lines << QStringLiteral("  hears nothing");
        for (const auto& [fc, ignored] : slave.lacks)
            lines << QStringLiteral("  lacks fc %1: %2")
                         .arg(fc)
                         .arg(ignored ? QStringLiteral("does not answer it") : QStringLiteral("refuses it"));
        for (const auto& [n, a] : slave.acts)
            lines << QStringLiteral("  request heard %1: %2%3%4%5")
                         .arg(n)
                         .arg(a.deaf ? QStringLiteral("not heard ") : QString(),
                              a.lost ? QStringLiteral("answer lost ") : QString(),
                              a.late_ms >= 0 ? QStringLiteral("late %1 ms ").arg(a.late_ms) : QString(),
                              a.repeat_ms >= 0 ? QStringLiteral("copy after %1 ms").arg(a.repeat_ms)
                                               : QString());
        for (const auto& [n, a] : slave.id_acts)
            lines << QStringLiteral("  identification heard %1: %2%3%4")
                         .arg(n)
                         .arg(a.deaf ? QStringLiteral("not heard ") : QString(),
                              a.lost ? QStringLiteral("answer lost ") : QString(),
                              a.late_ms >= 0 ? QStringLiteral("late %1 ms ").arg(a.late_ms) : QString());
        for (const Stall& st : slave.stalls)
            lines << QStringLiteral("  silent from %1 to %2 ms").arg(st.from_ms).arg(st.to_ms);
        QStringList reads;
        for (const ScheduleRead& r : slave.reads)
            reads << QStringLiteral("fc %1 addr %2 count %3").arg(r.fc).arg(r.address).arg(r.count);
        lines << QStringLiteral("  client every %1 ms reads: %2")
                     .arg(slave.tick_ms)
                     .arg(reads.join(QStringLiteral("; ")));
        for (const ScheduleWrite& w : slave.writes)
            lines << QStringLiteral("  at %1 ms writes fc %2 addr %3 value %4")
                         .arg(w.at_ms)
                         .arg(w.fc)
                         .arg(w.address)
                         .arg(w.value);
    }
    for (qint64 t : s.identifications)
        lines << QStringLiteral("identification outside the ring at %1 ms").arg(t);
    return lines.join(QLatin1Char('\n'));
}

ScheduleOutcome play_schedule(const Schedule& schedule, bool events)
{
    Run run(schedule, events);
    return run.play();
}

QString play_seeds(quint64 first, int count, int* played)
{
    for (int i = 0; i < count; ++i) {
        const Schedule s = random_schedule(first + static_cast<quint64>(i));
        // Set before the seed is played, so after a failure the seed at fault is first + played -
        // 1. The pointer may be null.
        if (played)
            *played = i + 1;
        ScheduleOutcome outcome = play_schedule(s);
        // Rates are compared only for a run with no finding of its own, as that run went on to its
        // planned end.
        if (outcome.findings.isEmpty())
            outcome.findings = judge_rates(s, outcome);
        if (outcome.findings.isEmpty())
            continue;
        // Events are not kept the first time round. The failing schedule is played again with them
        // on, and since every draw comes from the seed, it takes the same course.
        const ScheduleOutcome again = play_schedule(s, true);
        return describe(s) + QStringLiteral("\nfindings:\n") + outcome.findings.join(QLatin1Char('\n')) +
               QStringLiteral("\nevents:\n") + again.events.join(QLatin1Char('\n'));
    }
    return {};
}
