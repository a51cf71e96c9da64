#pragma once
// Which request an answer of the RS485 line answers, if any can be told.
//
// RTU answers carry no id. A slave answers in order: each frame it sends
// answers the request it last answered (a copy) or one sent after it. So
// for every slave the rules keep the requests whose answers may still come,
// oldest first: the one it answered last (whose copies may still come, the
// same bytes) and every one sent since. A frame can have been made for any
// of them whose answer it fits (function code, byte count, echo, or the
// refusal of that function); once it has come, nothing older than the
// oldest it fits can come any more.
//
// A frame is the answer of the request on the line only when that request
// is the one and only request owed that it fits: then it is taken, and the
// slave owes nothing older. Any other frame is nobody's data: late (only
// older requests fit it), in doubt (the request on the line and an older
// one both fit it: nothing is taken, and the turn ends) or stray (no
// request fits it: the slave's answers are in doubt until a marker's). An
// identification outside the ring (the scan's, the connection's) takes an
// identification answer that an earlier identification of the slave may
// have had all the same: every one tells the same identity.
//
// So a request goes out only when nothing the slave still owes can be
// answered like it (its own answer then tells that everything older has
// come or is lost); otherwise its marker goes first, an identification
// (function 17), which no other request asks. When an identification is
// owed as well (a marker unanswered, or the slave's last answer was one),
// or the slave, which never answered a marker, let one go unanswered (many
// modules ignore a function they lack), a read has its turn unsent while the marker wait
// runs since a marker or probe of the slave last went unanswered (a write
// still goes out: its value is the user's); after it, one probe goes out in
// its turn: a request whose answer, whenever it comes, tells that the slave
// owes nothing older than some request owed (see probe_for). A probe asks
// only what the slave has answered before: its own reads, or the marker
// once it has answered one; a probe it lets go unanswered is followed by
// another. A slave that answers again, in order, however late, is thus read
// again within a few turns.
//
// A refusal taken tells that the request it answered is over, and no more:
// a later request of its function still goes out (its own refusal would be
// in doubt, its data never).
//
// The line is shared: a slave costs the others little whatever it does.
// Its probes are bounded: one in the turn of a read of it at most (the
// master lets the read pass once it had its probe), and none within
// kProbeGapMs of a read that passed after its probe. A slave that was sent kMostProbes markers
// or probes since its last answer taken, its answers never told (one it
// let go unanswered does not count), is set aside for the marker wait: its
// reads have their turn unsent; a marker or probe answered in its turn
// ends that, and the slave is read at its next turn. A slave whose
// requests went unanswered in their time (kSparseAfter in a row) has no
// read sent for kSparseTurnMs,
// and for kSparseBehindOthersMs more while other slaves' requests wait
// behind it (its reads pass): a silent or late slave holds the line for one
// time-out now and then, when the others have had theirs, not for every
// read its client makes.
//
// A slave that owes the answers of kMostOwed requests gets no write more:
// no answer of another could be told.
//
// Plain rules: no port, no timer; the time is handed in.

#include <QtGlobal>

#include <array>
#include <vector>

// A request as it goes out on the wire: slave id byte, function code,
// address and the 16-bit value field (the count of a read; a coil write's
// FF00 or 0000). An identification has address and value 0.
struct RtuRequest {
    int slave = 0;
    int fc = 0;
    int address = 0;
    int value = 0;

    bool operator==(const RtuRequest&) const = default;
};

// What a frame sent on the line is.
enum class RtuSend {
    request,        // a request of the ring, for a client
    marker,         // a slave's marker, sent by the ring in a request's turn
    probe,          // a request owed sent again in a request's turn, to find where the slave is
    identification, // an identification sent outside the ring (scan, connection)
};

// What goes out in the turn of the request at the head of the ring.
enum class RtuTurn {
    send,     // the request
    marker,   // its slave's marker; the request stays at the head
    probe,    // RtuPlan::probe; the request stays at the head
    pass,     // nothing: the read has its turn unsent, as no answer of it could be told
    withhold, // nothing: the write is dropped, its slave owes too many answers to tell another
};

