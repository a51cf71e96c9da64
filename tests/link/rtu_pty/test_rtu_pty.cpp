// The RS485 master on a real serial layer: a socat pty pair in a temporary
// folder, "COM 1" pointing at one end, the RTU device simulator or a
// libmodbus RTU slave on the other, and a real Timer3.

#include "tests/link/rtu_pty/rtuptyfixture.h"

namespace {

TEST_F(RtuPty, PortNumberOpensThePtyAndReportsWhatFails)
{
    EXPECT_EQ(serial_.open(QStringLiteral("1"), QStringLiteral("19200,Q,8,1")).error, SerialOpenError::bad_settings);
    EXPECT_EQ(serial_.open(QStringLiteral("9"), kSettings).error, SerialOpenError::no_such_port);
    // Ptys have no request-to-send line: that failure does not stop the opening.
    ASSERT_TRUE(serial_.open(QStringLiteral("1"), kSettings).ok());
    EXPECT_TRUE(serial_.is_open());
    QSerialLine other{SerialPortNaming{ptys_.path(), QStringLiteral("ttyS")}};
    const SerialOpenResult busy = other.open(QStringLiteral("1"), kSettings);
    EXPECT_EQ(busy.error, SerialOpenError::in_use) << busy.text.toStdString();
    EXPECT_EQ(busy.text, master_end_ + QStringLiteral(": Device or resource busy"));
    EXPECT_EQ(busy.number(), kPortInUseErrorNumber);
    serial_.close();
    EXPECT_FALSE(serial_.is_open());
    EXPECT_TRUE(other.open(master_end_, kSettings).ok());
}

TEST_F(RtuPty, ScanFindsTheSimulatedDevices)
{
    start_simulator("device 3 type=3 fw=2.7 rev=1.0 dip=5\n"
                    "device 5 type=6 silent\n"
                    "device 7 type=6 fw=1.2 rev=1.0 dip=26 bytewise\n"
                    "device 9 type=2 badcrc\n"
                    "device 12 type=4 fw=1.4 rev=1.3 maker=8 boiler=2 recipes=5 options=0x44\n"
                    "hr 12 100 7 -2 300\n"
                    "device 15 type=11 fw=3.1 rev=1.1 late=60\n"
                    "device 25 type=13\n");
    scan_RS485(&window, QStringLiteral("1"), kSettings, 20);
    EXPECT_TRUE(window.trace.startsWith("Start scanning....\r\n"));
    EXPECT_TRUE(window.trace.endsWith("End scanning...\r\n"));
    QList<int> found;
    for (int id = 1; id <= kRS485LastId; ++id)
        if (schede_RS485[id].tipo_scheda != 0)
            found.append(id);
    EXPECT_EQ(found, (QList<int>{3, 7, 12, 15})) << window.trace.toStdString();
    EXPECT_EQ(schede_RS485[3].Firmware_ver, "2.7");
    EXPECT_EQ(schede_RS485[7].DipSwitch, 26);
    EXPECT_EQ(schede_RS485[12].costruttore, 8);
    EXPECT_EQ(schede_RS485[12].opzioni[2], true);
    EXPECT_EQ(schede_RS485[15].tipo_scheda, 11);
    EXPECT_TRUE(window.trace.contains("5: Device not responding\r\n"));
    EXPECT_TRUE(window.trace.contains("9: Device not responding\r\n"));
    EXPECT_TRUE(serial_.is_open());

    // The identification answers were filed under their ids as well.
    ASSERT_GT(RS485_get_queue_response(12, answer), 0);
    EXPECT_EQ(answer[1], 17);
    while (RS485_get_queue_response(12, answer) > 0) {
    }
    // The port stays open after the scan: the ring reaches the devices.
    ASSERT_TRUE(ask(12, 3, 100, 3));
    EXPECT_EQ(answer[2], 6);
    EXPECT_EQ(reg(0), 7);
    EXPECT_EQ(static_cast<qint16>(reg(1)), -2);
    EXPECT_EQ(reg(2), 300);
}

TEST_F(RtuPty, LibmodbusSlaveAnswersThroughTheMaster)
{
    start_peer(QStringLiteral(MODBUS_RTU_SERVER), {device_end_, QStringLiteral("1"), QStringLiteral("19200"),
                                                   QStringLiteral("E")});
    ASSERT_TRUE(serial_.open(QStringLiteral("1"), kSettings).ok());
    log_enable_RS485 = 1;
    ASSERT_TRUE(ask(1, 3, 0, 10));
    EXPECT_EQ(answer[1], 3);
    EXPECT_EQ(answer[2], 20);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(reg(k), 1000 + k) << k;
    EXPECT_TRUE(window.trace.startsWith("TX> 0x01 0x03 0x00 0x00 0x00 0x0A 0xC5 0xCD\r\nRX< 0x01 0x03 0x14"));

    // The 0x00 after each frame must not spoil the next request.
    ASSERT_TRUE(ask(1, 6, 5, -3));
    EXPECT_EQ(answer[1], 6);
    ASSERT_TRUE(ask(1, 3, 5, 1));
    EXPECT_EQ(static_cast<qint16>(reg(0)), -3);
    ASSERT_TRUE(ask(1, 1, 0, 8));
    EXPECT_EQ(answer[3], 0x49); // coils 0, 3, 6

    // A refused request comes back as an exception answer, filed like any other.
    ASSERT_TRUE(ask(1, 3, 1020, 10));
    EXPECT_EQ(answer[1], 0x83);
    EXPECT_EQ(answer[2], 2);
    ASSERT_TRUE(ask(1, 4, 100, 2));
    EXPECT_EQ(reg(1), 2101);
}

// The device of an open line fails (the pair killed, as an adapter pulled
// out): the line closes itself at once, tells its handler once, and says
// which device went and why.
TEST_F(RtuPty, ALineWhoseDeviceFailsClosesItselfAndSaysWhy)
{
    ASSERT_TRUE(serial_.open(QStringLiteral("1"), kSettings).ok());
    EXPECT_TRUE(serial_.failure().ok());
    QList<int> events;
    serial_.on_comm = [&](int event) { events.append(event); };
    serial_.write(QByteArray::fromHex("010300000001"));
    ptys_.pull_out();
    ASSERT_TRUE(wait_until([&] { return !serial_.is_open(); }, kAnswerWaitMs));
    EXPECT_TRUE(serial_.device_lost());
    EXPECT_EQ(serial_.failure().text, master_end_ + QStringLiteral(": No such file or directory"));
    EXPECT_EQ(serial_.failure().number(), kNoSuchPortErrorNumber);
    EXPECT_EQ(events.count(kCommEventDeviceLost), 1);
    serial_.write(QByteArray::fromHex("00"));
    process_pending_events();
    EXPECT_EQ(events.count(kCommEventDeviceLost), 1) << "told once";
    serial_.on_comm = nullptr;
}

// A slave answers in order, and so does the simulator: an answer due a
// millisecond after a late one, both sent byte by byte, follows it whole
// instead of mixing its bytes into it.
TEST_F(RtuPty, TheSimulatorSendsEachAnswerWholeAndInOrder)
{
    start_simulator("device 6 type=10 bytewise\nhr 6 0 100 101 102\nlate 6 300 1\n");
    ASSERT_TRUE(serial_.open(QStringLiteral("1"), kSettings).ok());
    QByteArray received;
    serial_.on_comm = [&](int event) {
        if (event == kCommEventReceive)
            received += serial_.read(0);
    };
    // The first read's answer comes 300 ms late; the second's is due at once,
    // so right behind it.
    serial_.write(crc_frame("06 03 00 00 00 01") + hex("00") + crc_frame("06 03 00 01 00 01") + hex("00"));
    const QByteArray expected = crc_frame("06 03 02 00 64") + crc_frame("06 03 02 00 65");
    ASSERT_TRUE(wait_until([&] { return received.size() >= expected.size(); }, kAnswerWaitMs))
        << received.toHex(' ').toStdString();
    EXPECT_EQ(received.toHex(' '), expected.toHex(' '));
    serial_.on_comm = nullptr;
}

} // namespace
