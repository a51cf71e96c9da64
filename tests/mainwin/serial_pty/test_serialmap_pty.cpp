// The port map of the settings file end to end: port 3 mapped to one end of
// a socat pty pair reaches, through the main window's own serial ports, the
// RS485 simulator, the M-Bus meter simulator and the scripted GSM modem; a
// number mapped to a missing device is reported with the device's path; the
// map is written back at shut-down and read again at the next start.

#include "tests/mainwin/window/startedmainwindow.h"

#include "core/wait.h"
#include "devices/mbusconnect.h"
#include "devices/mbusmeter.h"
#include "devices/mbustreeview.h"
#include "link/rs485dialog.h"
#include "link/rs485ident.h"
#include "link/rtumaster.h"
#include "link/serialline.h"
#include "linkui/connectrs485window.h"
#include "linkui/linkwindows.h"
#include "notices/smswindow.h"
#include "tests/support/cputime.h"
#include "tests/support/ptypair.h"
#include "tests/support/ptypeer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// A heat meter of medium 07, version 4A, with its fabrication number.
const char* const kMeter = "meter 5 data=12345678A7324A072A000000" "0C7844332211" "040639300000\n";

class SerialMapPty : public StartedMainWindow {
protected:
    void SetUp() override
    {
        StartedMainWindow::SetUp();
        ASSERT_TRUE(ptys_.start()) << "socat pty pair";
        serial_port_map.clear();
    }
    void TearDown() override
    {
        StartedMainWindow::TearDown();
        peer_.stop();
        serial_port_map.clear();
    }
    // Starts the main window with port 3 mapped to the pty pair and port 4
    // to a device that does not exist.
    void start_mapped(const QString& command_line = QString())
    {
        write_ini("[Serial_ports]\r\n3=" + ptys_.master_end().toUtf8() + "\r\n4=" + missing().toUtf8() + "\r\n");
        start(command_line);
    }
    QString missing() const { return ptys_.filePath(QStringLiteral("ttyUSB9")); }
    void start_peer(const char* program, const char* seed_option, const QByteArray& seed,
                    const QString& settings)
    {
        const QString path = ptys_.filePath(QStringLiteral("seed.txt"));
        write_file(path, seed);
        ASSERT_TRUE(peer_.start(QString::fromLocal8Bit(program),
                                {QStringLiteral("--device"), ptys_.device_end(), QLatin1String(seed_option), path,
                                 QStringLiteral("--settings"), settings}));
    }
    template <typename W> W* show(const QString& name)
    {
        return dynamic_cast<W*>(window->finestre().show(name));
    }
    static QString device_caption(QWidget* w)
    {
        auto* label = w->findChild<QLabel*>(QStringLiteral("comport_device"));
        return label ? label->text() : QStringLiteral("(no label)");
    }
    // Reads the meter at the address on the port from the M-Bus window.
    Connect_MetetrBus* read_meter(const QString& port, const QString& address = QStringLiteral("5"))
    {
        auto* mbus = show<Connect_MetetrBus>(kMBusConnectWindow);
        if (!mbus)
            return nullptr;
        mbus->comport()->setText(port);
        mbus->RS485_ID()->setText(address);
        mbus->button(QStringLiteral("Command1"))->click();
        return mbus;
    }

    // Connects the RS485 link to the compact controller the simulator plays
    // on port 3; the connection window, or null when the link did not open.
    ConnectRs485Window* connect_rs485()
    {
        auto* rs485 = show<ConnectRs485Window>(kConnectRs485Window);
        if (!rs485)
            return nullptr;
        rs485->findChild<QLineEdit*>(QStringLiteral("comport"))->setText(QStringLiteral("3"));
        rs485->findChild<QLineEdit*>(QStringLiteral("RS485_ID"))->setText(QStringLiteral("1"));
        rs485->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
        return connesso_RS485 ? rs485 : nullptr;
    }
    static QString trace_text(QWidget* w)
    {
        return w->findChild<QPlainTextEdit*>(QStringLiteral("LogTxTr_Hex"))->toPlainText();
    }

    PtyPair ptys_;
    PtyPeer peer_;
};

const char* const kCompactController = "device 1 type=4 fw=1.4 rev=1.3 maker=8 boiler=2 recipes=5 options=0x44 ml\n";

TEST_F(SerialMapPty, TheMeterSimulatorIsReadOnTheMappedPort)
{
    start_peer(MBUS_METER_SIM, "--seed", kMeter, QStringLiteral("2400,E,8,1"));
    start_mapped();
    Connect_MetetrBus* mbus = read_meter(QStringLiteral("3"));
    ASSERT_NE(mbus, nullptr);
    EXPECT_EQ(device_caption(mbus), "Device: " + ptys_.master_end());
    ASSERT_EQ(mbus->TreeView1()->topLevelItemCount(), 1) << mbus->traffic_text().toStdString();
    EXPECT_EQ(mbus->TreeView1()->topLevelItem(0)->text(0), "ID 5: ISTA_ISTAMETER_III_HOT");
    EXPECT_EQ(MBus_meter[5].n_serie, 0x11223344);
    MBus_meter = {};
}

