#include "tests/link/simlinkfixture.h"

#include "core/eventdata.h"
#include "link/blockreaders.h"
#include "link/cliente.h"
#include "link/identity.h"
#include "link/login.h"
#include "link/presets.h"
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
    timer2_.stop();
    hang_up();
    reset_link_records();
    LinkFixture::TearDown();
}

void SimulatorLinkFixture::take_port(quint16 port)
{
    sim_port.clear();
    ASSERT_NE(port, 0) << sim.process().readAllStandardError().toStdString();
    sim_port = QString::number(port);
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
    attach_Winsock1(nullptr);
    client.reset();
    sim.stop();
}
