#include "link/rturules.h"

#include <algorithm>

namespace {

int be16(const quint8* f, int at)
{
    return (f[at] << 8) | f[at + 1];
}

// The data bytes a read answers with, -1 for a function that is no read.
int read_bytes(int fc, int count)
{
    if (fc == 1 || fc == 2)
        return (count + 7) / 8;
    if (fc == 3 || fc == 4)
        return 2 * count;
    return -1;
}

RtuRequest marker_of(int slave)
{
    return {slave, kRtuMarkerFunction, 0, 0};
}

bool is_read(int fc)
{
    return fc >= 1 && fc <= 4;
}

// The most reshaped forms of one read that probe a slave.
constexpr int kReshapedMost = 6;

// The reads of the same function and address as the read whose answers are
// shaped otherwise: fewer items first (registers, or bytes of bits), down
// to one, which ask no more than the slave answered for that read; then
// more, as many as make kReshapedMost in all.
std::vector<RtuRequest> reshaped(const RtuRequest& read)
{
    const bool bits = read.fc == 1 || read.fc == 2;
    const int step = bits ? 8 : 1;
    const int most = bits ? 2000 : 125;
    const int items = bits ? (read.value + 7) / 8 : read.value;
    std::vector<int> counts;
    for (int n = items - 1; n >= 1 && static_cast<int>(counts.size()) < kReshapedMost; --n)
        counts.push_back(n * step);
    for (int n = items + 1; static_cast<int>(counts.size()) < kReshapedMost && n * step <= most; ++n)
        counts.push_back(n * step);
    std::vector<RtuRequest> out;
    for (const int count : counts) {
        RtuRequest r = read;
        r.value = count;
        out.push_back(r);
    }
    return out;
}

// The most reads a slave is remembered to have answered.
constexpr size_t kReadsRemembered = 8;

} // namespace

bool rtu_is_write(int fc)
{
    return fc == 5 || fc == 6 || fc == 15 || fc == 16;
}

bool rtu_answer_fits(const RtuRequest& request, const quint8* f, int length)
{
    const int fc = request.fc & 0xFF;
    if (length < 5 || f[0] != (request.slave & 0xFF))
        return false;
    if (f[1] == (0x80 | fc))
        return length == 5;
    if (f[1] != fc)
        return false;
    const int bytes = read_bytes(fc, request.value);
    if (bytes >= 0)
        return f[2] == bytes && length == bytes + 5;
    if (rtu_is_write(fc))
        return length == 8 && be16(f, 2) == request.address && be16(f, 4) == request.value;
    return length == f[2] + 5;
}

bool RtuLineRules::fits(const Owed& owed, const quint8* f, int length)
{
    if (owed.anything)
        return (f[1] & 0x7F) != kRtuMarkerFunction;
    if (!owed.answer.empty())
        return length == static_cast<int>(owed.answer.size()) &&
               std::equal(owed.answer.cbegin(), owed.answer.cend(), f);
    return rtu_answer_fits(owed.request, f, length);
}

// Whether an answer the owed request may still send could be taken for an
// answer of `request`.
bool RtuLineRules::could_share(const Owed& owed, const RtuRequest& request)
{
    if (owed.anything)
        return (request.fc & 0x7F) != kRtuMarkerFunction;
    if (!owed.answer.empty())
        return rtu_answer_fits(request, owed.answer.data(), static_cast<int>(owed.answer.size()));
    // Two requests of one function share at least its refusal.
    return (owed.request.fc & 0x7F) == (request.fc & 0x7F);
}

