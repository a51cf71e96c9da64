#pragma once
// What the frames of a Modbus TCP line are to the requests sent on it: plain
// rules, fed the requests the link sends, the whole frames it receives and
// the waits that end without a reply, with the time given by the caller. No
// socket, no timer, no coroutine: the link asks them what goes out next and
// when a caller's request is over, and the property tests drive the same
// rules against a scripted controller.
//
// A controller answers in order: everything it sends for one request (its
// answer, or its refusal, and any copy of it) comes before what it sends for
// a later one; a request it drops gets nothing, and a late answer keeps its
// place.
//
// A controller that sends each request's transaction id back is told by it:
// a frame with another id belongs to another request and is dropped. The
// habit is learnt from the frames: one that carries the id of the request in
// flight and could answer it shows the echo; one with id 0, an id never
// sent, or the id of another request that it cannot answer shows a line
// without ids (for good: its requests then carry 0). A controller that
// answers one fixed id meets at most the id of the log-in, the link's first
// request, whose answer no other request's is like, so the frame after it
// tells. Until a frame has come the line is served as one without ids.
//
// Without ids a frame is told by what could have sent it: the requests whose
// answer may still come (every request sent since the last frame told apart,
// one that timed out among them) and copies of the frames received since
// then. A frame that only the request in flight could have sent is its
// answer; one that only an earlier request could have sent is that request's
// late answer, which is never data; either way nothing sent before can send
// anything more. A request that a frame still to come could be taken for (a
// request of its function code may still answer or refuse, or a frame that
// may be copied fits it) goes out only behind a marker: a request no caller
// sends, whose answer nothing else owed could be.
//
// An answer is also weighed against every frame of the last five seconds:
// one like a frame taken for another request, or like an older answer of its
// own request, is held, and a marker goes out behind it. It stands unless a
// different frame that could answer the request comes before the marker's
// answer: a copy sent out of order, which the line is then known to send
// (as it is by a frame that nothing owed could have sent). On such a line a
// frame like that is dropped as a copy, and the request's answer waited for.
//
// When nothing can be told apart any more (answers owed pile up, or markers
// go untold while frames keep coming) the caller's request gets nothing and
// the line asks for a new connection, which carries none of the old frames.

#include "link/modbusframe.h"

#include <QByteArray>
#include <QtGlobal>

#include <bitset>
#include <deque>
#include <optional>
#include <vector>

enum class IdHabit {
    unknown,
    echoed, // every reply carries its request's id
    none,   // 0 or a fixed id: the ids tell nothing
};

// How the last frame was judged.
enum class FrameJudgement {
    taken,       // the answer, refusal or echo of the caller's request
    held,        // the caller's request's answer, held until a marker behind it is answered
    marker,      // the answer of the marker in flight
    late,        // the late answer of an earlier request
    other_id,    // on an echoing line, the reply of another request
    copy,        // a copy of a frame received lately
    untold,      // more than one request could have sent it
    unexplained, // nothing owed could have sent it, and it copies nothing
    conflict,    // could answer the held request and differs from the answer held
    malformed,   // on an echoing line, the request's own id on a frame that does not answer it
};

// Where a caller's request stands.
enum class LineOutcome {
    waiting,  // under way
    taken,    // its answer (or a write's echo) is answer()
    refused,  // the controller's exception is answer()
    no_reply, // nothing taken in time
    untold,   // the line's frames cannot be told apart: nothing taken
};

// A frame the link sends next: its PDU (unit id on) and its transaction id.
struct LineSend {
    QByteArray pdu;
    quint16 id = 0;
    bool marker = false;
};

class TcpLineRules {
public:
    // How long a frame is weighed against the frames received before it.
    static constexpr qint64 kRecentMs = 5000;
    // Markers one caller's request sends at most; the next request tries again.
    static constexpr int kMarkersPerRequest = 3;

    // A new connection: nothing sent or received on it yet.
    void reset();

