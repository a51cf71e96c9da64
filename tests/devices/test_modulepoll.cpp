// The module poll cycle over the master's ring and answer store.

#include "tests/devices/devicesfixture.h"

#include <gtest/gtest.h>

namespace {

class ModulePollTest : public DevicesFixture {
protected:
    int slave = 9;
    ModulePoll poll{[this] { return slave; }};
    std::vector<int> decoded;

    void SetUp() override
    {
        DevicesFixture::SetUp();
        for (int fc : {1, 3})
            poll.set_decoder(fc, [this](const ModuleAnswer& a) { decoded.push_back(a[1]); });
    }
};

TEST_F(ModulePollTest, DrainDispatchesByFunctionCodeAndDropsTheRest)
{
    store_answer(read_answer(9, 3, registers({1})));
    store_answer(read_answer(9, 0x83, QByteArray(1, 2))); // exception answer
    store_answer(read_answer(9, 2, QByteArray(1, 1)));    // no decoder here
    store_answer(read_answer(9, 1, QByteArray(1, 1)));
    store_answer(read_answer(4, 1, QByteArray(1, 1))); // another slave's
    EXPECT_EQ(poll.drain(), 4);
    EXPECT_EQ(decoded, (std::vector<int>{3, 1}));
    EXPECT_EQ(RS485_risposte_num[8], 0);
    EXPECT_EQ(RS485_risposte_num[3], 1);
}

TEST_F(ModulePollTest, SlaveIdIsReadOnEveryUse)
{
    store_answer(read_answer(11, 1, QByteArray(1, 1)));
    slave = 11;
    EXPECT_EQ(poll.drain(), 1);
    poll.queue({{1, 0, 8}});
    ASSERT_EQ(line.written.size(), 1);
    EXPECT_EQ(frame_request(line.written.front()), (query_RS485{11, 1, 0, 8}));
}

TEST_F(ModulePollTest, ReadsAreQueuedOnlyWhileNoneOfTheSlavesReadsWaits)
{
    const std::vector<ModuleRead> reads{{1, 0, 8}, {3, 0, 14}};
    EXPECT_TRUE(poll.queue(reads)); // the first goes out, the second waits
    EXPECT_EQ(RS485_pending_reads(9), 1);
    EXPECT_FALSE(poll.queue(reads));
    EXPECT_EQ(requests().size(), 2u);
    // Another slave's reads and this slave's writes do not hold it back.
    RS485_put_queue_query(4, 3, 0, 1);
    EXPECT_EQ(RS485_pending_reads(9), 1);
    time_out(); // the first times out; the second goes out
    time_out(); // the third goes out
    EXPECT_EQ(RS485_pending_reads(9), 0);
    RS485_put_queue_query(9, 6, 10, 5);
    EXPECT_TRUE(poll.queue(reads));
}

TEST(AnswerBytes, ByteCountMustCoverEveryValueRead)
{
    const ModuleAnswer a = as_answer(read_answer(1, 3, registers({0x1234, -1})));
    EXPECT_TRUE(answer_covers(a, 4));
    EXPECT_FALSE(answer_covers(a, 6));
    EXPECT_EQ(answer_register(a, 0), 0x1234);
    EXPECT_EQ(answer_register(a, 1), -1);
    EXPECT_EQ(answer_bits(as_answer(read_answer(1, 1, QByteArray::fromHex("01020304"))), 4), 0x04030201u);
}

} // namespace