// Whether an answer the owed request may still send could be taken for an
// answer of `request` with data (not its refusal).
bool RtuLineRules::could_share_data(const Owed& owed, const RtuRequest& request)
{
    if (owed.anything)
        return (request.fc & 0x7F) != kRtuMarkerFunction;
    if (!owed.answer.empty())
        return !(owed.answer[1] & 0x80) &&
               rtu_answer_fits(request, owed.answer.data(), static_cast<int>(owed.answer.size()));
    if ((owed.request.fc & 0x7F) != (request.fc & 0x7F))
        return false;
    const int bytes = read_bytes(owed.request.fc & 0x7F, owed.request.value);
    return bytes < 0 || bytes == read_bytes(request.fc & 0x7F, request.value);
}

bool RtuLineRules::clashes(const std::vector<Owed>& owed, const RtuRequest& request)
{
    return std::any_of(owed.cbegin(), owed.cend(), [&](const Owed& o) { return could_share(o, request); });
}

// Whether the request may not go out for what its slave still owes. A
// refusal taken is over: a copy of it would leave the request's own
// refusal in doubt, never its data, so the request still goes (a marker or
// probe, whose answer must be told, waits for it).
bool RtuLineRules::held_back(const std::vector<Owed>& owed, const RtuRequest& request)
{
    return std::any_of(owed.cbegin(), owed.cend(), [&](const Owed& o) {
        const bool refusal_taken = !o.anything && !o.answer.empty() && (o.answer[1] & 0x80);
        return !refusal_taken && could_share(o, request);
    });
}

// Whether the slave's marker may go in a request's turn: it has answered
// one before, or let none go unanswered (a slave never sent one is tried).
bool RtuLineRules::markers_answered(const Slave& s)
{
    return s.answers[kRtuMarkerFunction] || s.silences[kRtuMarkerFunction] == 0;
}

RtuPlan RtuLineRules::plan(const RtuRequest& head, qint64 now, bool others_waiting) const
{
    const Slave& s = slave(head.slave);
    const qint64 sparse_until = s.sparse_until + (others_waiting ? kSparseBehindOthersMs : 0);
    if (is_read(head.fc) && (now < s.aside_until || now < sparse_until))
        return {RtuTurn::pass, {}};
    const bool room = static_cast<int>(s.owed.size()) < kMostOwed;
    if (room && !held_back(s.owed, head))
        return {RtuTurn::send, {}};
    if (room && markers_answered(s) && !clashes(s.owed, marker_of(head.slave)))
        return {RtuTurn::marker, {}};
    if (rtu_is_write(head.fc))
        return {room ? RtuTurn::send : RtuTurn::withhold, {}};
    if (now < s.quiet_until || now < s.probe_after)
        return {RtuTurn::pass, {}};
    return {RtuTurn::probe, probe_for(s, head)};
}

