/*
 * Brings the TCP link up against a simulator process and takes it down again, with the link's
 * global records reset on both sides of a test. A log-in runs through log_in, dial and take_port
 * to connetti_TCP, and hang_up undoes it. The poll fixture wraps the link fixture, adding the poll
 * records and the locale.
 */
#include "tests/link/simlinkfixture.h"

#include "core/eventdata.h"
#include "core/valuedisplay.h"
#include "link/blockreaders.h"
#include "link/cliente.h"
#include "link/datamap_arrays.h"
#include "link/datamap_params.h"
#include "link/datamap_runtime.h"
#include "link/identity.h"
#include "link/importedsetup.h"
#include "link/login.h"
#include "link/makerservers.h"
#include "link/pollcycle.h"
#include "link/presets.h"
#include "link/richieste.h"
#include "link/tcplink.h"

namespace {

void reset_link_records()
{
    block_decoders = {};
    expansion_bus_lookup = {};
    reset_identity_state();
    reset_presets();
    reset_cliente();
}

void reset_poll_records()
{
    maker_server_settings = {};
    poll_cycle_hooks = {};
    reset_poll_cycle_state();
    richieste_query = {};
    empty_write_queue();
    reset_arrays_data();
    reset_params_data();
    reset_runtime_data();
    reset_imported_header();
    file_setup_caricato = false;
}

} // namespace

void SimulatorLinkFixture::SetUp()
{
    LinkFixture::SetUp();
    reset_link_records();
    install_login();
    QObject::connect(&timer2_, &QTimer::timeout, &timer2_, &Timer2_Timer);
    link_ports.Timer2 = &real_timer2_;
}

void SimulatorLinkFixture::TearDown()
{
    // Stopped before the socket goes, so no tick runs Timer2_Timer on a half-dismantled link.
    timer2_.stop();
    hang_up();
    reset_link_records();
    LinkFixture::TearDown();
}

void SimulatorLinkFixture::take_port(quint16 port)
{
    // A failed ASSERT returns from this function alone; the emptied sim_port is how dial learns of
    // it.
    sim_port.clear();
    ASSERT_NE(port, 0) << sim.process().readAllStandardError().toStdString();
    sim_port = QString::number(port);
    // A second dial reuses the socket; after hang_up a new one is made.
    if (!client) {
        client = std::make_unique<QTcpSocket>();
        attach_Winsock1(client.get());
    }
}

void SimulatorLinkFixture::dial(quint16 port)
{
    take_port(port);
    ASSERT_FALSE(sim_port.isEmpty());
    connetti_TCP(sim_port, QStringLiteral("127.0.0.1"));
    if (reply_tick_ms != 0)
        timer2_.setInterval(reply_tick_ms);
}

void SimulatorLinkFixture::log_in(quint16 port)
{
    dial(port);
    ASSERT_TRUE(connesso_TCP);
}

void SimulatorLinkFixture::hang_up()
{
    // Detached before the socket is destroyed, so the link keeps no dangling pointer.
    attach_Winsock1(nullptr);
    client.reset();
    sim.stop();
}

void SimulatorPollFixture::SetUp()
{
    SimulatorLinkFixture::SetUp();
    // QLocale() copies the current default, so it must be read before setDefault.
    saved_locale_ = QLocale();
    QLocale::setDefault(QLocale::c());
    reset_poll_records();
}

void SimulatorPollFixture::TearDown()
{
    SimulatorLinkFixture::TearDown();
    reset_poll_records();
    QLocale::setDefault(saved_locale_);
}

void SimulatorPollFixture::log_in_seed(const QString& name, QStringList arguments)
{
    log_in(sim.start_file(ControllerSimProcess::seed_path(name), std::move(arguments)));
}
