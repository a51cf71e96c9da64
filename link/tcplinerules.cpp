#include "link/tcplinerules.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

constexpr quint8 kUnitId = 1;
constexpr int kLogInFunction = 17;
constexpr int kMarkerReadFunction = 4;

// The markers: reads of the first input registers in odd counts (no block of
// the controller is read with one: its analogue inputs take 8 or 12, its
// outputs 2), each count an answer of its own length, then read-only
// function codes that no request of the program uses, so that their answer,
// or their refusal, is theirs alone.
constexpr int kMarkerCounts = 63; // 1, 3, ... 125
constexpr quint8 kMarkerCodes[] = {7, 11, 24, 43};
constexpr size_t kMarkerForms = kMarkerCounts + std::size(kMarkerCodes);

// Frames against the echo in a row, beyond which the line has no ids; frames
// with the id in flight in a row, from which the line echoes.
constexpr int kAgainstEcho = 3;
constexpr int kForEcho = 2;
constexpr size_t kMaxSentIds = 256;

// The owner of a frame's mark: nobody's answer, or more than one request's.
constexpr quint64 kNobody = 0;
constexpr quint64 kMany = 1;
// Received on this connection while like a frame of the old one only: whose
// it is is told once the old connection's frames no longer count.
constexpr quint64 kOldOnly = 2;

int function_of(const QByteArray& pdu)
{
    return pdu.size() > 1 ? static_cast<quint8>(pdu.at(1)) : -1;
}

bool marker_code(int function_code)
{
    return std::find(std::begin(kMarkerCodes), std::end(kMarkerCodes), function_code) != std::end(kMarkerCodes);
}

bool write_code(int function_code)
{
    return function_code == 5 || function_code == 6 || function_code == 15 || function_code == 16;
}

int marker_function(size_t form)
{
    return form < kMarkerCounts ? kMarkerReadFunction : kMarkerCodes[form - kMarkerCounts];
}

QByteArray marker_pdu(size_t form)
{
    const bool read = form < kMarkerCounts;
    const char bytes[] = {static_cast<char>(kUnitId),
                          static_cast<char>(marker_function(form)),
                          0,
                          0,
                          0,
                          static_cast<char>(read ? 2 * form + 1 : 1)};
    return QByteArray(bytes, sizeof bytes);
}

// The marker forms a frame could answer: a read's answer its count's form, a
// refusal of the reads every read form.
void forms_answered_by(const TcpFrame& frame, std::vector<bool>& spent)
{
    const int fc = frame.function_code() & 0x7F;
    if (fc == kMarkerReadFunction) {
        if (frame.is_exception()) {
            std::fill(spent.begin(), spent.begin() + kMarkerCounts, true);
            return;
        }
        const int count = frame.third_byte() / 2;
        if (frame.third_byte() % 2 == 0 && count % 2 == 1 && count / 2 < kMarkerCounts)
            spent[static_cast<size_t>(count / 2)] = true;
        return;
    }
    for (size_t i = 0; i < std::size(kMarkerCodes); ++i)
        if (kMarkerCodes[i] == fc)
            spent[kMarkerCounts + i] = true;
}

// A mark of a frame's bytes (FNV-1a, 64 bits). Two frames with one mark are
// taken as alike: the rules then take neither, never a wrong one.
quint64 mark_of(const QByteArray& pdu)
{
    quint64 h = 14695981039346656037ULL;
    for (const char c : pdu) {
        h ^= static_cast<quint8>(c);
        h *= 1099511628211ULL;
    }
    return h;
}

quint64 request_key(const QByteArray& request)
{
    return std::max<quint64>(mark_of(request), kOldOnly + 1);
}

// A read (of registers, bits or a record), whose answers are the values it
// reads: no write, no log-in, no marker.
bool read_code(int function_code)
{
    return function_code > 0 && function_code < 0x80 && !write_code(function_code) &&
           function_code != kLogInFunction && !marker_code(function_code);
}

// The read of the same registers and extra more from the same start (function
// 3 or 4), never a marker's form; empty when there is none.
QByteArray variant_of(const QByteArray& request, int extra)
{
    const int fc = function_of(request);
    if ((fc != 3 && fc != 4) || request.size() < 6)
        return {};
    const int start = (static_cast<quint8>(request.at(2)) << 8) | static_cast<quint8>(request.at(3));
    const int count = ((static_cast<quint8>(request.at(4)) << 8) | static_cast<quint8>(request.at(5))) + extra;
    if (count > 125 || start + count > 0x10000 || (fc == kMarkerReadFunction && start == 0 && count % 2 == 1))
        return {};
    QByteArray variant = request.left(4);
    variant.append(static_cast<char>(count >> 8));
    variant.append(static_cast<char>(count & 0xFF));
    return variant;
}

} // namespace

bool frame_fits_request(const TcpFrame& frame, const QByteArray& request)
{
    const int fc = function_of(request);
    if (fc < 0)
        return false;
    if (frame.is_exception())
        return frame.function_code() == (fc | 0x80) && frame.pdu.size() == 3;
    if (fc == kLogInFunction || marker_code(fc))
        return frame.function_code() == fc;
    // A write is answered with its echo: a single write sent back whole, a
    // multiple write's address and count.
    if (write_code(fc))
        return frame.pdu == request.left(6);
    return check_reply(frame, expected_reply(request)) == ReplyVerdict::accepted;
}