// A probe whose answer, whenever it comes, tells that the slave owes
// nothing older than some request owed. It asks only what the slave
// answers: the marker, unless the slave never answered one and let one go
// unanswered (and not while a marker owed went unanswered in its time); its
// own reads answered with data, as they were or reshaped (same function and
// address, an answer of another length); one item at address 0 of another
// function it answered (if only with a refusal, that refusal is its answer).
// A slave that has answered no read yet is probed with the reads it is
// asked.
//
// Best is the marker while the oldest request owed could not be answered
// like it; else a probe no answer owed could be taken for; then one whose
// answer with data none could (only a refusal would leave it in doubt), the
// one of a function the slave let go unanswered least first; else the one
// whose first request owed that could be answered like it is the latest. A
// probe the slave let go unanswered, or whose answer was in doubt, stays
// owed, so the next is another of its rank; the request owed last never
// is (sent again right behind itself, its answers could never be told
// apart). A probe the slave refused is weighed by its refusal alone and
// goes after the others of its rank, and so does every shape it never
// answered with data once it refused two such in a row (a module may refuse
// every read but its client's), until a probe of its client's reads
// answers in doubt (its refused shapes are then tried again).
RtuRequest RtuLineRules::probe_for(const Slave& s, const RtuRequest& head)
{
    const int id = head.slave;
    std::vector<RtuRequest> candidates;
    const auto add = [&candidates](const RtuRequest& r) {
        if (std::find(candidates.cbegin(), candidates.cend(), r) == candidates.cend())
            candidates.push_back(r);
    };
    const bool marker_owed_unanswered = std::any_of(s.owed.cbegin(), s.owed.cend(), [](const Owed& o) {
        return o.timed_out && (o.request.fc & 0x7F) == kRtuMarkerFunction;
    });
    // After a frame nothing asked explains, only a marker's answer can be
    // told: the marker then goes even when one owed went unanswered (the
    // answer of either settles everything before them).
    const bool unexplained = !s.owed.empty() && s.owed.front().anything;
    if (markers_answered(s) && (!marker_owed_unanswered || unexplained)) {
        // The marker while the oldest request owed could not be answered
        // like it: its answer, whenever it comes, settles that one.
        if (!could_share(s.owed.front(), marker_of(id)))
            return marker_of(id);
        add(marker_of(id));
    }
    std::vector<RtuRequest> reads(s.reads_answered.crbegin(), s.reads_answered.crend());
    if (reads.empty()) {
        if (is_read(head.fc))
            reads.push_back(head);
        for (auto o = s.owed.crbegin(); o != s.owed.crend(); ++o)
            if (!o->anything && is_read(o->request.fc) && o->kind == RtuSend::request)
                reads.push_back(o->request);
    }
    for (const RtuRequest& r : reads)
        add(r);
    for (const RtuRequest& r : reads)
        for (const RtuRequest& other : reshaped(r))
            add(other);
    for (int fc = 1; fc <= 4; ++fc) {
        const bool read =
            std::any_of(reads.cbegin(), reads.cend(), [fc](const RtuRequest& r) { return r.fc == fc; });
        if (s.answers[static_cast<size_t>(fc)] && !read)
            add(RtuRequest{id, fc, 0, 1});
    }
    if (candidates.empty())
        return marker_of(id);

    RtuRequest best = candidates.front();
    int best_tier = -1;
    std::pair<size_t, size_t> best_first;
    int best_silences = 0;
    bool best_pending = false;
    bool best_refused = false;
    bool best_merges = false;
    for (const RtuRequest& p : candidates) {
        // A probe the slave refused is answered by a refusal again, and so
        // is a shape of a function whose shapes it never answered with data
        // it refused twice in a row (it may refuse every read but its
        // client's): told only where no request owed could send one like it.
        const bool answered =
            std::find(s.reads_answered.cbegin(), s.reads_answered.cend(), p) != s.reads_answered.cend();
        const bool refused =
            std::find(s.probes_refused.cbegin(), s.probes_refused.cend(), p) != s.probes_refused.cend() ||
            (!answered && is_read(p.fc) && s.other_shapes_refused[static_cast<size_t>(p.fc)] >= 2);
        size_t first = 0;
        while (first < s.owed.size() && !could_share(s.owed[first], p))
            ++first;
        size_t data_first = first;
        while (data_first < s.owed.size() && !could_share_data(s.owed[data_first], p))
            ++data_first;
        if (refused)
            data_first = first;
        const int tier = first == s.owed.size() ? 2 : (data_first == s.owed.size() ? 1 : 0);
        // With data, its answer settles everything before the first request
        // owed that could send the like.
        const std::pair<size_t, size_t> reach{data_first, first};
        const int silences = s.silences[static_cast<size_t>(p.fc & 0xFF)];
        // One sent already and still owed goes after the others: its
        // answer was in doubt, or did not come.
        const bool pending = std::any_of(s.owed.cbegin(), s.owed.cend(), [&p](const Owed& o) {
            return !o.anything && o.kind == RtuSend::probe && o.request == p && o.answer.empty();
        });
        // Sent again right behind itself, its answers could never be told
        // apart: that one goes last.
        const bool merges = !s.owed.empty() && !s.owed.back().anything && s.owed.back().answer.empty() &&
                            s.owed.back().request == p;
        const bool better = tier != best_tier        ? tier > best_tier
                            : merges != best_merges   ? !merges
                            : refused != best_refused ? !refused
                            : pending != best_pending ? !pending
                            : tier == 0              ? reach > best_first
                                                     : silences < best_silences;
        if (better) {
            best = p;
            best_merges = merges;
            best_refused = refused;
            best_pending = pending;
            best_tier = tier;
            best_first = reach;
            best_silences = silences;
        }
    }
    return best;
}

