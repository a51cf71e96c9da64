// The M-Bus port on a real serial layer: the program's end of a socat pty
// pair as MSComm2, a meter's end written and read by the test.

#include "devices/mbusport.h"
#include "tests/support/ptypair.h"

#include "core/wait.h"

#include <gtest/gtest.h>

#include <QSerialPort>

#include <memory>

namespace {

// Runs the M-Bus port against real serial I/O. Each test starts with MSComm2 open on one pty end
// and meter_ on the other; what the meter writes reaches MBus_receiver, which collects it in
// received_. Waits are bounded by kWaitMs because both directions are asynchronous.
constexpr int kWaitMs = 5000;
const QString kSettings = QStringLiteral("2400,E,8,1");

class MBusPortPty : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ptys_.start()) << "socat pty pair";
        port_ = std::make_unique<MBusPort>(nullptr, SerialPortNaming{ptys_.path(), QStringLiteral("ttyS")});
        ASSERT_EQ(MSComm2(), &port_->line());
        ASSERT_TRUE(MSComm2()->open(QStringLiteral("1"), kSettings).ok());
        meter_.setPortName(ptys_.device_end());
        ASSERT_TRUE(meter_.open(QIODevice::ReadWrite));
        MBus_receiver = [this] {
            ++calls_;
            received_ += MSComm2()->read(0);
        };
    }
    void TearDown() override
    {
        // The receiver captures this fixture, so it is cleared before the port and the fixture's
        // members go.
        MBus_receiver = nullptr;
        meter_.close();
        port_.reset();
        // The RTS state is not a member of the fixture; left on, it would carry over into the next
        // test.
        set_MSComm2_RTSEnable(false);
    }
    // The meter sends bytes; true once the receiver has them.
    bool meter_sends(const QByteArray& bytes)
    {
        const qsizetype before = received_.size();
        meter_.write(bytes);
        meter_.flush();
        return wait_until([&] { return received_.size() >= before + bytes.size(); }, kWaitMs);
    }

    PtyPair ptys_;
    std::unique_ptr<MBusPort> port_;
    QSerialPort meter_;
    QByteArray received_;
    int calls_ = 0;
};

TEST_F(MBusPortPty, TheReceiverGetsEveryPiece)
{
    const QByteArray single = QByteArray::fromHex("e5");
    // A long frame: 68 L L 68, L bytes, their checksum, 16.
    const QByteArray long_frame = QByteArray::fromHex("680505680801720000" "7b16");
    ASSERT_TRUE(meter_sends(single));
    ASSERT_TRUE(meter_sends(long_frame.left(3)));
    ASSERT_TRUE(meter_sends(long_frame.mid(3, 4)));
    ASSERT_TRUE(meter_sends(long_frame.mid(7)));
    EXPECT_EQ(received_, single + long_frame);
    // Each send waits for its piece to arrive, so two pieces cannot share one event. The serial
    // layer may still split a piece, hence at least 4 and not exactly 4.
    EXPECT_GE(calls_, 4) << "one receive event per piece at least";
}

TEST_F(MBusPortPty, RtsIsSetOffOnceASendHasLeftAndStaysOff)
{
    set_MSComm2_RTSEnable(true);
    const QByteArray request = QByteArray::fromHex("105bfe5916");
    MSComm2()->write(request);
    EXPECT_TRUE(wait_until([] { return !MSComm2_RTSEnable(); }, kWaitMs));
    QByteArray at_meter;
    EXPECT_TRUE(wait_until(
        [&] {
            at_meter += meter_.readAll();
            return at_meter == request;
        },
        kWaitMs));
    ASSERT_TRUE(meter_sends(QByteArray::fromHex("e5")));
    EXPECT_FALSE(MSComm2_RTSEnable());
}

TEST_F(MBusPortPty, ALineErrorEventChangesNothing)
{
    // With no receiver the two bytes stay in the input buffer, where a read made by the error
    // event would show.
    MBus_receiver = nullptr;
    meter_.write(QByteArray::fromHex("6805"));
    meter_.flush();
    ASSERT_TRUE(wait_until([] { return MSComm2()->bytes_waiting() == 2; }, kWaitMs));
    set_MSComm2_RTSEnable(true);
    MSComm2_OnComm(kCommEventFrame);
    EXPECT_EQ(MSComm2()->bytes_waiting(), 2);
    EXPECT_TRUE(MSComm2_RTSEnable());
    // The first two bytes are still waiting, so the received data must be 68 05 05 and not just
    // the last 05.
    MBus_receiver = [this] { received_ += MSComm2()->read(0); };
    ASSERT_TRUE(meter_sends(QByteArray::fromHex("05")));
    EXPECT_EQ(received_, QByteArray::fromHex("680505"));
}

} // namespace
