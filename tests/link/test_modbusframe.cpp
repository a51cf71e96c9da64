#include "link/modbusframe.h"

#include <optional>
#include <vector>

#include "tests/link/linktestsupport.h"

namespace {

TEST(ModbusFrame, ExpectedReplyByFunctionCode)
{
    const struct {
        const char* request_pdu;
        int function_code;
        int byte_count;
    } cases[] = {
        {"01 03 00 00 00 19", 3, 50},                 // 25 holding registers
        {"01 04 00 64 00 02", 4, 4},                  // 2 input registers
        {"01 01 00 00 00 20", 1, kBitMapBytes},       // coils: 32 bits as 4 bytes
        {"01 02 00 00 00 20", 2, kBitMapBytes},       // inputs
        {"01 08 00 00 00 20", 8, kBitMapBytes},       // emergency flags
        {"01 09 00 00 00 5A", 9, 180},                // ten events of nine registers
        {"01 0A 00 00 00 23", 10, 70},                // data-log samples
        {"01 0C 00 05 00 01", 12, kMeterRecordBytes}, // one M-Bus meter
        {"01 05 00 0D FF 00", 5, kAnyByteCount},      // write echoes: length rule only
        {"01 06 03 20 00 07", 6, kAnyByteCount},
        {"01 11 12 34 00 00 00 00 00 00", 17, kAnyByteCount}, // the log-in checks its own count
    };
    for (const auto& c : cases) {
        const ReplyExpectation e = expected_reply(hex(c.request_pdu));
        EXPECT_EQ(e.function_code, c.function_code) << c.request_pdu;
        EXPECT_EQ(e.byte_count, c.byte_count) << c.request_pdu;
    }
}

QByteArray registers_reply(int count)
{
    QByteArray pdu = hex("01 03");
    pdu.append(static_cast<char>(2 * count));
    for (int i = 0; i < count; ++i)
        pdu += hex("12 34");
    return mbap(pdu);
}

TEST(ModbusFrame, CheckReplyTable)
{
    const ReplyExpectation read25{3, 50};
    const ReplyExpectation coils{1, kBitMapBytes};
    const ReplyExpectation write6{6, kAnyByteCount};
    const ReplyExpectation write5{5, kAnyByteCount};
    const ReplyExpectation meter{12, kMeterRecordBytes};
    const ReplyExpectation login{17, kAnyByteCount};
    QByteArray meter_reply = hex("01 0C B6") + QByteArray(182, '\x07');
    meter_reply = mbap(meter_reply);
    // A Modbus TCP frame's length field is at most 254: unit id and a PDU of 253.
    QByteArray largest = mbap(hex("01 03 FB") + QByteArray(251, '\0'));
    QByteArray too_long = mbap(hex("01 03 FC") + QByteArray(252, '\0'));
    const struct {
        const char* name;
        QByteArray received;
        ReplyExpectation expected;
        ReplyVerdict verdict;
    } cases[] = {
        {"25 registers, L 53 N 50", registers_reply(25), read25, ReplyVerdict::accepted},
        {"24 registers for 25 asked", registers_reply(24), read25, ReplyVerdict::wrong_byte_count},
        {"nothing yet", QByteArray(), read25, ReplyVerdict::need_more},
        {"header only", registers_reply(25).left(6), read25, ReplyVerdict::need_more},
        {"one byte short", registers_reply(25).chopped(1), read25, ReplyVerdict::need_more},
        // A peer that pads its replies: the frame ends where its length field says.
        {"one byte after the frame", registers_reply(25) + hex("00"), read25, ReplyVerdict::accepted},
        {"several bytes after the frame", registers_reply(25) + hex("00 00 FF 01 03"), read25, ReplyVerdict::accepted},
        {"an exception followed by bytes", mbap(hex("01 83 02")) + hex("00 00 00"), read25, ReplyVerdict::exception},
        {"length field 259", hex("00 00 00 00 01 03"), read25, ReplyVerdict::bad_length},
        {"length field negative", hex("00 00 00 00 80 00"), read25, ReplyVerdict::bad_length},
        {"length field 2", hex("00 00 00 00 00 02 01 03"), read25, ReplyVerdict::bad_length},
        {"largest frame (L 254), another count", largest, read25, ReplyVerdict::wrong_byte_count},
        {"length field 255", too_long, read25, ReplyVerdict::bad_length},
        {"length field 256", hex("00 00 00 00 01 00"), read25, ReplyVerdict::bad_length},
        {"length not byte count + 3", mbap(hex("01 03 32") + QByteArray(49, '\0')), read25,
         ReplyVerdict::length_mismatch},
        {"exception", mbap(hex("01 83 02")), read25, ReplyVerdict::exception},
        {"another function code", mbap(hex("01 04 32") + QByteArray(50, '\0')), read25, ReplyVerdict::wrong_function},
        {"coils, four bytes", mbap(hex("01 01 04 01 00 00 80")), coils, ReplyVerdict::accepted},
        {"coils, one byte", mbap(hex("01 01 01 01")), coils, ReplyVerdict::wrong_byte_count},
        {"echo of register 600 (high byte 2)", mbap(hex("01 06 02 58 00 07")), write6, ReplyVerdict::length_mismatch},
        {"echo of register 800 (high byte 3)", mbap(hex("01 06 03 20 00 07")), write6, ReplyVerdict::accepted},
        {"echo of coil 13", mbap(hex("01 05 00 0D FF 00")), write5, ReplyVerdict::length_mismatch},
        {"write exception", mbap(hex("01 86 02")), write6, ReplyVerdict::exception},
        {"meter record", meter_reply, meter, ReplyVerdict::accepted},
        {"log-in reply of 25 bytes", mbap(hex("01 11 19") + QByteArray(25, '\x01')), login, ReplyVerdict::accepted},
        {"log-in reply of 24 bytes", mbap(hex("01 11 18") + QByteArray(24, '\x01')), login, ReplyVerdict::accepted},
    };
    for (const auto& c : cases)
        EXPECT_EQ(check_reply(c.received, c.expected), c.verdict) << c.name;
}

// A header can begin a reply with protocol id 0 and a length from 3 to 254.
TEST(ModbusFrame, UsableFrameHeaders)
{
    const struct {
        const char* bytes;
        bool usable;
    } cases[] = {
        {"00 01 00 00 00 03", true},  {"12 34 00 00 00 FE", true},  {"00 01 00 00 00 02", false},
        {"12 34 00 00 00 FF", false}, {"00 00 00 00 01 00", false}, {"12 34 00 00 01 02", false},
        {"00 01 00 00 01 03", false}, {"00 01 00 01 00 05", false}, {"00 01 01 00 00 05", false},
        {"00 01 00 00 00", false},    {"00 00 00 00 00 00", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frame_header_usable(hex(c.bytes)), c.usable) << c.bytes;
    EXPECT_EQ(dropped_bytes_trace_line(hex("00 01")), "RX dropped bytes(2)< 0x00 0x01\r\n");
}

// Junk before a reply, once requests have been sent: whatever it is, the
// framer finds the reply and makes no frame of the junk and the header
// behind it (four 0x00 before an echoing controller's reply read as a frame
// with id 0 and length 5), nor of a copy under another protocol that runs
// into the reply.
TEST(ModbusFrame, TheFramerMakesNoFrameOfJunkRunIntoAReply)
{
    const QByteArray read = hex("01 03 00 64 00 02");
    const QByteArray reply = hex("00 05 00 00 00 07 01 03 04 00 0A 00 0B");
    const struct {
        const char* name;
        QByteArray junk;
    } cases[] = {
        {"four zeros", hex("00 00 00 00")},
        {"one zero", hex("00")},
        {"zeros and a header of no frame", hex("00 00 00 00 01 00")},
        {"a copy under protocol 1, cut short", hex("00 04 00 01 00 07 01 03 04 00")},
        {"a header whose frame fits nothing sent", hex("00 00 00 00 00 03 01 04")},
        {"stray bytes", hex("FF 00 00 13 00")},
    };
    for (const auto& c : cases) {
        TcpFramer framer;
        framer.expect(hex("01 11 12 34 00 00 00 00 00 00"));
        framer.expect(read);
        framer.append(c.junk);
        framer.append(reply);
        QByteArray skipped;
        const std::optional<TcpFrame> frame = framer.next(&skipped);
        ASSERT_TRUE(frame) << c.name;
        EXPECT_EQ(frame->bytes(), reply) << c.name;
        EXPECT_EQ(skipped, c.junk) << c.name;
        EXPECT_EQ(framer.pending_bytes(), 0) << c.name;
    }
}

// A frame that fits, inside which a fitting header begins whose frame runs
// past it, is junk run into that header when that header carries an id the
// connection uses and a frame may end where its frame ends: the inner frame
// is taken, once a frame begins behind it or no more bytes come. A header
// with an id never used is the frame's own data.
TEST(ModbusFrame, TheFramerPrefersAHeaderInsideAFrameThatRunsPastIt)
{
    const QByteArray inner = hex("00 09 00 00 00 05 01 03 02 00 2A");
    // A frame of length 5 whose last bytes are the inner frame's header.
    const QByteArray junk = hex("00 00 00 00 00 05 01 03 02 00 09");
    const QByteArray next_frame = hex("00 0A 00 00 00 05 01 03 02 00 2B");
    {
        TcpFramer framer;
        framer.expect(hex("01 03 00 64 00 01"), 9);
        framer.append(junk.left(6) + hex("01 03 02") + inner);
        QByteArray skipped;
        EXPECT_FALSE(framer.next(&skipped));
        const std::optional<TcpFrame> frame = framer.next(&skipped, false);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->bytes(), inner);
    }
    {
        TcpFramer framer;
        framer.expect(hex("01 03 00 64 00 01"), 9);
        framer.expect(hex("01 03 00 64 00 01"), 10);
        framer.append(junk.left(6) + hex("01 03 02") + inner + next_frame);
        QByteArray skipped;
        const std::optional<TcpFrame> frame = framer.next(&skipped);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->bytes(), inner);
    }
    {
        TcpFramer framer;
        framer.expect(hex("01 03 00 64 00 01"), 8);
        const QByteArray line = junk.left(6) + hex("01 03 02") + inner;
        framer.append(line);
        QByteArray skipped;
        const std::optional<TcpFrame> frame = framer.next(&skipped);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->bytes(), line.left(junk.size()));
    }
}

