#pragma once
// What the frames of a Modbus TCP line are to the requests sent on it: plain
// rules, fed the requests the link sends, the whole frames it receives and
// the waits that end without a reply, with the time given by the caller. No
// socket, no timer, no coroutine: the link asks them what goes out next and
// when a caller's request is over, and the property tests drive the same
// rules against a scripted controller.
//
// A controller answers in order: a request's answer (or refusal) comes
// before the answer of any later request; an answer it never sends is never
// sent later. It may send a copy of any frame it has sent on the connection,
// at any time after it and in any order; a new connection carries nothing of
// the old one.
//
// Every request carries an id of its own. A controller that sends each
// request's id back is told by it: a frame with another id belongs to
// another request and is dropped. The habit is learnt from the frames and
// learnt again whenever they show otherwise: two frames in a row with the id
// of the request in flight that answer it show the echo (a controller that
// answers one fixed id cannot meet two ids in a row), and so does the first
// such frame on a connection when its place shows it is the answer too; a frame with id 0, an
// id never sent, or the id of another request that it cannot answer counts
// against it, and three of them in a row show a line without ids. Until the
// echo is shown the line is served as one without ids.
//
// Without ids a frame is told by its bytes and its place. The connection
// keeps a mark of every distinct frame it has received, with whose answer it
// was taken for: a frame never received before cannot be a copy, so it is
// the answer of a request whose answer may still come (the requests sent
// since the last answer told apart); when only one of them could have sent
// it, it is that request's, and nothing sent before that request can send
// anything more. A block's own values are never in doubt: a frame that
// answers the caller's read and that only reads of the same registers could
// have sent, or that is like an answer taken for those very registers on the
// connection, is the block's value (at worst the one of the read before); it
// is taken, or said unchanged when it is the answer last taken. A frame like
// another request's answer, or like one that nothing explained, may be a
// copy of it, whatever its age: it is never taken as anyone's answer, and
// leaves the request's answer untold (unless it is byte for byte the
// request's last answer: then the block is said unchanged, nothing new to
// store). A request whose block was taken or said unchanged no longer counts
// among the answers owed: its own answer, should it still come, is the
// block's value too.
//
// A read whose first frame is like another block's answer, when nothing
// else owed could have sent it, is settled by the marker behind it: when
// the marker's answer is the next frame, every reply owed before the marker
// has come, and the frame held can only be a copy if the read's own answer
// was lost and a copy came in its place. On a line that has never shown a
// copy (a frame that nothing owed could send, or more than one frame for one
// read), it is taken: blocks of equal values (empty meter records, recipes
// alike) cost no new connection. Unless it is byte for byte the frame
// received just before it: a controller or gateway that loses an answer and
// sends its stale buffer again in its place sends exactly that. Then the
// read goes again behind the marker, whose answer is now the last frame, and
// the same bytes coming again are told as before. Once a copy was seen, such
// a frame is never taken, and the read is told on a new connection.
//
// A request that an answer still owed could be taken for goes out behind a
// marker: a request no caller sends, in a form whose answer this connection
// has never received (so its answer, when it comes, is new and tells that
// every request before it has sent all it will). A marker also goes behind
// an answer in doubt, so the wait ends when the marker's answer comes.
//
// When nothing can be told (a request's answer is untold, too many answers
// are owed, or the connection's marks grow too many) the caller's request
// gets nothing and the line asks for a new connection. A controller that
// has sent nothing since the oldest answer owed has no reply, never replies
// not told apart.
//
// A new connection takes nothing of the old one, for a gateway, or a
// controller whose stack keeps one queue, may hand the old connection's late
// replies and copies to the new one: ids are never used again, the id habit
// learnt stays (learnt again when frames show otherwise), and on a line
// whose echo is not shown the first request goes behind a marker: nothing
// received before the marker's answer is taken, and once it has come
// nothing of the old connection can come any more (the queue sends in
// order). Until then, or for a while where no marker is answered, the old
// connection's frames and the requests it still owed count on the new one
// (a frame like one of them, unless it is the block's own value, or one
// that only an old request could have sent, is nobody's answer; one in
// doubt only for them leaves the request untold without a new connection,
// which would carry them again).

#include "link/modbusframe.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QtGlobal>

#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

enum class IdHabit {
    unknown,
    echoed, // every reply carries its request's id
    none,   // 0 or a fixed id: the ids tell nothing
};

// How the last frame was judged.
enum class FrameJudgement {
    taken,       // the answer, refusal or echo of the caller's request
    held,        // like a frame received before, and could answer the caller's request: in doubt
    marker,      // the answer of the marker in flight
    late,        // the late answer of an earlier request
    other_id,    // on an echoing line, the reply of another request
    copy,        // like a frame received before: perhaps a copy, nobody's answer
    untold,      // new, but more than one request could have sent it
    unexplained, // new, and nothing owed could have sent it
    conflict,    // no longer made (kept for the trace's numbering)
    malformed,   // on an echoing line, the request's own id on a frame that does not answer it
};

