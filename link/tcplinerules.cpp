#include "link/tcplinerules.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr quint8 kUnitId = 1;
constexpr int kLogInFunction = 17;

// The markers: reads of the first input registers in counts that no block of
// the controller is read with (its analogue inputs take 8 or 12, its outputs
// 2), then read-only function codes that no request of the program uses, so
// that their answer, or their refusal, is theirs alone.
struct MarkerForm {
    quint8 function_code;
    quint8 count;
};
constexpr MarkerForm kMarkerForms[] = {{4, 1}, {4, 3}, {4, 5}, {4, 7}, {7, 1}, {11, 1}, {24, 1}, {43, 1}};

// Requests owed an answer, beyond which the line can no longer be followed.
constexpr size_t kMaxOwed = 64;
// Markers sent without a frame told apart, while frames keep coming, beyond
// which the line can no longer be followed.
constexpr int kMaxMarkersUntold = 9;
constexpr size_t kMaxRecent = 64;
constexpr size_t kMaxSentIds = 1024;

int function_of(const QByteArray& pdu)
{
    return pdu.size() > 1 ? static_cast<quint8>(pdu.at(1)) : -1;
}

bool own_marker_code(int function_code)
{
    return std::any_of(std::begin(kMarkerForms), std::end(kMarkerForms), [function_code](const MarkerForm& m) {
        return m.function_code != 4 && m.function_code == function_code;
    });
}

bool write_code(int function_code)
{
    return function_code == 5 || function_code == 6 || function_code == 15 || function_code == 16;
}

QByteArray marker_pdu(const MarkerForm& form)
{
    const char bytes[] = {static_cast<char>(kUnitId), static_cast<char>(form.function_code), 0, 0, 0,
                          static_cast<char>(form.count)};
    return QByteArray(bytes, sizeof bytes);
}

TcpFrame frame_of(const QByteArray& pdu)
{
    TcpFrame frame;
    frame.pdu = pdu;
    return frame;
}

} // namespace

bool frame_fits_request(const TcpFrame& frame, const QByteArray& request)
{
    const int fc = function_of(request);
    if (fc < 0)
        return false;
    if (frame.is_exception())
        return frame.function_code() == (fc | 0x80) && frame.pdu.size() == 3;
    if (fc == kLogInFunction || own_marker_code(fc))
        return frame.function_code() == fc;
    // A write is answered with its echo: a single write sent back whole, a
    // multiple write's address and count.
    if (write_code(fc))
        return frame.pdu == request.left(6);
    return check_reply(frame, expected_reply(request)) == ReplyVerdict::accepted;
}

void TcpLineRules::reset()
{
    const quint16 last_id = last_id_;
    *this = TcpLineRules{};
    last_id_ = last_id;
}

std::optional<LineSend> TcpLineRules::begin(const QByteArray& pdu, qint64 now_ms)
{
    request_ = pdu;
    outcome_ = LineOutcome::waiting;
    markers_for_request_ = 0;
    answer_ = {};
    held_ = {};
    phase_ = Phase::idle;
    if (new_connection_)
        return give_up(LineOutcome::untold);
    // The log-in's attempts are all alike: any of their answers is as good.
    if (function_of(pdu) == kLogInFunction) {
        phase_ = Phase::request;
        return send(pdu, false);
    }
    return toward_request(now_ms);
}

std::optional<LineSend> TcpLineRules::toward_request(qint64 /*now_ms*/)
{
    if (running_out()) {
        new_connection_ = true;
        return give_up(LineOutcome::untold);
    }
    if (!needs_marker(request_)) {
        phase_ = Phase::request;
        return send(request_, false);
    }
    if (markers_for_request_ >= kMarkersPerRequest)
        return give_up(frames_untold_ > 0 ? LineOutcome::untold : LineOutcome::no_reply);
    std::optional<LineSend> marker = send_marker_for(request_);
    if (!marker)
        return give_up(LineOutcome::untold);
    ++markers_for_request_;
    phase_ = Phase::markers_before;
    return marker;
}

bool TcpLineRules::running_out() const
{
    if (habit_ == IdHabit::echoed)
        return false;
    return owed_.size() > kMaxOwed || (markers_untold_ >= kMaxMarkersUntold && frames_untold_ > 0);
}