TEST_F(SerialMapPty, TheRs485SimulatorAnswersOnTheMappedPort)
{
    start_peer(RTU_SIM, "--seed", kCompactController, QStringLiteral("19200,E,8,1"));
    start_mapped();
    auto* rs485 = show<ConnectRs485Window>(kConnectRs485Window);
    ASSERT_NE(rs485, nullptr);
    rs485->findChild<QLineEdit*>(QStringLiteral("comport"))->setText(QStringLiteral("3"));
    EXPECT_EQ(device_caption(rs485), "Device: " + ptys_.master_end());
    rs485->findChild<QLineEdit*>(QStringLiteral("RS485_ID"))->setText(QStringLiteral("1"));
    rs485->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    EXPECT_TRUE(connesso_RS485) << rs485->findChild<QPlainTextEdit*>(QStringLiteral("LogTxTr_Hex"))
                                       ->toPlainText()
                                       .toStdString();
    EXPECT_EQ(scheda_connessa.tipo_scheda, 4);
    rs485->findChild<QPushButton*>(QStringLiteral("Command1"))->click(); // closes the link
    EXPECT_FALSE(RS485_port_open());
}

TEST_F(SerialMapPty, TheModemAnswersOnTheMappedPort)
{
    start_peer(GSM_MODEM, "--scenario",
               "reply 0 AT\\r\\r\\nOK\\r\\n\nreply 0 \\r\\nOK\\r\\n\nreply 0 \\r\\n>\\s\n"
               "reply 0 \\r\\n+CMGS: 4\\r\\n\\r\\nOK\\r\\n\n",
               QStringLiteral("9600,N,8,1"));
    start_mapped();
    auto* sms = show<SMS_server>(kSmsWindow);
    ASSERT_NE(sms, nullptr);
    sms->findChild<QLineEdit*>(QStringLiteral("comport"))->setText(QStringLiteral("3"));
    EXPECT_EQ(device_caption(sms), "Device: " + ptys_.master_end());
    notes.messages.clear();
    sms->findChild<QPushButton*>(QStringLiteral("btnSend"))->click();
    EXPECT_EQ(notes.messages, QStringList{QStringLiteral("Message was submitted successfully.")});
}

// Port 4 is mapped to a device that does not exist: each window says which.
TEST_F(SerialMapPty, AMissingDeviceIsReportedWithItsPath)
{
    start_mapped();
    const QString reason = missing() + QStringLiteral(": No such file or directory");

    notes.messages.clear();
    Connect_MetetrBus* mbus = read_meter(QStringLiteral("4"));
    ASSERT_NE(mbus, nullptr);
    EXPECT_EQ(device_caption(mbus), "Device: " + missing());
    EXPECT_EQ(notes.messages, QStringList{reason});

    notes.messages.clear();
    auto* rs485 = show<ConnectRs485Window>(kConnectRs485Window);
    ASSERT_NE(rs485, nullptr);
    rs485->findChild<QLineEdit*>(QStringLiteral("comport"))->setText(QStringLiteral("4"));
    rs485->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    EXPECT_EQ(notes.messages, QStringList{QStringLiteral("8002 ") + reason});

    auto* sms = show<SMS_server>(kSmsWindow);
    ASSERT_NE(sms, nullptr);
    sms->findChild<QLineEdit*>(QStringLiteral("comport"))->setText(QStringLiteral("4"));
    for (const char* button : {"btnSend", "btnstart"}) {
        notes.messages.clear();
        sms->findChild<QPushButton*>(QLatin1String(button))->click();
        EXPECT_EQ(notes.messages, QStringList{QStringLiteral("Error: 8002 - ") + reason}) << button;
    }
    EXPECT_FALSE(dati_programma.SMS_SERVER_ACTIVE) << "a server on a missing device is not started";
    EXPECT_TRUE(sms->findChild<QPushButton*>(QStringLiteral("btnstart"))->isEnabled());
}

// The map is written back at shut-down and read again at the next start.
TEST_F(SerialMapPty, TheMapSurvivesARestart)
{
    start_mapped();
    window->close();
    window.reset();
    const QByteArray written = read_ini();
    EXPECT_TRUE(written.contains("[Serial_ports]\r\n3=" + ptys_.master_end().toUtf8() + "\r\n4=" +
                                 missing().toUtf8() + "\r\n"))
        << written.toStdString();

    serial_port_map.clear();
    reset_main_state();
    start_peer(MBUS_METER_SIM, "--seed", kMeter, QStringLiteral("2400,E,8,1"));
    window = std::make_unique<Quarvel_mdi>();
    start();
    Connect_MetetrBus* mbus = read_meter(QStringLiteral("3"));
    ASSERT_NE(mbus, nullptr);
    EXPECT_EQ(MBus_meter[5].n_serie, 0x11223344) << mbus->traffic_text().toStdString();
    MBus_meter = {};
}

