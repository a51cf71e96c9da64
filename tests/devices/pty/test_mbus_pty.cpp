// The M-Bus master on a real serial layer: "COM 1" at one end of a socat pty
// pair, the meter simulator at the other, Timer4 ticking every 100 ms, as after a double click in the window.

#include "devices/mbusconnect.h"
#include "devices/mbusmaster.h"
#include "devices/mbusmeter.h"
#include "devices/mbusport.h"
#include "devices/mbustreeview.h"
#include "tests/support/cputime.h"
#include "tests/support/ptypair.h"
#include "tests/support/ptypeer.h"
#include "tests/support/testsupport.h"

#include "core/wait.h"
#include "link/linkports.h"
#include "link/rtumaster.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

// Six ticks make a wait: 0.6 s, room for a loaded machine and for the 30 ms
// gaps of a split answer.
constexpr int kTickMs = 100;
const QString kSettings = QStringLiteral("2400,E,8,1");

// Header of a heat meter of medium 07, version 4A (ISTA_ISTAMETER_III_HOT),
// then the fabrication number, the date and the volume (12345).
const char* const kHotWater = "12345678A7324A072A000000" "0C7844332211" "046D1E0EFF2C" "040639300000";

class Traffic final : public MBusTraffic {
public:
    void append_traffic(const QString& t) override
    {
        text += t;
        if (on_append)
            on_append(t);
    }
    void set_traffic_text(const QString& t) override { text = t; }
    QString text;
    std::function<void(const QString&)> on_append;
};

class MBusPty : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        ASSERT_TRUE(ptys_.start()) << "socat pty pair";
        reset_mbus_master();
        MBus_carica_modelli();
        MBus_meter = {};
        attach_MSComm2(&line_);
        MBus_receiver = [] { MBus_receive(); };
        timer4_.setInterval(kTickMs);
        QObject::connect(&timer4_, &QTimer::timeout, &timer4_, &Timer4_Timer);
        link_ports.Timer4 = &link_timer4_;
        set_mbus_traffic(&traffic_);
        MBus_log = 1;
    }
    void TearDown() override
    {
        line_.close();
        timer4_.stop();
        link_ports.Timer4 = nullptr;
        set_mbus_traffic(nullptr);
        MBus_receiver = nullptr;
        attach_MSComm2(nullptr);
        reset_mbus_master();
        MBus_meter = {};
        sim_.stop();
        ServicesFixture::TearDown();
    }
    void start_simulator(const QByteArray& seed, const QString& settings = kSettings)
    {
        const QString path = ptys_.filePath(QStringLiteral("meters.txt"));
        write_file(path, seed);
        ASSERT_TRUE(sim_.start(QStringLiteral(MBUS_METER_SIM), {QStringLiteral("--device"), ptys_.device_end(),
                                                                QStringLiteral("--seed"), path,
                                                                QStringLiteral("--settings"), settings}));
    }
    bool simulator_logged(const QByteArray& line) { return sim_.logged(line); }
    int read(int address) { return MBus_read_meter(QStringLiteral("1"), kSettings, address); }

    PtyPair ptys_;
    PtyPeer sim_;
    QSerialLine line_{SerialPortNaming{ptys_.path(), QStringLiteral("ttyS")}};
    QTimer timer4_;
    QtLinkTimer link_timer4_{&timer4_};
    Traffic traffic_;
};

TEST_F(MBusPty, ReadGivesTheTrafficAndTheProgramLogLine)
{
    start_simulator(QByteArray("meter 5 data=") + kHotWater + "\n");
    EXPECT_EQ(read(5), -1) << traffic_.text.toStdString();
    EXPECT_TRUE(traffic_.text.startsWith(QStringLiteral("TX> 0x10 0x40 0x05 0x45 0x16\r\n"
                                                        "RX< 0xE5\r\n"
                                                        "TX> 0x10 0x5B 0x05 0x60 0x16\r\n"
                                                        "RX< 0x68 0x21 0x21 0x68 0x08 0x05 0x72")))
        << traffic_.text.toStdString();
    EXPECT_TRUE(traffic_.text.endsWith(QStringLiteral("5 M-BUS Model:ISTA_ISTAMETER_III_HOT\r\n")));
    EXPECT_TRUE(log_texts().contains(QStringLiteral("5 M-BUS Model:ISTA_ISTAMETER_III_HOT")));
    EXPECT_EQ(MBus_meter[5].vc_04_tot, 12345);
    EXPECT_EQ(MBus_meter[5].n_serie, 0x11223344);
}

