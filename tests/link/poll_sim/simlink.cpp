#include "tests/link/poll_sim/simlink.h"

#include "core/wait.h"
#include "link/blockreaders.h"
#include "link/cliente.h"
#include "link/identity.h"
#include "link/login.h"
#include "link/makerservers.h"
#include "link/pollcycle.h"
#include "link/tcplink.h"

#include <QDir>
#include <QRegularExpression>

namespace {
constexpr int kDeadlineMs = 5000;
}

ControllerSim::~ControllerSim()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(kDeadlineMs);
    }
}

quint16 ControllerSim::start(const QString& seed_path)
{
    process_.start(QStringLiteral(CONTROLLER_SIM),
                   {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--seed"), seed_path});
    if (!process_.waitForStarted(kDeadlineMs))
        return 0;
    const auto port_line = [this] {
        read_lines();
        return std::find_if(lines_.cbegin(), lines_.cend(),
                            [](const QString& l) { return l.startsWith(QLatin1String("PORT ")); });
    };
    wait_until([&] { return port_line() != lines_.cend() || process_.state() == QProcess::NotRunning; },
               kDeadlineMs);
    const auto line = port_line();
    return line == lines_.cend() ? 0 : static_cast<quint16>(line->mid(5).toUInt());
}

bool ControllerSim::wait_line(const QString& text)
{
    return wait_until(
        [&] {
            read_lines();
            return lines_.contains(text);
        },
        kDeadlineMs);
}

QStringList ControllerSim::lines()
{
    read_lines();
    return lines_;
}

QStringList ControllerSim::writes()
{
    return lines().filter(QRegularExpression(QStringLiteral("^WRITE ")));
}

void ControllerSim::read_lines()
{
    while (process_.canReadLine())
        lines_.append(QString::fromUtf8(process_.readLine()).trimmed());
}

QString poll_sim_seed(const QString& name)
{
    return QDir(QStringLiteral(POLL_SIM_SEEDS)).filePath(name);
}

void SimLinkFixture::SetUp()
{
    LinkFixture::SetUp();
    reset_identity_state();
    reset_cliente();
    reset_poll_cycle_state();
    block_decoders = {};
    maker_server_settings = {};
    poll_cycle_hooks = {};
    QObject::connect(&timer2_, &QTimer::timeout, &timer2_, &Timer2_Timer);
    link_ports.Timer2 = &real_timer2_;
    tcp_link_hooks.GET_Slave_ID = GET_Slave_ID;
}

void SimLinkFixture::TearDown()
{
    timer2_.stop();
    block_decoders = {};
    maker_server_settings = {};
    poll_cycle_hooks = {};
    reset_poll_cycle_state();
    reset_identity_state();
    reset_cliente();
    LinkFixture::TearDown();
}

void SimLinkFixture::start_sim(const QString& seed_name)
{
    const quint16 port = sim.start(poll_sim_seed(seed_name));
    ASSERT_NE(port, 0);
    sim_port = QString::number(port);
    if (!client) {
        client = std::make_unique<QTcpSocket>();
        attach_Winsock1(client.get());
    }
}

void SimLinkFixture::connect_to(const QString& seed_name)
{
    start_sim(seed_name);
    ASSERT_FALSE(sim_port.isEmpty());
    connetti_TCP(sim_port, QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(connesso_TCP);
    ASSERT_TRUE(sim.wait_line(QStringLiteral("LOGIN 1 passwords=ok")));
}
