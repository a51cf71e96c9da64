// The clock-events and network windows on a link to the controller
// simulator: the controller's clock and events shown from real reads, a
// synchronisation reaching the simulator's write log word by word in order,
// and the network window showing the LAN and server blocks, writing only
// well-formed server addresses and every UDP port 0 to 65535; a controller of
// protocol 1.5.2, which has neither block, shows and prints their addresses
// as no data.

#include "tests/link/polltick.h"
#include "tests/datawindow/fieldinput.h"
#include "tests/link/simlinkfixture.h"

#include "core/programsettings.h"
#include "core/services.h"
#include "core/valuedisplay.h"
#include "core/vocabulary.h"
#include "link/datamap_arrays.h"
#include "link/datamap_params.h"
#include "link/datamap_runtime.h"
#include "link/decoders_arrays.h"
#include "link/decoders_params.h"
#include "link/decoders_runtime.h"
#include "link/identity.h"
#include "link/pollcycle.h"
#include "link/richieste.h"
#include "settings/network.h"
#include "settings/rtc.h"
#include "setupfile/lineprinter.h"
#include "setupfile/printpages.h"
#include "coreui/valuefields.h"
#include "link/importedsetup.h"
#include "core/wait.h"
#include "datawindow/writepath.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// Runs the clock and network windows against a simulated controller and checks both what they show
// and what reaches the simulator's write log. The fixtures build on each other: decoders are
// installed first, then a seed text is logged in, then a test creates its window. From there
// run_tick moves data over the link, setting a request cell to 2 when a block has been read, and
// the window's own timer handler draws it, so a test calls the two in that order. Edits queued by
// a window also need a tick before the log can hold them. The clock defined here returns one fixed
// moment, which makes the synchronised values predictable.
class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime local) : local_(std::move(local)) {}
    QDateTime local_now() const override { return local_; }
    QDateTime utc_now() const override { return local_.toUTC(); }

private:
    QDateTime local_;
};

// The poll with every decoder the clock and network windows' blocks need.
class DecodersOnSimulator : public SimulatorPollFixture {
protected:
    // The decoders are installed here, ahead of the log-in that a derived fixture or the test body
    // makes, so the first tick already finds them.
    void SetUp() override
    {
        SimulatorPollFixture::SetUp();
        install_array_decoders();
        install_runtime_decoders();
        install_parameter_decoders();
    }
    // Opens the network window and draws the first read of its two blocks.
    static void open_network(std::unique_ptr<Network_config>& network)
    {
        // The window comes back through the parameter because ASSERT macros need a function
        // returning void. Callers wrap the call in ASSERT_NO_FATAL_FAILURE, since a failed ASSERT
        // here ends only this function and the test would go on with an undrawn window.
        network = std::make_unique<Network_config>();
        run_tick();
        ASSERT_EQ(richieste_query[kNetworkRow][kNetworkLanColumn], 2);
        ASSERT_EQ(richieste_query[kNetworkRow][kNetworkServerColumn], 2);
        network->Timer_cofIO_Timer();
        ASSERT_EQ(network->last_view(), DataSource::Controller);
    }
};

class SettingsOnSimulator : public DecodersOnSimulator {
protected:
    void SetUp() override
    {
        DecodersOnSimulator::SetUp();
        // The day and command names are loaded before a test builds its window, whose lists are
        // later compared with texts such as Mercoledi.
        STR_giorni_SETT = builtin_rows(QStringLiteral("STR_giorni_SETT"));
        STR_funzione_orologio = builtin_rows(QStringLiteral("STR_funzione_orologio"));
        log_in_seed(QStringLiteral("clock_network.txt"), {QStringLiteral("--strict")});
    }
    void TearDown() override
    {
        // The windows go before the services they may use. The clock service is then cleared
        // because it holds the address of a clock local to the test body, which has already ended.
        rtc.reset();
        network.reset();
        set_clock_service(nullptr);
        SimulatorPollFixture::TearDown();
    }
    static qint16& cell(int row, int column) { return richieste_query[row][column]; }

    std::unique_ptr<RTC> rtc;
    std::unique_ptr<Network_config> network;
};