void RtuLineRules::sent(const RtuRequest& request, RtuSend kind, qint64 now)
{
    Slave& s = slave(request.slave);
    line_ = request.slave & 0xFF;
    // Counted while it may still be answered in doubt: one that goes
    // unanswered is taken off again (time_out), so a silent slave is never
    // set aside for it.
    if ((kind == RtuSend::probe || kind == RtuSend::marker) && ++s.probes >= kMostProbes) {
        // Found again and again, never told: it waits a while.
        s.probes = 0;
        s.aside_until = now + marker_wait_ms_;
    }
    if (!s.owed.empty()) {
        Owed& last = s.owed.back();
        // The same request again, its answer still owed: whatever comes for
        // one may be the other's.
        if (!last.anything && last.answer.empty() && last.request == request) {
            last.several = true;
            last.kind = kind;
            last.sent_ms = now;
            return;
        }
    }
    Owed owed;
    owed.request = request;
    owed.kind = kind;
    owed.sent_ms = now;
    s.owed.push_back(std::move(owed));
}

// The slave has sent the frame of owed[first], or of a later one it fits:
// nothing older can come any more. Alone, it is owed[first]'s answer, and
// its copies are these bytes.
void RtuLineRules::settle(Slave& s, size_t first, const quint8* f, int length, bool alone)
{
    // What was waited for and never answered: the slave may not answer its
    // function at all.
    for (size_t i = 0; i < first; ++i) {
        const Owed& gone = s.owed[i];
        quint8& silences = s.silences[static_cast<size_t>(gone.request.fc & 0xFF)];
        if (gone.timed_out && gone.answer.empty() && silences < 255)
            ++silences;
        // A read of the ring let go while a later request was answered: the
        // slave may ignore it.
        if (gone.timed_out && gone.answer.empty() && !gone.anything && gone.kind == RtuSend::request &&
            is_read(gone.request.fc))
            left_empty(s, gone.request, -1);
    }
    s.owed.erase(s.owed.begin(), s.owed.begin() + static_cast<std::ptrdiff_t>(first));
    Owed& oldest = s.owed.front();
    if (alone && !oldest.several && !oldest.anything) {
        oldest.answer.assign(f, f + length);
        learn(s, oldest.request, f);
    }
}

// The slave answered the request with f: it answers that function, and a
// read answered with data may probe it later.
void RtuLineRules::learn(Slave& s, const RtuRequest& request, const quint8* f)
{
    const auto fc = static_cast<size_t>(request.fc & 0xFF);
    s.answers[fc] = true;
    s.silences[fc] = 0;
    if (is_read(request.fc))
        left_empty(s, request, (f[1] & 0x80) ? std::max<int>(f[2], 1) : 0);
    if (!is_read(request.fc) || (f[1] & 0x80))
        return;
    std::vector<RtuRequest>& reads = s.reads_answered;
    reads.erase(std::remove(reads.begin(), reads.end(), request), reads.end());
    reads.push_back(request);
    if (reads.size() > kReadsRemembered)
        reads.erase(reads.begin());
}