void TcpLineRules::reset(qint64 now_ms)
{
    forget_old(now_ms);
    TcpLineRules old = std::move(*this);
    *this = TcpLineRules{};
    last_id_ = old.last_id_;
    // Serials go on too: the old connection's requests are still told apart.
    serials_ = old.serials_;
    last_answer_ = std::move(old.last_answer_);
    variants_ = std::move(old.variants_);
    variant_lengths_ = std::move(old.variant_lengths_);
    tried_lengths_ = std::move(old.tried_lengths_);
    habit_ = old.habit_;
    copies_seen_ = old.copies_seen_;
    // What the controller answers of the marker forms stays; the old
    // connection's frames (with those it still counted), the requests it
    // still owed and its marker forms answered count for a while.
    form_answered_ = std::move(old.form_answered_);
    form_silent_ = std::move(old.form_silent_);
    old_marks_ = std::move(old.marks_);
    for (const auto& [mark, owner] : old.old_marks_)
        old_marks_.emplace(mark, owner);
    old_form_spent_ = std::move(old.form_spent_);
    for (size_t i = 0; i < old.old_form_spent_.size() && i < old_form_spent_.size(); ++i)
        old_form_spent_[i] = old_form_spent_[i] || old.old_form_spent_[i];
    for (Sent& sent : old.owed_) {
        sent.old = true;
        owed_.push_back(std::move(sent));
    }
    sent_ids_ = std::move(old.sent_ids_);
    old_until_ms_ = now_ms + kOldRepliesMs;
    first_marker_due_ = habit_ != IdHabit::echoed;
}

// The old connection's frames and requests no longer count.
void TcpLineRules::forget_old(qint64 now_ms)
{
    if (old_until_ms_ < 0 || now_ms < old_until_ms_)
        return;
    drop_old();
}

// The first marker's answer on a new connection came: what the old one still
// had to send came before it, for a controller or a gateway sends in the
// order it was given. Nothing received before it counts any more.
void TcpLineRules::first_marker_answered()
{
    if (!first_marker_due_)
        return;
    first_marker_due_ = false;
    marks_.clear();
    drop_old();
}

void TcpLineRules::drop_old()
{
    old_until_ms_ = -1;
    old_marks_.clear();
    // A frame received here while it was like an old one only is, from now
    // on, the answer of the one block of this connection that could have
    // sent it, if one; when none could, it was the old connection's, and is
    // as never received.
    for (auto it = marks_.begin(); it != marks_.end();) {
        if (it->second != kOldOnly) {
            ++it;
            continue;
        }
        const auto held = held_while_old_.find(it->first);
        if (held == held_while_old_.end()) {
            it = marks_.erase(it);
            continue;
        }
        it->second = held->second;
        ++it;
    }
    held_while_old_.clear();
    old_form_spent_.clear();
    owed_.erase(std::remove_if(owed_.begin(), owed_.end(), [](const Sent& s) { return s.old; }), owed_.end());
}

void TcpLineRules::prepare_forms()
{
    for (std::vector<bool>* forms : {&form_spent_, &form_answered_, &form_silent_})
        if (forms->empty())
            forms->assign(kMarkerForms, false);
}

bool TcpLineRules::form_fresh(size_t form) const
{
    return !form_spent_[form] && (form >= old_form_spent_.size() || !old_form_spent_[form]);
}

std::optional<LineSend> TcpLineRules::begin(const QByteArray& pdu, qint64 now_ms)
{
    forget_old(now_ms);
    prepare_forms();
    request_ = pdu;
    // A read once told by a read of more registers is read so again.
    asked_ = variants_.value(pdu, pdu);
    lengths_tried_now_.clear();
    variants_sent_ = 0;
    request_serial_ = 0;
    outcome_ = LineOutcome::waiting;
    markers_for_request_ = 0;
    markers_behind_ = 0;
    saw_last_answer_ = false;
    saw_doubt_ = false;
    saw_old_doubt_ = false;
    lone_doubt_.reset();
    stale_resends_ = 0;
    answer_ = {};
    phase_ = Phase::idle;
    if (new_connection_)
        return give_up(LineOutcome::untold);
    return toward_request();
}

// The request goes out, behind a marker while an answer still owed could be
// taken for its own (and a marker of a new form can still go).
std::optional<LineSend> TcpLineRules::toward_request()
{
    // Requests still owed, the old connection's and those whose block was
    // said apart.
    const auto counted = [](const Sent& s) { return !s.said && !s.old; };
    if (static_cast<size_t>(std::count_if(owed_.begin(), owed_.end(), counted)) > kMaxOwed) {
        // Nothing received since the oldest went out: the controller is
        // silent, not untold.
        const bool silent = std::find_if(owed_.begin(), owed_.end(), counted)->frames_before == frames_received_;
        new_connection_ = true;
        return give_up(silent ? LineOutcome::no_reply : LineOutcome::untold);
    }
    // On a new connection whose line has not shown its echo, the first
    // request goes behind a marker, unless the controller answers none.
    if (first_marker_due_ && habit_ != IdHabit::echoed) {
        if (markers_for_request_ < kMarkersPerRequest) {
            if (std::optional<LineSend> marker = send_marker(true)) {
                ++markers_for_request_;
                phase_ = Phase::markers_before;
                return marker;
            }
        }
    }
    first_marker_due_ = false;
    // A write goes out behind one marker at most, so a typed value does not
    // wait for several markers' waits. The log-in's attempts are all alike:
    // any of their answers is as good.
    const int markers = write_code(function_of(request_)) ? 1 : kMarkersPerRequest;
    if (habit_ != IdHabit::echoed && function_of(request_) != kLogInFunction && markers_for_request_ < markers &&
        owed_could_answer(request_)) {
        if (std::optional<LineSend> marker = send_marker(true)) {
            ++markers_for_request_;
            phase_ = Phase::markers_before;
            return marker;
        }
    }
    phase_ = Phase::request;
    return send(asked_, -1);
}