// The adapter of a connected RS485 link pulled out (the pair killed while the
// compact controller's poll runs): the link closes at once as a lost TCP peer
// does, with its lines in the program log, the status bar's closed state and
// the connection window ready to open again, the device and the system's
// reason in its trace box; nothing keeps polling the dead descriptor.
TEST_F(SerialMapPty, AnAdapterPulledOutClosesTheRs485LinkAndCostsNothing)
{
    start_peer(RTU_SIM, "--seed", kCompactController, QStringLiteral("19200,E,8,1"));
    start_mapped();
    ConnectRs485Window* rs485 = connect_rs485();
    ASSERT_NE(rs485, nullptr);
    ptys_.pull_out();
    ASSERT_TRUE(wait_until([] { return !connesso_RS485; }, 10000)) << "the link is still taken as open";
    EXPECT_FALSE(RS485_port_open());
    EXPECT_EQ(window->pannello(2), "Connessione Chiusa");
    for (int panel = 3; panel <= 8; ++panel)
        EXPECT_EQ(window->pannello(panel), QString()) << "panel " << panel;
    EXPECT_EQ(rs485->findChild<QPushButton*>(QStringLiteral("Command1"))->text(), "Open connection");
    const QString reason = ptys_.master_end() + QStringLiteral(": No such file or directory");
    EXPECT_TRUE(trace_text(rs485).contains(reason)) << trace_text(rs485).toStdString();
    const QStringList log = log_texts();
    EXPECT_TRUE(log.contains(QStringLiteral("MSComm1_OnComm() Connection closed: ") + reason))
        << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("closed_connection() Connection closed")));
    EXPECT_LT(cpu_seconds_while_idle(kIdleMeasureMs), kIdleCpuBoundSeconds);
}

// The meter's adapter pulled out while the program's own M-Bus port reads
// meter 9 at 300 baud on the mapped port: the read ends at once naming the
// device and the reason, and the program goes idle.
TEST_F(SerialMapPty, AnAdapterPulledOutDuringAMeterReadEndsIt)
{
    const QString settings = QStringLiteral("300,E,8,1");
    start_peer(MBUS_METER_SIM, "--seed", "meter 9 data=12345678A7324A072A000000 paced\n", settings);
    start_mapped();
    auto* mbus = show<Connect_MetetrBus>(kMBusConnectWindow);
    ASSERT_NE(mbus, nullptr);
    mbus->comm_mode()->setCurrentText(settings);
    ASSERT_TRUE(mbus->Abilita_LOg()->isChecked()) << "the trace shows when the request leaves";
    bool pulled = false;
    QObject::connect(mbus->LogTxTr_Hex(), &QPlainTextEdit::textChanged, mbus, [&] {
        if (!pulled && mbus->traffic_text().contains(QStringLiteral("TX> 0x10 0x5B 0x09"))) {
            pulled = true;
            ptys_.pull_out();
        }
    });
    read_meter(QStringLiteral("3"), QStringLiteral("9"));
    ASSERT_TRUE(pulled) << mbus->traffic_text().toStdString();
    EXPECT_TRUE(mbus->traffic_text().endsWith(QStringLiteral("9: ") + ptys_.master_end() +
                                              QStringLiteral(": No such file or directory\r\n")))
        << mbus->traffic_text().toStdString();
    EXPECT_LT(cpu_seconds_while_idle(kIdleMeasureMs), kIdleCpuBoundSeconds);
}

// "-S 4" on the command line, port 4 mapped to a device that is missing: when
// the SMS window loads with a controller connected, the server's start checks
// the device as the Start button does, says why, and the server stays stopped.
TEST_F(SerialMapPty, AServerStartedFromTheCommandLineOnAMissingDeviceSaysSo)
{
    start_peer(RTU_SIM, "--seed", kCompactController, QStringLiteral("19200,E,8,1"));
    start_mapped(QStringLiteral("-S 4"));
    ASSERT_TRUE(dati_programma.SMS_SERVER_ACTIVE);
    ASSERT_NE(connect_rs485(), nullptr);
    notes.messages.clear();
    auto* sms = show<SMS_server>(kSmsWindow);
    ASSERT_NE(sms, nullptr);
    const QString reason = missing() + QStringLiteral(": No such file or directory");
    EXPECT_EQ(notes.messages, QStringList{QStringLiteral("Error: 8002 - ") + reason});
    EXPECT_TRUE(sms->findChild<QPlainTextEdit*>(QStringLiteral("txtLog"))->toPlainText().contains(reason));
    EXPECT_TRUE(sms->findChild<QPushButton*>(QStringLiteral("btnstart"))->isEnabled());
    EXPECT_FALSE(sms->findChild<QPushButton*>(QStringLiteral("btnQuit"))->isEnabled());
    EXPECT_FALSE(sms->Timer1().isActive()) << "the server did not start";
    EXPECT_FALSE(dati_programma.SMS_SERVER_ACTIVE) << "nor is it started again at the next launch";
}

} // namespace
