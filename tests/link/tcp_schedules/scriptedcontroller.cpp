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
// One answer in fifty of the late ones comes much later still.
constexpr int kVeryLatePermille = 20;
constexpr int kVeryLateMaxMs = 60000;

int word(const QByteArray& pdu, int at)
{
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
    return QStringLiteral("%1%2; stall %3 replies by %4 ms; late %5/1000 (%6-%7 ms), lost %8, repeated %9 "
                          "(later %10, up to %11 ms), refused %12, split %13, junk %14; delay %15 ms; "
                          "values change %16/1000%17%18")
        .arg(QLatin1String(habit_name(ids)))
        .arg(ids == IdHabit::fixed ? QStringLiteral(" %1").arg(fixed_id) : QString())
        .arg(stall_replies)
        .arg(stall_ms)
        .arg(late_permille)
        .arg(late_min_ms)
        .arg(late_max_ms)
        .arg(lost_permille)
        .arg(repeat_permille)
        .arg(repeat_later_permille)
        .arg(repeat_max_ms)
        .arg(refuse_permille)
        .arg(split_permille)
        .arg(junk_permille)
        .arg(delay_ms)
        .arg(change_permille)
        .arg(refuse_marker_reads ? QStringLiteral("; refuses the marker reads") : QString())
        .arg(ignore_other_codes ? QStringLiteral("; ignores codes 7, 11, 24, 43") : QString());
}

ScriptedController::ScriptedController(const Habits& habits, std::uint32_t seed) : habits_(habits), random_(seed) {}

bool ScriptedController::chance(int permille)
{
    return permille > 0 && std::uniform_int_distribution<int>(0, 999)(random_) < permille;
}

int ScriptedController::between(int low, int high)
{
    return std::uniform_int_distribution<int>(low, std::max(low, high))(random_);
}

QByteArray ScriptedController::block_bytes(int fc, int address, int count)
{
    // A marker read's registers never change; a block's change as it is read.
    const int group = fc == 4 && address == 0 ? -1 : (address == kTwinB ? kTwinA : address);
    int& version = versions_[group];
    if (group >= 0 && !healed_ && chance(habits_.change_permille))
        ++version;
    QByteArray data;
    for (int i = 0; i < count; ++i)
        data.append(static_cast<char>((group * 7 + version * 13 + i) & 0xFF));
    return data;
}

QByteArray ScriptedController::answer_to(const QByteArray& pdu, bool* refused)
{
    const int fc = static_cast<quint8>(pdu.at(1));
    const int address = pdu.size() >= 4 ? word(pdu, 2) : 0;
    const int count = pdu.size() >= 6 ? word(pdu, 4) : 0;
    const bool marker_read = fc == 4 && address == 0 && (count == 1 || count == 3 || count == 5 || count == 7);
    if (marker_read && habits_.refuse_marker_reads) {
        *refused = true;
        return bytes_of({kUnit, fc | 0x80, 2});
    }
    const bool own_code = fc == 7 || fc == 11 || fc == 24 || fc == 43;
    if (own_code && habits_.ignore_other_codes)
        return {};
    if (fc != kLogIn && !own_code && !marker_read && !healed_ && chance(habits_.refuse_permille)) {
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
    return bytes_of({id >> 8, id & 0xFF, 0, 0, static_cast<int>(pdu.size()) >> 8, static_cast<int>(pdu.size()) & 0xFF}) +
           pdu;
}

void ScriptedController::emit_frame(const QByteArray& frame, quint64 request, bool copy, qint64 at_ms)
{
    // Nothing overtakes what went out before it.
    at_ms = std::max(at_ms, last_out_ms_);
    if (!healed_ && chance(habits_.junk_permille)) {
        // Stray bytes (never 0, so they cannot begin a header with the frame
        // behind them), or a header whose length no frame has.
        QByteArray junk;
        if (chance(300)) {
            junk = bytes_of({0, 0, 0, 0, 1, 0});
        } else {
            const int n = between(1, 8);
            for (int i = 0; i < n; ++i)
                junk.append(static_cast<char>(between(1, 255)));
        }
        line_.push_back({at_ms, junk});
    }
    frames.push_back({frame, request, copy});
    if (!healed_ && chance(habits_.split_permille)) {
        const int cut = between(1, static_cast<int>(frame.size()) - 1);
        line_.push_back({at_ms, frame.left(cut)});
        at_ms += between(1, 300);
        line_.push_back({at_ms, frame.mid(cut)});
    } else {
        line_.push_back({at_ms, frame});
    }
    last_out_ms_ = std::max(last_out_ms_, at_ms);
}

quint64 ScriptedController::receive(const QByteArray& pdu, quint16 id, qint64 now_ms)
{
    Received r;
    r.pdu = pdu;
    r.id = id;
    r.answer_pdu = answer_to(pdu, &r.refused);
    received_.push_back(r);
    const quint64 n = received_.size();
    const int fc = static_cast<quint8>(pdu.at(1));
    if (r.answer_pdu.isEmpty()) {
        log_ << QStringLiteral("%1 ms: request %2 %3, no answer").arg(now_ms).arg(n).arg(QString::fromLatin1(pdu.toHex(' ')));
        return n;
    }
    if (!healed_ && chance(habits_.lost_permille)) {
        received_.back().lost = true;
        log_ << QStringLiteral("%1 ms: request %2 %3, answer lost").arg(now_ms).arg(n).arg(QString::fromLatin1(pdu.toHex(' ')));
        return n;
    }
    int delay = habits_.delay_ms;
    if (!healed_ && fc != kLogIn && replies_after_log_in_++ < habits_.stall_replies)
        delay = habits_.stall_ms;
    else if (!healed_ && chance(habits_.late_permille))
        delay = chance(kVeryLatePermille) ? between(habits_.late_max_ms, kVeryLateMaxMs)
                                          : between(habits_.late_min_ms, habits_.late_max_ms);
    const qint64 at = std::max(now_ms + delay, last_out_ms_);
    const QByteArray frame = frame_bytes(id, r.answer_pdu);
    emit_frame(frame, n, false, at);
    QString copies;
    if (!healed_ && chance(habits_.repeat_permille)) {
        const qint64 copy_at = chance(habits_.repeat_later_permille) ? at + between(10, habits_.repeat_max_ms) : at;
        emit_frame(frame, n, true, copy_at);
        copies = QStringLiteral(", copy at %1 ms").arg(copy_at);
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
    healed_ = true;
    log_ << QStringLiteral("faults stop");
}

void ScriptedController::drop_connection()
{
    line_.clear();
    frames.clear();
    last_out_ms_ = 0;
    log_ << QStringLiteral("new connection");
}

std::vector<Piece> ScriptedController::due(qint64 now_ms)
{
    std::vector<Piece> out;
    while (!line_.empty() && line_.front().at_ms <= now_ms) {
        out.push_back(line_.front());
        line_.pop_front();
    }
    return out;
}

qint64 ScriptedController::next_due() const
{
    return line_.empty() ? -1 : line_.front().at_ms;
}

} // namespace schedules