TEST_F(MBusPty, AbsentMeterIsAskedTwice)
{
    start_simulator(QByteArray("meter 5 data=") + kHotWater + "\n");
    EXPECT_EQ(read(9), 0);
    EXPECT_EQ(traffic_.text, "TX> 0x10 0x40 0x09 0x49 0x16\r\n"
                             "TX> 0x10 0x40 0x09 0x49 0x16\r\n"
                             "9: (MBus_SND_NKE) Device not responding\r\n");
}

// A meter absent at a primary address: an answer would name its meter, so
// nothing is awaited between the two attempts beyond their own waits. The
// program's event loop turns while the transfer waits for nothing (neither
// an answer nor the pause after one) are counted: a wait for a late answer
// would turn it for as long as that wait.
TEST_F(MBusPty, AnAbsentMeterAtAPrimaryAddressCostsNoWaitForALateAnswer)
{
    start_simulator(QByteArray("meter 5 data=") + kHotWater + "\n");
    int idle_turns = 0;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, &turns, [&idle_turns] {
        if (mbus_busy() && !MBus_attesa)
            ++idle_turns;
    });
    turns.start();
    EXPECT_EQ(read(9), 0);
    for (int address : {0, 250}) {
        EXPECT_EQ(read(address), 0);
    }
    turns.stop();
    EXPECT_LE(idle_turns, 15) << "the transfer waited for a late answer between its attempts";
    EXPECT_TRUE(traffic_.text.endsWith(QStringLiteral("250: (MBus_SND_NKE) Device not responding\r\n")))
        << traffic_.text.toStdString();
}

// The window's Scan pressed right after Read Meter (the port is still
// open): the scan starts and says so.
TEST_F(MBusPty, ScanAfterReadMeterStartsTheScan)
{
    start_simulator(QByteArray("meter 1 data=") + kHotWater + "\n");
    Connect_MetetrBus window;
    window.show();
    window.RS485_ID()->setText(QStringLiteral("1"));
    window.button(QStringLiteral("Command1"))->click();
    ASSERT_TRUE(line_.is_open()) << window.traffic_text().toStdString();
    // The scan is stopped once it has shown that it runs.
    bool started = false;
    traffic_.text.clear();
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        if (window.traffic_text().startsWith(QStringLiteral("Start scanning....")) &&
            window.traffic_text().contains(QStringLiteral("1 M-BUS Model:"))) {
            started = true;
            window.button(QStringLiteral("Scan_RS485_device"))->click(); // pressed again: stops it
        }
    });
    watch.start();
    window.button(QStringLiteral("Scan_RS485_device"))->click();
    watch.stop();
    EXPECT_TRUE(started) << "traffic: " << window.traffic_text().toStdString();
    EXPECT_FALSE(line_.is_open()) << "the scan was stopped";
    window.close();
}

TEST_F(MBusPty, AnswersThatSpoilAReading)
{
    start_simulator(QByteArray("meter 3 data=") + kHotWater + " split=4 delay=30\n" +
                    "meter 4 data=" + kHotWater + " e5data\n" +
                    "meter 6 data=" + kHotWater + " badcs\n" +
                    "meter 7 data=" + kHotWater + " lmismatch\n" +
                    "meter 8 data=12345678A73249FF2A000000\n");
    EXPECT_EQ(read(3), -1) << "a frame in pieces";
    MBus_meter[4].vc_04_tot = 77;
    EXPECT_EQ(read(4), 0);
    EXPECT_TRUE(traffic_.text.endsWith(QStringLiteral("4: (MBus_REQ_UD2) Device not responding\r\n")));
    EXPECT_EQ(MBus_meter[4].vc_04_tot, 77) << "the old reading stays";
    EXPECT_EQ(read(6), 0);
    EXPECT_TRUE(traffic_.text.endsWith(QStringLiteral("6: (MBus_REQ_UD2) Device not responding\r\n")));
    EXPECT_EQ(read(7), 0);
    EXPECT_EQ(read(8), 0);
    EXPECT_TRUE(traffic_.text.endsWith(QStringLiteral("8: Unknow M-Bus Device\r\n")));
}

