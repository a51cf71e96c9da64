// The M-Bus port's communication event over an in-memory line: received
// bytes go to the receiver, the end of a send sets RTS off, line errors
// change nothing.

#include "devices/mbusport.h"
#include "tests/link/rtutestsupport.h"

#include <gtest/gtest.h>

namespace {

// Exercises the handling of port events through a MemoryLine attached as the current port, so
// received bytes, finished sends and error codes can be raised by hand. The fixture's receiver
// counts its calls and drains the line into one buffer, which shows both how often it ran and what
// it got. The attached line, the receiver and the RTS flag are global, so TearDown puts them back
// for the next test.
class MBusPortEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        attach_MSComm2(&line);
        line.set_open(true);
        MBus_receiver = [this] {
            ++calls;
            received += MSComm2()->read(0);
        };
    }
    void TearDown() override
    {
        // The lambda captures this fixture, so it must be gone before the fixture is destroyed.
        MBus_receiver = nullptr;
        attach_MSComm2(nullptr);
        set_MSComm2_RTSEnable(false);
    }
    MemoryLine line;
    QByteArray received;
    int calls = 0;
};

TEST_F(MBusPortEvents, EveryReceiveEventHandsTheWaitingBytesToTheReceiver)
{
    line.deliver(QByteArray::fromHex("e5"));
    line.deliver(QByteArray::fromHex("6803"));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(received, QByteArray::fromHex("e56803"));
}

TEST_F(MBusPortEvents, TheEndOfASendSetsRtsOffAndNothingRaisesItAgain)
{
    set_MSComm2_RTSEnable(true);
    line.write(QByteArray::fromHex("105b017c16"));
    line.send_event();
    EXPECT_FALSE(MSComm2_RTSEnable());
    EXPECT_EQ(line.rts, (QList<bool>{true, false}));
    line.deliver(QByteArray::fromHex("e5"));
    line.send_event();
    EXPECT_FALSE(MSComm2_RTSEnable());
    EXPECT_EQ(line.rts.count(true), 1);
}

TEST_F(MBusPortEvents, LineErrorsChangeNothing)
{
    set_MSComm2_RTSEnable(true);
    // Put straight into the buffer, the byte raises no receive event; delivering 05 later makes
    // the receiver read 68 05 in one go.
    line.input = QByteArray::fromHex("68");
    for (int event : {kCommEventBreak, kCommEventFrame, kCommEventOverrun, kCommEventRxOver, kCommEventRxParity,
                      kCommEventDeviceLost, 3})
        MSComm2_OnComm(event);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(MSComm2_RTSEnable());
    EXPECT_EQ(line.bytes_waiting(), 1) << "the byte is read at the next receive event";
    line.deliver(QByteArray::fromHex("05"));
    EXPECT_EQ(received, QByteArray::fromHex("6805"));
}

TEST_F(MBusPortEvents, WithoutAReceiverOrALineNothingHappens)
{
    MBus_receiver = nullptr;
    line.deliver(QByteArray::fromHex("e5"));
    EXPECT_EQ(line.bytes_waiting(), 1);
    MemoryLine other;
    // Attaching the second line must also drop the first one's events, or the next delivery would
    // raise calls to 1.
    attach_MSComm2(&other);
    MBus_receiver = [this] { ++calls; };
    line.deliver(QByteArray::fromHex("e5"));
    EXPECT_EQ(calls, 0) << "the detached line's events go nowhere";
    attach_MSComm2(nullptr);
    set_MSComm2_RTSEnable(false);
    EXPECT_FALSE(MSComm2_RTSEnable());
}

} // namespace
