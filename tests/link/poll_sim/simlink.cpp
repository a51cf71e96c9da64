/*
 * Clears the poll cycle's globals around each test and starts the simulator on a named seed,
 * either only handing over its port or logging in as well.
 */
#include "tests/link/poll_sim/simlink.h"

#include "link/makerservers.h"
#include "link/pollcycle.h"

#include <QDir>

namespace {

void reset_poll_state()
{
    maker_server_settings = {};
    poll_cycle_hooks = {};
    reset_poll_cycle_state();
}

} // namespace

QString poll_sim_seed(const QString& name)
{
    return QDir(QStringLiteral(POLL_SIM_SEEDS)).filePath(name);
}

void SimLinkFixture::SetUp()
{
    SimulatorLinkFixture::SetUp();
    reset_poll_state();
}

void SimLinkFixture::TearDown()
{
    reset_poll_state();
    SimulatorLinkFixture::TearDown();
}

void SimLinkFixture::start_sim(const QString& seed_name)
{
    take_port(sim.start_file(poll_sim_seed(seed_name)));
}

void SimLinkFixture::connect_to(const QString& seed_name)
{
    log_in(sim.start_file(poll_sim_seed(seed_name)));
    // Waits for the simulator's own report, so the log-in is confirmed from the far end too.
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("LOGIN 1 passwords=ok")));
}