TEST_F(MBusPty, AddressChangeThenReadAtTheNewAddress)
{
    start_simulator(QByteArray("meter 5 data=") + kHotWater + "\n");
    MBus_change_address(QStringLiteral("1"), kSettings, 5, 7);
    EXPECT_TRUE(simulator_logged("ADDR 5 7"));
    EXPECT_EQ(read(7), -1) << traffic_.text.toStdString();
    EXPECT_EQ(MBus_meter[7].vc_04_tot, 12345);
    EXPECT_EQ(MBus_meter[5].model, 0) << "the reading stays under its old address, empty here";
}

TEST_F(MBusPty, ScanStoppedByClosingThePortWritesNoEndLine)
{
    start_simulator(QByteArray("meter 1 data=") + kHotWater + "\nmeter 2 data=" + kHotWater + "\n");
    MBus_log = 0;
    traffic_.on_append = [this](const QString& t) {
        if (t.startsWith(QStringLiteral("2 M-BUS Model:")))
            line_.close();
    };
    MBus_scan(QStringLiteral("1"), kSettings);
    EXPECT_EQ(traffic_.text, "Start scanning....\r\n"
                             "1 M-BUS Model:ISTA_ISTAMETER_III_HOT\r\n"
                             "2 M-BUS Model:ISTA_ISTAMETER_III_HOT\r\n");
}

// A read or a scan stopped while the meter's acknowledgement is followed by
// the pause reports the address as not responding, and a scan ends without
// its end line.
TEST_F(MBusPty, StoppedDuringThePauseTheAddressIsReportedNotResponding)
{
    start_simulator(QByteArray("meter 1 data=") + kHotWater + "\n");
    traffic_.on_append = [this](const QString& t) {
        if (t == QStringLiteral("RX< 0xE5\r\n"))
            line_.close();
    };
    const QString trace = QStringLiteral("TX> 0x10 0x40 0x01 0x41 0x16\r\nRX< 0xE5\r\n");
    const QString not_responding = QStringLiteral("1: (MBus_REQ_UD2) Device not responding\r\n");
    EXPECT_EQ(read(1), 0);
    EXPECT_EQ(traffic_.text, trace + not_responding);

    traffic_.text.clear();
    MBus_scan(QStringLiteral("1"), kSettings);
    EXPECT_EQ(traffic_.text, QStringLiteral("Start scanning....\r\n") + trace + not_responding);
    EXPECT_EQ(MBus_meter[1].model, 0);
}

TEST_F(MBusPty, PortInUseAndRefusedTransfers)
{
    start_simulator(QByteArray("meter 5 data=") + kHotWater + "\n");
    QSerialLine other{SerialPortNaming{ptys_.path(), QStringLiteral("ttyS")}};
    ASSERT_TRUE(other.open(QStringLiteral("1"), kSettings).ok());
    traffic_.text = QStringLiteral("old");
    EXPECT_EQ(read(5), 0);
    // The busy device is named with the system's reason, not the serial
    // layer's text about permissions and locking.
    EXPECT_EQ(traffic_.text, kMBusPortBusy + QStringLiteral("\r\n") + ptys_.master_end() +
                                 QStringLiteral(": Device or resource busy"));
    other.close();

    traffic_.text.clear();
    EXPECT_EQ(read(256), 0);
    EXPECT_EQ(traffic_.text, "256: Invalid M-Bus address\r\n");
    EXPECT_TRUE(notes.messages.isEmpty());
}

