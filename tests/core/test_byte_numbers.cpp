#include "core/conversions.h"

#include "tests/support/testsupport.h"

namespace {

// Every byte number other than 0, 1 and 2, negative ones included, gives the
// highest byte of a 32-bit value and the high byte of a 16-bit one.
TEST(ByteNumbers, OtherNumbersGiveTheHighestByte)
{
    for (int n : {-1, -2, 3, 100}) {
        EXPECT_EQ(get_byte(qint32(0x12345678), n), 0x12) << n;
        EXPECT_EQ(get_byte(qint16(0x1234), n), 0x12) << n;
    }
}

} // namespace
