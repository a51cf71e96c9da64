#include "tests/link/tcp_schedules/schedulerun.h"

#include "link/modbusframe.h"
#include "link/tcplinerules.h"
#include "tests/link/framebytes.h"

#include <QStringList>

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <set>

namespace schedules {

namespace {

// The link's reply wait: the default time-out of three 400 ms ticks, ended
// on the tick after it.
constexpr qint64 kReplyWaitMs = 1600;
constexpr int kLogInAttempts = 3;
constexpr int kConnections = 8;
// Once the faults stop, the poll goes on until the last late frame has come,
// and this many rounds after it; every block must be read in the last.
constexpr int kCleanRounds = 2;
constexpr int kMaxRoundsAfterHeal = 400;
constexpr int kMeters = 40;
constexpr qint64 kMeterPeriodMs = 120;

// What the caller reads and writes: blocks of one size and function side by
// side (two of them holding the same values), the analogue inputs read from
// register 0 with function 4 as the markers are, bit maps, a meter record,
// single writes.
const QByteArray kLogIn = bytes_of({1, 17, 0x12, 0x34, 0, 0, 0, 0, 0, 0});
QList<QByteArray> blocks()
{
    return {bytes_of({1, 3, 0, 100, 0, 11}),  bytes_of({1, 3, 0, 200, 0, 11}),     bytes_of({1, 3, 2, 0xBC, 0, 14}),
            bytes_of({1, 3, 3, 0x20, 0, 22}), bytes_of({1, 4, 0, 0, 0, 12}),       bytes_of({1, 1, 0, 0, 0, 32}),
            bytes_of({1, 12, 0, 5, 0, 1}),    bytes_of({1, 3, 0x4E, 0x20, 0, 64}), bytes_of({1, 3, 0x4E, 0x60, 0, 64})};
}
// A gateway's meters: 40 blocks of one shape, or 40 records.
QList<QByteArray> meter_blocks(bool records)
{
    QList<QByteArray> out;
    for (int i = 0; i < kMeters; ++i)
        out.append(records ? bytes_of({1, 12, 0, 64 + i, 0, 1}) : bytes_of({1, 3, 0x10 + i / 16, (i % 16) * 16, 0, 11}));
    return out;
}
QList<QByteArray> writes()
{
    return {bytes_of({1, 6, 0, 100, 0, 7}), bytes_of({1, 6, 0, 200, 0, 9}), bytes_of({1, 5, 0, 13, 0xFF, 0})};
}

QString hex(const QByteArray& b)
{
    return QString::fromLatin1(b.toHex(' '));
}

// What the controller's answer to source says of the read request: a read's
// answer is its block's values, so the answer of an earlier read of the same
// registers holds them too (at worst those of the read before), and so does
// that of a read of more registers from the same start (function 3 or 4),
// cut to the request's. Nothing for other requests, or a refusal of more.
std::optional<QByteArray> read_answer(const Received& source, const QByteArray& request)
{
    const int fc = static_cast<quint8>(request.at(1));
    const bool read = fc != 5 && fc != 6 && fc != 15 && fc != 16 && fc != 17;
    if (!read || source.pdu.size() < 6 || request.size() < 6)
        return std::nullopt;
    if (source.pdu == request)
        return source.answer_pdu;
    const int count = (static_cast<quint8>(request.at(4)) << 8) | static_cast<quint8>(request.at(5));
    const int more = (static_cast<quint8>(source.pdu.at(4)) << 8) | static_cast<quint8>(source.pdu.at(5));
    if ((fc != 3 && fc != 4) || source.pdu.left(4) != request.left(4) || more <= count || source.refused ||
        source.answer_pdu.size() < 3 + 2 * more)
        return std::nullopt;
    return source.answer_pdu.left(2) + QByteArray(1, static_cast<char>(2 * count)) +
           source.answer_pdu.mid(3, 2 * count);
}

class Run {
public:
    Run(const Habits& habits, std::uint32_t seed) : habits_(habits), controller_(habits, seed), random_(seed ^ 0x5EED)
    {
    }