// The read again, with more registers from the same start: a form whose
// answer this connection has not received and that nothing owed could send
// alike, so its answer tells. None for other requests, or past a few.
std::optional<LineSend> TcpLineRules::send_variant()
{
    constexpr int kVariantsPerRequest = 3;
    constexpr int kMostExtra = 124;
    if (variants_sent_ >= kVariantsPerRequest)
        return std::nullopt;
    // Not a length another block was told with (blocks of equal values would
    // answer it alike), nor at first one another block tried.
    for (const bool others_tried_too : {true, false}) {
        for (int extra = 1; extra <= kMostExtra; ++extra) {
            const QByteArray variant = variant_of(request_, extra);
            if (variant.isEmpty())
                continue;
            const QByteArray length = variant.left(2) + variant.mid(4, 2);
            const auto told = variant_lengths_.constFind(length);
            const auto tried = tried_lengths_.constFind(length);
            if (variant == asked_ || lengths_tried_now_.contains(length) ||
                (told != variant_lengths_.constEnd() && *told != request_) ||
                (others_tried_too && tried != tried_lengths_.constEnd() && *tried != request_) ||
                owed_could_answer(variant))
                continue;
            lengths_tried_now_.insert(length);
            tried_lengths_.insert(length, request_);
            ++variants_sent_;
            asked_ = variant;
            saw_last_answer_ = false;
            saw_doubt_ = false;
            saw_old_doubt_ = false;
            lone_doubt_.reset();
            phase_ = Phase::request;
            return send(asked_, -1);
        }
    }
    return std::nullopt;
}

// The caller's read's answer in a frame that answers what went out for it
// (sent): a read of more registers gives those of the caller's read.
TcpFrame TcpLineRules::as_answer(const TcpFrame& frame, const QByteArray& sent) const
{
    if (sent == request_ || frame.is_exception() || frame.pdu.size() < 3)
        return frame;
    const ReplyExpectation wanted = expected_reply(request_);
    TcpFrame answer = frame;
    answer.pdu = frame.pdu.left(2);
    answer.pdu.append(static_cast<char>(wanted.byte_count));
    answer.pdu.append(frame.pdu.mid(3, wanted.byte_count));
    return answer;
}

// An owed request (or marker) could answer alike: a read of the same
// function code and byte count, the same write. (Its refusal could be like
// the request's too; should one come, the frame is in doubt and nothing is
// taken.) An earlier read of the same registers answers with the block's own
// values: it does not count.
bool TcpLineRules::owed_could_answer(const QByteArray& request) const
{
    const ReplyExpectation wanted = expected_reply(request);
    const bool write = write_code(wanted.function_code);
    const bool read = read_code(wanted.function_code);
    return std::any_of(owed_.begin(), owed_.end(), [&](const Sent& s) {
        if (read && s.pdu == request)
            return false;
        if (write)
            return s.pdu.left(6) == request.left(6);
        const ReplyExpectation theirs = expected_reply(s.pdu);
        return theirs.function_code == wanted.function_code &&
               (theirs.byte_count == wanted.byte_count || theirs.byte_count == kAnyByteCount ||
                wanted.byte_count == kAnyByteCount);
    });
}

// Fresh forms not known to go unanswered, of another function than fc (one
// refusal spends every form of its function).
size_t TcpLineRules::fresh_answering_forms(int fc) const
{
    size_t n = 0;
    for (size_t i = 0; i < kMarkerForms; ++i)
        n += marker_function(i) != fc && form_fresh(i) && (form_answered_[i] || !presumed_silent(i));
    return n;
}

// A form the controller left unanswered, one of a function it has left
// unanswered and never answered, or a read longer than one it left
// unanswered (past the registers it has): not waited for as one it might
// answer.
bool TcpLineRules::presumed_silent(size_t form) const
{
    if (form_silent_[form] || function_silent(marker_function(form)))
        return true;
    for (size_t shorter = 0; form < kMarkerCounts && shorter < form; ++shorter)
        if (form_silent_[shorter] && !form_answered_[shorter])
            return true;
    return false;
}

// The function's marker forms: some left unanswered, none ever answered.
bool TcpLineRules::function_silent(int fc) const
{
    bool silent = false;
    for (size_t i = 0; i < kMarkerForms; ++i) {
        if (marker_function(i) != fc)
            continue;
        if (form_answered_[i])
            return false;
        silent = silent || form_silent_[i];
    }
    return silent;
}

