// The TCP link against a libmodbus server on loopback: real framing on the
// far end, a real Timer2, and the trailing 0x00 after every request.

#include "link/richieste.h"
#include "link/tcplink.h"

#include "core/wait.h"
#include "tests/link/linktestsupport.h"
#include "tests/support/helperprocess.h"
#include "tests/support/tasks.h"

#include <QProcess>

namespace {

// The server's seeded tables: holding register i = 1000 + i, input register
// i = 2000 + i, coil i on when i % 3 == 0.
class ModbusServer : public LinkFixture {
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        server_.setProgram(QStringLiteral(MODBUS_TCP_SERVER));
        own_helper(server_);
        server_.start();
        ASSERT_TRUE(server_.waitForStarted(kHelperReadyMs));
        ASSERT_TRUE(wait_until([this] { return server_.canReadLine(); }, kHelperReadyMs));
        port_ = QString::fromLatin1(server_.readLine()).trimmed();
        timer2_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer2_, &QTimer::timeout, &timer2_, &Timer2_Timer);
        link_ports.Timer2 = &real_timer2_;
        client = std::make_unique<QTcpSocket>();
        attach_Winsock1(client.get());
        connetti_TCP(port_, QStringLiteral("127.0.0.1"));
        ASSERT_TRUE(connesso_TCP);
    }

    void TearDown() override
    {
        attach_Winsock1(nullptr);
        client.reset();
        end_helper(server_);
        LinkFixture::TearDown();
    }

    int reg(int k) const { return (buffer_modbus[3 + 2 * k] << 8) | buffer_modbus[4 + 2 * k]; }

    QProcess server_;
    QString port_;
    QTimer timer2_;
    QtLinkTimer real_timer2_{&timer2_};
};

TEST_F(ModbusServer, ReadsHoldingAndInputRegisters)
{
    finish(MB_query(1, 3, 0, 25));
    ASSERT_TRUE(TCP_last_query);
    EXPECT_EQ(buffer_modbus[1], 3);
    EXPECT_EQ(buffer_modbus[2], 50);
    for (int k = 0; k < 25; ++k)
        EXPECT_EQ(reg(k), 1000 + k) << k;
    EXPECT_EQ(status.panels.value(6), "Len:53 53");

    // The 0x00 after the first request must not spoil the next one.
    finish(MB_query(1, 3, 350, 12));
    ASSERT_TRUE(TCP_last_query);
    EXPECT_EQ(reg(0), 1350);
    EXPECT_EQ(reg(11), 1361);
    finish(MB_query(1, 4, 100, 2));
    ASSERT_TRUE(TCP_last_query);
    EXPECT_EQ(reg(1), 2101);
    EXPECT_EQ(status.panels.value(5), "Query:3"); // counted from 0 after the log-in
}

TEST_F(ModbusServer, CoilBitMapOfFourBytes)
{
    finish(MB_query(1, 1, 0, 32));
    ASSERT_TRUE(TCP_last_query);
    EXPECT_EQ(buffer_modbus[2], 4);
    // Coils 0, 3, 6, ... on, first byte least significant.
    EXPECT_EQ(buffer_modbus[3], 0x49);
    EXPECT_EQ(buffer_modbus[4], 0x92);
    EXPECT_EQ(buffer_modbus[5], 0x24);
    EXPECT_EQ(buffer_modbus[6], 0x49);
}

TEST_F(ModbusServer, WriteEchoRefusedOrAcceptedByTheAddressHighByte)
{
    finish(MB_query(1, 6, 600, 1234));
    EXPECT_FALSE(TCP_last_query);
    EXPECT_EQ(status.panels.value(6), "Len:6 5");
    finish(MB_query(1, 6, 800, -2));
    EXPECT_TRUE(TCP_last_query);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer_modbus.data()), 6), hex("01 06 03 20 FF FE"));

    // Both writes reached the server all the same.
    finish(MB_query(1, 3, 600, 1));
    ASSERT_TRUE(TCP_last_query);
    EXPECT_EQ(reg(0), 1234);
    finish(MB_query(1, 3, 800, 1));
    ASSERT_TRUE(TCP_last_query);
    EXPECT_EQ(reg(0), 0xFFFE);
}

TEST_F(ModbusServer, ExceptionReplyIsRefusedWithoutWaitingForTheTimeOut)
{
    finish(MB_query(1, 3, 2000, 10)); // past the server's table
    EXPECT_FALSE(TCP_last_query);
    EXPECT_EQ(status.panels.value(6), "Len:3 5");
    EXPECT_EQ(TCP_timeout_tick, 0);
}

TEST_F(ModbusServer, QueuedWritesThenReadBack)
{
    accoda_comando(6, 900, 772);
    accoda_comando(6, 901, -16216);
    accoda_comando(5, 13, 1);
    finish(invia_coda_comandi());
    EXPECT_EQ(coda_pendenti, 0);
    finish(MB_query(1, 3, 900, 2));
    ASSERT_TRUE(TCP_last_query);
    EXPECT_EQ(reg(0), 772);
    EXPECT_EQ(reg(1), 0xC0A8);
    finish(MB_query(1, 1, 0, 32));
    ASSERT_TRUE(TCP_last_query);
    EXPECT_EQ(buffer_modbus[4], 0xB2); // coils 9, 12, 15 and now 13
}

} // namespace
