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

bool RtuLineRules::clashes(const std::vector<Owed>& owed, const RtuRequest& request)
{
    return std::any_of(owed.cbegin(), owed.cend(), [&](const Owed& o) { return could_share(o, request); });
}

RtuPlan RtuLineRules::plan(const RtuRequest& head, qint64 now) const
{
    const Slave& s = slave(head.slave);
    const bool room = static_cast<int>(s.owed.size()) < kMostOwed;
    if (room && !clashes(s.owed, head))
        return {RtuTurn::send, {}};
    if (room && !clashes(s.owed, marker_of(head.slave)))
        return {RtuTurn::marker, {}};
    if (rtu_is_write(head.fc))
        return {room ? RtuTurn::send : RtuTurn::withhold, {}};
    if (now < s.quiet_until)
        return {RtuTurn::pass, {}};
    return {RtuTurn::probe, probe_for(s, head.slave)};
}

// A probe whose answer, whenever it comes, tells that the slave owes
// nothing older than some request owed. The marker while the oldest request
// owed could not be answered like it; else one whose answer no request owed
// could send, a one-register read of a function none of them uses (a slave
// answers any of them, with data or a refusal); else the one whose first
// request owed that could be answered like it is the latest. Once a marker
// owed has gone unanswered in its time, no marker is a probe: the slave
// may not answer identifications.
RtuRequest RtuLineRules::probe_for(const Slave& s, int id)
{
    const std::array<RtuRequest, 5> probes{marker_of(id), RtuRequest{id, 1, 0, 1}, RtuRequest{id, 2, 0, 1},
                                           RtuRequest{id, 3, 0, 1}, RtuRequest{id, 4, 0, 1}};
    const bool markers = std::none_of(s.owed.cbegin(), s.owed.cend(), [](const Owed& o) {
        return o.timed_out && (o.request.fc & 0x7F) == kRtuMarkerFunction;
    });
    if (markers && !could_share(s.owed.front(), probes.front()))
        return probes.front();
    RtuRequest best = probes[1];
    size_t best_first = 0;
    for (size_t p = markers ? 0 : 1; p < probes.size(); ++p) {
        size_t first = 0;
        while (first < s.owed.size() && !could_share(s.owed[first], probes[p]))
            ++first;
        if (first == s.owed.size())
            return probes[p];
        if (first > best_first) {
            best = probes[p];
            best_first = first;
        }
    }
    return best;
}

void RtuLineRules::sent(const RtuRequest& request, RtuSend kind)
{
    Slave& s = slave(request.slave);
    line_ = request.slave & 0xFF;
    if (!s.owed.empty()) {
        Owed& last = s.owed.back();
        // The same request again, its answer still owed: whatever comes for
        // one may be the other's.
        if (!last.anything && last.answer.empty() && last.request == request) {
            last.several = true;
            last.kind = kind;
            return;
        }
    }
    Owed owed;
    owed.request = request;
    owed.kind = kind;
    s.owed.push_back(std::move(owed));
}

// The slave has sent the frame of owed[first], or of a later one it fits:
// nothing older can come any more. Alone, it is owed[first]'s answer, and
// its copies are these bytes.
void RtuLineRules::settle(Slave& s, size_t first, const quint8* f, int length, bool alone)
{
    s.owed.erase(s.owed.begin(), s.owed.begin() + static_cast<std::ptrdiff_t>(first));
    Owed& oldest = s.owed.front();
    if (alone && !oldest.several && !oldest.anything)
        oldest.answer.assign(f, f + length);
}

RtuVerdict RtuLineRules::judge_on_line(Slave& s, const std::vector<size_t>& matches, const quint8* f,
                                       int length)
{
    const Owed& on_line = s.owed.back();
    const RtuSend kind = on_line.kind;
    const bool alone = matches.size() == 1;
    const bool told = alone && !on_line.several;
    const bool identifications = std::all_of(matches.cbegin(), matches.cend(), [&](size_t i) {
        return !s.owed[i].anything && (s.owed[i].request.fc & 0x7F) == kRtuMarkerFunction;
    });
    settle(s, matches.front(), f, length, alone);
    end_line();
    if (kind == RtuSend::marker || kind == RtuSend::probe)
        return alone ? RtuVerdict::resync : RtuVerdict::in_doubt;
    if (told || (kind == RtuSend::identification && identifications)) {
        s.unanswered = 0;
        s.talking = false;
        return told ? RtuVerdict::answer : RtuVerdict::identity;
    }
    ++s.unanswered;
    return RtuVerdict::in_doubt;
}

RtuVerdict RtuLineRules::frame(const quint8* f, int length)
{
    Slave& s = slave(f[0]);
    s.talking = true;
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
        return RtuVerdict::stray;
    }
    if (on_line && matches.back() + 1 == s.owed.size())
        return judge_on_line(s, matches, f, length);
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
    const RtuSend kind = s.owed.back().kind;
    if (kind == RtuSend::marker || kind == RtuSend::probe)
        s.quiet_until = now + marker_wait_ms_;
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

int RtuLineRules::unanswered(int id) const
{
    return slave(id).unanswered;
}

int RtuLineRules::owed(int id) const
{
    return static_cast<int>(slave(id).owed.size());
}