// The slave answered the probe on the line, or an older request: a
// refusal marks the probe as refused, data as answered.
void RtuLineRules::note_probe(Slave& s, const RtuRequest& probe, bool refusal, bool alone)
{
    quint8& in_a_row = s.other_shapes_refused[static_cast<size_t>(probe.fc)];
    std::vector<RtuRequest>& refused = s.probes_refused;
    if (std::find(s.reads_answered.cbegin(), s.reads_answered.cend(), probe) == s.reads_answered.cend()) {
        in_a_row = refusal ? static_cast<quint8>(std::min(in_a_row + 1, 255)) : 0;
    } else if (!refusal && !alone) {
        // Its own shape answers in doubt: the others are worth a try again.
        in_a_row = 0;
        refused.clear();
    }
    refused.erase(std::remove(refused.begin(), refused.end(), probe), refused.end());
    if (!refusal)
        return;
    refused.push_back(probe);
    if (refused.size() > kReadsRemembered)
        refused.erase(refused.begin());
}

// What the read (function, address) was left with: -1 unanswered, an
// exception code, or 0 answered with data.
void RtuLineRules::left_empty(Slave& s, const RtuRequest& read, int how)
{
    auto& reads = s.reads_left_empty;
    const auto it = std::find_if(reads.begin(), reads.end(), [&read](const std::array<int, 3>& r) {
        return r[0] == read.fc && r[1] == read.address;
    });
    if (how == 0) {
        if (it != reads.end())
            reads.erase(it);
        return;
    }
    // Let go unanswered: counted down, -1 and less, while it is so.
    if (it != reads.end())
        (*it)[2] = how < 0 && (*it)[2] < 0 ? std::max((*it)[2] - 1, -100) : how;
    else if (reads.size() < 16)
        reads.push_back({read.fc, read.address, how});
}

// A frame made for a request that timed out, or in doubt only with such:
// the slave answers late, by as long as the oldest request it may answer
// has waited.
void RtuLineRules::heard_late(Slave& s, const std::vector<size_t>& matches, qint64 now)
{
    s.heard = RtuSlaveState::late;
    for (const size_t i : matches)
        if (!s.owed[i].anything) {
            s.late_by = std::max<qint64>(now - s.owed[i].sent_ms, 0);
            return;
        }
}

RtuVerdict RtuLineRules::judge_on_line(Slave& s, const std::vector<size_t>& matches, const quint8* f,
                                       int length)
{
    const Owed& on_line = s.owed.back();
    const RtuSend kind = on_line.kind;
    const bool alone = matches.size() == 1;
    // Alone, it came in its time; else it cannot be told.
    if (alone && !on_line.several) {
        s.heard = RtuSlaveState::answers;
        s.late_by = 0;
    } else {
        s.heard = RtuSlaveState::untold;
    }
    const bool told = alone && !on_line.several;
    const bool identifications = std::all_of(matches.cbegin(), matches.cend(), [&](size_t i) {
        return !s.owed[i].anything && (s.owed[i].request.fc & 0x7F) == kRtuMarkerFunction;
    });
    if (kind == RtuSend::probe && is_read(on_line.request.fc))
        note_probe(s, on_line.request, (f[1] & 0x80) != 0, alone);
    settle(s, matches.front(), f, length, alone);
    end_line();
    if (alone) {
        s.sparse_until = 0; // it answers in its time again
        s.requests_unanswered = 0;
    }
    if (kind == RtuSend::marker || kind == RtuSend::probe) {
        if (!alone)
            return RtuVerdict::in_doubt;
        // Back in step: read at its next turn.
        s.probes = 0;
        s.aside_until = 0;
        return RtuVerdict::resync;
    }
    if (told || (kind == RtuSend::identification && identifications)) {
        if (!told)
            s.heard = RtuSlaveState::answers;
        s.unanswered = 0;
        s.talking = false;
        s.probes = 0;
        s.aside_until = 0;
        return told ? RtuVerdict::answer : RtuVerdict::identity;
    }
    ++s.unanswered;
    return RtuVerdict::in_doubt;
}