// A marker of a form whose answer nothing owed could send; fresh_only: one
// whose answer this connection has never received, so that its answer tells.
// Of those, preferably one this controller has answered (not one it let time
// out), whose function code is not the request's (its refusal could then not
// be taken for the request's). The forms take turns.
std::optional<LineSend> TcpLineRules::send_marker(bool fresh_only, bool skip_silent)
{
    const int request_fc = function_of(request_);
    int best_score = -1;
    size_t best = 0;
    for (size_t k = 0; k < kMarkerForms; ++k) {
        const size_t i = (next_form_ + k) % kMarkerForms;
        const bool fresh = form_fresh(i);
        if (fresh_only && !fresh)
            continue;
        const QByteArray pdu = marker_pdu(i);
        const int fc = function_of(pdu);
        const bool clashes_owed = std::any_of(owed_.begin(), owed_.end(), [fc, i](const Sent& s) {
            return (s.form < 0 && function_of(s.pdu) == fc) || s.form == static_cast<int>(i);
        });
        if (clashes_owed)
            continue;
        const int answers = form_answered_[i] ? 2 : presumed_silent(i) ? 0 : 1;
        if (skip_silent && answers == 0)
            continue;
        const int score = (fresh ? 16 : 0) + answers * 4 + (fc != request_fc ? 2 : 0);
        if (score > best_score) {
            best_score = score;
            best = i;
        }
    }
    if (best_score < 0)
        return std::nullopt;
    // A fresh form the controller may answer is kept for the first marker of
    // the next connection, which no form spent here can serve: one of another
    // function, for this marker's refusal would spend all of its own.
    if (fresh_only && !first_marker_due_ && fresh_answering_forms(marker_function(best)) == 0)
        return std::nullopt;
    next_form_ = (best + 1) % kMarkerForms;
    return send(marker_pdu(best), static_cast<int>(best));
}

quint16 TcpLineRules::next_id()
{
    last_id_ = last_id_ == 0xFFFF ? 1 : static_cast<quint16>(last_id_ + 1);
    return last_id_;
}

void TcpLineRules::new_controller()
{
    const quint16 last_id = last_id_;
    *this = TcpLineRules{};
    last_id_ = last_id;
}

std::optional<LineSend> TcpLineRules::send(const QByteArray& pdu, int form)
{
    Sent sent{pdu, next_id(), form, ++serials_, frames_received_};
    if (form < 0)
        request_serial_ = sent.serial;
    in_flight_ = sent;
    sent_ids_.push_back(sent);
    if (sent_ids_.size() > kMaxSentIds)
        sent_ids_.pop_front();
    owed_.push_back(std::move(sent));
    return LineSend{pdu, in_flight_.id, form >= 0};
}

// Untold only for the old connection's frames: they soon stop counting,
// and a new connection would carry them again.
std::optional<LineSend> TcpLineRules::give_up(LineOutcome outcome)
{
    outcome_ = outcome;
    phase_ = Phase::idle;
    if (outcome == LineOutcome::untold && (saw_doubt_ || !saw_old_doubt_))
        new_connection_ = true;
    return std::nullopt;
}

// The frame answers what went out for the caller's request (sent).
std::optional<LineSend> TcpLineRules::finish(const TcpFrame& frame, LineOutcome outcome, const QByteArray& sent)
{
    answer_ = as_answer(frame, sent);
    outcome_ = outcome;
    phase_ = Phase::idle;
    if (outcome == LineOutcome::taken || outcome == LineOutcome::refused) {
        set_owner(frame, sent);
        if (function_of(request_) != kLogInFunction)
            last_answer_.insert(request_, answer_.pdu);
        if (sent != request_) {
            variants_.insert(request_, sent);
            variant_lengths_.insert(sent.left(2) + sent.mid(4, 2), request_);
        }
    }
    return std::nullopt;
}

// The frame was taken for the request's answer (or told its late answer).
void TcpLineRules::set_owner(const TcpFrame& frame, const QByteArray& request)
{
    const quint64 key = request_key(request);
    quint64& owner = marks_[mark_of(frame.pdu)];
    owner = owner == kNobody || owner == key ? key : kMany;
}

quint64 TcpLineRules::owner_of(const TcpFrame& frame) const
{
    const quint64 mark = mark_of(frame.pdu);
    const auto own = marks_.find(mark);
    if (own != marks_.end() && own->second != kOldOnly)
        return own->second;
    const auto old = old_marks_.find(mark);
    const quint64 old_owner = old == old_marks_.end() || old->second == kOldOnly ? kNobody : old->second;
    const auto held = held_while_old_.find(mark);
    return held != held_while_old_.end() && held->second != old_owner ? kMany : old_owner;
}

// The block's own value came for the caller's read: taken, or said
// unchanged when it is the one last taken. The read may still send its own
// answer, so it stays on the list, said apart, as the one read of its
// registers there.
std::optional<LineSend> TcpLineRules::own_value(const TcpFrame& frame)
{
    judgement_ = FrameJudgement::taken;
    said_over();
    // A read of more registers refused: the caller's read is not.
    if (asked_ != request_ && frame.is_exception()) {
        variants_.remove(request_);
        return give_up(LineOutcome::untold);
    }
    const auto last = last_answer_.constFind(request_);
    if (last != last_answer_.constEnd() && *last == as_answer(frame, asked_).pdu)
        return finish(frame, LineOutcome::unchanged, asked_);
    return finish(frame, frame.is_exception() ? LineOutcome::refused : LineOutcome::taken, asked_);
}