TEST_F(SettingsOnSimulator, ClockAndEventsShownAndSynchronisationWrittenInOrder)
{
    // Midnight is a telling hour: it leaves the low byte of the day and hour word at zero, so a
    // swapped byte order would show in the log.
    FixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(0, 30, 5)));
    set_clock_service(&clock);
    rtc = std::make_unique<RTC>();
    ASSERT_EQ(rtc->sel_ricetta()->count(), 6);
    run_tick();
    ASSERT_EQ(cell(kRtcRow, kRtcClockColumn), 2);
    ASSERT_EQ(cell(kRtcRow, kRtcEventsColumn), 2);
    rtc->Timer_RTC_Timer();
    QStringList shown;
    for (int i = 0; i < 6; ++i)
        shown << rtc->RTclock(i)->text();
    // The boxes run hour, minute, second, day, month, year: 14:07:09 on 5 March 2025, a Wednesday,
    // which the next check expects as the weekday name.
    EXPECT_EQ(shown, (QStringList{"14", "7", "9", "5", "3", "2025"}));
    EXPECT_EQ(rtc->LB_Giorno()->currentText(), QStringLiteral("Mercoledi"));
    EXPECT_EQ(rtc->Tx_TZone()->text(), QStringLiteral("1"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(rtc->control(QStringLiteral("RTC_evento_1")))->text(), QStringLiteral("30"));
    EXPECT_EQ(qobject_cast<QComboBox*>(rtc->control(QStringLiteral("LB_Day_of_week")))->currentText(),
              QStringLiteral("Lunedì-Venerdì"));
    // Drawing leaves the two cells different: 1 asks for the block again at the next tick, 0
    // leaves it alone until something asks.
    EXPECT_EQ(cell(kRtcRow, kRtcClockColumn), 1) << "the clock keeps being read";
    EXPECT_EQ(cell(kRtcRow, kRtcEventsColumn), 0) << "the events once per read";

    rtc->Synk_date_time()->click();
    run_tick();
    // Monday 14 December 2026 00:30:05: weekday 0, month 12.
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("WRITE fc=6 addr=8104 value=42")));
    // Two fields share a word, high byte first: minute and second give 30 * 256 + 5 = 7685, day
    // and hour 14 * 256 + 0 = 3584, weekday and month 0 * 256 + 12 = 12. The year has a word to
    // itself, and the word at 8104 must come after all the fields.
    EXPECT_EQ(sim.writes(), (QStringList{"WRITE fc=6 addr=8100 value=7685", "WRITE fc=6 addr=8101 value=3584",
                                         "WRITE fc=6 addr=8102 value=12", "WRITE fc=6 addr=8103 value=2026",
                                         "WRITE fc=6 addr=8104 value=42"}));
    // Another tick is needed before drawing, so that the window has the block as read after the
    // writes and not the 2025 values from the first read.
    run_tick();
    rtc->Timer_RTC_Timer();
    EXPECT_EQ(rtc->RTclock(5)->text(), QStringLiteral("2026"));
    EXPECT_EQ(rtc->LB_Giorno()->currentText(), QStringLiteral("Lunedi"));

    rtc->save_button()->click();
    run_tick();
    // Function code 5 writes a single coil, where the clock words above used code 6 for single
    // registers. Saving from this window sets coil 8; the network window uses coil 13.
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("WRITE fc=5 addr=8 value=1")));
}

TEST_F(SettingsOnSimulator, RefusedZoneGivesWayToTheControllersZone)
{
    rtc = std::make_unique<RTC>();
    run_tick();
    rtc->Timer_RTC_Timer();
    ASSERT_EQ(rtc->Tx_TZone()->text(), QStringLiteral("1"));

    // Zones run from -12 to 12, so 13 is the first value past the upper end.
    retype(rtc->Tx_TZone(), QStringLiteral("13"));
    leave_field(rtc->Tx_TZone());
    run_tick();
    rtc->Timer_RTC_Timer();
    EXPECT_EQ(rtc->Tx_TZone()->text(), QStringLiteral("1")) << "the controller's zone, the next tick";

    // An accepted zone shows as read back.
    retype(rtc->Tx_TZone(), QStringLiteral("-5"));
    leave_field(rtc->Tx_TZone());
    run_tick();
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("WRITE fc=6 addr=7106 value=-5")));
    rtc->Timer_RTC_Timer();
    EXPECT_EQ(rtc->Tx_TZone()->text(), QStringLiteral("-5"));
    // The log is compared as a whole: the accepted -5 is its only entry, which also proves that
    // the refused 13 was never sent.
    EXPECT_EQ(sim.writes(), QStringList{"WRITE fc=6 addr=7106 value=-5"});
}

