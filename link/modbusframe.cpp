#include "link/modbusframe.h"

#include "core/conversions.h"
#include "link/traceline.h"

#include <algorithm>
#include <cstdio>

namespace {

quint8 byte_at(const QByteArray& bytes, int i)
{
    return static_cast<quint8>(bytes.at(i));
}

const quint8* bytes_of(const QByteArray& bytes)
{
    return reinterpret_cast<const quint8*>(bytes.constData());
}

} // namespace

ReplyExpectation expected_reply(const QByteArray& request_pdu)
{
    ReplyExpectation e;
    if (request_pdu.size() < 2)
        return e;
    e.function_code = byte_at(request_pdu, 1);
    const int count = request_pdu.size() >= 6 ? (byte_at(request_pdu, 4) << 8) | byte_at(request_pdu, 5) : 0;
    switch (e.function_code) {
    case 1:
    case 2:
    case 8:
        e.byte_count = kBitMapBytes;
        break;
    case 3:
    case 4:
    case 9:
    case 10:
        e.byte_count = 2 * count;
        break;
    case 12:
        e.byte_count = kMeterRecordBytes;
        break;
    default:
        break;
    }
    return e;
}

int reply_transaction_id(const QByteArray& received)
{
    return (byte_at(received, 0) << 8) | byte_at(received, 1);
}

int reply_length_field(const QByteArray& received)
{
    return bytes_to_int(byte_at(received, 4), byte_at(received, 5));
}

QByteArray TcpFrame::bytes() const
{
    QByteArray out;
    out.reserve(kMbapHeaderBytes + pdu.size());
    out.append(static_cast<char>(id >> 8));
    out.append(static_cast<char>(id & 0xFF));
    out.append(2, '\0');
    out.append(static_cast<char>(pdu.size() >> 8));
    out.append(static_cast<char>(pdu.size() & 0xFF));
    return out + pdu;
}

namespace {

// Ids kept for telling a frame's header from header-like data.
constexpr std::size_t kIdsKept = 256;

} // namespace

quint16 TcpFramer::id_at(qsizetype at) const
{
    return static_cast<quint16>((byte_at(pending_, static_cast<int>(at)) << 8) |
                                byte_at(pending_, static_cast<int>(at) + 1));
}

bool TcpFramer::id_used(quint16 id) const
{
    return std::find(ids_.begin(), ids_.end(), id) != ids_.end();
}

void TcpFramer::note_id(quint16 id)
{
    if (id_used(id))
        return;
    if (ids_.size() >= kIdsKept)
        ids_.erase(ids_.begin());
    ids_.push_back(id);
}

void TcpFramer::expect(const QByteArray& request_pdu, quint16 id)
{
    note_id(id);
    if (request_pdu.size() < 2)
        return;
    const ReplyExpectation e = expected_reply(request_pdu);
    Shape shape{byte_at(request_pdu, 0), static_cast<quint8>(e.function_code)};
    switch (e.function_code) {
    case 5:
    case 6:
    case 15:
    case 16:
        shape.length = 6;
        break;
    default:
        if (e.byte_count != kAnyByteCount) {
            shape.byte_count = e.byte_count;
            shape.length = e.byte_count + 3;
        }
        break;
    }
    if (std::find(shapes_.begin(), shapes_.end(), shape) == shapes_.end())
        shapes_.push_back(shape);
}

// Whether the bytes from at on begin a frame that could answer a request
// sent: a usable header and, once its first PDU bytes have come, a unit id,
// function code and length of one of the requests' replies.
TcpFramer::Fit TcpFramer::fits_at(qsizetype at, bool any_protocol) const
{
    const qsizetype left = pending_.size() - at;
    if (left < kMbapHeaderBytes)
        return Fit::need_more;
    const quint8* p = bytes_of(pending_) + at;
    if (!any_protocol && (p[2] != 0 || p[3] != 0))
        return Fit::no;
    const int length = bytes_to_int(p[4], p[5]);
    if (length < 3 || length > kMaxReplyLength)
        return Fit::no;
    if (shapes_.empty())
        return Fit::yes;
    if (left < kMbapHeaderBytes + 3)
        return Fit::need_more;
    const quint8 unit = p[6];
    const quint8 fc = p[7];
    const int third = p[8];
    for (const Shape& s : shapes_) {
        if (s.unit != unit)
            continue;
        if (fc == (s.function_code | 0x80) && length == 3)
            return Fit::yes;
        if (fc != s.function_code)
            continue;
        // A read's reply whose byte count is not the one asked for is still
        // a frame (the reply check refuses it), when its length is its own.
        if (s.byte_count >= 0 ? length == third + 3 : (s.length < 0 || s.length == length))
            return Fit::yes;
    }
    return Fit::no;
}