// The caller's request's block was said (taken or unchanged) while its own
// answer may still come: it no longer counts among the answers owed. It
// stands for the earlier requests of the same bytes still owed, which go
// (any frame one of them could send, it could send too): a frame it answers
// settles only what was sent before the earliest of them.
void TcpLineRules::said_over()
{
    const auto self = std::find_if(owed_.begin(), owed_.end(),
                                   [this](const Sent& s) { return s.serial == request_serial_ && s.form < 0; });
    if (self == owed_.end())
        return;
    self->said = true;
    const QByteArray pdu = self->pdu;
    quint64 earliest = earliest_of(*self);
    for (auto it = owed_.begin(); it != self; ++it)
        if (it->pdu == pdu && !it->old)
            earliest = std::min(earliest, earliest_of(*it));
    self->stands_from = earliest;
    owed_.erase(std::remove_if(owed_.begin(), self, [&pdu](const Sent& s) { return s.pdu == pdu && !s.old; }), self);
}

// The caller's request's wait is over without an answer told its own.
std::optional<LineSend> TcpLineRules::request_over()
{
    if (lone_doubt_ && judgement_ == FrameJudgement::marker && frames_received_ == lone_doubt_at_ + 1 &&
        !copies_seen_) {
        const TcpFrame lone = *lone_doubt_;
        lone_doubt_.reset();
        // The frame held was the one received just before it: a stack that
        // lost the read's answer and sent its last buffer again sends just
        // that. The read goes again, now behind the marker's answer.
        if (lone_was_last_frame_) {
            ++stale_resends_;
            saw_last_answer_ = false;
            saw_doubt_ = false;
            saw_old_doubt_ = false;
            markers_behind_ = 0;
            phase_ = Phase::request;
            return send(asked_, -1);
        }
        // The frame judged is the marker's answer; the take is the held one.
        return finish(lone, lone.is_exception() ? LineOutcome::refused : LineOutcome::taken, asked_);
    }
    lone_doubt_.reset();
    if (saw_last_answer_) {
        said_over();
        answer_ = {};
        answer_.pdu = last_answer_.value(request_);
        outcome_ = LineOutcome::unchanged;
        phase_ = Phase::idle;
        return std::nullopt;
    }
    return give_up(saw_doubt_ || saw_old_doubt_ ? LineOutcome::untold : LineOutcome::no_reply);
}

void TcpLineRules::abandon()
{
    phase_ = Phase::idle;
    if (outcome_ == LineOutcome::waiting)
        outcome_ = LineOutcome::no_reply;
}

std::optional<LineSend> TcpLineRules::timed_out(qint64 now_ms)
{
    forget_old(now_ms);
    switch (phase_) {
    case Phase::idle:
        return std::nullopt;
    case Phase::markers_before:
        form_silent_[static_cast<size_t>(in_flight_.form)] = true;
        return toward_request();
    case Phase::request:
        return request_over();
    case Phase::marker_behind:
        form_silent_[static_cast<size_t>(in_flight_.form)] = true;
        // A marker the controller leaves unanswered tells nothing: behind a
        // frame held alone, with nothing come since, another form goes.
        if (lone_doubt_ && !copies_seen_ && frames_received_ == lone_doubt_at_ &&
            markers_behind_ < kMarkersBehind) {
            std::optional<LineSend> marker = send_marker(true, true);
            if (!marker)
                marker = send_marker(false, true);
            if (marker) {
                ++markers_behind_;
                return marker;
            }
        }
        return request_over();
    }
    return std::nullopt;
}

bool TcpLineRules::caller_request_in_flight() const
{
    return phase_ == Phase::request || phase_ == Phase::marker_behind;
}

bool TcpLineRules::log_in_in_flight() const
{
    return phase_ == Phase::request && function_of(in_flight_.pdu) == kLogInFunction;
}

// A frame never received on this connection: marked, and the marker forms
// it could answer are spent.
bool TcpLineRules::keep_mark(const TcpFrame& frame)
{
    const quint64 mark = mark_of(frame.pdu);
    const auto [here, first_here] = marks_.emplace(mark, kNobody);
    // Like a frame of the old connection only: in doubt while those count,
    // without a new connection (it would carry them again).
    old_only_ = (first_here && old_marks_.count(mark) != 0) || here->second == kOldOnly;
    if (old_only_ && here->second == kNobody)
        here->second = kOldOnly;
    if (!first_here || old_only_)
        return false;
    prepare_forms();
    forms_answered_by(frame, form_spent_);
    if (marks_.size() > kMaxFramesKept)
        new_connection_ = true;
    return true;
}

std::optional<LineSend> TcpLineRules::frame(const TcpFrame& frame, qint64 now_ms)
{
    forget_old(now_ms);
    prepare_forms();
    ++frames_received_;
    frame_before_ = std::exchange(last_frame_, frame.pdu);
    learn_habit(frame);
    const bool fresh = keep_mark(frame);
    return habit_ == IdHabit::echoed ? judge_by_id(frame, fresh) : judge_by_place(frame, fresh);
}