// Something still to come could be taken for the request's answer or
// refusal: a request of its function code is owed, or a frame that may be
// copied fits it.
bool TcpLineRules::needs_marker(const QByteArray& request) const
{
    if (habit_ == IdHabit::echoed)
        return false;
    const int fc = function_of(request);
    if (std::any_of(owed_.begin(), owed_.end(), [fc](const Sent& s) { return function_of(s.pdu) == fc; }))
        return true;
    return std::any_of(copyable_.begin(), copyable_.end(),
                       [&request](const Received& r) { return frame_fits_request(frame_of(r.pdu), request); });
}

// The marker whose answer nothing owed could send and no frame that may be
// copied is like. Of those, preferably one of a form this controller has
// answered (not one it let time out), whose function code is not the
// request's (its refusal could then not be taken for the request's), nor an
// owed marker's (its refusal is then its own alone). The forms take turns.
std::optional<LineSend> TcpLineRules::send_marker_for(const QByteArray& request)
{
    const size_t forms = std::size(kMarkerForms);
    int best_score = -1;
    size_t best = 0;
    for (size_t k = 0; k < forms; ++k) {
        const size_t i = (next_marker_form_ + k) % forms;
        const MarkerForm& form = kMarkerForms[i];
        const QByteArray pdu = marker_pdu(form);
        const bool clashes_owed = std::any_of(owed_.begin(), owed_.end(), [&form](const Sent& s) {
            return !s.marker && function_of(s.pdu) == form.function_code;
        });
        const bool like_copyable = std::any_of(copyable_.begin(), copyable_.end(), [&pdu](const Received& r) {
            return frame_fits_request(frame_of(r.pdu), pdu);
        });
        if (clashes_owed || like_copyable)
            continue;
        const bool beside_marker = std::any_of(owed_.begin(), owed_.end(), [&form](const Sent& s) {
            return s.marker && function_of(s.pdu) == form.function_code;
        });
        const int answers = marker_answered_.test(i) ? 2 : marker_silent_.test(i) ? 0 : 1;
        const int score = answers * 4 + (form.function_code != function_of(request) ? 2 : 0) + (beside_marker ? 0 : 1);
        if (score > best_score) {
            best_score = score;
            best = i;
        }
    }
    if (best_score < 0)
        return std::nullopt;
    next_marker_form_ = (best + 1) % forms;
    marker_form_ = best;
    return send(marker_pdu(kMarkerForms[best]), true);
}

quint16 TcpLineRules::next_id()
{
    if (habit_ == IdHabit::none)
        return 0;
    last_id_ = last_id_ == 0xFFFF ? 1 : static_cast<quint16>(last_id_ + 1);
    return last_id_;
}

std::optional<LineSend> TcpLineRules::send(const QByteArray& pdu, bool marker)
{
    Sent sent{pdu, next_id(), marker, expected_reply(pdu), ++serials_};
    in_flight_ = sent;
    sent_ids_.push_back(sent);
    if (sent_ids_.size() > kMaxSentIds)
        sent_ids_.pop_front();
    owed_.push_back(sent);
    if (marker)
        ++markers_untold_;
    return LineSend{sent.pdu, sent.id, marker};
}

std::optional<LineSend> TcpLineRules::give_up(LineOutcome outcome)
{
    outcome_ = outcome;
    phase_ = Phase::idle;
    return std::nullopt;
}

std::optional<LineSend> TcpLineRules::finish(const TcpFrame& frame)
{
    answer_ = frame;
    outcome_ = frame.is_exception() ? LineOutcome::refused : LineOutcome::taken;
    phase_ = Phase::idle;
    return std::nullopt;
}

void TcpLineRules::abandon()
{
    phase_ = Phase::idle;
    if (outcome_ == LineOutcome::waiting)
        outcome_ = LineOutcome::no_reply;
}

std::optional<LineSend> TcpLineRules::timed_out(qint64 now_ms)
{
    switch (phase_) {
    case Phase::idle:
        return std::nullopt;
    case Phase::markers_before:
        marker_silent_.set(marker_form_);
        return toward_request(now_ms);
    case Phase::request:
        return give_up(LineOutcome::no_reply);
    case Phase::marker_behind:
        marker_silent_.set(marker_form_);
        return give_up(LineOutcome::no_reply);
    }
    return std::nullopt;
}

std::optional<LineSend> TcpLineRules::frame(const TcpFrame& frame, qint64 now_ms)
{
    if (habit_ != IdHabit::none)
        learn_habit(frame);
    return habit_ == IdHabit::echoed ? judge_by_id(frame, now_ms) : judge_by_place(frame, now_ms);
}