    RunResult go(int caller_requests);

private:
    // One caller's request, from its first send to its outcome.
    LineOutcome ask(const QByteArray& request);
    void transmit(const LineSend& send);
    // Hands what is due by now to the framer and the rules, and sends what
    // they send.
    void deliver();
    // Takes the whole frames found so far to the rules, as the link does;
    // more_may_come false once a reply's wait is over.
    void take_frames(bool more_may_come);
    void idle_until(qint64 until_ms);
    bool log_in();
    void new_connection();
    // New connections until one logs in.
    void reconnect();
    void judge(const QByteArray& request, LineOutcome outcome);
    // A request of the caller, judged; a new connection when the rules ask.
    LineOutcome one(const QByteArray& request);
    // The block was read: its answer taken, or its last answer confirmed
    // while it still holds it.
    bool read_again(LineOutcome outcome) const;
    void fail(const QString& what);
    void weigh_unchanged();
    void note(const QString& line) { trace_ << QStringLiteral("%1 ms: %2").arg(now_).arg(line); }
    // Every block has been read once.
    bool filled() const;
    // On an honest line: no new connection once every block was read, a few
    // at most before, and the requests owed do not pile up.
    void weigh_cost(const QByteArray& request, LineOutcome outcome);

    Habits habits_;
    ScriptedController controller_;
    std::mt19937 random_;
    TcpLineRules rules_;
    TcpFramer framer_;
    qint64 now_ = 0;
    qint64 deadline_ = -1;
    // The controller's number of the caller's request sent, and the source of
    // the frame the rules took or held.
    quint64 request_number_ = 0;
    quint64 taken_source_ = 0;
    // The request the last frame held in doubt was made for.
    quint64 held_source_ = 0;
    // Whole frames the framer found during the caller's request.
    int frames_in_ask_ = 0;
    // Whole frames that came, in the order of the line, not yet found by the
    // framer.
    std::deque<SentFrame> arrived_;
    QByteArray pending_frame_;
    // The answer last taken for each request, or told as its late answer, as
    // this judge saw it by the controller's record.
    std::map<QByteArray, QByteArray> last_take_;
    // The caller's request under way, and whether an "unchanged" said for it
    // was, when it was said, like its last answer taken or told late.
    QByteArray asking_;
    std::optional<bool> unchanged_ok_;
    RunResult result_;
    QStringList trace_;
    // The blocks read (taken) once, of how many; the new connections made,
    // and those once every block was read.
    std::map<QByteArray, bool> read_once_;
    int blocks_to_fill_ = 0;
    int renewals_ = 0;
    int renewals_after_fill_ = 0;
};

// New connections an honest line may cost before every block was read once,
// and requests owed beyond three per block (its last read; one whose answer
// was like another block's, and the read of more registers that told it):
// the markers the controller never answers.
constexpr int kRenewalsAtFirstFill = 3;
constexpr size_t kOwedBeyondBlocks = 72;

void Run::weigh_cost(const QByteArray& request, LineOutcome outcome)
{
    if (outcome == LineOutcome::taken && static_cast<quint8>(request.at(1)) != 17)
        read_once_[request] = true;
    if (!habits_.honest())
        return;
    if (renewals_after_fill_ > 0)
        fail(QStringLiteral("an honest line was given a new connection after every block was read"));
    else if (renewals_ > kRenewalsAtFirstFill)
        fail(QStringLiteral("an honest line cost %1 new connections before every block was read").arg(renewals_));
    else if (rules_.owed_count() > 3 * static_cast<size_t>(blocks_to_fill_) + writes().size() + kOwedBeyondBlocks)
        fail(QStringLiteral("an honest line has %1 requests owed").arg(rules_.owed_count()));
}

// An "unchanged" is weighed when it is said: answers told late afterwards do
// not count for it.
void Run::weigh_unchanged()
{
    if (asking_.isEmpty() || unchanged_ok_ || rules_.outcome() != LineOutcome::unchanged)
        return;
    const auto last = last_take_.find(asking_);
    unchanged_ok_ = last != last_take_.end() && last->second == rules_.answer().pdu;
    // Or an answer the controller made for a read of the same registers: a
    // block's own earlier value (of blocks of equal values, which one's frame
    // it was cannot be told by this judge either).
    for (quint64 n = controller_.requests_received(); n > 0 && !*unchanged_ok_; --n)
        unchanged_ok_ = !controller_.request(n).lost &&
                        read_answer(controller_.request(n), asking_) == rules_.answer().pdu;
}

void Run::fail(const QString& what)
{
    if (!result_.ok)
        return;
    result_.ok = false;
    result_.finding = what;
}

void Run::transmit(const LineSend& send)
{
    framer_.expect(send.pdu, send.id);
    const quint64 n = controller_.receive(send.pdu, send.id, now_);
    if (!send.marker)
        request_number_ = n;
    deadline_ = now_ + kReplyWaitMs;
    note(QStringLiteral("sent %1 %2 id %3 (request %4)")
             .arg(send.marker ? QStringLiteral("marker") : QStringLiteral("request"))
             .arg(hex(send.pdu))
             .arg(send.id)
             .arg(n));
}

void Run::deliver()
{
    for (const Piece& piece : controller_.due(now_)) {
        framer_.append(piece.bytes);
        if (piece.request != 0) {
            // The frame's bytes: its pieces since the last whole frame.
            pending_frame_ += piece.bytes;
            if (piece.ends_frame) {
                arrived_.push_back({pending_frame_, piece.request, piece.copy});
                pending_frame_.clear();
            }
        }
        take_frames(true);
    }
}

void Run::take_frames(bool more_may_come)
{
    for (;;) {
        QByteArray skipped;
        const std::optional<TcpFrame> frame = framer_.next(&skipped, more_may_come);
        if (!frame)
            break;
        // The frame the controller sent, found in the order of the line;
        // one made of junk and pieces of frames has none.
        const QByteArray bytes = frame->bytes();
        const auto found = std::find_if(arrived_.begin(), arrived_.end(),
                                        [&bytes](const SentFrame& f) { return f.bytes == bytes; });
        SentFrame source;
        if (found != arrived_.end()) {
            source = *found;
            arrived_.erase(arrived_.begin(), found + 1);
        }
        ++frames_in_ask_;
        std::optional<LineSend> step = rules_.frame(*frame, now_);
        weigh_unchanged();
        const FrameJudgement j = rules_.judgement();
        note(QStringLiteral("frame %1%2 %3: judged %4")
                 .arg(source.request ? QStringLiteral("of request %1").arg(source.request)
                                     : QStringLiteral("made of junk"))
                 .arg(source.copy ? QStringLiteral(" (copy)") : QString())
                 .arg(hex(frame->pdu.left(8)))
                 .arg(static_cast<int>(j)));
        // What the rules take is, from then on, the request's last answer
        // (judge() weighs whether it was its own).
        // A frame held in doubt is taken when the marker behind it answers
        // next: the take is the held frame's.
        const LineOutcome now_outcome = rules_.outcome();
        const bool taken_on_marker = j == FrameJudgement::marker &&
                                     (now_outcome == LineOutcome::taken || now_outcome == LineOutcome::refused);
        if (j == FrameJudgement::held)
            held_source_ = source.request;
        if (j == FrameJudgement::taken || taken_on_marker) {
            taken_source_ = taken_on_marker ? held_source_ : source.request;
            const LineOutcome outcome = rules_.outcome();
            if (outcome == LineOutcome::taken || outcome == LineOutcome::refused)
                last_take_[asking_] = rules_.answer().pdu;
        }
        // A late answer is what the controller answered its request: a
        // frame like it may later say that request unchanged.
        if (j == FrameJudgement::late && source.request) {
            const Received& made_for = controller_.request(source.request);
            if (static_cast<quint8>(made_for.pdu.at(1)) != 17)
                last_take_[made_for.pdu] = made_for.answer_pdu;
        }
        if (step)
            transmit(*step);
    }
}

LineOutcome Run::ask(const QByteArray& request)
{
    request_number_ = 0;
    taken_source_ = 0;
    held_source_ = 0;
    frames_in_ask_ = 0;
    note(QStringLiteral("caller asks %1").arg(hex(request)));
    asking_ = request;
    unchanged_ok_.reset();
    std::optional<LineSend> step = rules_.begin(request, now_);
    if (step)
        transmit(*step);
    while (rules_.outcome() == LineOutcome::waiting && result_.ok) {
        const qint64 due = controller_.next_due();
        if (due >= 0 && due <= deadline_) {
            now_ = std::max(now_, due);
            deliver();
            continue;
        }
        now_ = std::max(now_, deadline_);
        note(QStringLiteral("wait ends"));
        // A frame held back for bytes that did not come stands now and is
        // weighed first: it may answer, or send something new.
        const qint64 wait_deadline = deadline_;
        take_frames(false);
        if (rules_.outcome() != LineOutcome::waiting || deadline_ != wait_deadline)
            continue;
        step = rules_.timed_out(now_);
        weigh_unchanged();
        if (step)
            transmit(*step);
    }
    note(QStringLiteral("outcome %1").arg(static_cast<int>(rules_.outcome())));
    return rules_.outcome();
}

void Run::idle_until(qint64 until_ms)
{
    for (qint64 due = controller_.next_due(); due >= 0 && due <= until_ms && result_.ok; due = controller_.next_due()) {
        now_ = std::max(now_, due);
        deliver();
    }
    now_ = std::max(now_, until_ms);
}

void Run::judge(const QByteArray& request, LineOutcome outcome)
{
    if (outcome == LineOutcome::unchanged) {
        // Nothing stored: only a frame like the last one taken for the same
        // request may say so.
        if (!unchanged_ok_.value_or(false))
            fail(QStringLiteral("request %1 (%2) was said unchanged with %3, not its last answer taken")
                     .arg(request_number_)
                     .arg(hex(request))
                     .arg(hex(rules_.answer().pdu)));
        return;
    }
    if (outcome != LineOutcome::taken && outcome != LineOutcome::refused)
        return;
    const Received& source = controller_.request(taken_source_ ? taken_source_ : 1);
    const bool log_in = static_cast<quint8>(request.at(1)) == 17;
    const std::optional<QByteArray> expected = read_answer(source, request);
    const bool own = log_in ? static_cast<quint8>(source.pdu.at(1)) == 17
                            : taken_source_ == request_number_ || expected.has_value();
    if (taken_source_ == 0 || !own)
        fail(QStringLiteral("a frame made for request %1 (%2) was taken for request %3 (%4)")
                 .arg(taken_source_)
                 .arg(taken_source_ ? hex(source.pdu) : QStringLiteral("none: junk"))
                 .arg(request_number_)
                 .arg(hex(request)));
    else if (rules_.answer().pdu != expected.value_or(source.answer_pdu))
        fail(QStringLiteral("the frame taken for request %1 is not its answer").arg(request_number_));
}

bool Run::read_again(LineOutcome outcome) const
{
    if (outcome == LineOutcome::taken)
        return true;
    return outcome == LineOutcome::unchanged && request_number_ != 0 &&
           (controller_.request(request_number_).pdu == asking_
                ? controller_.request(request_number_).answer_pdu
                : read_answer(controller_.request(request_number_), asking_)) == rules_.answer().pdu;
}

LineOutcome Run::one(const QByteArray& request)
{
    if (!result_.ok)
        return LineOutcome::no_reply;
    LineOutcome outcome = ask(request);
    ++result_.requests;
    judge(request, outcome);
    weigh_cost(request, outcome);
    // A controller that sends nothing has no reply.
    if (outcome == LineOutcome::untold && controller_.silent() && frames_in_ask_ == 0)
        fail(QStringLiteral("request %1 (%2): a silent controller's replies said not told apart")
                 .arg(request_number_)
                 .arg(hex(request)));
    if (outcome == LineOutcome::taken)
        ++result_.taken;
    if (rules_.wants_new_connection()) {
        reconnect();
        // Nothing could be told: the request goes first on the new
        // connection, where nothing of the old one can come.
        if (outcome == LineOutcome::untold && result_.ok) {
            outcome = ask(request);
            ++result_.requests;
            judge(request, outcome);
            weigh_cost(request, outcome);
            if (outcome == LineOutcome::taken)
                ++result_.taken;
        }
    }
    return outcome;
}

void Run::new_connection()
{
    note(QStringLiteral("new connection"));
    ++renewals_;
    if (filled())
        ++renewals_after_fill_;
    controller_.drop_connection();
    rules_.reset(now_);
    framer_.clear();
    // Through a gateway the old connection's frames still come.
    if (!habits_.gateway)
        arrived_.clear();
    pending_frame_.clear();
}

bool Run::filled() const
{
    return static_cast<int>(read_once_.size()) == blocks_to_fill_;
}

void Run::reconnect()
{
    // A controller that never logs in is healed in the end.
    for (int connections = 1; result_.ok; ++connections) {
        if (connections >= kConnections)
            controller_.heal();
        new_connection();
        if (log_in())
            return;
    }
}

bool Run::log_in()
{
    for (int attempt = 0; attempt < kLogInAttempts && result_.ok; ++attempt) {
        const LineOutcome outcome = ask(kLogIn);
        judge(kLogIn, outcome);
        if (outcome == LineOutcome::taken)
            return true;
    }
    return false;
}

RunResult Run::go(int caller_requests)
{
    const QList<QByteArray> reads = habits_.meters ? meter_blocks(habits_.meter_records) + blocks() : blocks();
    const QList<QByteArray> edits = writes();
    blocks_to_fill_ = static_cast<int>(reads.size());
    if (!log_in())
        reconnect();
    int next_meter = 0;
    for (int i = 0; i < caller_requests && result_.ok; ++i) {
        const bool write = std::uniform_int_distribution<int>(0, 9)(random_) == 0;
        if (habits_.meters && !write) {
            one(reads.at(next_meter++ % kMeters));
            idle_until(now_ + kMeterPeriodMs);
            continue;
        }
        const QList<QByteArray>& from = write ? edits : reads;
        one(from.at(std::uniform_int_distribution<int>(0, static_cast<int>(from.size()) - 1)(random_)));
        const int gap = std::uniform_int_distribution<int>(0, 19)(random_) == 0
                            ? std::uniform_int_distribution<int>(1000, 6000)(random_)
                            : std::uniform_int_distribution<int>(0, 150)(random_);
        idle_until(now_ + gap);
    }
    // The faults stop and the poll goes on: once the last late frame has
    // come, every block is read in the rounds that follow.
    controller_.heal();
    const qint64 gap = habits_.meters ? kMeterPeriodMs : 100;
    // Once the line has shown a copy, records (whose read has no wider form)
    // that answer like another are each told on a new connection of their
    // own, and the rounds never stop renewing: there every block must be read
    // in some round begun with nothing more to come.
    std::optional<std::set<QByteArray>> not_yet_read;
    for (int round = 0, clean = 0; clean < kCleanRounds && result_.ok; ++round) {
        if (round >= kMaxRoundsAfterHeal) {
            if (not_yet_read)
                fail(QStringLiteral("once the faults stopped, %1 was not read again in %2 rounds")
                         .arg(hex(*not_yet_read->begin()))
                         .arg(round));
            else
                fail(QStringLiteral("late frames still coming %1 rounds after the faults stopped").arg(round));
            break;
        }
        // A round is clean when it begins with nothing more to come, the old
        // connection's frames no longer counting, and it needs no new
        // connection; in the last clean rounds every block must be read.
        const bool quiet = controller_.quiet() && !rules_.counts_old_connection();
        if (rules_.copies_seen() && habits_.meter_records && quiet && !not_yet_read)
            not_yet_read.emplace(reads.begin(), reads.end());
        const int renewals = renewals_;
        QStringList unread;
        for (const QByteArray& block : reads) {
            const LineOutcome outcome = one(block);
            if (!read_again(outcome))
                unread << QStringLiteral("%1 (outcome %2)").arg(hex(block)).arg(static_cast<int>(outcome));
            else if (not_yet_read)
                not_yet_read->erase(block);
            idle_until(now_ + gap);
        }
        if (not_yet_read) {
            if (not_yet_read->empty())
                break;
            continue;
        }
        clean = quiet && renewals_ == renewals ? clean + 1 : 0;
        if (clean == kCleanRounds && !unread.isEmpty())
            fail(QStringLiteral("once the faults stopped, %1 was not read again").arg(unread.join(QStringLiteral(", "))));
    }
    if (!result_.ok)
        result_.finding +=
            QStringLiteral("\ncontroller: %1\n--- controller\n%2\n--- link\n%3")
                .arg(habits_.describe(), controller_.log().join(QLatin1Char('\n')), trace_.join(QLatin1Char('\n')));
    return result_;
}

int pick(std::mt19937& r, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(r);
}

// A fault is absent from a third of the schedules.
int sometimes(std::mt19937& r, int high)
{
    return pick(r, 0, 2) == 0 ? 0 : pick(r, 0, high);
}

} // namespace

Habits habits_for_seed(std::uint32_t seed)
{
    std::mt19937 r(seed);
    Habits h;
    const int ids = pick(r, 0, 9);
    h.ids = ids < 4 ? IdHabit::echo : ids < 8 ? IdHabit::zero : IdHabit::fixed;
    const int fixed[] = {1, 2, 3, 7, 0x1234};
    h.fixed_id = fixed[pick(r, 0, 4)];
    if (pick(r, 0, 3) == 0) {
        h.stall_replies = pick(r, 1, 6);
        h.stall_ms = pick(r, 1700, 6000);
    }
    h.late_permille = sometimes(r, 200);
    h.lost_permille = sometimes(r, 100);
    h.repeat_permille = sometimes(r, 500);
    h.refuse_permille = sometimes(r, 100);
    h.split_permille = sometimes(r, 300);
    h.junk_permille = sometimes(r, 150);
    h.late_min_ms = pick(r, 1600, 3000);
    h.late_max_ms = pick(r, h.late_min_ms, 9000);
    h.repeat_later_permille = pick(r, 0, 1000);
    h.repeat_max_ms = pick(r, 0, 1) == 0 ? pick(r, 10, 3000) : pick(r, 10, 15000);
    h.repeat_out_of_order_permille = sometimes(r, 1000);
    h.repeat_every_answer = pick(r, 0, 9) == 0;
    h.zeros_before_answer = pick(r, 0, 5) == 0 ? pick(r, 1, 8) : 0;
    h.silent_after = pick(r, 0, 9) == 0 ? pick(r, 1, 60) : 0;
    h.delay_ms = pick(r, 0, 4) == 0 ? pick(r, 300, 1500) : pick(r, 0, 50);
    h.refuse_forms = pick(r, 0, 3) == 0 ? pick(r, 0, 255) : 0;
    h.ignore_forms = (pick(r, 0, 3) == 0 ? pick(r, 0, 255) : 0) & ~h.refuse_forms;
    h.change_permille = pick(r, 0, 2) == 0 ? 0 : pick(r, 0, 500);
    h.meters = pick(r, 0, 5) == 0;
    h.meters_equal = h.meters && pick(r, 0, 1) == 0;
    // Drawn last: the habits drawn before stay those of their seeds.
    h.header_in_values = pick(r, 0, 4) == 0;
    if (pick(r, 0, 3) == 0)
        h.values = static_cast<Values>(pick(r, 1, 5));
    h.gateway = pick(r, 0, 5) == 0;
    // A fifth of the schedules are honest lines, whose cost is weighed too.
    if (pick(r, 0, 4) == 0) {
        h.stall_replies = 0;
        h.late_permille = h.lost_permille = h.repeat_permille = h.refuse_permille = 0;
        h.split_permille = h.junk_permille = 0;
        h.repeat_every_answer = false;
        h.zeros_before_answer = h.silent_after = 0;
        h.delay_ms = std::min(h.delay_ms, 50);
    }
    // Drawn after the rest, so the habits above stay those of their seeds:
    // lost answers with the last frame sent again in their place.
    h.stale_permille = h.lost_permille > 0 && pick(r, 0, 2) == 0 ? pick(r, 100, 1000) : 0;
    return h;
}

RunResult run_schedule(const Habits& habits, std::uint32_t seed, int caller_requests)
{
    if (habits.meters)
        caller_requests = std::max(caller_requests, 3 * kMeters);
    return Run(habits, seed).go(caller_requests);
}

} // namespace schedules