// A controller that answers id 0 sends, in place of an answer, a copy of an
// earlier reply under protocol 1, cut short, whose values hold a header of
// id 0; its frame runs into the next real reply's header. Whatever follows
// that reply (a frame, stray bytes, zeros, nothing), the frames read off the
// line are the real replies, and the junk is skipped. A real reply whose
// values hold such a header stands, whatever follows it.
TEST(ModbusFrame, JunkHoldingAHeaderMakesNoFrameThatRunsIntoTheNextReply)
{
    const QByteArray twins = hex("01 03 00 C8 00 0B");
    const QByteArray block = hex("01 03 02 BC 00 0E");
    // A reply to twins whose values hold a header of id 0 at their 12th byte.
    const QByteArray with_header = hex("00 00 00 00 00 19 01 03 16 24 25 26 27 28 29 2A 2B 2C 2D 2E 2F"
                                       " 00 00 00 19 01 03 16 37 38 39");
    QByteArray copy = with_header.left(29);
    copy[3] = 1;
    const QByteArray reply = hex("00 00 00 00 00 1F 01 03 1C 24 25 26 27 28 29 2A 2B 2C 2D 2E 2F 30 31 32 33"
                                 " 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F");
    const QByteArray next_reply = hex("00 00 00 00 00 19 01 03 16 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F"
                                      " 20 21 22 23 24 25");
    const struct {
        const char* name;
        QByteArray line;
        std::vector<QByteArray> frames;
    } cases[] = {
        {"the copy, a reply, a reply", copy + reply + next_reply, {reply, next_reply}},
        {"the copy, a reply, four zeros, a reply", copy + reply + hex("00 00 00 00") + next_reply, {reply, next_reply}},
        {"the copy, a reply, a header of no frame, a reply", copy + reply + hex("00 00 00 00 01 00") + next_reply,
         {reply, next_reply}},
        {"the copy, a reply, stray bytes, a reply", copy + reply + hex("FF 00 00 13 00") + next_reply,
         {reply, next_reply}},
        {"the copy, a reply, four zeros", copy + reply + hex("00 00 00 00"), {reply}},
        {"the copy, a reply", copy + reply, {reply}},
        {"a reply holding a header, four zeros, a reply", with_header + hex("00 00 00 00") + reply,
         {with_header, reply}},
        {"a reply holding a header, stray bytes, a reply", with_header + hex("FF 00 00 13 00") + reply,
         {with_header, reply}},
        {"a reply holding a header, a header of no frame, a reply", with_header + hex("00 00 00 00 01 00") + reply,
         {with_header, reply}},
    };
    for (const auto& c : cases) {
        TcpFramer framer;
        framer.expect(twins);
        framer.expect(block);
        framer.append(c.line);
        std::vector<QByteArray> frames;
        QByteArray skipped;
        for (bool more_may_come : {true, false}) {
            while (const std::optional<TcpFrame> frame = framer.next(&skipped, more_may_come))
                frames.push_back(frame->bytes());
        }
        EXPECT_EQ(frames, c.frames) << c.name;
    }
}