// The connection window's Read Meter on the same line: the meter's branch
// appears in the tree, the trace in the window's traffic box.
TEST_F(MBusPty, ConnectionWindowReadsTheMeterIntoItsTree)
{
    start_simulator(QByteArray("meter 5 data=") + kHotWater + "\n");
    Connect_MetetrBus window;
    window.RS485_ID()->setText(QStringLiteral("5"));
    window.button(QStringLiteral("Command1"))->click();
    ASSERT_EQ(window.TreeView1()->topLevelItemCount(), 1) << window.traffic_text().toStdString();
    QTreeWidgetItem* root = window.TreeView1()->topLevelItem(0);
    EXPECT_EQ(root->text(0), "ID 5: ISTA_ISTAMETER_III_HOT");
    ASSERT_EQ(root->childCount(), 7);
    EXPECT_EQ(root->child(0)->text(0), "Serial:11223344");
    EXPECT_TRUE(window.traffic_text().startsWith(QStringLiteral("TX> 0x10 0x40 0x05 0x45 0x16\r\n")));
    EXPECT_TRUE(line_.is_open()) << "the port stays open after a read";

    const QString folder = qEnvironmentVariable("MBUS_SCREENSHOTS");
    if (!folder.isEmpty()) {
        window.show();
        window.TreeView1()->expandItem(root);
        process_pending_events();
        window.grab().save(QDir(folder).filePath(QStringLiteral("meter2-Connect_MetetrBus.png")));
    }
    window.close();
    EXPECT_FALSE(line_.is_open()) << "closing the window closes the port";
}

// A meter whose answer takes its real time on the line: 190 bytes at 2400
// baud (0.8 s), and 46 bytes at 300 baud (1.7 s), read from the window after
// a double-click in its tree has set Timer4 ticking every 100 ms.
class MBusPacedWindow : public MBusPty, public ::testing::WithParamInterface<std::pair<const char*, int>> {};

TEST_P(MBusPacedWindow, AMeterAnsweringAtTheLineSpeedIsReadAfterADoubleClick)
{
    const QString settings = QString::fromLatin1(GetParam().first);
    // The known records, then manufacturer data (DIF 0F) up to the frame's size.
    const int filler = GetParam().second;
    const QByteArray data = QByteArray(kHotWater) + "0F" + QByteArray(filler, 'A').toHex();
    start_simulator("meter 5 data=" + data + " paced\n", settings);
    timer4_.setInterval(1000);
    Connect_MetetrBus window;
    window.comm_mode()->setCurrentText(settings);
    MBus_meter[1].model = 8; // an earlier reading, for a node to double-click
    window.tree_add_header();
    QTreeWidgetItem* earlier = window.TreeView1()->topLevelItem(0);
    ASSERT_NE(earlier, nullptr);
    emit window.TreeView1()->itemDoubleClicked(earlier, 0);
    ASSERT_EQ(timer4_.interval(), 100);

    window.RS485_ID()->setText(QStringLiteral("5"));
    window.button(QStringLiteral("Command1"))->click();
    EXPECT_TRUE(window.traffic_text().endsWith(QStringLiteral("5 M-BUS Model:ISTA_ISTAMETER_III_HOT\r\n")))
        << window.traffic_text().toStdString();
    EXPECT_EQ(MBus_rx_len, 4 + 3 + data.size() / 2 + 2) << "the whole frame";
    ASSERT_EQ(window.TreeView1()->topLevelItemCount(), 2);
    QTreeWidgetItem* root = window.TreeView1()->topLevelItem(1);
    EXPECT_EQ(root->text(0), "ID 5: ISTA_ISTAMETER_III_HOT");
    EXPECT_EQ(root->child(0)->text(0), "Serial:11223344");
    EXPECT_EQ(MBus_meter[5].vc_04_tot, 12345);
}

INSTANTIATE_TEST_SUITE_P(LineSpeeds, MBusPacedWindow,
                         ::testing::Values(std::make_pair("2400,E,8,1", 150), std::make_pair("300,E,8,1", 6)),
                         [](const auto& line) { return "Baud" + std::to_string(std::atoi(line.param.first)); });