struct RtuPlan {
    RtuTurn turn = RtuTurn::send;
    RtuRequest probe;
};

// What a complete frame is.
enum class RtuVerdict {
    answer,   // the answer of the request on the line
    identity, // an identification answer for the identification on the line that an
              // earlier identification of the slave may have had: the same identity
    resync,   // the answer of the marker or probe on the line: the slave is found
    late,     // the answer, or a copy, of an earlier request: dropped
    in_doubt, // the request on the line's or an earlier one's: nothing taken, its turn ends
    stray,    // no request the slave owes has an answer like it: dropped
};

constexpr int kRtuMarkerFunction = 17;

// What the line shows of a slave now.
enum class RtuSlaveState {
    answers, // its last answers came in their time (or it has not been asked yet)
    late,    // its last answers came after their time-out
    silent,  // nothing came for its last requests, longer than it ever took to answer
    untold,  // its last frames could not be told apart
};

class RtuLineRules {
public:
    // The most requests a slave may owe; past it, writes to it are withheld.
    static constexpr int kMostOwed = 64;
    // The least time between two probes of a slave.
    static constexpr int kProbeGapMs = 400;
    // Markers and probes since the slave's last answer taken, unanswered
    // ones left out, before it is set aside.
    static constexpr int kMostProbes = 6;
    // After a request of the slave went unanswered, no read of it goes out for this long.
    static constexpr int kSparseTurnMs = 2000;
    // Requests of the slave unanswered in a row in their time before that.
    static constexpr int kSparseAfter = 2;
    // And while requests of other slaves wait behind it, for this long more.
    static constexpr int kSparseBehindOthersMs = 2000;
    // Requests unanswered in a row, with nothing from the slave since, that
    // tell it does not answer once they are older than its lateness and
    // kSilentMarginMs.
    static constexpr int kSilentAfter = 2;
    static constexpr int kSilentMarginMs = 1000;

    explicit RtuLineRules(int marker_wait_ms = 5000) : marker_wait_ms_(marker_wait_ms) {}
    void set_marker_wait(int ms) { marker_wait_ms_ = ms; }

    // What goes out in the head request's turn at time now (milliseconds).
    // others_waiting: requests of other slaves wait behind it.
    RtuPlan plan(const RtuRequest& head, qint64 now, bool others_waiting = false) const;
    // A frame went out and is on the line, at time now.
    void sent(const RtuRequest& request, RtuSend kind, qint64 now = 0);
    // A complete frame with a good CRC: f[0] its slave, `length` bytes with the CRC.
    RtuVerdict frame(const quint8* f, int length, qint64 now = 0);
    // The frame on the line had no answer in its time.
    void time_out(qint64 now);
    // The frame on the line is no longer waited for (the port went, the
    // ring was emptied); its answer may still come.
    void line_dropped();
    // The head request of the slave had its turn unsent.
    void passed(int slave);
    // A read of the slave had its turn unsent after its marker or probe:
    // no probe goes to it for kProbeGapMs.
    void probe_spent(int slave, qint64 now);
    // Everything back to the start.
    void forget();

