#pragma once
// Modbus TCP frames as the controller link sends and receives them: the
// framer that takes whole frames off the bytes a socket delivers, a frame
// parsed once into a value, the reply check with one verdict per cause, and
// the traffic trace lines. Plain functions and values, no socket.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// The largest length field a Modbus TCP frame may carry: the unit id and a
// PDU of at most 253 bytes. A header with more is no frame (a stray byte
// before a header reads as protocol 0 and a length of 256 or more).
constexpr int kMaxReplyLength = 254;
// The MBAP header before the unit id.
constexpr int kMbapHeaderBytes = 6;
// Byte count of the controller's bit maps (function codes 1, 2 and 8).
constexpr int kBitMapBytes = 4;
// Record of one M-Bus meter (function code 12).
constexpr int kMeterRecordBytes = 182;
// Function code of the log-in (Report Slave ID).
constexpr int kLoginFunctionCode = 17;
// Byte count not fixed by the request: only the length rule applies.
constexpr int kAnyByteCount = -1;

// What the reply to one request must look like. Which request a frame
// answers, by its transaction id or its place on the line, is the line
// rules' business (tcplinerules.h).
struct ReplyExpectation {
    int function_code = 0;
    int byte_count = kAnyByteCount;
};

// One whole frame, parsed once: its transaction id and the bytes its length
// field covers (unit id, function code, the rest).
struct TcpFrame {
    quint16 id = 0;
    QByteArray pdu;

    int function_code() const { return pdu.size() > 1 ? static_cast<quint8>(pdu.at(1)) : -1; }
    // The function code with 0x80 added: the controller refused the request.
    bool is_exception() const { return function_code() >= 0x80; }
    // The byte after the function code: a read's byte count, a refusal's
    // exception code; -1 when there is none.
    int third_byte() const { return pdu.size() > 2 ? static_cast<quint8>(pdu.at(2)) : -1; }
    // The frame as it came, header first.
    QByteArray bytes() const;
};

// Takes whole frames off the front of the bytes received: bytes that cannot
// begin a frame are skipped until a header that can be one; a frame still
// arriving stays until its last byte has come. Once requests have been sent
// (expect()), a frame is only one that could answer one of them: its unit
// id and function code are those of a request sent on the connection, and
// its length fits (an exception's is 3, a write echo's 6, a read's its byte
// count and 3); junk that runs into a real
// header is then no frame, and the search goes on a byte further. A frame
// inside which a fitting header begins whose own frame runs past it is junk
// run into that header: the inner frame is preferred, when it carries an id
// this connection has used and a frame may begin right behind it, or when
// taking it leaves no more bytes unused up to the next fitting header than
// taking the outer frame does.
class TcpFramer {
public:
    void append(const QByteArray& bytes) { pending_.append(bytes); }
    void append(const char* bytes, qsizetype count) { pending_.append(bytes, count); }
    // A request sent on the connection (its PDU, unit id on) under its
    // transaction id.
    void expect(const QByteArray& request_pdu, quint16 id = 0);
    // The next whole frame, if one is complete; the bytes skipped before it
    // (or, when none is complete, the bytes that can begin none) are added
    // to *skipped. A frame whose data hold a fitting header whose own frame
    // runs past it waits while more bytes may come; once none will
    // (more_may_come false) and nothing has come behind it, it stands.
    std::optional<TcpFrame> next(QByteArray* skipped, bool more_may_come = true);
    qsizetype pending_bytes() const { return pending_.size(); }
    // A new connection: no bytes, nothing sent.
    void clear()
    {
        pending_.clear();
        shapes_.clear();
        ids_.clear();
    }

private:
    // What a reply to a request sent looks like.
    struct Shape {
        quint8 unit = 0;
        quint8 function_code = 0;
        int length = -1;     // the length field; -1: any
        int byte_count = -1; // a read's: the length is the byte count and 3; -1: not a read
        bool operator==(const Shape&) const = default;
    };
    enum class Fit { no, yes, need_more };
    // any_protocol: a header under any protocol id.
    Fit fits_at(qsizetype at, bool any_protocol = false) const;
    Fit fits_behind(qsizetype end) const;
    Fit ends_a_frame(qsizetype end, bool more_may_come) const;
    // How many bytes from end on begin no frame, up to a fitting header (or
    // the last byte, once no more will come); need_more while more may come
    // and none is found yet.
    Fit unused_from(qsizetype end, bool more_may_come, qsizetype* unused) const;
    // Whether the frame at inner, of inner_size bytes, is the one to take
    // rather than the frame that holds its header and ends at outer_end: the
    // bytes before it and those unused behind it are no more than the bytes
    // unused behind the outer frame. *wait when more bytes must come first.
    bool prefer_inner(qsizetype outer_end, qsizetype inner, qsizetype inner_size, qsizetype start,
                      bool more_may_come, bool* wait) const;
    // Whether frames of this connection may carry the id: an id sent lately,
    // or that of a frame found.
    bool id_used(quint16 id) const;
    quint16 id_at(qsizetype at) const;
    void note_id(quint16 id);

    QByteArray pending_;
    std::vector<Shape> shapes_;
    std::vector<quint16> ids_;
};

// The expectation for a request PDU (unit id, function code, start, count or
// value): registers 2 x count bytes (codes 3, 4, 9, 10), bit maps 4 bytes
// (1, 2, 8), an M-Bus meter 182 bytes (12). Write echoes (5, 6), the log-in
// (17, checked by the log-in itself) and other codes only obey the length
// rule, so a write echo passes only when the high byte of its address is 3.
ReplyExpectation expected_reply(const QByteArray& request_pdu);

enum class ReplyVerdict {
    need_more,        // the frame is not complete yet
    accepted,         // function code and byte count as asked
    bad_length,       // length field below 3 or above 254
    exception,        // the function code with 0x80 added
    wrong_function,   // another function code
    length_mismatch,  // length field is not byte count + 3
    wrong_byte_count, // byte count is not the one asked for
};

// Checks a whole frame against the request it may answer.
ReplyVerdict check_reply(const TcpFrame& frame, const ReplyExpectation& expected);
// The same over the bytes received so far (MBAP header first). The frame
// ends where its length field says; bytes after it are not judged.
ReplyVerdict check_reply(const QByteArray& received, const ReplyExpectation& expected);

// The transaction id of a received frame (its first two bytes); needs 2 bytes.
int reply_transaction_id(const QByteArray& received);
// The length field of a received frame (signed 16-bit); needs 6 bytes.
int reply_length_field(const QByteArray& received);
// Header and length-field bytes: where a complete frame ends in received.
int reply_frame_size(const QByteArray& received);
// The first 6 bytes of received can begin a reply: protocol id 0 and a
// length field from 3 to 254.
bool frame_header_usable(const QByteArray& received);

// "TX>" and " 0x" with two upper-case hex digits per byte, CR LF. The
// passwords of a log-in frame (PDU bytes 2 to 9) show as " 0x**".
QString tx_trace_line(const QByteArray& frame);
// "RX(" length ")<" and the bytes from the unit id on, CR LF.
QString rx_trace_line(const QByteArray& pdu);
// A whole frame that no request takes (another request's reply, or one that
// came when nothing waited): "RX dropped id=" its transaction id, "(" length
// ")<" and the bytes from the unit id on, CR LF.
QString dropped_trace_line(const QByteArray& frame);
// Bytes that begin no frame (stray bytes, a header that can be none):
// "RX dropped bytes(" count ")<" and the bytes, CR LF.
QString dropped_bytes_trace_line(const QByteArray& bytes);