// What begins right behind a frame that ends at end: there, or behind the
// one 0x00 some controllers send after each answer. A copy of a reply under
// another protocol id begins there as well as a frame does.
TcpFramer::Fit TcpFramer::fits_behind(qsizetype end) const
{
    const Fit there = fits_at(end, true);
    if (there != Fit::no || end >= pending_.size() || pending_.at(end) != '\0')
        return there;
    return fits_at(end + 1, true);
}

// Whether a frame may end at end: nothing behind it once no more bytes will
// come, or a fitting header behind it.
TcpFramer::Fit TcpFramer::ends_a_frame(qsizetype end, bool more_may_come) const
{
    if (end >= pending_.size())
        return more_may_come ? Fit::need_more : Fit::yes;
    const Fit behind = fits_behind(end);
    return behind == Fit::need_more && !more_may_come ? Fit::no : behind;
}

TcpFramer::Fit TcpFramer::unused_from(qsizetype end, bool more_may_come, qsizetype* unused) const
{
    for (qsizetype at = end; at < pending_.size(); ++at) {
        const Fit fit = fits_at(at, true);
        if (fit == Fit::yes) {
            *unused = at - end;
            return Fit::yes;
        }
        if (fit == Fit::need_more)
            break;
    }
    if (more_may_come)
        return Fit::need_more;
    *unused = std::max<qsizetype>(0, pending_.size() - end);
    return Fit::yes;
}

bool TcpFramer::prefer_inner(qsizetype outer_end, qsizetype inner, qsizetype inner_size, qsizetype start,
                             bool more_may_come, bool* wait) const
{
    qsizetype behind_outer = 0;
    qsizetype behind_inner = 0;
    if (unused_from(outer_end, more_may_come, &behind_outer) == Fit::need_more ||
        unused_from(inner + inner_size, more_may_come, &behind_inner) == Fit::need_more) {
        *wait = true;
        return false;
    }
    return inner - start + behind_inner <= behind_outer;
}

std::optional<TcpFrame> TcpFramer::next(QByteArray* skipped, bool more_may_come)
{
    qsizetype start = 0;
    const auto take_skipped = [&] {
        skipped->append(pending_.constData(), start);
        pending_.remove(0, start);
        start = 0;
    };
    while (pending_.size() - start >= kMbapHeaderBytes) {
        const Fit fit = fits_at(start);
        if (fit == Fit::no) {
            ++start;
            continue;
        }
        if (fit == Fit::need_more)
            break;
        const qsizetype size = kMbapHeaderBytes + bytes_to_int(byte_at(pending_, static_cast<int>(start) + 4),
                                                               byte_at(pending_, static_cast<int>(start) + 5));
        if (pending_.size() - start < size)
            break;
        // A fitting header inside whose frame runs past this one's end: this
        // one is junk run into it. Unless a frame begins right behind this
        // one: then the header inside was its own data.
        const Fit behind = fits_behind(start + size);
        qsizetype inner = -1;
        bool wait = false;
        if (!shapes_.empty() && behind != Fit::yes) {
            for (qsizetype j = start + 1; j < start + size && inner < 0 && !wait; ++j) {
                // Too few bytes there to tell a header from a frame's own
                // data (a whole frame has come), or an id never used: the
                // frame stands.
                if (fits_at(j) != Fit::yes || !id_used(id_at(j)))
                    continue;
                const qsizetype left = pending_.size() - j;
                const qsizetype inner_size =
                    kMbapHeaderBytes + bytes_to_int(byte_at(pending_, static_cast<int>(j) + 4),
                                                    byte_at(pending_, static_cast<int>(j) + 5));
                if (j + inner_size <= start + size)
                    continue;
                if (left < inner_size) {
                    wait = true;
                    continue;
                }
                // Junk runs into a whole frame only where a frame may begin
                // right behind that frame; otherwise the header was this
                // frame's own data.
                const Fit after = ends_a_frame(j + inner_size, more_may_come);
                if (after == Fit::yes)
                    inner = j;
                else if (after == Fit::need_more)
                    wait = true;
                else if (prefer_inner(start + size, j, inner_size, start, more_may_come, &wait))
                    inner = j;
            }
        }
        if (inner >= 0) {
            // Too few bytes behind this frame yet to tell whether one begins
            // there.
            if (behind == Fit::need_more && more_may_come)
                break;
            start = inner;
            continue;
        }
        // Once no more bytes will come, a frame nothing has followed stands:
        // the header in its data was its own values. Bytes behind it may be
        // the start of the frame that header begins.
        if (wait && (more_may_come || pending_.size() > start + size))
            break;
        take_skipped();
        TcpFrame frame;
        frame.id = static_cast<quint16>(reply_transaction_id(pending_));
        note_id(frame.id);
        frame.pdu = pending_.mid(kMbapHeaderBytes, size - kMbapHeaderBytes);
        pending_.remove(0, size);
        return frame;
    }
    take_skipped();
    return std::nullopt;
}