    // The slave of the frame on the line, -1 for none.
    int line_slave() const { return line_; }
    RtuSend line_kind() const;
    // Nothing from the slave can come but copies of its last answer.
    bool in_step(int slave) const;
    // Requests of the slave (markers included) that ended without their
    // answer since its last answer was taken.
    int unanswered(int slave) const;
    // Requests whose answers may still come from the slave.
    int owed(int slave) const;
    // The slave has sent frames since its last answer was taken.
    bool talking(int id) const { return slave(id).talking; }
    // Its last answers came after their time-out, and it has not gone silent.
    bool answers_late(int id, qint64 now) const { return state(id, now) == RtuSlaveState::late; }
    // The slave is set aside now: its answers could not be told apart.
    bool set_aside(int id, qint64 now) const { return now < slave(id).aside_until; }
    // What the line shows of the slave at time now: the state its last
    // frames tell, unless nothing came for its last requests (kSilentAfter
    // of them ended unanswered) for longer than its last late answer took,
    // and kSilentMarginMs more.
    RtuSlaveState state(int id, qint64 now) const;
    // What the slave did with the last reads of the function and address
    // that ended: 0 answered one (or none ended yet), -1 let the last
    // kSilentAfter of them go unanswered while it answered later requests,
    // else the exception code it refused the last with.
    int read_left_empty(int id, int fc, int address) const;

private:
    struct Owed {
        RtuRequest request;
        RtuSend kind = RtuSend::request;
        bool several = false;       // sent more than once in a row: its answers cannot be told apart
        bool anything = false;      // stands for requests never seen: any answer but an identification's
        bool timed_out = false;     // its answer did not come in its time
        qint64 sent_ms = 0;         // when it went out (the last time)
        std::vector<quint8> answer; // its answer, once known: copies come with the same bytes
    };
    struct Slave {
        std::vector<Owed> owed; // oldest first
        qint64 quiet_until = 0; // no probe before this
        qint64 probe_after = 0; // nor before this
        qint64 sparse_until = 0; // no read before this
        int requests_unanswered = 0; // in a row, in their time
        qint64 aside_until = 0;  // nor before this
        int probes = 0;          // markers and probes since its last answer taken
        int unanswered = 0;
        bool talking = false;
        // What its last frame told: nothing yet, an answer in its time, a
        // late one, or none could be told.
        RtuSlaveState heard = RtuSlaveState::answers;
        qint64 late_by = 0;       // how long its last late answer took; 0 after one in time
        int silent_turns = 0;     // requests (no identification) ended unanswered since its last frame
        qint64 silent_since = -1; // when the first of them went out
        // Per read (function, address): -1 let go unanswered, or the
        // exception it was refused with, until it is answered with data.
        std::vector<std::array<int, 3>> reads_left_empty;
        // What it has shown it answers: the reads it answered with data,
        // newest last, and the functions it answered (data or refusal);
        // per function, the requests it let go unanswered since.
        std::vector<RtuRequest> reads_answered;
        std::vector<RtuRequest> probes_refused; // probes a refusal came for, newest last
        // Per read function, probes of shapes it never answered with data
        // refused in a row.
        std::array<quint8, 5> other_shapes_refused{};
        std::array<bool, 256> answers{};
        std::array<quint8, 256> silences{};
    };

    static bool fits(const Owed& owed, const quint8* f, int length);
    static bool could_share(const Owed& owed, const RtuRequest& request);
    static bool could_share_data(const Owed& owed, const RtuRequest& request);
    static bool clashes(const std::vector<Owed>& owed, const RtuRequest& request);
    static bool held_back(const std::vector<Owed>& owed, const RtuRequest& request);
    static bool markers_answered(const Slave& slave);
    static RtuRequest probe_for(const Slave& slave, const RtuRequest& head);
    static void settle(Slave& slave, size_t first, const quint8* f, int length, bool alone);
    static void learn(Slave& slave, const RtuRequest& request, const quint8* f);
    static void note_probe(Slave& slave, const RtuRequest& probe, bool refusal, bool alone);
    RtuVerdict judge_on_line(Slave& slave, const std::vector<size_t>& matches, const quint8* f, int length);
    static void heard_late(Slave& slave, const std::vector<size_t>& matches, qint64 now);
    static void left_empty(Slave& slave, const RtuRequest& read, int how);
    void end_line();

    Slave& slave(int id) { return slaves_[static_cast<size_t>(id & 0xFF)]; }
    const Slave& slave(int id) const { return slaves_[static_cast<size_t>(id & 0xFF)]; }

    std::array<Slave, 256> slaves_{};
    int line_ = -1;
    int marker_wait_ms_;
};

// Whether the function code writes (5, 6, 15, 16): its answer is an echo.
bool rtu_is_write(int fc);
// Whether the `length` bytes of f are an answer the request can have: its
// function's answer of the request's shape (byte count of a read, echo of a
// write), or its refusal.
bool rtu_answer_fits(const RtuRequest& request, const quint8* f, int length);
