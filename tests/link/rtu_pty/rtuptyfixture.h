#pragma once
// The RS485 master on a real serial layer: a socat pty pair in a temporary
// folder, "COM 1" pointing at one end, the RTU device simulator or a
// libmodbus RTU slave on the other, and a real Timer3.

#include "core/wait.h"
#include "tests/link/rtutestsupport.h"
#include "tests/support/ptypair.h"
#include "tests/support/ptypeer.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

inline constexpr int kAnswerWaitMs = 5000;
inline constexpr int kTimer3TestIntervalMs = 100;
inline const QString kSettings = QStringLiteral("19200,E,8,1");

class RtuPty : public RtuFixture {
protected:
    void SetUp() override
    {
        RtuFixture::SetUp();
        ASSERT_TRUE(ptys_.start()) << "socat pty pair";
        master_end_ = ptys_.master_end(); // "COM 1"
        device_end_ = ptys_.device_end();
        attach_MSComm1(&serial_);
        timer3_.setInterval(kTimer3TestIntervalMs);
        QObject::connect(&timer3_, &QTimer::timeout, &timer3_, &Timer3_Timer);
        link_ports.Timer3 = &real_timer3_;
    }

    void TearDown() override
    {
        timer3_.stop();
        serial_.close();
        peer_.stop();
        RtuFixture::TearDown();
    }

    // Starts a peer on the device end and waits for its "READY" line.
    void start_peer(const QString& program, const QStringList& arguments)
    {
        ASSERT_TRUE(peer_.start(program, arguments));
    }

    void start_simulator(const QByteArray& seed)
    {
        const QString path = ptys_.filePath(QStringLiteral("seed.txt"));
        write_file(path, seed);
        start_peer(QStringLiteral(RTU_SIM), {QStringLiteral("--device"), device_end_, QStringLiteral("--seed"),
                                             path, QStringLiteral("--settings"), kSettings});
    }

    // Queues one request and waits for the slave's answer in the store.
    bool ask(int slave, int fc, int address, int value)
    {
        RS485_put_queue_query(static_cast<qint16>(slave), static_cast<qint16>(fc), static_cast<qint16>(address),
                              static_cast<qint16>(value));
        return wait_until([&] { return RS485_get_queue_response(slave, answer) > 0; }, kAnswerWaitMs);
    }

    int reg(int k) const { return (answer[3 + 2 * k] << 8) | answer[4 + 2 * k]; }

    PtyPair ptys_;
    QString master_end_;
    QString device_end_;
    PtyPeer peer_;
    QSerialLine serial_{SerialPortNaming{ptys_.path(), QStringLiteral("ttyS")}};
    QTimer timer3_;
    QtLinkTimer real_timer3_{&timer3_};
    std::array<quint8, kRS485AnswerCopyBytes> answer{};
};