// Two frames in a row with the id of the request in flight that answer it
// show the echo, or at first one whose place shows it is the answer too (not
// the log-in's: a fixed id may be the first id of a connection; the id in
// flight on a frame that does not answer tells nothing); frames with id 0, an id never sent lately, or the id
// of another request that they cannot answer, three in a row, show a line without ids. Until the echo is
// shown the line has none.
void TcpLineRules::learn_habit(const TcpFrame& frame)
{
    const bool own_id = phase_ != Phase::idle && frame.id != 0 && frame.id == in_flight_.id;
    // The id in flight on a frame that answers nothing: the request's own
    // reply, which tells nothing of the habit.
    if (own_id && !frame_fits_request(frame, in_flight_.pdu))
        return;
    if (own_id) {
        against_echo_ = 0;
        // At first one frame shows it, when its place shows it too: never
        // received before, and nothing else owed could have sent it.
        const bool told_by_place = habit_ == IdHabit::unknown && function_of(in_flight_.pdu) != kLogInFunction &&
                                   marks_.count(mark_of(frame.pdu)) == 0 &&
                                   std::none_of(owed_.begin(), owed_.end(), [this, &frame](const Sent& s) {
                                       return s.serial != in_flight_.serial && frame_fits_request(frame, s.pdu);
                                   });
        if (++echo_streak_ >= kForEcho || told_by_place)
            habit_ = IdHabit::echoed;
        return;
    }
    const auto sent =
        std::find_if(sent_ids_.rbegin(), sent_ids_.rend(), [&frame](const Sent& s) { return s.id == frame.id; });
    const bool against = frame.id == 0 || sent == sent_ids_.rend() || !frame_fits_request(frame, sent->pdu);
    if (!against)
        return;
    echo_streak_ = 0;
    if (habit_ == IdHabit::unknown || ++against_echo_ >= kAgainstEcho)
        habit_ = IdHabit::none;
}

// On an echoing line the id tells whose a frame is. The requests owed are
// kept as without ids, should the line prove to have none after all.
std::optional<LineSend> TcpLineRules::judge_by_id(const TcpFrame& frame, bool fresh)
{
    const auto owner = std::find_if(owed_.begin(), owed_.end(), [&frame](const Sent& s) {
        return s.id == frame.id && frame_fits_request(frame, s.pdu);
    });
    // The log-in's attempts are all alike: the answer of any of them will do.
    const bool log_in_answer = log_in_in_flight() && owner != owed_.end() && function_of(owner->pdu) == kLogInFunction;
    if (phase_ != Phase::idle && (frame.id == in_flight_.id || log_in_answer)) {
        if (!frame_fits_request(frame, in_flight_.pdu)) {
            // The request's own reply answers nothing: its wait is over.
            judgement_ = FrameJudgement::malformed;
            return timed_out(0);
        }
        if (owner != owed_.end())
            settle_for(static_cast<size_t>(owner - owed_.begin()));
        if (in_flight_.form >= 0) {
            judgement_ = FrameJudgement::marker;
            form_answered_[static_cast<size_t>(in_flight_.form)] = true;
            form_silent_[static_cast<size_t>(in_flight_.form)] = false;
            first_marker_answered();
            return phase_ == Phase::markers_before ? toward_request() : request_over();
        }
        judgement_ = FrameJudgement::taken;
        return finish(frame, frame.is_exception() ? LineOutcome::refused : LineOutcome::taken, in_flight_.pdu);
    }
    if (owner != owed_.end() && owner->old)
        owed_.erase(owner);
    else if (owner != owed_.end())
        settle_for(static_cast<size_t>(owner - owed_.begin()));
    judgement_ = FrameJudgement::other_id;
    (void)fresh;
    return std::nullopt;
}

std::optional<LineSend> TcpLineRules::judge_by_place(const TcpFrame& frame, bool fresh)
{
    if (!fresh)
        weigh_sources(frame);
    if (!fresh && !first_marker_due_ && answers_marker_behind_lone(frame)) {
        const auto marker = std::find_if(owed_.begin(), owed_.end(),
                                         [this](const Sent& s) { return s.serial == in_flight_.serial; });
        if (marker != owed_.end())
            return from_owed(frame, static_cast<size_t>(marker - owed_.begin()));
    }
    if (!fresh && !first_marker_due_) {
        // The block's own value, or perhaps a copy of another frame received
        // before: nobody's answer.
        // Any of the log-in's answers is as good (after the first marker's
        // answer on a new connection).
        if (log_in_in_flight() && frame_fits_request(frame, in_flight_.pdu)) {
            judgement_ = FrameJudgement::taken;
            return finish(frame, LineOutcome::taken, in_flight_.pdu);
        }
        if (caller_request_in_flight() && frame_fits_request(frame, asked_)) {
            const int fc = function_of(request_);
            if (read_code(fc) && owner_of(frame) == request_key(asked_))
                return own_value(frame);
            return in_doubt(frame, old_only_);
        }
        judgement_ = FrameJudgement::copy;
        copies_seen_ = true;
        return std::nullopt;
    }
    // The owed requests that could have sent it: how many, the first and
    // the last, and whether all of them are log-ins.
    size_t fitting = 0;
    size_t first_fitting = 0;
    bool all_log_ins = true;
    // Whether all of them read the registers of the caller's read.
    bool all_same_block = caller_request_in_flight() && read_code(function_of(request_));
    quint64 earliest_fitting = ~quint64{0};
    for (size_t i = 0; i < owed_.size(); ++i) {
        if (!frame_fits_request(frame, owed_[i].pdu))
            continue;
        if (fitting++ == 0)
            first_fitting = i;
        all_log_ins = all_log_ins && function_of(owed_[i].pdu) == kLogInFunction;
        all_same_block = all_same_block && owed_[i].pdu == asked_;
        earliest_fitting = std::min(earliest_fitting, earliest_of(owed_[i]));
    }
    // Before the first marker's answer on a new connection nothing is
    // taken: the frame may be the old connection's.
    if (first_marker_due_) {
        // A new frame only one of this connection's markers could have sent
        // is that marker's answer, even past its wait: its form was never
        // answered on either connection.
        const Sent& only = owed_[first_fitting];
        if (fresh && fitting == 1 && only.form >= 0 && !only.old)
            return from_owed(frame, first_fitting);
        judgement_ = fresh && fitting == 0 ? FrameJudgement::unexplained : FrameJudgement::copy;
        return std::nullopt;
    }
    if (fitting == 1)
        return from_owed(frame, first_fitting);
    if (fitting > 1 && all_same_block) {
        settle_before(earliest_fitting);
        return own_value(frame);
    }
    if (log_in_in_flight() && frame_fits_request(frame, in_flight_.pdu) && all_log_ins) {
        // Any of them may have sent it: what went before the first is done.
        if (fitting > 0)
            settle_before(earliest_fitting);
        judgement_ = FrameJudgement::taken;
        return finish(frame, LineOutcome::taken, in_flight_.pdu);
    }
    if (fitting == 0) {
        judgement_ = FrameJudgement::unexplained;
        copies_seen_ = true;
        return std::nullopt;
    }
    // The answer of one of them: none before the first can send more.
    settle_before(earliest_fitting);
    if (caller_request_in_flight() && frame_fits_request(frame, asked_)) {
        // Only the old connection's requests could have sent it besides.
        const bool old_only = std::all_of(owed_.begin(), owed_.end(), [&](const Sent& s) {
            return s.old || s.pdu == asked_ || !frame_fits_request(frame, s.pdu);
        });
        return in_doubt(frame, old_only);
    }
    judgement_ = FrameJudgement::untold;
    // Markers answered alike: what they were sent for may be settled now.
    if (phase_ == Phase::markers_before && !owed_could_answer(request_))
        return toward_request();
    return std::nullopt;
}

