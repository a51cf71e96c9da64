/*
 * Plays the controller's end of the link on the time its caller passes in. receive() takes a
 * request, lets answer_to() work out the reply, frames it and queues it in line_ as pieces with
 * due times; due() then hands out what has come due, front first. On the way, draws from one
 * seeded generator decide whether an answer is refused, lost, late, split, repeated or preceded by
 * junk. An added or reordered draw therefore changes the rest of a seed's schedule. last_out_ms_
 * keeps later answers behind earlier ones, and mid_frame_ tells whether the last piece handed out
 * left its frame unfinished.
 */
#include "tests/link/tcp_schedules/scriptedcontroller.h"

#include "tests/link/framebytes.h"

#include <algorithm>

namespace schedules {

namespace {

constexpr int kUnit = 1;
constexpr int kLogIn = 17;
constexpr int kLogInBytes = 25;
constexpr int kMeterBytes = 182;
constexpr int kBitMapBytes = 4;
// Blocks read from these two starts hold the same values, as two recipes or
// two empty meter records may.
constexpr int kTwinA = 100;
constexpr int kTwinB = 200;
// The twins' blocks are 11 registers.
constexpr int kTwinRegisters = 11;
// The gateway's meter blocks start here.
constexpr int kMeterBase = 0x1000;
// The requests no block is read with, in the order of the form masks.
constexpr int kFormCounts[] = {1, 3, 5, 7};
constexpr int kFormCodes[] = {7, 11, 24, 43};

// The form's bit of a request no block is read with, or -1.
int form_of(int fc, int address, int count)
{
    // Bits 0 to 3 are the short reads with function 4 from address 0, bits 4 to 7 the function
    // codes. A read of 5 registers gives 2, one of 9 gives 3, one of 8 gives -1, and function 24
    // gives 4 + 2 = 6.
    for (int i = 0; i < 4; ++i) {
        if (fc == 4 && address == 0 && count == kFormCounts[i])
            return i;
        // Longer odd reads from 0 follow the habit of the longest form.
        if (i == 3 && fc == 4 && address == 0 && count > kFormCounts[i] && count % 2 == 1)
            return i;
        if (fc == kFormCodes[i])
            return 4 + i;
    }
    return -1;
}
// One answer in fifty of the late ones comes much later still.
constexpr int kVeryLatePermille = 20;
constexpr int kVeryLateMaxMs = 60000;

// A block's version at its read-th read, as the pattern goes.
int value_version(Values values, int read)
{
    // Reads count from 0: pairs gives 0, 0, 1, 1, 0, and step stays at 0 for the first 50 reads
    // before it turns to 1. by_chance gets its version in block_bytes() instead.
    switch (values) {
    case Values::flicker:
        return read % 2;
    case Values::pairs:
        return (read / 2) % 2;
    case Values::cycle:
        return read % 5;
    case Values::step:
        return read / 50;
    case Values::by_chance:
    case Values::steady:
        break;
    }
    return 0;
}

const char* values_name(Values values)
{
    switch (values) {
    // Nothing to add, as describe() prints the chance of a change in any case.
    case Values::by_chance:
        return "";
    case Values::flicker:
        return "; values flicker";
    case Values::pairs:
        return "; values two by two";
    case Values::cycle:
        return "; values cycle";
    case Values::step:
        return "; values step up";
    case Values::steady:
        return "; values steady";
    }
    return "";
}

int word(const QByteArray& pdu, int at)
{
    // High byte first: 0x10 0x05 gives 0x1005. The casts keep a byte of 0x80 or more from being
    // sign-extended where char is signed. Both bytes must be there, so callers check the size
    // first.
    return (static_cast<quint8>(pdu.at(at)) << 8) | static_cast<quint8>(pdu.at(at + 1));
}

const char* habit_name(IdHabit h)
{
    switch (h) {
    case IdHabit::echo:
        return "echoes ids";
    case IdHabit::zero:
        return "answers id 0";
    case IdHabit::fixed:
        return "answers a fixed id";
    }
    return "";
}

} // namespace

QString Habits::describe() const
{
    // Each arg() fills the lowest-numbered marker left, so the calls must follow the numbers and
    // not the places in the text. That is why repeat_min_ms (%23) and silent_after (%24) come
    // last, though they stand in the middle. The form masks print as two hex digits: bit 5 alone
    // gives 20.
    return QStringLiteral(
               "%1%2; stall %3 replies by %4 ms; late %5/1000 (%6-%7 ms), lost %8, repeated %9%10 "
               "(later %11, %23-%12 ms, out of order %13), refused %14, split %15, junk %16; zeros "
               "before answer %17, silent after %24; delay %18 ms; values change %19/1000; marker forms refused %20, "
               "ignored %21%22")
        .arg(QLatin1String(habit_name(ids)))
        .arg(ids == IdHabit::fixed ? QStringLiteral(" %1").arg(fixed_id) : QString())
        .arg(stall_replies)
        .arg(stall_ms)
        .arg(late_permille)
        .arg(late_min_ms)
        .arg(late_max_ms)
        .arg(lost_permille)
        .arg(repeat_permille)
        .arg(repeat_every_answer ? QStringLiteral(" (every answer)") : QString())
        .arg(repeat_later_permille)
        .arg(repeat_max_ms)
        .arg(repeat_out_of_order_permille)
        .arg(refuse_permille)
        .arg(split_permille)
        .arg(junk_permille)
        .arg(zeros_before_answer)
        .arg(delay_ms)
        .arg(change_permille)
        .arg(refuse_forms, 2, 16, QLatin1Char('0'))
        .arg(ignore_forms, 2, 16, QLatin1Char('0'))
        .arg((meters ? (meters_equal ? QStringLiteral("; 40 meters, equal values") : QStringLiteral("; 40 meters")) +
                           (meter_records ? QStringLiteral(" read as records") : QString())
                     : QString()) +
             (header_in_values ? QStringLiteral("; a header in a block's values") : QString()) +
             QLatin1String(values_name(values)) +
             (gateway ? QStringLiteral("; a gateway: the old connection's frames come on the new one") : QString()) +
             (stale_permille > 0 ? QStringLiteral("; lost answers with the last frame in their place %1/1000")
                                       .arg(stale_permille)
                                 : QString()))
        .arg(repeat_min_ms)
        .arg(silent_after);
}

bool Habits::honest() const
{
    // Stale frames and late or disordered copies need no test of their own, since they arise only
    // from a lost or a repeated answer. Id habits, refused or ignored forms, changing values and a
    // gateway do not count against honesty.
    return stall_replies == 0 && late_permille == 0 && lost_permille == 0 && repeat_permille == 0 &&
           refuse_permille == 0 && split_permille == 0 && junk_permille == 0 && !repeat_every_answer &&
           zeros_before_answer == 0 && silent_after == 0 && delay_ms < 1000;
}

ScriptedController::ScriptedController(const Habits& habits, std::uint32_t seed) : habits_(habits), random_(seed) {}

bool ScriptedController::chance(int permille)
{
    // The draw runs from 0 to 999, so 1000 always holds. A chance of 0 takes no draw, so a habit
    // that is off leaves the random sequence alone. The distribution's results depend on the
    // standard library, so a seed need not replay alike on another one.
    return permille > 0 && std::uniform_int_distribution<int>(0, 999)(random_) < permille;
}

int ScriptedController::between(int low, int high)
{
    // Both ends are included. A high end below the low one is raised to it, because the
    // distribution requires an ordered range.
    return std::uniform_int_distribution<int>(low, std::max(low, high))(random_);
}

QByteArray ScriptedController::block_bytes(int fc, int address, int count)
{
    // A marker read's registers never change; a block's change as it is read.
    // Twin blocks, and the meters when they hold equal values, share theirs.
    int group = fc == 4 && address == 0 ? -1 : (address == kTwinB ? kTwinA : address);
    // All meter addresses then share one version and one read count, so a read of any meter moves
    // the values of all of them on.
    if (habits_.meters_equal && ((fc == 3 && address >= kMeterBase) || (fc == 12 && habits_.meter_records)))
        group = kMeterBase;
    int& version = versions_[group];
    // Counted per group, not per function code: reads of one address with different functions
    // advance the same count.
    const int read = reads_[group]++;
    if (group < 0) {
    } else if (habits_.values == Values::by_chance) {
        // Drawn before the bytes are made, so this very read shows the change. Once the faults
        // stop, these values hold still unless written, whereas the patterns below go on.
        if (!healed_ && chance(habits_.change_permille))
            ++version;
    } else {
        // Set from the read count alone, which replaces whatever a write added to the version.
        version = value_version(habits_.values, read);
    }
    QByteArray data;
    // One version more shifts every byte by 13, modulo 256. Block 100 starts with 700 & 0xFF =
    // 0xBC at version 0 and with 713 & 0xFF = 0xC9 at version 1.
    for (int i = 0; i < count; ++i)
        data.append(static_cast<char>((group * 7 + version * 13 + i) & 0xFF));
    // The seven bytes are a frame header from its protocol field on: protocol 0, length 25, unit,
    // function 3 and byte count 22. The two value bytes before them stand where an id would. They
    // overwrite bytes 12 to 18 of 22, so the block keeps its length.
    if (habits_.header_in_values && fc == 3 && group == kTwinA && count == 2 * kTwinRegisters)
        data.replace(12, 7, bytes_of({0, 0, 0, 2 * kTwinRegisters + 3, kUnit, 3, 2 * kTwinRegisters}));
    return data;
}

QByteArray ScriptedController::answer_to(const QByteArray& pdu, bool* refused)
{
    // The pdu begins with the unit, so the function is byte 1, the address bytes 2 and 3, and the
    // count bytes 4 and 5. A request must have at least two bytes; an address or count it lacks is
    // taken as 0.
    const int fc = static_cast<quint8>(pdu.at(1));
    const int address = pdu.size() >= 4 ? word(pdu, 2) : 0;
    const int count = pdu.size() >= 6 ? word(pdu, 4) : 0;
    const int form = form_of(fc, address, count);
    // An empty answer tells receive() to send nothing. Ignoring wins over refusing when both masks
    // have the bit, and both go on after heal(), being traits of the controller and not passing
    // faults.
    if (form >= 0 && (habits_.ignore_forms >> form & 1) != 0)
        return {};
    if (form >= 0 && (habits_.refuse_forms >> form & 1) != 0) {
        *refused = true;
        // A refusal is the function code with its top bit set, then an exception code: function 4
        // is refused as 0x84.
        return bytes_of({kUnit, fc | 0x80, 2});
    }
    // The log-in is spared, and so are the forms, whose refusals are settled by the mask above.
    if (fc != kLogIn && form < 0 && !healed_ && chance(habits_.refuse_permille)) {
        *refused = true;
        return bytes_of({kUnit, fc | 0x80, between(1, 4)});
    }
    switch (fc) {
    case 1:
    case 2:
    case 8:
        return bytes_of({kUnit, fc, kBitMapBytes}) + block_bytes(fc, address, kBitMapBytes);
    case 3:
    case 4:
    case 9:
    case 10:
        return bytes_of({kUnit, fc, 2 * count}) + block_bytes(fc, address, 2 * count);
    case 12:
        return bytes_of({kUnit, fc, kMeterBytes}) + block_bytes(fc, address, kMeterBytes);
    case 5:
    case 6:
        // The next read of a block whose values change by chance shows the write. A write to
        // either twin moves both, since they share a version.
        ++versions_[address == kTwinB ? kTwinA : address];
        return pdu.left(6);
    case 7:
        return bytes_of({kUnit, 7, 0});
    case 11:
        return bytes_of({kUnit, 11, 0, 0, 0, 5});
    case 24:
        return bytes_of({kUnit, 24, 0, 2, 0, 0});
    case 43:
        return bytes_of({kUnit, 43, 0x0E, 1, 1, 0, 0, 0});
    case kLogIn:
        return bytes_of({kUnit, kLogIn, kLogInBytes}) + QByteArray(kLogInBytes, '\x02');
    default:
        *refused = true;
        // Exception 1, illegal function, for any code not handled above, whether or not the faults
        // have stopped.
        return bytes_of({kUnit, fc | 0x80, 1});
    }
}

QByteArray ScriptedController::frame_bytes(quint16 id, const QByteArray& pdu) const
{
    switch (habits_.ids) {
    case IdHabit::echo:
        break;
    case IdHabit::zero:
        id = 0;
        break;
    case IdHabit::fixed:
        id = static_cast<quint16>(habits_.fixed_id);
        break;
    }
    // Id, protocol 0 and length, each two bytes with the high one first. The length counts the
    // unit byte too: 11 registers make a pdu of 3 + 22 = 25 bytes, so the length is 0x0019 and the
    // frame 31 bytes.
    return bytes_of(
               {id >> 8, id & 0xFF, 0, 0, static_cast<int>(pdu.size()) >> 8, static_cast<int>(pdu.size()) & 0xFF}) +
           pdu;
}

void ScriptedController::emit_junk(qint64 at_ms)
{
    // Stray bytes of any value, four 0x00, a header whose length no frame
    // has, or a copy of the last answer under protocol 1 cut short, so that
    // the frame behind it runs into it.
    QByteArray junk;
    switch (between(0, 3)) {
    case 0:
        junk = QByteArray(4, '\0');
        break;
    case 1:
        junk = bytes_of({0, 0, 0, 0, 1, 0});
        break;
    case 2:
        // Byte 3 is the low byte of the protocol. The cut keeps the six header bytes at least and
        // drops one byte at least, so the length promises more than follows. With no earlier frame
        // to copy, random bytes are sent instead.
        if (last_frame_.size() > 7) {
            junk = last_frame_;
            junk[3] = 1;
            junk.truncate(between(6, static_cast<int>(junk.size()) - 1));
            break;
        }
        [[fallthrough]];
    default:
        for (int i = between(1, 8); i > 0; --i)
            junk.append(static_cast<char>(between(0, 255)));
        break;
    }
    line_.push_back({at_ms, junk});
}

std::deque<Piece>::iterator ScriptedController::place(qint64 at_ms)
{
    // Before the copies out of order that are due later.
    auto at = line_.end();
    // With an answer due at 100 and a disordered copy at 500 in the queue, a frame for 300 goes
    // between them. The walk stops at the first piece that is no copy, so answers keep their
    // order, and pieces with equal times stay in the order they came.
    while (at != line_.begin() && std::prev(at)->at_ms > at_ms && std::prev(at)->copy)
        --at;
    return at;
}

void ScriptedController::emit_frame(const QByteArray& frame, quint64 request, bool copy, qint64 at_ms)
{
    // Nothing overtakes what went out before it, but a copy out of order.
    at_ms = std::max(at_ms, last_out_ms_);
    if (!healed_ && chance(habits_.junk_permille)) {
        const size_t before = line_.size();
        emit_junk(at_ms);
        if (line_.size() > before) {
            // emit_junk() appends at the back, which may be behind copies due later. The junk is
            // moved to its place by time, so that the frame lands right behind it.
            Piece junk = line_.back();
            line_.pop_back();
            line_.insert(place(at_ms), junk);
        }
    }
    // Looked up after the junk is in, because an insertion into a deque invalidates its iterators.
    auto at = place(at_ms);
    if (!healed_ && chance(habits_.split_permille)) {
        // Each part gets at least one byte. The second goes straight behind the first, up to 300
        // ms later.
        const int cut = between(1, static_cast<int>(frame.size()) - 1);
        at = line_.insert(at, Piece{at_ms, frame.left(cut), request, copy, false});
        at_ms += between(1, 300);
        line_.insert(std::next(at), Piece{at_ms, frame.mid(cut), request, copy});
    } else {
        line_.insert(at, Piece{at_ms, frame, request, copy});
    }
    // Covers the second part as well, so the next answer cannot start before this one is complete.
    last_out_ms_ = std::max(last_out_ms_, at_ms);
}

void ScriptedController::emit_out_of_order(const QByteArray& frame, quint64 request, qint64 at_ms)
{
    // Between whole frames only, after every piece due no later.
    auto at = line_.end();
    // Steps back over pieces due later, and further while the piece before is the first part of a
    // split frame.
    while (at != line_.begin() && (std::prev(at)->at_ms > at_ms || !std::prev(at)->ends_frame))
        --at;
    // Not into the middle of a frame whose first piece has gone out.
    if (at == line_.begin() && mid_frame_)
        while (at != line_.end() && !(at++)->ends_frame) {
        }
    // Moving past the rest of a half-sent frame may put the copy behind a piece due later than
    // itself. Its time is then raised to that piece's, so the queue's times do not run backwards
    // here.
    const qint64 after = at == line_.begin() ? at_ms : std::prev(at)->at_ms;
    // last_out_ms_ is left alone, so later answers may still be due before this copy, and place()
    // puts them ahead of it.
    line_.insert(at, Piece{std::max(at_ms, after), frame, request, true});
}

quint64 ScriptedController::receive(const QByteArray& pdu, quint16 id, qint64 now_ms)
{
    Received r;
    r.pdu = pdu;
    r.id = id;
    r.answer_pdu = answer_to(pdu, &r.refused);
    received_.push_back(r);
    // Request numbers start at 1, so request n is received_[n - 1].
    const quint64 n = received_.size();
    const int fc = static_cast<quint8>(pdu.at(1));
    if (r.answer_pdu.isEmpty()) {
        log_ << QStringLiteral("%1 ms: request %2 %3, no answer")
                    .arg(now_ms)
                    .arg(n)
                    .arg(QString::fromLatin1(pdu.toHex(' ')));
        return n;
    }
    if (!healed_ && (silent() || chance(habits_.lost_permille))) {
        // Set on the stored entry, since r was copied into received_ above. A lost answer returns
        // before the stall and zeros counters, so neither counts it, and it does not become
        // last_frame_.
        received_.back().lost = true;
        const bool stale =
            habits_.stale_permille > 0 && !silent() && !last_frame_.isEmpty() && chance(habits_.stale_permille);
        // The old frame keeps the number of the request it was made for, so it can be told from an
        // answer to this one.
        if (stale)
            emit_frame(last_frame_, last_frame_request_, true, std::max(now_ms + habits_.delay_ms, last_out_ms_));
        log_ << QStringLiteral("%1 ms: request %2 %3, answer lost%4")
                    .arg(now_ms)
                    .arg(n)
                    .arg(QString::fromLatin1(pdu.toHex(' ')))
                    .arg(stale ? QStringLiteral(", the last frame sent again in its place") : QString());
        return n;
    }
    int delay = habits_.delay_ms;
    // The first stall_replies answers after the log-in wait stall_ms: with 3, those counted 0, 1
    // and 2. No lateness is drawn for them.
    if (!healed_ && fc != kLogIn && replies_after_log_in_++ < habits_.stall_replies)
        delay = habits_.stall_ms;
    else if (!healed_ && chance(habits_.late_permille))
        delay = chance(kVeryLatePermille) ? between(habits_.late_max_ms, kVeryLateMaxMs)
                                          : between(habits_.late_min_ms, habits_.late_max_ms);
    // One late answer holds up those behind it: if the last piece is due at 5000, an answer ready
    // at 1200 also waits until 5000.
    const qint64 at = std::max(now_ms + delay, last_out_ms_);
    const QByteArray frame = frame_bytes(id, r.answer_pdu);
    // Counted from 1, so a habit of 0 never matches. The zeros are queued first and so go out
    // ahead of the frame.
    if (fc != kLogIn && ++answers_after_log_in_ == habits_.zeros_before_answer)
        line_.insert(place(at), Piece{at, QByteArray(4, '\0')});
    emit_frame(frame, n, false, at);
    // Set after emit_frame(), so that junk sent before this frame is cut from the answer before
    // it, not from this one.
    last_frame_ = frame;
    last_frame_request_ = n;
    QString copies;
    // When every answer is repeated, the timing is fixed and not drawn: each copy comes
    // repeat_max_ms later if repeat_later_permille is 500 or more, and at once otherwise.
    if (!healed_ && (habits_.repeat_every_answer || chance(habits_.repeat_permille))) {
        const bool later =
            habits_.repeat_every_answer ? habits_.repeat_later_permille >= 500 : chance(habits_.repeat_later_permille);
        const qint64 copy_at =
            later ? at + (habits_.repeat_every_answer ? habits_.repeat_max_ms
                                                      : between(habits_.repeat_min_ms, habits_.repeat_max_ms))
                  : at;
        if (later && chance(habits_.repeat_out_of_order_permille)) {
            emit_out_of_order(frame, n, copy_at);
            copies = QStringLiteral(", copy out of order at %1 ms").arg(copy_at);
        } else {
            // A copy in order raises last_out_ms_, so the answers after it wait behind it, unlike
            // with a copy out of order.
            emit_frame(frame, n, true, copy_at);
            copies = QStringLiteral(", copy at %1 ms").arg(copy_at);
        }
    }
    log_ << QStringLiteral("%1 ms: request %2 %3 id %4, answer %5 at %6 ms%7")
                .arg(now_ms)
                .arg(n)
                .arg(QString::fromLatin1(pdu.toHex(' ')))
                .arg(id)
                .arg(QString::fromLatin1(r.answer_pdu.left(8).toHex(' ')))
                .arg(at)
                .arg(copies);
    return n;
}

void ScriptedController::heal()
{
    // What is queued already stays queued, so late answers and copies may still arrive after this.
    healed_ = true;
    log_ << QStringLiteral("faults stop");
}

void ScriptedController::drop_connection()
{
    // A gateway that keeps one queue hands what the old connection had still
    // to receive to the new one, late, and a copy of each whole frame behind
    // it, all before anything the new connection is sent.
    if (habits_.gateway && !healed_) {
        std::deque<Piece> old;
        old.swap(line_);
        // Tells whether a piece starts a frame. If a frame's first part has gone out, the rest is
        // passed on but not copied, and neither part of a split frame is copied.
        bool whole = !mid_frame_;
        for (Piece& piece : old) {
            piece.at_ms += between(0, 3000);
            // No longer marked as copies, so place() lets nothing for the new connection in ahead
            // of them.
            piece.copy = false;
            // The random delays could reverse the order. If one piece now ends at 2100 and the
            // next at 620, the second is raised to 2100, or to the time of the first one's copy.
            if (!line_.empty())
                piece.at_ms = std::max(piece.at_ms, line_.back().at_ms);
            line_.push_back(piece);
            if (piece.request != 0 && piece.ends_frame && whole)
                line_.push_back({piece.at_ms + between(0, 2000), piece.bytes, piece.request, false});
            whole = piece.ends_frame;
        }
        // Keeps what the new connection is sent behind the old pieces.
        if (!line_.empty())
            last_out_ms_ = std::max(last_out_ms_, line_.back().at_ms);
        log_ << QStringLiteral("new connection: %1 pieces of the old one still to come").arg(line_.size());
        return;
    }
    line_.clear();
    // The rest of a half-sent frame went with the queue. If this stayed set, emit_out_of_order()
    // would take the new connection's first frame for that rest.
    mid_frame_ = false;
    last_out_ms_ = 0;
    // Neither junk nor a stale answer can then repeat a frame from the old connection.
    last_frame_.clear();
    last_frame_request_ = 0;
    log_ << QStringLiteral("new connection");
}

std::vector<Piece> ScriptedController::due(qint64 now_ms)
{
    std::vector<Piece> out;
    // Stops at the first piece not yet due, so the order of the queue decides what goes out, and a
    // piece behind it waits even if its own time has come.
    while (!line_.empty() && line_.front().at_ms <= now_ms) {
        mid_frame_ = !line_.front().ends_frame;
        out.push_back(line_.front());
        line_.pop_front();
    }
    return out;
}

qint64 ScriptedController::next_due() const
{
    // -1 means that nothing is queued.
    return line_.empty() ? -1 : line_.front().at_ms;
}

} // namespace schedules
