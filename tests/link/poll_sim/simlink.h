#pragma once
// A TCP link logged in to the controller simulator: the simulator started as
// a process on an ephemeral loopback port with a seed file of seeds/, its
// printed WRITE and LOGIN lines, the link's real Timer2 and the real log-in.

#include "tests/link/linktestsupport.h"

#include <QProcess>
#include <QStringList>
#include <QTimer>

class ControllerSim {
public:
    ~ControllerSim();
    // Starts the simulator on a seed file; its port, 0 when it reported none.
    quint16 start(const QString& seed_path);
    // Waits until a printed line equals text; false after the deadline.
    bool wait_line(const QString& text);
    QStringList lines();
    // The printed "WRITE ..." lines.
    QStringList writes();

private:
    void read_lines();

    QProcess process_;
    QStringList lines_;
};

// Path of a seed file of seeds/.
QString poll_sim_seed(const QString& name);

class SimLinkFixture : public LinkFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the simulator on the seed and hands the link a client socket;
    // sim_port then holds the simulator's port.
    void start_sim(const QString& seed_name);
    // Starts the simulator on the seed and logs in through connetti_TCP.
    void connect_to(const QString& seed_name);

    ControllerSim sim;
    QString sim_port;

private:
    QTimer timer2_;
    QtLinkTimer real_timer2_{&timer2_};
};
