#pragma once
// A controller on a Modbus TCP line, scripted from a seed: it answers the
// requests in the order they came, each answer (and any copy of it) before
// what it sends for a later request, with the habits of the schedule: the
// ids it sends back, answers late, lost, repeated at once or later, refused,
// split in pieces, behind stray bytes or a junk header, markers refused or
// ignored. Every frame it sends is written down with the request it was made
// for, so a test can judge what the link takes. It builds its frames itself:
// nothing of the link's framing is used here.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <map>
#include <random>
#include <vector>

namespace schedules {

enum class IdHabit { echo, zero, fixed };

// How a block's values go from read to read when they follow a pattern
// rather than chance: back and forth between two values, two reads of each,
// round five values, a step up every fifty reads, or never changing.
enum class Values { by_chance, flicker, pairs, cycle, step, steady };

struct Habits {
    IdHabit ids = IdHabit::echo;
    int fixed_id = 1;
    // Replies after the log-in that are late by stall_ms, however many.
    int stall_replies = 0;
    int stall_ms = 0;
    // Chances in a thousand, per answer.
    int late_permille = 0;
    int lost_permille = 0;
    int repeat_permille = 0;
    int refuse_permille = 0;
    int split_permille = 0;
    int junk_permille = 0;
    // A late answer comes this much after its time (milliseconds).
    int late_min_ms = 1700;
    int late_max_ms = 8000;
    // Of repeated answers, those whose copy comes later rather than at once,
    // how much later, and those of them that come out of order (later frames
    // do not wait behind them).
    int repeat_later_permille = 500;
    int repeat_min_ms = 10;
    int repeat_max_ms = 2500;
    int repeat_out_of_order_permille = 0;
    // Every answer sent twice or more: the copy right behind it, or
    // repeat_max_ms later (always, not by chance).
    bool repeat_every_answer = false;
    // One of the answers after the log-in (counted from 1) goes behind four
    // 0x00 bytes; 0: none.
    int zeros_before_answer = 0;
    // After this many answers following the log-in the controller sends
    // nothing more until the faults stop; 0: never.
    int silent_after = 0;
    // Every answer at least this late.
    int delay_ms = 2;
    // Requests no block is read with, form by form (bit i: the i-th of the
    // input-register reads from 0 with counts 1, 3, 5, 7, then codes 7, 11,
    // 24, 43): refused (exception 02), or left unanswered.
    int refuse_forms = 0;
    int ignore_forms = 0;
    // Block values change between reads, per answer (0: never).
    int change_permille = 100;
    // The caller reads the 40 meter blocks, of one shape, in turn every
    // 120 ms, as a gateway's meters are read; meters_equal: all holding the
    // same values.
    bool meters = false;
    bool meters_equal = false;
    // The meters read as records (function 12, count 1, the start their
    // number), whose read has no wider form.
    bool meter_records = false;
    // The values of the twin blocks hold, from their seventh byte on, a
    // header that fits their own reply, its frame running past the reply's
    // end.
    bool header_in_values = false;
    // The blocks' values follow a pattern (change_permille then does not
    // count).
    Values values = Values::by_chance;
    // A gateway that keeps one queue: what the old connection had still to
    // receive comes on the new one, in order and late, with copies of it.
    bool gateway = false;
    // Of lost answers, those with the frame the controller sent last sent
    // again in their place (a stack re-sending its stale buffer).
    int stale_permille = 0;

    // No fault at all: every answer at once, whole and alone.
    bool honest() const;
    QString describe() const;
};

// A piece of bytes on the line: when it arrives at the link.
struct Piece {
    qint64 at_ms = 0;
    QByteArray bytes;
    // The last piece of a whole frame: the frame's request and whether it is
    // a copy (request 0: stray bytes).
    quint64 request = 0;
    bool copy = false;
    bool ends_frame = true;
};

// A whole frame the controller sent, the request it was made for (its
// number among the requests received, from 1) and whether it is a copy.
struct SentFrame {
    QByteArray bytes;
    quint64 request = 0;
    bool copy = false;
};

// What the controller made of one request.
struct Received {
    QByteArray pdu;
    quint16 id = 0;
    QByteArray answer_pdu; // empty when it answers nothing
    bool refused = false;
    bool lost = false;
};

class ScriptedController {
public:
    ScriptedController(const Habits& habits, std::uint32_t seed);

    // A request arrives at now_ms (its PDU, unit id on, and its id).
    // Returns its number, from 1.
    quint64 receive(const QByteArray& pdu, quint16 id, qint64 now_ms);
    // The faults stop: from now on every answer comes at once, whole and
    // alone; the habits of ids and markers stay.
    void heal();
    // A new connection: nothing sent on the old one arrives.
    void drop_connection();

    // Pieces due by now_ms, in order, taken off the line.
    std::vector<Piece> due(qint64 now_ms);
    // Pieces still to come.
    bool quiet() const { return line_.empty(); }
    // It has gone silent (and the faults go on).
    bool silent() const
    {
        return !healed_ && habits_.silent_after > 0 && answers_after_log_in_ >= habits_.silent_after;
    }
    // When the next piece is due, or -1.
    qint64 next_due() const;
    const Received& request(quint64 n) const { return received_.at(n - 1); }
    quint64 requests_received() const { return received_.size(); }
    const QStringList& log() const { return log_; }

private:
    QByteArray answer_to(const QByteArray& pdu, bool* refused);
    QByteArray block_bytes(int fc, int address, int count);
    QByteArray frame_bytes(quint16 id, const QByteArray& pdu) const;
    void emit_frame(const QByteArray& frame, quint64 request, bool copy, qint64 at_ms);
    void emit_junk(qint64 at_ms);
    // Where a piece due at at_ms goes among those still to come.
    std::deque<Piece>::iterator place(qint64 at_ms);
    // A copy that later frames do not wait for, among the pieces by its time.
    void emit_out_of_order(const QByteArray& frame, quint64 request, qint64 at_ms);
    bool chance(int permille);
    int between(int low, int high);

    Habits habits_;
    std::mt19937 random_;
    std::vector<Received> received_;
    std::deque<Piece> line_;
    qint64 last_out_ms_ = 0;
    int replies_after_log_in_ = 0;
    int answers_after_log_in_ = 0;
    // The last piece taken off the line left a frame half sent.
    bool mid_frame_ = false;
    bool healed_ = false;
    // Each block's version: its values change when it moves on; and how many
    // times each was read.
    std::map<int, int> versions_;
    std::map<int, int> reads_;
    // The last answer sent (the junk copy under another protocol is made of it).
    QByteArray last_frame_;
    quint64 last_frame_request_ = 0;
    QStringList log_;
};

} // namespace schedules