// A frame that carries the id of the request in flight and could answer it
// shows the echo; one with id 0, an id never sent, or the id of another
// request that it cannot answer shows a line without ids, whatever was
// believed before. A fixed id can meet the id of one request sent, the
// log-in's, whose answer no other request's is like: the next frame tells.
void TcpLineRules::learn_habit(const TcpFrame& frame)
{
    const auto sent = std::find_if(sent_ids_.rbegin(), sent_ids_.rend(),
                                   [&frame](const Sent& s) { return s.id == frame.id; });
    const bool in_flight = phase_ != Phase::idle && sent != sent_ids_.rend() && sent->serial == in_flight_.serial;
    if (frame.id == 0 || sent == sent_ids_.rend() || (!in_flight && !frame_fits_request(frame, sent->pdu))) {
        habit_ = IdHabit::none;
        return;
    }
    if (habit_ == IdHabit::unknown && frame_fits_request(frame, sent->pdu))
        habit_ = IdHabit::echoed;
}

// On an echoing line the id tells whose a frame is. The requests owed and
// the frames that may be copied are kept as without ids, should the line
// prove to have none after all.
std::optional<LineSend> TcpLineRules::judge_by_id(const TcpFrame& frame, qint64 now_ms)
{
    const auto owner = std::find_if(owed_.begin(), owed_.end(), [&frame](const Sent& s) {
        return s.id == frame.id && frame_fits_request(frame, s.pdu);
    });
    // The log-in's attempts are all alike: the answer of any of them will do.
    const bool log_in_answer = in_flight_is_log_in() && owner != owed_.end() &&
                               function_of(owner->pdu) == kLogInFunction;
    if (phase_ != Phase::idle && (frame.id == in_flight_.id || log_in_answer)) {
        if (!frame_fits_request(frame, in_flight_.pdu)) {
            // The request's own reply answers nothing: its wait is over.
            judgement_ = FrameJudgement::malformed;
            remember(frame, now_ms, {});
            return timed_out(now_ms);
        }
        if (owner != owed_.end())
            settle_through(static_cast<size_t>(owner - owed_.begin()));
        copyable_.assign(1, {frame.pdu, now_ms, in_flight_.pdu});
        return in_flight_answered(frame, now_ms);
    }
    if (owner != owed_.end()) {
        const QByteArray request = owner->pdu;
        settle_through(static_cast<size_t>(owner - owed_.begin()));
        copyable_.assign(1, {frame.pdu, now_ms, request});
    } else {
        copyable_.push_back({frame.pdu, now_ms, {}});
    }
    judgement_ = FrameJudgement::other_id;
    remember(frame, now_ms, {});
    return std::nullopt;
}

bool TcpLineRules::in_flight_is_log_in() const
{
    return phase_ == Phase::request && function_of(in_flight_.pdu) == kLogInFunction;
}

// The frame could be one received since the last frame told apart, again.
bool TcpLineRules::copyable(const QByteArray& pdu, QByteArray* owner) const
{
    const auto it =
        std::find_if(copyable_.rbegin(), copyable_.rend(), [&pdu](const Received& r) { return r.pdu == pdu; });
    if (it == copyable_.rend())
        return false;
    *owner = it->owner;
    return true;
}

std::optional<LineSend> TcpLineRules::judge_by_place(const TcpFrame& frame, qint64 now_ms)
{
    QByteArray copied_owner;
    const bool copy = copyable(frame.pdu, &copied_owner);
    std::vector<size_t> fitting;
    for (size_t i = 0; i < owed_.size(); ++i)
        if (frame_fits_request(frame, owed_[i].pdu))
            fitting.push_back(i);
    if (phase_ == Phase::marker_behind && frame_fits_request(frame, request_) && frame.pdu != held_.pdu &&
        !frame_fits_request(frame, in_flight_.pdu)) {
        // Only a copy sent out of order explains two answers to one request.
        judgement_ = FrameJudgement::conflict;
        out_of_order_ = true;
        copyable_.push_back({frame.pdu, now_ms, {}});
        remember(frame, now_ms, {});
        return give_up(LineOutcome::no_reply);
    }
    // On a line known to send copies out of order, a frame like one of
    // another request's lately is such a copy: the request's own answer is
    // still to come.
    if (out_of_order_ && phase_ == Phase::request && frame_fits_request(frame, in_flight_.pdu) &&
        must_hold(frame, now_ms)) {
        judgement_ = FrameJudgement::copy;
        remember(frame, now_ms, {});
        return std::nullopt;
    }
    if (!copy && fitting.size() == 1)
        return told_apart(frame, fitting.front(), now_ms);
    if (!copy && !fitting.empty())
        settle_through(fitting.front());
    if (in_flight_is_log_in() && frame_fits_request(frame, in_flight_.pdu)) {
        copyable_.push_back({frame.pdu, now_ms, in_flight_.pdu});
        return in_flight_answered(frame, now_ms);
    }
    if (copy && fitting.empty()) {
        judgement_ = FrameJudgement::copy;
        remember(frame, now_ms, copied_owner);
        return std::nullopt;
    }
    judgement_ = fitting.empty() ? FrameJudgement::unexplained : FrameJudgement::untold;
    out_of_order_ = out_of_order_ || fitting.empty();
    if (!copy)
        copyable_.push_back({frame.pdu, now_ms, {}});
    ++frames_untold_;
    remember(frame, now_ms, {});
    return std::nullopt;
}