// Where a caller's request stands.
enum class LineOutcome {
    waiting,   // under way
    taken,     // its answer (or a write's echo) is answer()
    refused,   // the controller's exception is answer()
    no_reply,  // nothing taken in time, and nothing came that could have answered it
    untold,    // frames came that could have answered it, but none can be told its own: nothing taken
    unchanged, // a frame equal to the answer (or refusal) last taken for the same request came:
               // answer() is that frame again, nothing new to store
};

// A frame the link sends next: its PDU (unit id on) and its transaction id.
struct LineSend {
    QByteArray pdu;
    quint16 id = 0;
    bool marker = false;
};

class TcpLineRules {
public:
    // Markers one caller's request sends before it at most; then it goes out
    // without one.
    static constexpr int kMarkersPerRequest = 3;
    // Markers behind a frame held alone at most, while those before go
    // unanswered: one of each function.
    static constexpr int kMarkersBehind = 5;
    // Times a read goes again when what came for it was the frame received
    // just before.
    static constexpr int kStaleResends = 2;
    // Requests whose answer may still come, beyond which the connection is
    // renewed.
    static constexpr size_t kMaxOwed = 1024;
    // Distinct frames a connection keeps a mark of, beyond which it is
    // renewed.
    static constexpr size_t kMaxFramesKept = 200000;
    // How long the old connection's frames and owed requests count on a new
    // one.
    static constexpr qint64 kOldRepliesMs = 20000;

    // A new connection at now_ms: nothing sent or received on it yet. The
    // answers last taken stay (they are the values stored), and so does the
    // id habit; the old connection's frames and owed requests count for a
    // while.
    void reset(qint64 now_ms = 0);
    // A link to another controller: nothing of this one counts there, but
    // ids go on where they were.
    void new_controller();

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
    // The frame taken for the caller's request (taken, refused, unchanged).
    const TcpFrame& answer() const { return answer_; }
    FrameJudgement judgement() const { return judgement_; }
    IdHabit habit() const { return habit_; }
    // A marker or the caller's request is on the line.
    bool awaiting() const { return phase_ != Phase::idle; }
    // Nothing more can be told apart on this connection: a new one is
    // needed. A request whose outcome is untold is told there when it goes
    // out first.
    bool wants_new_connection() const { return new_connection_; }
    // Requests on the list of those whose answer may still come (those said
    // taken or unchanged included, one per block).
    size_t owed_count() const { return owed_.size(); }
    // The old connection's frames and owed requests still count here.
    bool counts_old_connection() const { return old_until_ms_ >= 0; }
    // The line has sent a frame that only a copy (or a reply out of turn)
    // explains.
    bool copies_seen() const { return copies_seen_; }

private:
    enum class Phase { idle, markers_before, request, marker_behind };

    struct Sent {
        QByteArray pdu;
        quint16 id = 0;
        int form = -1; // a marker's form, -1 for a caller's request
        quint64 serial = 0;
        quint64 frames_before = 0; // frames received on the connection before it went out
        // Its block was taken or said unchanged: it no longer counts among
        // the answers owed, but its own answer may still come.
        bool said = false;
        // Sent on the connection before this one.
        bool old = false;
        // It stands for the reads of the same registers sent since this
        // serial too (0: only for itself).
        quint64 stands_from = 0;
    };

    std::optional<LineSend> toward_request();
    std::optional<LineSend> send(const QByteArray& pdu, int form);
    // skip_silent: none of the forms the controller leaves unanswered.
    std::optional<LineSend> send_marker(bool fresh_only, bool skip_silent = false);
    std::optional<LineSend> finish(const TcpFrame& frame, LineOutcome outcome, const QByteArray& sent);
    std::optional<LineSend> send_variant();
    TcpFrame as_answer(const TcpFrame& frame, const QByteArray& sent) const;
    std::optional<LineSend> give_up(LineOutcome outcome);
    std::optional<LineSend> request_over();
    std::optional<LineSend> judge_by_id(const TcpFrame& frame, bool fresh);
    std::optional<LineSend> judge_by_place(const TcpFrame& frame, bool fresh);
    std::optional<LineSend> from_owed(const TcpFrame& frame, size_t index);
    std::optional<LineSend> in_doubt(const TcpFrame& frame, bool old_only);
    std::optional<LineSend> own_value(const TcpFrame& frame);
    void note_lone_doubt(const TcpFrame& frame, bool first_doubt);
    bool answers_marker_behind_lone(const TcpFrame& frame) const;
    void weigh_sources(const TcpFrame& frame);
    void said_over();
    void set_owner(const TcpFrame& frame, const QByteArray& request);
    quint64 owner_of(const TcpFrame& frame) const;
    bool form_fresh(size_t form) const;
    bool function_silent(int fc) const;
    size_t fresh_answering_forms(int fc) const;
    bool presumed_silent(size_t form) const;
    void prepare_forms();
    void forget_old(qint64 now_ms);
    void first_marker_answered();
    void drop_old();
    void learn_habit(const TcpFrame& frame);
    bool keep_mark(const TcpFrame& frame);
    void settle_before(quint64 serial);
    void settle_for(size_t index);
    static quint64 earliest_of(const Sent& sent);
    bool owed_could_answer(const QByteArray& request) const;
    bool caller_request_in_flight() const;
    bool log_in_in_flight() const;
    quint16 next_id();