TEST_F(SettingsOnSimulator, NetworkWindowShowsTheLanAndServerBlocks)
{
    // Service mode lets the server address further down be typed and written without a password
    // question.
    program_settings.modo_E = true;
    network = std::make_unique<Network_config>();
    run_tick();
    ASSERT_EQ(cell(kNetworkRow, kNetworkLanColumn), 2);
    ASSERT_EQ(cell(kNetworkRow, kNetworkServerColumn), 2);
    network->Timer_cofIO_Timer();
    EXPECT_EQ(network->TX_network(0)->text(), QStringLiteral("192.168.0.50"));
    EXPECT_EQ(network->TX_network(1)->text(), QStringLiteral("255.255.255.0"));
    EXPECT_EQ(network->TX_network(2)->text(), QStringLiteral("192.168.0.1"));
    EXPECT_EQ(network->address(QStringLiteral("TX_SQL"))->text(), QStringLiteral("192.0.2.10"));
    EXPECT_EQ(network->address(QStringLiteral("TX_NTP"))->text(), QStringLiteral("192.0.2.123"));
    EXPECT_EQ(network->address(QStringLiteral("TX_SQL2"))->text(), QStringLiteral("192.0.2.11"));
    auto* period = qobject_cast<QLineEdit*>(network->control(QStringLiteral("TX_SQL_refresh")));
    EXPECT_EQ(period->text(), QStringLiteral("12 (5 sec)"));

    QLineEdit* sql = network->address(QStringLiteral("TX_SQL"));
    retype(sql, QStringLiteral("192.168.1.20"));
    leave_field(sql);
    run_tick();
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("WRITE fc=6 addr=7101 value=-16216")));
    EXPECT_EQ(sim.writes(), (QStringList{"WRITE fc=6 addr=7100 value=276", "WRITE fc=6 addr=7101 value=-16216"}));
    program_settings.modo_E = false;
}

// The network window in service mode on the simulator: the server fields
// take keys and no write asks for the password.
class NetworkOnSimulator : public DecodersOnSimulator {
protected:
    void SetUp() override
    {
        DecodersOnSimulator::SetUp();
        // Only the mode is set here. The log-in is left to each test, because one of them needs a
        // changed seed.
        program_settings.modo_E = true;
    }
    void TearDown() override
    {
        network.reset();
        program_settings.modo_E = false;
        SimulatorPollFixture::TearDown();
    }
    // The clock and network controller with its UDP port register (7104)
    // holding `port` instead of 9999.
    void log_in_with_port(int port)
    {
        QFile seed(ControllerSimProcess::seed_path(QStringLiteral("clock_network.txt")));
        ASSERT_TRUE(seed.open(QIODevice::ReadOnly | QIODevice::Text));
        QString text = QString::fromUtf8(seed.readAll());
        const QString server = QStringLiteral("hr 7100 = 0x020A 0xC000 0x027B 0xC000 9999 ");
        // QString::replace does nothing when the text is not found, so without this check a
        // reworded seed would quietly start the simulator with port 9999. The words before the
        // port are the two addresses, low word first: 0x020A 0xC000 is 192.0.2.10.
        ASSERT_TRUE(text.contains(server));
        text.replace(server, QStringLiteral("hr 7100 = 0x020A 0xC000 0x027B 0xC000 %1 ").arg(port));
        log_in(sim.start(text, {QStringLiteral("--strict")}));
    }
    QLineEdit* port_box() const
    {
        return qobject_cast<QLineEdit*>(network->control(QStringLiteral("TX_SQL_port")));
    }
    QString said() const { return status.panels.value(kDropStatusPanel); }
    // The simulator's write log as {register, value as 16 unsigned bits}.
    std::vector<std::pair<int, int>> register_writes()
    {
        std::vector<std::pair<int, int>> out;
        static const QRegularExpression line(QStringLiteral("^WRITE fc=6 addr=(\\d+) value=(-?\\d+)$"));
        for (const QString& w : sim.writes()) {
            const QRegularExpressionMatch m = line.match(w);
            // Only register writes match the pattern. Any other entry, such as a coil write, fails
            // here and is still added as {0, 0}, so the list comparison fails as well.
            EXPECT_TRUE(m.hasMatch()) << w.toStdString();
            // The log prints values as signed, so the mask brings them back to the unsigned word:
            // -25536 becomes 40000 and -16216 becomes 49320.
            out.emplace_back(m.captured(1).toInt(), m.captured(2).toInt() & 0xFFFF);
        }
        return out;
    }