// Requests up to the one at index can send nothing more.
void TcpLineRules::settle_through(size_t index)
{
    owed_.erase(owed_.begin(), owed_.begin() + static_cast<std::ptrdiff_t>(index) + 1);
}

// Only the owed request at index could have sent the frame.
std::optional<LineSend> TcpLineRules::told_apart(const TcpFrame& frame, size_t index, qint64 now_ms)
{
    const Sent source = owed_[index];
    settle_through(index);
    copyable_.assign(1, {frame.pdu, now_ms, source.pdu});
    markers_untold_ = 0;
    frames_untold_ = 0;
    if (phase_ != Phase::idle && source.serial == in_flight_.serial)
        return in_flight_answered(frame, now_ms);
    judgement_ = FrameJudgement::late;
    remember(frame, now_ms, source.pdu);
    return std::nullopt;
}

std::optional<LineSend> TcpLineRules::in_flight_answered(const TcpFrame& frame, qint64 now_ms)
{
    switch (phase_) {
    case Phase::idle:
        break;
    case Phase::markers_before:
        judgement_ = FrameJudgement::marker;
        marker_answered(marker_form_);
        remember(frame, now_ms, in_flight_.pdu);
        return toward_request(now_ms);
    case Phase::request:
        if (habit_ != IdHabit::echoed && must_hold(frame, now_ms)) {
            held_ = frame;
            judgement_ = FrameJudgement::held;
            remember(frame, now_ms, request_);
            phase_ = Phase::marker_behind;
            std::optional<LineSend> marker = send_marker_for(request_);
            return marker ? marker : finish(held_);
        }
        judgement_ = FrameJudgement::taken;
        remember(frame, now_ms, request_);
        return finish(frame);
    case Phase::marker_behind:
        judgement_ = FrameJudgement::marker;
        marker_answered(marker_form_);
        remember(frame, now_ms, in_flight_.pdu);
        return finish(held_);
    }
    return std::nullopt;
}

// An answer like a frame of the last kRecentMs that was taken for another
// request, or that no request was known to send, or like an older answer of
// its own request than the latest, may be a copy sent out of order.
bool TcpLineRules::must_hold(const TcpFrame& frame, qint64 now_ms)
{
    while (!recent_.empty() && now_ms - recent_.front().at_ms > kRecentMs)
        recent_.pop_front();
    const Received* latest_own = nullptr;
    bool alike = false;
    for (const Received& r : recent_) {
        if (r.owner == request_)
            latest_own = &r;
        if (r.pdu != frame.pdu)
            continue;
        alike = true;
        if (r.owner != request_)
            return true;
    }
    return alike && latest_own->pdu != frame.pdu;
}

void TcpLineRules::marker_answered(size_t form)
{
    marker_answered_.set(form);
    marker_silent_.reset(form);
}

void TcpLineRules::remember(const TcpFrame& frame, qint64 now_ms, const QByteArray& owner)
{
    // A frame whose sender is not known, like one whose sender is, is taken
    // as a copy of it.
    QByteArray sender = owner;
    if (sender.isEmpty()) {
        const auto like = std::find_if(recent_.rbegin(), recent_.rend(), [&frame](const Received& r) {
            return r.pdu == frame.pdu && !r.owner.isEmpty();
        });
        if (like != recent_.rend())
            sender = like->owner;
    }
    recent_.push_back({frame.pdu, now_ms, sender});
    if (recent_.size() > kMaxRecent)
        recent_.pop_front();
}
