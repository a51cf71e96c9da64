#pragma once
// The RS485 link end to end over a socat pty pair: "COM 1" at one end, the
// RTU simulator (RTU_SIM, the test target's path to tools/rtu_sim) at the
// other, the link installed as the program joins it with its real Timer3 and
// poll timer, and the RS485 connection window to open a slave with.

#include "core/wait.h"
#include "link/compactcontroller.h"
#include "link/connection.h"
#include "link/datamap_runtime.h"
#include "link/linkinstall.h"
#include "link/richieste.h"
#include "linkui/connectrs485window.h"
#include "tests/link/rtutestsupport.h"
#include "tests/support/ptypair.h"
#include "tests/support/ptypeer.h"

#include <QLineEdit>
#include <QPushButton>

#include <memory>

class Rs485SimFixture : public RtuFixture {
protected:
    void SetUp() override
    {
        RtuFixture::SetUp();
        ASSERT_TRUE(ptys_.start()) << "socat pty pair";
        install_link();
        attach_MSComm1(&serial_);
        link_ports.Timer3 = &link_timer3_;
        link_ports.Timer_poll485 = &link_poll_;
        QObject::connect(&timer3_, &QTimer::timeout, &timer3_, &Timer3_Timer);
        timer3_.setInterval(kTimer3IntervalMs);
        QObject::connect(&poll_, &QTimer::timeout, &poll_, &Timer_poll485_Timer);
        poll_.setInterval(kTimerPoll485FirstMs);
        reset_compact_controller_state();
        ML_carica_stringhe();
        richieste_query = {};
        exception_status = input_status = coils_status = 0;
        connect_window_ = std::make_unique<ConnectRs485Window>();
    }

    void TearDown() override
    {
        poll_.stop();
        timer3_.stop();
        connect_window_.reset();
        serial_.close();
        sim_.stop();
        connection_hooks = {};
        richieste_query = {};
        reset_compact_controller_state();
        RtuFixture::TearDown();
    }

    // Starts the simulator on a seed text or a seed file and waits for its "READY".
    void start_simulator(const QByteArray& seed)
    {
        const QString path = ptys_.filePath(QStringLiteral("seed.txt"));
        write_file(path, seed);
        start_simulator_file(path);
    }
    void start_simulator_file(const QString& seed_path)
    {
        ASSERT_TRUE(sim_.start(QStringLiteral(RTU_SIM), {QStringLiteral("--device"), ptys_.device_end(),
                                                         QStringLiteral("--seed"), seed_path,
                                                         QStringLiteral("--settings"), kSettings}));
    }

    // Opens slave id on "COM 1" through the connection window.
    void open_slave(const QString& id)
    {
        connect_window_->findChild<QLineEdit*>(QStringLiteral("comport"))->setProperty("text", "1");
        connect_window_->findChild<QLineEdit*>(QStringLiteral("RS485_ID"))->setProperty("text", id);
        emit connect_window_->findChild<QPushButton*>(QStringLiteral("Command1"))->clicked(false);
    }

    // The simulator's output so far, kept whole, holds line.
    bool logged(const QByteArray& line)
    {
        output_ += sim_.process.readAllStandardOutput();
        return output_.contains(line);
    }

    inline static const QString kSettings = QStringLiteral("19200,E,8,1");
    PtyPair ptys_;
    PtyPeer sim_;
    QByteArray output_;
    QSerialLine serial_{SerialPortNaming{ptys_.path(), QStringLiteral("ttyS")}};
    QTimer timer3_;
    QtLinkTimer link_timer3_{&timer3_};
    QTimer poll_;
    QtLinkTimer link_poll_{&poll_};
    std::unique_ptr<ConnectRs485Window> connect_window_;
};
