#pragma once
// The link logged in to the controller simulator with a seed file of seeds/,
// and the poll cycle's own state reset around every test.

#include "tests/link/simlinkfixture.h"

// Path of a seed file of seeds/.
QString poll_sim_seed(const QString& name);

class SimLinkFixture : public SimulatorLinkFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the simulator on the seed and hands the link a client socket;
    // sim_port then holds the simulator's port.
    void start_sim(const QString& seed_name);
    // Starts the simulator on the seed and logs in through connetti_TCP.
    void connect_to(const QString& seed_name);
};