ReplyVerdict check_reply(const TcpFrame& frame, const ReplyExpectation& expected)
{
    const int length = static_cast<int>(frame.pdu.size());
    if (length < 3 || length > kMaxReplyLength)
        return ReplyVerdict::bad_length;
    const int function_code = frame.function_code();
    if (function_code == (expected.function_code | 0x80))
        return ReplyVerdict::exception;
    if (function_code != expected.function_code)
        return ReplyVerdict::wrong_function;
    const int byte_count = frame.third_byte();
    if (length != byte_count + 3)
        return ReplyVerdict::length_mismatch;
    if (expected.byte_count != kAnyByteCount && byte_count != expected.byte_count)
        return ReplyVerdict::wrong_byte_count;
    return ReplyVerdict::accepted;
}

ReplyVerdict check_reply(const QByteArray& received, const ReplyExpectation& expected)
{
    if (received.size() < kMbapHeaderBytes)
        return ReplyVerdict::need_more;
    const int length = reply_length_field(received);
    if (length < 3 || length > kMaxReplyLength)
        return ReplyVerdict::bad_length;
    if (received.size() < kMbapHeaderBytes + length)
        return ReplyVerdict::need_more;
    TcpFrame frame;
    frame.id = static_cast<quint16>(reply_transaction_id(received));
    frame.pdu = received.mid(kMbapHeaderBytes, length);
    return check_reply(frame, expected);
}

int reply_frame_size(const QByteArray& received)
{
    return kMbapHeaderBytes + reply_length_field(received);
}

bool frame_header_usable(const QByteArray& received)
{
    if (received.size() < kMbapHeaderBytes || byte_at(received, 2) != 0 || byte_at(received, 3) != 0)
        return false;
    const int length = reply_length_field(received);
    return length >= 3 && length <= kMaxReplyLength;
}

QString tx_trace_line(const QByteArray& frame)
{
    const bool login = frame.size() > 7 && byte_at(frame, 7) == kLoginFunctionCode;
    return trace_line(QLatin1StringView("TX>"), bytes_of(frame), frame.size(), {},
                      login ? TraceMask{8, 15} : TraceMask{});
}

QString rx_trace_line(const QByteArray& pdu)
{
    char head[16];
    const int n = std::snprintf(head, sizeof head, "RX(%d)<", static_cast<int>(pdu.size()));
    return trace_line(QLatin1StringView(head, n), bytes_of(pdu), pdu.size());
}

QString dropped_trace_line(const QByteArray& frame)
{
    const QByteArray pdu = frame.mid(kMbapHeaderBytes);
    char head[40];
    const int n = std::snprintf(head, sizeof head, "RX dropped id=%d(%d)<", reply_transaction_id(frame),
                                static_cast<int>(pdu.size()));
    return trace_line(QLatin1StringView(head, n), bytes_of(pdu), pdu.size());
}

QString dropped_bytes_trace_line(const QByteArray& bytes)
{
    char head[40];
    const int n = std::snprintf(head, sizeof head, "RX dropped bytes(%d)<", static_cast<int>(bytes.size()));
    return trace_line(QLatin1StringView(head, n), bytes_of(bytes), bytes.size());
}
