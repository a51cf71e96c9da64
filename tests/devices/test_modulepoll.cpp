// The module poll cycle over the master's ring and answer store, its blocks
// read on demand, and what a module window's foot line says.

#include "devices/modulewindow.h"
#include "tests/devices/devicesfixture.h"

#include "core/wait.h"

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
    void TearDown() override
    {
        // Answers on their way (the markers') reach this line only.
        wait_until([this] { return line.in_flight == 0; }, 2000);
        DevicesFixture::TearDown();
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

// ---- blocks read on demand --------------------------------------------------

class AskedBlockTest : public ModulePollTest {
protected:
    const ModuleRead holding{3, 0, 14};
    const std::vector<ModuleRead> every_tick{{1, 0, 8}};

    // The slave answers the read on the line.
    void answer(int fc)
    {
        const QByteArray data = fc == 1 ? QByteArray(1, 1) : QByteArray(2 * holding.count, 0);
        line.deliver(with_crc(read_answer(9, fc, data)));
    }
    void markers_answered()
    {
        ASSERT_TRUE(wait_until([this] { return line.in_flight == 0; }, 2000));
    }
    // Requests of the slave with the function code sent or waiting.
    size_t asked_for(int fc) const
    {
        size_t n = 0;
        for (const query_RS485& q : requests())
            n += q.slave == 9 && q.fc == fc ? 1 : 0;
        return n;
    }
    // The requests waiting dropped, as when the port goes; the answers
    // stored stay.
    void forget_requests()
    {
        RS485_drop_requests();
        line.written.clear();
    }
};

TEST_F(AskedBlockTest, GoesWithEveryTicksReadsUntilItsAnswerIsTaken)
{
    poll.ask(holding);
    EXPECT_TRUE(poll.asked(3));
    // Its turns lost: the ring emptied (the port gone and back), twice,
    // the second time once the tick's other read was answered.
    ASSERT_TRUE(poll.queue(every_tick));
    EXPECT_EQ(asked_for(3), 1u);
    forget_requests();
    // The slave may still owe the read the first loss dropped: the read
    // goes out behind the slave's marker.
    ASSERT_TRUE(poll.queue(every_tick));
    markers_answered();
    answer(1);
    forget_requests();
    EXPECT_EQ(poll.drain(), 1);
    EXPECT_TRUE(poll.asked(3));
    // Read again on the next tick, and answered.
    decoded.clear();
    ASSERT_TRUE(poll.queue(every_tick));
    EXPECT_EQ(asked_for(3), 1u);
    // Each read of a block the slave may still owe, or has just answered,
    // goes out behind the slave's marker.
    markers_answered();
    answer(1);
    markers_answered();
    answer(3);
    EXPECT_EQ(poll.drain(), 2);
    EXPECT_EQ(decoded, (std::vector<int>{1, 3}));
    EXPECT_FALSE(poll.asked(3));
    forget_requests();
    ASSERT_TRUE(poll.queue(every_tick));
    EXPECT_EQ(asked_for(3), 0u);
}

TEST_F(AskedBlockTest, AnAnswerToAReadQueuedBeforeTheAskDoesNotAnswerIt)
{
    poll.ask(holding);
    ASSERT_TRUE(poll.queue(every_tick));
    answer(1);
    answer(3);
    // Asked again (a write went out since) before that answer was taken.
    poll.ask(holding);
    EXPECT_EQ(poll.drain(), 2);
    EXPECT_TRUE(poll.asked(3)) << "answered by a read from before the write";
    ASSERT_TRUE(poll.queue(every_tick));
    EXPECT_EQ(asked_for(3), 2u);
    answer(1);
    answer(3);
    poll.drain();
    EXPECT_FALSE(poll.asked(3));
}

TEST_F(AskedBlockTest, ARingWithoutRoomLeavesItAsked)
{
    poll.ask(holding);
    RS485_put_queue_query(4, 3, 0, 1); // on the line
    for (int i = 0; i < kRS485MaxPending - 1; ++i)
        RS485_put_queue_query(4, 6, 0, i);
    ASSERT_TRUE(poll.queue(every_tick)); // the read fits, the block does not
    EXPECT_EQ(asked_for(3), 0u);
    forget_requests();
    ASSERT_TRUE(poll.queue(every_tick));
    answer(1);
    answer(3);
    poll.drain();
    EXPECT_FALSE(poll.asked(3));
}

TEST_F(AskedBlockTest, QueuedAtOnceBehindAWrite)
{
    RS485_put_queue_query(9, 6, 5, -12);
    poll.ask(holding);
    EXPECT_TRUE(poll.queue_asked());
    EXPECT_EQ(requests(), (std::vector<query_RS485>{{9, 6, 5, -12}, {9, 3, 0, 14}}));
    line.set_open(false);
    EXPECT_FALSE(poll.queue_asked());
}

TEST_F(AskedBlockTest, AnotherCountTakesTheAsksPlace)
{
    poll.ask({3, 0, 25});
    poll.ask(holding);
    ASSERT_TRUE(poll.queue(every_tick));
    EXPECT_EQ(requests().back(), (query_RS485{9, 3, 0, 14}));
    EXPECT_EQ(asked_for(3), 1u);
}

// ---- the foot line ----------------------------------------------------------

TEST_F(ModulePollTest, FootLineSaysWhyTheModuleIsNotRead)
{
    line.answer_markers = false;
    EXPECT_EQ(module_not_read(poll, true), ModuleNotRead::None);
    EXPECT_EQ(module_not_read(poll, false), ModuleNotRead::NotListed);
    poll.queue({{1, 0, 8}, {2, 0, 8}});
    time_out();
    time_out();
    EXPECT_EQ(module_not_read(poll, true), ModuleNotRead::NotAnswering);
    line.set_open(false);
    EXPECT_EQ(module_not_read(poll, true), ModuleNotRead::PortClosed);

    struct Case {
        ModuleNotRead why;
        QString said;
    };
    const Case cases[] = {
        {ModuleNotRead::None, QString()},
        {ModuleNotRead::PortClosed, "ID 9 is not read: the RS485 port is closed"},
        {ModuleNotRead::NotListed, "ID 9 is not on the line: no module of this kind was found there"},
        {ModuleNotRead::NotAnswering, "ID 9 is not on the line: it does not answer"},
        {ModuleNotRead::AnswersLate, "ID 9 answers after the time-out: its answers are not taken"},
        {ModuleNotRead::SetAside, "ID 9 is not read for a while: its answers cannot be told apart"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(module_foot_word(9, c.why), c.said);
}

// A module that answers its coils and ignores, or refuses, its holding
// registers: the foot line names the function and the block left empty.
TEST_F(ModulePollTest, FootLineNamesAFunctionTheModuleIgnoresOrRefuses)
{
    const struct {
        const char* name;
        bool refuses;
        QString said;
    } cases[] = {
        {"ignored", false, "ID 9 does not answer function 3: holding registers 0 to 13 stay empty"},
        {"refused", true, "ID 9 refuses function 3 (exception 2): holding registers 0 to 13 stay empty"},
    };
    const std::vector<ModuleRead> reads{{1, 0, 8}, {3, 0, 14}};
    for (const auto& c : cases) {
        reset_rtu_master_state();
        attach_MSComm1(&line);
        line.written.clear();
        line.respond = [this, &c](const QByteArray& f) {
            if (f.at(1) == 1)
                line.deliver_later(with_crc(read_answer(9, 1, QByteArray(1, 1))));
            else if (f.at(1) == 3 && c.refuses)
                line.deliver_later(with_crc(read_answer(9, 0x83, QByteArray()).left(2) + QByteArray(1, 2)));
        };
        for (int tick = 0; tick < 4; ++tick) {
            poll.tick(reads);
            for (int step = 0; step < 20; ++step) {
                wait_until([this] { return line.in_flight == 0; }, 2000);
                if (!RS485_occupato && RS485_query_pendenti == 0)
                    break;
                if (RS485_occupato)
                    time_out();
            }
        }
        EXPECT_EQ(module_foot_word(poll, true), c.said) << c.name;
    }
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