    // A caller's request (a read, a write, or the log-in, function 17): what
    // goes out first (the request itself, or a marker before it); nothing
    // when it cannot go out, and outcome() says why.
    std::optional<LineSend> begin(const QByteArray& pdu, qint64 now_ms);
    // A whole frame came: what goes out next, if anything.
    std::optional<LineSend> frame(const TcpFrame& frame, qint64 now_ms);
    // The wait of what went out last ended without its reply.
    std::optional<LineSend> timed_out(qint64 now_ms);
    // The caller's request ends where it stands (the link closes, the
    // program ends).
    void abandon();

    LineOutcome outcome() const { return outcome_; }
    // The frame taken for the caller's request.
    const TcpFrame& answer() const { return answer_; }
    FrameJudgement judgement() const { return judgement_; }
    IdHabit habit() const { return habit_; }
    // A marker or the caller's request is on the line.
    bool awaiting() const { return phase_ != Phase::idle; }
    // Nothing can be told apart on this connection any more.
    bool wants_new_connection() const { return new_connection_; }

private:
    enum class Phase { idle, markers_before, request, marker_behind };

    struct Sent {
        QByteArray pdu;
        quint16 id = 0;
        bool marker = false;
        ReplyExpectation expected;
        quint64 serial = 0; // counts every request sent
    };
    // A frame received, and the request it was taken for (empty: none known).
    struct Received {
        QByteArray pdu;
        qint64 at_ms = 0;
        QByteArray owner;
    };

    std::optional<LineSend> toward_request(qint64 now_ms);
    std::optional<LineSend> send(const QByteArray& pdu, bool marker);
    std::optional<LineSend> send_marker_for(const QByteArray& request);
    std::optional<LineSend> in_flight_answered(const TcpFrame& frame, qint64 now_ms);
    std::optional<LineSend> finish(const TcpFrame& frame);
    std::optional<LineSend> give_up(LineOutcome outcome);
    std::optional<LineSend> judge_by_id(const TcpFrame& frame, qint64 now_ms);
    std::optional<LineSend> judge_by_place(const TcpFrame& frame, qint64 now_ms);
    std::optional<LineSend> told_apart(const TcpFrame& frame, size_t index, qint64 now_ms);
    void learn_habit(const TcpFrame& frame);
    void remember(const TcpFrame& frame, qint64 now_ms, const QByteArray& owner);
    void marker_answered(size_t form);
    void settle_through(size_t index);
    bool needs_marker(const QByteArray& request) const;
    bool must_hold(const TcpFrame& frame, qint64 now_ms);
    bool copyable(const QByteArray& pdu, QByteArray* owner) const;
    bool in_flight_is_log_in() const;
    quint16 next_id();
    bool running_out() const;

    IdHabit habit_ = IdHabit::unknown;
    Phase phase_ = Phase::idle;
    LineOutcome outcome_ = LineOutcome::waiting;
    FrameJudgement judgement_ = FrameJudgement::untold;
    // The caller's request, and what is on the line now for it.
    QByteArray request_;
    Sent in_flight_;
    int markers_for_request_ = 0;
    TcpFrame answer_;
    TcpFrame held_;
    // Without ids: the requests whose answer may still come, oldest first,
    // and the frames received since the last frame told apart.
    std::deque<Sent> owed_;
    std::vector<Received> copyable_;
    // Every frame of the last kRecentMs.
    std::deque<Received> recent_;
    // The ids sent lately and their requests, and the ids of frames that
    // could answer the request that carried them.
    std::deque<Sent> sent_ids_;
    quint16 last_id_ = 0;
    quint64 serials_ = 0;
    size_t next_marker_form_ = 0;
    // The form of the marker in flight, and the forms this connection's
    // controller has answered, or let time out since.
    size_t marker_form_ = 0;
    std::bitset<8> marker_answered_;
    std::bitset<8> marker_silent_;
    // Markers sent since a frame was told apart, and frames received then.
    int markers_untold_ = 0;
    int frames_untold_ = 0;
    bool new_connection_ = false;
    // A frame came that only a copy sent out of order explains.
    bool out_of_order_ = false;
};

// The frame could be the answer, refusal or echo of the request (its PDU).
bool frame_fits_request(const TcpFrame& frame, const QByteArray& request);