TEST(ModbusFrame, TraceLines)
{
    EXPECT_EQ(tx_trace_line(hex("00 00 00 00 00 06 01 03 00 00 00 19")),
              "TX> 0x00 0x00 0x00 0x00 0x00 0x06 0x01 0x03 0x00 0x00 0x00 0x19\r\n");
    EXPECT_EQ(rx_trace_line(hex("01 06 03 20 AB CD")), "RX(6)< 0x01 0x06 0x03 0x20 0xAB 0xCD\r\n");
}

TEST(ModbusFrame, LoginPasswordsAreMaskedInTheTrace)
{
    const QString line = tx_trace_line(hex("00 00 00 00 00 0A 01 11 12 34 AB CD 00 07 FF FF"));
    EXPECT_EQ(line, "TX> 0x00 0x00 0x00 0x00 0x00 0x0A 0x01 0x11"
                    " 0x** 0x** 0x** 0x** 0x** 0x** 0x** 0x**\r\n");
}

} // namespace

// A whole reply whose last data bytes look like the start of a header (a
// protocol of 0 and a length that fits) is a frame at once: no byte that may
// never come is waited for.
TEST(ModbusFrame, AWholeReplyEndingLikeAHeaderIsAFrameAtOnce)
{
    TcpFramer framer;
    framer.expect(hex("01 11 12 34 00 00 00 00 00 00"));
    framer.expect(hex("01 03 02 58 00 06"));
    const QByteArray reply = hex("00 02 00 00 00 0F 01 03 0C 00 01 00 3A 00 46 00 00 00 1E 00 32");
    framer.append(reply);
    QByteArray skipped;
    const std::optional<TcpFrame> frame = framer.next(&skipped);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->bytes(), reply);
    EXPECT_TRUE(skipped.isEmpty());
}

