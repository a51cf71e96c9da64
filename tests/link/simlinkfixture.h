#pragma once
// A TCP link logged in to the controller simulator: the simulator started as
// a process on an ephemeral loopback port, a client socket handed to the link,
// the link's real Timer2 and the installed log-in, with the identity, the
// presets, the customer record and the readers' decoders reset around every
// test.

#include "tests/link/linktestsupport.h"
#include "tests/support/controllersim.h"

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