    std::unique_ptr<Network_config> network;
};

TEST_F(NetworkOnSimulator, EachAddressBoxWritesOnlyFourDottedNumbersUpTo255)
{
    log_in_seed(QStringLiteral("clock_network.txt"), {QStringLiteral("--strict")});
    ASSERT_NO_FATAL_FAILURE(open_network(network));
    // The boxes, their registers, captions and the seed's addresses.
    const struct {
        const char* name;
        int reg;
        const char* caption;
        const char* controllers;
    } boxes[] = {
        {"TX_NTP", 7102, "NTP Server", "192.0.2.123"},
        {"TX_SQL", 7100, "SQL server dati 1", "192.0.2.10"},
        {"TX_SQL2", 7108, "SQL server dati 2", "192.0.2.11"},
    };
    // Between them these cover empty parts, too many and too few numbers, a letter in place of a
    // number, and a number above 255.
    const char* const refused[] = {"....", "1..2.3", "1.2.3.4.5", "1.2.3", "1.2.3.x", "1.2.256"};
    // The simulator's log is not cleared between boxes, so the expected list grows along with it
    // and each comparison covers everything written so far.
    std::vector<std::pair<int, int>> written;
    for (const auto& b : boxes) {
        QLineEdit* box = network->address(QLatin1String(b.name));
        ASSERT_EQ(box->text(), QLatin1String(b.controllers));
        for (const char* text : refused) {
            SCOPED_TRACE(std::string(b.name) + " " + text);
            retype(box, QLatin1String(text));
            // The message must quote what the box held when it was left. That is read back here
            // because it need not equal the text sent to the box.
            const QString typed = box->text();
            leave_field(box, Qt::TabFocusReason);
            const QString word = said();
            EXPECT_TRUE(word.contains(QLatin1String(b.caption)) &&
                        word.contains(QStringLiteral("register %1").arg(b.reg)) &&
                        word.contains(QLatin1Char('"') + typed + QLatin1Char('"')))
                << "said: " << word.toStdString();
            EXPECT_EQ(box->text(), QLatin1String(b.controllers)) << "the controller's address again";
            // A wrongly queued write would go out on this tick and so appear in the comparison
            // after the loop; without the tick it would stay unseen in the queue.
            run_tick();
        }
        EXPECT_EQ(register_writes(), written) << b.name << ": nothing written for a refused address";

        retype(box, QStringLiteral("1.2.3.4"));
        leave_field(box, Qt::TabFocusReason);
        run_tick();
        // 1.2.3.4: first register 3*256+4, the next one 1*256+2.
        written.insert(written.end(), {{b.reg, 772}, {b.reg + 1, 258}});
        // The wait ends at the expected count or more, so a surplus write is caught by the exact
        // comparison that follows and does not hang the wait.
        EXPECT_TRUE(wait_until([&] { return register_writes().size() >= written.size(); }, kHelperReadyMs));
        EXPECT_EQ(register_writes(), written) << b.name;
    }
}

TEST_F(NetworkOnSimulator, UdpPortsAbove32767AreShownAndWrittenAsThePort)
{
    // 40000 does not fit a signed 16-bit value, where the same bits read as -25536. The box must
    // still show the port itself.
    log_in_with_port(40000);
    ASSERT_NO_FATAL_FAILURE(open_network(network));
    EXPECT_EQ(port_box()->text(), QStringLiteral("40000"));

    std::vector<std::pair<int, int>> written;
    // The box starts at 40000, so 65535 and then 40000 each change what it shows.
    for (int port : {65535, 40000}) {
        SCOPED_TRACE(port);
        retype(port_box(), QString::number(port));
        leave_field(port_box(), Qt::TabFocusReason);
        run_tick();
        written.emplace_back(7104, port);
        EXPECT_TRUE(wait_until([&] { return register_writes().size() >= written.size(); }, kHelperReadyMs));
        EXPECT_EQ(register_writes(), written);
        // The write asks the block again: the box shows what the controller holds.
        run_tick();
        network->Timer_cofIO_Timer();
        EXPECT_EQ(port_box()->text(), QString::number(port));
    }
}

