#include "link/modbusframe.h"

#include "core/conversions.h"
#include "link/traceline.h"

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

std::optional<TcpFrame> TcpFramer::next(QByteArray* skipped)
{
    while (pending_.size() >= kMbapHeaderBytes) {
        if (!frame_header_usable(pending_)) {
            skipped->append(pending_.front());
            pending_.remove(0, 1);
            continue;
        }
        const int size = reply_frame_size(pending_);
        if (pending_.size() < size)
            return std::nullopt;
        TcpFrame frame;
        frame.id = static_cast<quint16>(reply_transaction_id(pending_));
        frame.pdu = pending_.mid(kMbapHeaderBytes, size - kMbapHeaderBytes);
        pending_.remove(0, size);
        return frame;
    }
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