// A frame received before: who of the requests owed could have sent it. One
// taken for a block that a request of another block could have sent as well
// is from now on no block's own value; one like a frame of the old
// connection only keeps which block of this one could have sent it, if one.
void TcpLineRules::weigh_sources(const TcpFrame& frame)
{
    const quint64 mark = mark_of(frame.pdu);
    quint64& owner = marks_[mark];
    quint64 by = kNobody;
    for (const Sent& s : owed_) {
        if (s.old || !frame_fits_request(frame, s.pdu))
            continue;
        const quint64 key = s.form < 0 ? request_key(s.pdu) : kMany;
        by = by == kNobody || by == key ? key : kMany;
    }
    if (owner == kOldOnly) {
        if (by == kNobody)
            return;
        quint64& held = held_while_old_[mark];
        held = held == kNobody || held == by ? by : kMany;
        const auto old = old_marks_.find(mark);
        if (old != old_marks_.end() && old->second > kOldOnly && old->second != by)
            old->second = kMany;
        return;
    }
    if (owner > kOldOnly && by != kNobody && by != owner)
        owner = kMany;
}

// A frame that only the owed request at index could have sent.
std::optional<LineSend> TcpLineRules::from_owed(const TcpFrame& frame, size_t index)
{
    const Sent source = owed_[index];
    // Only a request of the old connection could have sent it: nobody's
    // answer.
    if (source.old) {
        judgement_ = FrameJudgement::late;
        return std::nullopt;
    }
    settle_for(index);
    if (source.serial == request_serial_ && caller_request_in_flight()) {
        judgement_ = FrameJudgement::taken;
        if (source.pdu != request_ && frame.is_exception()) {
            variants_.remove(request_);
            return give_up(LineOutcome::untold);
        }
        return finish(frame, frame.is_exception() ? LineOutcome::refused : LineOutcome::taken, source.pdu);
    }
    // An earlier read of the caller's registers: their values.
    if (source.pdu == request_ && read_code(function_of(request_)) && caller_request_in_flight()) {
        judgement_ = FrameJudgement::taken;
        said_over();
        return finish(frame, frame.is_exception() ? LineOutcome::refused : LineOutcome::taken, source.pdu);
    }
    if (phase_ != Phase::idle && source.serial == in_flight_.serial && source.form >= 0) {
        judgement_ = FrameJudgement::marker;
        form_answered_[static_cast<size_t>(source.form)] = true;
        form_silent_[static_cast<size_t>(source.form)] = false;
        first_marker_answered();
        if (phase_ == Phase::markers_before)
            return toward_request();
        // Behind the caller's request: its answer, if any, has come.
        return request_over();
    }
    // A marker answered past its wait still tells that everything sent
    // before it has come; the wait for what is in flight goes on.
    if (source.form >= 0) {
        form_answered_[static_cast<size_t>(source.form)] = true;
        form_silent_[static_cast<size_t>(source.form)] = false;
        first_marker_answered();
    }
    // A late answer is never data, but it is what the controller answered
    // that request: a frame like it later stores nothing new.
    judgement_ = FrameJudgement::late;
    if (source.form < 0 && function_of(source.pdu) != kLogInFunction) {
        last_answer_.insert(source.pdu, frame.pdu);
        set_owner(frame, source.pdu);
    }
    return std::nullopt;
}