// A second Read Meter while the first one waits is refused and leaves the
// running read's trace in the traffic box.
TEST_F(MBusPty, ASecondClickWhileAReadWaitsKeepsTheTrace)
{
    start_simulator(QByteArray("meter 5 data=") + kHotWater + " delay=200\n");
    Connect_MetetrBus window;
    window.RS485_ID()->setText(QStringLiteral("5"));
    bool clicked_again = false;
    QObject::connect(window.LogTxTr_Hex(), &QPlainTextEdit::textChanged, &window, [&] {
        if (!clicked_again && window.traffic_text().contains(QStringLiteral("TX> 0x10 0x5B"))) {
            clicked_again = true;
            QTimer::singleShot(0, &window, [&] { window.button(QStringLiteral("Command1"))->click(); });
        }
    });
    window.button(QStringLiteral("Command1"))->click();
    ASSERT_TRUE(clicked_again);
    const QString text = window.traffic_text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("TX> 0x10 0x40 0x05 0x45 0x16\r\nRX< 0xE5\r\nTX> 0x10 0x5B")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("5: M-Bus transfer in progress\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("5 M-BUS Model:ISTA_ISTAMETER_III_HOT\r\n"))) << text.toStdString();
}

// The adapter pulled out while the window reads a meter at 300 baud (the
// pair is killed as the data request leaves): the read ends at once, naming
// the device and the system's reason, the port is closed, and nothing keeps
// polling or writing the dead descriptor.
TEST_F(MBusPty, AnAdapterPulledOutDuringAReadEndsItAndCostsNothing)
{
    const QString settings = QStringLiteral("300,E,8,1");
    start_simulator(QByteArray("meter 9 data=") + kHotWater + " paced\n", settings);
    Connect_MetetrBus window;
    window.comm_mode()->setCurrentText(settings);
    window.RS485_ID()->setText(QStringLiteral("9"));
    bool pulled = false;
    QObject::connect(window.LogTxTr_Hex(), &QPlainTextEdit::textChanged, &window, [&] {
        if (!pulled && window.traffic_text().contains(QStringLiteral("TX> 0x10 0x5B 0x09"))) {
            pulled = true;
            ptys_.pull_out();
        }
    });
    window.button(QStringLiteral("Command1"))->click();
    ASSERT_TRUE(pulled) << window.traffic_text().toStdString();
    const QString text = window.traffic_text();
    EXPECT_TRUE(text.endsWith(QStringLiteral("9: ") + ptys_.master_end() +
                              QStringLiteral(": No such file or directory\r\n")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Device not responding"))) << text.toStdString();
    EXPECT_FALSE(line_.is_open());
    EXPECT_LT(cpu_seconds_while_idle(kIdleMeasureMs), kIdleCpuBoundSeconds);
}

// A meter whose first data answer comes past the request's wait (about
// 1.4 s here: six ticks and the longest frame at 2400 baud), read just
// before another meter: that late answer, with its own ident, is never
// taken for the other meter's reading. It comes well inside the wait that
// follows the silent attempt (as long again), not at its edge, so a busy
// machine does not move it out.
TEST_F(MBusPty, ALateAnswerIsNotTakenByTheNextRequest)
{
    const char* const kOtherMeter = "87654321A7324A072A000000" "0C7888776655" "046D1E0EFF2C" "040601000000";
    start_simulator(QByteArray("meter 5 data=") + kHotWater + " latedata=2400\n" + "meter 6 data=" + kOtherMeter +
                    " delay=450\n");
    EXPECT_EQ(read(5), -1) << traffic_.text.toStdString();
    EXPECT_EQ(read(6), -1) << traffic_.text.toStdString();
    EXPECT_EQ(MBus_meter[6].n_serie, 0x55667788) << traffic_.text.toStdString();
    EXPECT_EQ(MBus_meter[6].vc_04_tot, 1);
    EXPECT_EQ(MBus_meter[5].n_serie, 0x11223344);
    EXPECT_EQ(MBus_meter[5].vc_04_tot, 12345);
}

} // namespace
