#pragma once
// A TCP link logged in to the controller simulator: the simulator started as
// a process on an ephemeral loopback port, a client socket handed to the link,
// the link's real Timer2 and the installed log-in, with the identity, the
// presets, the customer record and the readers' decoders reset around every
// test.

#include "tests/link/linktestsupport.h"
#include "tests/support/controllersim.h"

#include <QLocale>
#include <QTimer>

class SimulatorLinkFixture : public LinkFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Hands the link a client socket for the simulator on port; sim_port then
    // holds the port.
    void take_port(quint16 port);
    // take_port, then connetti_TCP to the simulator, whatever its outcome.
    void dial(quint16 port);
    // dial, and the link must be up.
    void log_in(quint16 port);
    // Drops the client socket and ends the simulator.
    void hang_up();

    ControllerSimProcess sim;
    QString sim_port;
    // When not 0, Timer2's interval after connetti_TCP, for a quick reply
    // time-out.
    int reply_tick_ms = 0;

private:
    QTimer timer2_;
    QtLinkTimer real_timer2_{&timer2_};
};

// The same for a window on the real poll tick: the C locale pinned, and the
// poll cycle's state, its request table, the write queue, the maker servers,
// the imported setup and the data tables reset around every test.
class SimulatorPollFixture : public SimulatorLinkFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the simulator on a seed file of tools/controller_sim/seeds with
    // the arguments, then log_in.
    void log_in_seed(const QString& name, QStringList arguments = {});

private:
    QLocale saved_locale_;
};
