// The controller log-in end to end: connetti_TCP with the installed log-in
// against the controller simulator, whose reply is built by its own code.

#include "core/messages.h"
#include "link/identity.h"
#include "link/login.h"
#include "link/presets.h"
#include "link/tcplink.h"
#include "tests/link/simlinkfixture.h"

#include <QTimer>

namespace {

const QString kSeed = QStringLiteral(
    "login firmware=2.74 protocol=1.5.3 serial=0011223344AA maker=4 model=2 type=15 recipes=5 rtc=30 "
    "events=500 datalog=48 ain=4 aout=2 features=0x0F rs485=3 valves=2 devregs=6\n"
    "hr 0 = 1 2 3\n");

class LoginAgainstSimulator : public SimulatorLinkFixture {
protected:
    void SetUp() override
    {
        SimulatorLinkFixture::SetUp();
        // A real reply timer: a silent controller is given up on Timer2's
        // ticks. connetti_TCP sets its interval; keep the test quick after.
        reply_tick_ms = 20;
    }

    // Starts the simulator and connects the link to it.
    void connect_to_simulator(const QString& seed, const QStringList& options = {})
    {
        dial(sim.start(seed, options));
    }
};

TEST_F(LoginAgainstSimulator, IdentityFromTheSimulatorsReply)
{
    connect_to_simulator(kSeed);
    ASSERT_TRUE(connesso_TCP);
    EXPECT_EQ(scheda_connessa.Firmware_ver, "2.74");
    EXPECT_EQ(scheda_connessa.Modbus_protocol_ver, "1.5.3");
    EXPECT_EQ(scheda_connessa.serial, "#0011223344AA");
    EXPECT_EQ(scheda_connessa.tipo_scheda, 15);
    EXPECT_EQ(scheda_connessa.MAX_RICETTE, 5);
    EXPECT_EQ(scheda_connessa.MAX_RTC_PROG, 30);
    EXPECT_EQ(scheda_connessa.MAX_EVENTI, 500);
    EXPECT_EQ(scheda_connessa.MAX_LOG_DATI, 48);
    EXPECT_EQ(scheda_connessa.MAX_VALV_MISCEL, 2);
    EXPECT_TRUE(scheda_connessa.PID_SUPPORTED);
    EXPECT_TRUE(scheda_connessa.ZENTA_SUPPORTED);
    EXPECT_FALSE(scheda_connessa.STEAM_SUPPORTED);
    EXPECT_EQ(dim_ricetta, size_ricetta_PID);
    EXPECT_EQ(status.panels.value(3), "Board OK");
    EXPECT_TRUE(sim.wait_line("LOGIN 1 passwords=ok"));
    EXPECT_TRUE(log_texts().contains("Connected with Vormex Fw:2.74 Modbus rev:1.5.3"));
}

TEST_F(LoginAgainstSimulator, SilentFirstLogInIsRetried)
{
    connect_to_simulator(kSeed, {QStringLiteral("--silent-logins"), QStringLiteral("2")});
    EXPECT_TRUE(connesso_TCP);
    EXPECT_EQ(scheda_connessa.serial, "#0011223344AA");
    EXPECT_EQ(sim.lines_starting("LOGIN").size(), 3);
}

TEST_F(LoginAgainstSimulator, UnsupportedVersionIsRefused)
{
    scheda_connessa.serial = QStringLiteral("#FFFFFFFFFFFF");
    connect_to_simulator(QStringLiteral("login protocol=1.5.4 serial=0011223344AA\n"));
    EXPECT_FALSE(connesso_TCP);
    EXPECT_EQ(scheda_connessa.serial, "#FFFFFFFFFFFF") << "the former identity stays";
    ASSERT_FALSE(notes.messages.isEmpty());
    EXPECT_TRUE(notes.messages.first().startsWith(messaggio(4)));
    EXPECT_TRUE(log_texts().contains("Preset_const_var() protocol not implemented: 1.5.4"));
}

TEST_F(LoginAgainstSimulator, ByteCountOtherThan25IsRefused)
{
    for (int datalen : {24, 26}) {
        SCOPED_TRACE(datalen);
        ControllerSimProcess other;
        dial(other.start(kSeed + QStringLiteral("login datalen=%1\n").arg(datalen)));
        EXPECT_FALSE(connesso_TCP);
        EXPECT_TRUE(log_texts().contains(QStringLiteral("ERROR: Modbus wrong version CMD_17_DATALEN = %1").arg(datalen)));
    }
}

// Every window asks connesso_TCP before it reads the identity record. While
// the log-in waits for a slow or silent controller, window ticks run: none of
// them may find the link up with the identity of the closed link (cleared) or
// of no link at all.
TEST_F(LoginAgainstSimulator, NoTickDuringTheLogInSeesTheLinkUpWithoutTheIdentity)
{
    for (const WaitingLogIn& c : waiting_log_ins()) {
        SCOPED_TRACE(c.what);
        scheda_connessa = {};
        scheda_connessa.serial = QStringLiteral("***NONE***");
        int ticks = 0;
        int up_without_identity = 0;
        QTimer window_tick;
        window_tick.setInterval(1);
        QObject::connect(&window_tick, &QTimer::timeout, [&] {
            ++ticks;
            if (connesso_TCP && (scheda_connessa.serial != "#0011223344AA" || scheda_connessa.tipo_scheda != 15))
                ++up_without_identity;
        });
        window_tick.start();
        connect_to_simulator(kSeed, c.options);
        window_tick.stop();
        EXPECT_TRUE(connesso_TCP);
        EXPECT_GT(ticks, 0) << "ticks ran during the log-in";
        EXPECT_EQ(up_without_identity, 0) << "of " << ticks << " ticks";
        hang_up();
        connesso_TCP = false;
        connessione_aperta = false;
    }
}

} // namespace