    IdHabit habit_ = IdHabit::unknown;
    int echo_streak_ = 0;
    int against_echo_ = 0;
    Phase phase_ = Phase::idle;
    LineOutcome outcome_ = LineOutcome::waiting;
    FrameJudgement judgement_ = FrameJudgement::untold;
    // The caller's request and its serial once sent; what is on the line now.
    QByteArray request_;
    quint64 request_serial_ = 0;
    // What goes out for it: the request, or a read of more registers from
    // the same start whose answer tells (variants_: those that told, by
    // request); how many of them it sent.
    QByteArray asked_;
    QHash<QByteArray, QByteArray> variants_;
    // The lengths (function code and count) a read of more registers told a
    // block with, by the request it was for: blocks of equal values would
    // answer one length alike.
    QHash<QByteArray, QByteArray> variant_lengths_;
    // The lengths tried, by the request last tried with each, and those the
    // caller's request tried.
    QHash<QByteArray, QByteArray> tried_lengths_;
    QSet<QByteArray> lengths_tried_now_;
    int variants_sent_ = 0;
    Sent in_flight_;
    int markers_for_request_ = 0;
    // Markers sent behind a frame held alone, for one request.
    int markers_behind_ = 0;
    // Frames that could have answered the caller's request but were in
    // doubt: one equal to its last answer taken, or any other.
    bool saw_last_answer_ = false;
    bool saw_doubt_ = false;
    // In doubt only for the old connection's frames or owed requests.
    bool saw_old_doubt_ = false;
    // The one frame that came for the read since it went out, in doubt only
    // because another block answered alike, and the frames received by then:
    // when the marker behind it answers next, on a line that has shown no
    // copy, nothing else can have sent it.
    std::optional<TcpFrame> lone_doubt_;
    quint64 lone_doubt_at_ = 0;
    // The frame held alone was the frame received just before it (a stale
    // buffer sent again explains it): the read goes again behind the marker
    // instead, stale_resends_ times so far for the caller's request.
    bool lone_was_last_frame_ = false;
    int stale_resends_ = 0;
    // The last two frames received on the connection.
    QByteArray last_frame_;
    QByteArray frame_before_;
    // A frame came that only a copy (or a reply out of turn) explains: the
    // line copies, and equal answers of different blocks are told by
    // markers no more (a copy may come at any age, on any connection).
    bool copies_seen_ = false;
    // The last frame is like one of the old connection's only.
    bool old_only_ = false;
    TcpFrame answer_;
    // The requests whose answer may still come, oldest first.
    std::deque<Sent> owed_;
    // The requests sent lately, for their ids.
    std::deque<Sent> sent_ids_;
    // A mark of every distinct frame received on the connection, with the
    // request whose answer it was taken for (a mark of its PDU; 0: none, 1:
    // more than one); those of the connection before, for a while, and the
    // request each frame like one of them only was held for.
    std::unordered_map<quint64, quint64> marks_;
    std::unordered_map<quint64, quint64> old_marks_;
    std::unordered_map<quint64, quint64> held_while_old_;
    qint64 old_until_ms_ = -1;
    std::vector<bool> old_form_spent_;
    // On a new connection of a line whose echo is not shown: nothing is
    // taken before a marker's answer.
    bool first_marker_due_ = false;
    // The marker forms whose answer has come on this connection (a new one
    // can no longer be told from a copy), and those the controller answered
    // or let time out.
    std::vector<bool> form_spent_;
    std::vector<bool> form_answered_;
    std::vector<bool> form_silent_;
    size_t next_form_ = 0;
    quint64 serials_ = 0;
    // The last id sent: ids are never used again across the program's
    // connections.
    quint16 last_id_ = 0;
    quint64 frames_received_ = 0;
    bool new_connection_ = false;
    // The answer last taken for each request, kept across connections.
    QHash<QByteArray, QByteArray> last_answer_;
};

// The frame could be the answer, refusal or echo of the request (its PDU).
bool frame_fits_request(const TcpFrame& frame, const QByteArray& request);