// A controller of protocol 1.5.2: no network or server block.
class Protocol152OnSimulator : public DecodersOnSimulator {
protected:
    void SetUp() override
    {
        DecodersOnSimulator::SetUp();
        log_in_seed(QStringLiteral("general_152.txt"), {QStringLiteral("--strict")});
        // The checks on missing blocks mean something only on this protocol version, so a seed
        // that logs in as another one stops the test here.
        ASSERT_EQ(scheda_connessa.Modbus_protocol_ver, QStringLiteral("1.5.2"));
    }
    void TearDown() override
    {
        network.reset();
        SimulatorPollFixture::TearDown();
    }
    // Returns the boxes that fail the check as name=text, so an empty list means success and a
    // failure message names the box and its content.
    QStringList addresses_not_shown() const
    {
        QStringList out;
        for (QLineEdit* box : {network->TX_network(0), network->TX_network(1), network->TX_network(2),
                               network->address(QStringLiteral("TX_NTP")), network->address(QStringLiteral("TX_SQL")),
                               network->address(QStringLiteral("TX_SQL2"))}) {
            // Both signs are required: the no-data text and the no-data background colour. A box
            // with the right text on a normal background is still reported.
            if (box->text() != kNotData || box->palette().color(QPalette::Base) != kNoDataColour)
                out << box->objectName() + QLatin1Char('=') + box->text();
        }
        return out;
    }

    std::unique_ptr<Network_config> network;
};

TEST_F(Protocol152OnSimulator, NetworkWindowAndPrintoutShowTheMissingAddressesAsNoData)
{
    // open_network expects both cells to reach 2 here as well: a block this controller lacks still
    // counts as answered, so the window gets drawn.
    ASSERT_NO_FATAL_FAILURE(open_network(network));
    EXPECT_EQ(qobject_cast<QLineEdit*>(network->control(QStringLiteral("TX_SQL_port")))->text(), kNotData);
    EXPECT_EQ(addresses_not_shown(), QStringList{}) << "addresses of blocks the controller does not have";

    RecordingLinePrinter printer;
    PRINT_network(printer, config_LAN_config, config_server);
    const QString printed = printer.transcript();
    for (const char* line : {"IP ADDRESS=", "IP NETMASK=", "IP GATEWAY=", "IP Server NTP=", "IP SQL SERVER="})
        EXPECT_TRUE(printed.contains(QLatin1String(line) + QStringLiteral("-32000"))) << line << "\n"
                                                                                      << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("0.0.0.0"))) << printed.toStdString();
}

TEST_F(Protocol152OnSimulator, FileViewShowsTheSecondDataServerAsNoData)
{
    // A file of a 1.5.3 controller: its network section, but no setup file
    // carries the second data server.
    file_header_parm.CUST_ID = 2;
    file_header_parm.BOIL_ID = 1;
    file_parti_importate.parametri[11] = true; // the network section read
    file_config_LAN_config.IP_ADDRESS = {192, 168, 5, 9};
    // The first two addresses are the data server and the time server, then come port 4000 and
    // send period 12. The empty braces at the end are the second data server, which has to come
    // out as no data even though the rest of the section is present.
    file_config_server = {{10, 0, 0, 5}, {10, 0, 0, 6}, 4000, 12, 1, 0, {}};
    network = std::make_unique<Network_config>();
    ASSERT_EQ(network->sel_ricetta()->count(), 2);
    // Item 1 is the imported file, added beside the controller's item. The selection handler is
    // called and then the timer, and only after that is the view checked.
    network->sel_ricetta()->setCurrentIndex(1);
    network->selector_clicked();
    network->Timer_cofIO_Timer();
    ASSERT_EQ(network->last_view(), DataSource::File);
    EXPECT_EQ(network->TX_network(0)->text(), QStringLiteral("192.168.5.9"));
    EXPECT_EQ(network->address(QStringLiteral("TX_SQL"))->text(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(network->address(QStringLiteral("TX_SQL2"))->text(), kNotData);

    // A file without the network section (a 1.5.2 controller's export).
    file_config_LAN_config = {};
    file_config_server = {{}, {}, kNoData, kNoData, kNoData, kNoData, {}};
    // Nothing is selected again: the timer alone redraws the file view from the changed globals,
    // so the addresses shown a moment ago must disappear.
    network->Timer_cofIO_Timer();
    EXPECT_EQ(addresses_not_shown(), QStringList{});
}

} // namespace
