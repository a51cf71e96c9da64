/*
 * Pins the number helpers with worked values: picking one byte out of a value, writing bits as
 * text, joining bytes into signed numbers, and formatting flags and hexadecimal.
 */
#include "core/conversions.h"

#include "tests/support/testsupport.h"

#include <limits>

namespace {

TEST(Conversions, GetByteByWidth)
{
    const qint32 wide = 0x12345678;
    const int wide_bytes[] = {0x78, 0x56, 0x34, 0x12};
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(get_byte(wide, n), wide_bytes[n]) << n;
    EXPECT_EQ(get_byte(wide, 7), 0x12);
    const qint16 narrow = 0x1234;
    EXPECT_EQ(get_byte(narrow, 0), 0x34);
    for (int n : {1, 2, 3})
        EXPECT_EQ(get_byte(narrow, n), 0x12) << n;
    // In 16 bits -2 is 0xFFFE, so its bytes are 0xFE = 254 and 0xFF = 255: a byte comes back
    // unsigned, not sign-extended.
    EXPECT_EQ(get_byte(qint16(-2), 0), 254);
    EXPECT_EQ(get_byte(qint16(-2), 1), 255);
    const qint32 min = std::numeric_limits<qint32>::min();
    EXPECT_EQ(get_byte(min, 0), 0);
    EXPECT_EQ(get_byte(min, 3), 128);
}

TEST(Conversions, Cbinary)
{
    EXPECT_EQ(Cbinary(qint32(677), 0, 10), "10-1010-0101");
    // Start 4 and count 4 take bits 4 to 7, which are 1010. A dash follows the digit of a bit
    // whose number is a multiple of four other than 0, hence the trailing dash here.
    EXPECT_EQ(Cbinary(qint32(0xA0), 4, 4), "1010-");
    EXPECT_EQ(Cbinary(qint16(0x7FFF), 0, 16), "Cbinary Error");
    EXPECT_EQ(Cbinary(qint16(0x7FFF), 0, 15), "111-1111-1111-1111");
    // Start plus count must stay below the width: 15 + 1 = 16 is refused for 16 bits, while 0 + 15
    // above passes.
    EXPECT_EQ(Cbinary(qint16(5), 15, 1), "Cbinary Error");
    EXPECT_EQ(Cbinary(qint32(5), 31, 1), "Cbinary Error");
    EXPECT_EQ(Cbinary(qint32(5), 0, 32), "Cbinary Error");
    EXPECT_EQ(Cbinary(qint32(5), 3, 0), "");
    EXPECT_EQ(Cbinary(qint32(-1), 0, 31).count(QLatin1Char('1')), 31);
}

TEST(Conversions, BytesToIntAndLong)
{
    const struct {
        quint8 hi, lo;
        qint16 value;
    } ints[] = {{0x7F, 0xFF, 32767}, {0x80, 0x00, -32768}, {0xFF, 0xFF, -1}, {0x00, 0x00, 0}, {0x01, 0x02, 258}};
    for (const auto& c : ints)
        EXPECT_EQ(bytes_to_int(c.hi, c.lo), c.value);
    // These rows give the low byte first, whereas bytes_to_int takes the high byte first: 0x01,
    // 0x02 there is 256 + 2 = 258.
    const struct {
        quint8 b0, b1, b2, b3;
        qint32 value;
    } longs[] = {{0x78, 0x56, 0x34, 0x12, 305419896},
                 {0xFF, 0xFF, 0xFF, 0xFF, -1},
                 {0x00, 0x00, 0x00, 0x80, std::numeric_limits<qint32>::min()},
                 {0xFF, 0xFF, 0xFF, 0x7F, 2147483647}};
    for (const auto& c : longs)
        EXPECT_EQ(bytes_to_long(c.b0, c.b1, c.b2, c.b3), c.value);
}

TEST(Conversions, OnOffAndHexPad)
{
    EXPECT_EQ(on_off(1), "On");
    EXPECT_EQ(on_off(32), "On");
    EXPECT_EQ(on_off(0), "Off");
    EXPECT_EQ(on_off(-1), "Off");
    EXPECT_EQ(hex_pad(2, 10), "0A");
    // The width is a minimum: 300 is 0x12C and keeps its third digit. Negative numbers show their
    // 16-bit pattern, so -1 gives FFFF.
    EXPECT_EQ(hex_pad(2, 300), "12C");
    EXPECT_EQ(hex_pad(4, -1), "FFFF");
    EXPECT_EQ(hex_pad(0, 0), "0");
    EXPECT_EQ(hex_pad(2, -32768), "8000");
}

} // namespace