// A whole reply whose data hold a header that fits, with a frame that would
// run past the reply's end, is held back while bytes may still come; once
// none will (the reply's wait is over), the reply stands.
TEST(ModbusFrame, AWholeReplyWithAFittingHeaderInItsDataStandsOnceNoMoreBytesCome)
{
    TcpFramer framer;
    framer.expect(hex("01 03 00 00 00 08"));
    const QByteArray reply = hex("00 05 00 00 00 13 01 03 10 00 00 00 00 00 13 01 03 10 11 22 33 44 55 66 77");
    framer.append(reply);
    QByteArray skipped;
    EXPECT_FALSE(framer.next(&skipped));
    const std::optional<TcpFrame> frame = framer.next(&skipped, false);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->bytes(), reply);
    EXPECT_TRUE(skipped.isEmpty());
    EXPECT_EQ(framer.pending_bytes(), 0);
}

// The same frame with bytes behind it that may be the start of the frame
// the header in its data begins: it does not stand.
TEST(ModbusFrame, AFrameWithAFittingHeaderInItsDataAndBytesBehindItWaits)
{
    TcpFramer framer;
    framer.expect(hex("01 03 00 00 00 08"));
    framer.append(hex("00 05 00 00 00 13 01 03 10 00 00 00 00 00 13 01 03 10 11 22 33 44 55 66 77 00 01"));
    QByteArray skipped;
    EXPECT_FALSE(framer.next(&skipped, false));
    EXPECT_TRUE(skipped.isEmpty());
}

// A reply whose values hold a header of an id in use, followed by a copy of
// it under protocol 1 cut just where the header's frame would end and a frame
// behind that: the reply stands, and the header in its values makes no frame
// of the reply's tail and the copy.
TEST(ModbusFrame, AReplyFollowedByACopyUnderAnotherProtocolStandsWhateverItsValuesHold)
{
    TcpFramer framer;
    framer.expect(hex("01 03 00 00 00 08"), 5);
    framer.expect(hex("01 03 00 00 00 08"), 6);
    const QByteArray reply = hex("00 05 00 00 00 13 01 03 10 00 05 00 00 00 13 01 03 10 11 22 33 44 55 66 77");
    const QByteArray next_frame = hex("00 06 00 00 00 13 01 03 10 00 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08");
    framer.append(reply + hex("00 05 00 01 00 13 01 03 10") + next_frame);
    QByteArray skipped;
    const std::optional<TcpFrame> first = framer.next(&skipped);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->bytes(), reply);
    const std::optional<TcpFrame> second = framer.next(&skipped);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->bytes(), next_frame);
}