RtuVerdict RtuLineRules::frame(const quint8* f, int length, qint64 now)
{
    Slave& s = slave(f[0]);
    s.talking = true;
    s.silent_turns = 0;
    s.silent_since = -1;
    std::vector<size_t> matches;
    for (size_t i = 0; i < s.owed.size(); ++i)
        if (fits(s.owed[i], f, length))
            matches.push_back(i);
    const bool on_line = line_ == f[0];
    if (matches.empty()) {
        // Made for nothing asked here: answers of requests never seen may
        // follow it, and only an identification's can be told from them.
        if (s.owed.empty() || !s.owed.front().anything) {
            Owed unknown;
            unknown.anything = true;
            s.owed.insert(s.owed.begin(), std::move(unknown));
        }
        if (on_line) {
            ++s.unanswered;
            end_line();
        }
        s.heard = RtuSlaveState::untold;
        return RtuVerdict::stray;
    }
    if (on_line && matches.back() + 1 == s.owed.size())
        return judge_on_line(s, matches, f, length);
    if (std::all_of(matches.cbegin(), matches.cend(), [&](size_t i) { return s.owed[i].timed_out; }))
        heard_late(s, matches, now);
    settle(s, matches.front(), f, length, matches.size() == 1);
    return RtuVerdict::late;
}

void RtuLineRules::end_line()
{
    line_ = -1;
}

void RtuLineRules::time_out(qint64 now)
{
    if (line_ < 0)
        return;
    Slave& s = slave(line_);
    ++s.unanswered;
    s.owed.back().timed_out = true;
    // An identification let go unanswered says nothing of the rest: many
    // modules do not answer it.
    if ((s.owed.back().request.fc & 0x7F) != kRtuMarkerFunction) {
        ++s.silent_turns;
        if (s.silent_since < 0)
            s.silent_since = s.owed.back().sent_ms;
    }
    const RtuSend kind = s.owed.back().kind;
    if ((kind == RtuSend::marker || kind == RtuSend::probe) && s.probes > 0)
        --s.probes;
    if (kind == RtuSend::marker || kind == RtuSend::probe)
        s.quiet_until = now + marker_wait_ms_;
    else if (kind == RtuSend::request && ++s.requests_unanswered >= kSparseAfter)
        s.sparse_until = now + kSparseTurnMs;
    end_line();
}

void RtuLineRules::line_dropped()
{
    end_line();
}

void RtuLineRules::passed(int id)
{
    ++slave(id).unanswered;
}

void RtuLineRules::probe_spent(int id, qint64 now)
{
    slave(id).probe_after = now + kProbeGapMs;
}

void RtuLineRules::forget()
{
    slaves_.fill({});
    line_ = -1;
}

RtuSend RtuLineRules::line_kind() const
{
    return line_ < 0 ? RtuSend::request : slave(line_).owed.back().kind;
}

bool RtuLineRules::in_step(int id) const
{
    const std::vector<Owed>& owed = slave(id).owed;
    for (size_t i = 0; i < owed.size(); ++i) {
        const bool on_line = line_ == (id & 0xFF) && i + 1 == owed.size() && !owed[i].several;
        if (owed[i].anything || (owed[i].answer.empty() && !on_line))
            return false;
    }
    return true;
}

RtuSlaveState RtuLineRules::state(int id, qint64 now) const
{
    const Slave& s = slave(id);
    if (s.silent_turns >= kSilentAfter && now - s.silent_since >= s.late_by + kSilentMarginMs)
        return RtuSlaveState::silent;
    return s.heard;
}

int RtuLineRules::read_left_empty(int id, int fc, int address) const
{
    for (const std::array<int, 3>& r : slave(id).reads_left_empty)
        if (r[0] == fc && r[1] == address)
            return r[2] <= -kSilentAfter ? -1 : std::max(r[2], 0);
    return 0;
}

int RtuLineRules::unanswered(int id) const
{
    return slave(id).unanswered;
}

int RtuLineRules::owed(int id) const
{
    return static_cast<int>(slave(id).owed.size());
}