// A frame that could answer the caller's request but cannot be told its
// own. The wait goes on for its own answer, behind a marker whose answer
// will tell when nothing more can come.
std::optional<LineSend> TcpLineRules::in_doubt(const TcpFrame& frame, bool old_only)
{
    judgement_ = FrameJudgement::held;
    const bool first_doubt = !saw_last_answer_ && !saw_doubt_ && !saw_old_doubt_;
    if (!first_doubt) {
        // More than one frame for one read: a copy, or a reply out of turn.
        copies_seen_ = true;
        lone_doubt_.reset();
    }
    // It may be this block's answer as well as another's: from now on it is
    // no block's own value.
    quint64& owner = marks_[mark_of(frame.pdu)];
    if (owner != kOldOnly) {
        owner = kMany;
    } else {
        const auto held = held_while_old_.emplace(mark_of(frame.pdu), request_key(asked_)).first;
        if (held->second != request_key(asked_))
            held->second = kMany;
    }
    const auto last = last_answer_.constFind(request_);
    if (last != last_answer_.constEnd() && *last == as_answer(frame, asked_).pdu)
        saw_last_answer_ = true;
    else if (old_only)
        saw_old_doubt_ = true;
    else
        saw_doubt_ = true;
    if (phase_ != Phase::request)
        return std::nullopt;
    // Like the request's last answer: whoever sent it, it stores nothing new,
    // so the request ends at once. It stays owed, so its own answer, should
    // that still come, is told as a late one.
    if (saw_last_answer_ && !saw_doubt_)
        return request_over();
    // A read is asked again in a form whose answer tells.
    if (std::optional<LineSend> variant = send_variant())
        return variant;
    note_lone_doubt(frame, first_doubt);
    if (std::optional<LineSend> marker = send_marker(true)) {
        phase_ = Phase::marker_behind;
        ++markers_behind_;
        return marker;
    }
    // Every form answered on the connection: on a line that has shown no
    // copy, a form none of whose requests is owed answers alike only for
    // itself, so its answer next still tells.
    if (lone_doubt_) {
        if (std::optional<LineSend> marker = send_marker(false)) {
            phase_ = Phase::marker_behind;
            ++markers_behind_;
            return marker;
        }
    }
    lone_doubt_.reset();
    // No marker can tell any more: an answer like the last is as good as
    // any; otherwise the wait runs out.
    if (saw_last_answer_ && !saw_doubt_)
        return request_over();
    return std::nullopt;
}

// The first frame since the read went out, in doubt only for being like
// another block's answer, and nothing else owed could have sent it: unless
// the read's own answer was lost and a copy came in its place, it is the
// read's answer. On a line that has shown no copy it is kept, to be taken
// when the marker behind it answers next (every reply owed before the
// marker has come by then, and nothing else came).
void TcpLineRules::note_lone_doubt(const TcpFrame& frame, bool first_doubt)
{
    lone_doubt_.reset();
    const bool read = read_code(function_of(request_));
    if (!first_doubt || copies_seen_ || !read || old_until_ms_ >= 0 || first_marker_due_ ||
        in_flight_.serial != request_serial_ || frames_received_ != in_flight_.frames_before + 1 ||
        (frame.is_exception() && asked_ != request_))
        return;
    // A request whose block was said can send more only where a copy stood
    // in for its answer: on a line that has shown no copy it has sent all.
    const bool others = std::any_of(owed_.begin(), owed_.end(), [this, &frame](const Sent& s) {
        return s.serial != request_serial_ && !s.said && frame_fits_request(frame, s.pdu);
    });
    if (others)
        return;
    // Held as the line's last frame sent again, a read goes again a few
    // times at most; then it is told no more by the marker.
    lone_was_last_frame_ = frame.pdu == frame_before_;
    if (lone_was_last_frame_ && stale_resends_ >= kStaleResends)
        return;
    lone_doubt_ = frame;
    lone_doubt_at_ = frames_received_;
}

// The frame came right behind a frame held alone, while the marker behind
// it, of a form answered before on the connection, is on the line: on a
// line that has shown no copy, it is that marker's answer.
bool TcpLineRules::answers_marker_behind_lone(const TcpFrame& frame) const
{
    return phase_ == Phase::marker_behind && lone_doubt_ && !copies_seen_ && frames_received_ == lone_doubt_at_ + 1 &&
           in_flight_.form >= 0 && frame_fits_request(frame, in_flight_.pdu);
}

// The earliest request an owed one stands for.
quint64 TcpLineRules::earliest_of(const Sent& sent)
{
    return sent.stands_from != 0 ? sent.stands_from : sent.serial;
}

// Requests sent before serial can send nothing more; the old connection's
// count on for their while.
void TcpLineRules::settle_before(quint64 serial)
{
    owed_.erase(std::remove_if(owed_.begin(), owed_.end(), [serial](const Sent& s) { return !s.old && s.serial < serial; }),
                owed_.end());
}

// The request at index answered: what was sent before the earliest it
// stands for is settled, and so is it, unless it stands for several reads
// (another of them may still answer).
void TcpLineRules::settle_for(size_t index)
{
    const Sent source = owed_[index];
    if (source.stands_from == 0 || source.old)
        owed_.erase(owed_.begin() + static_cast<std::ptrdiff_t>(index));
    if (!source.old)
        settle_before(earliest_of(source));
}
