// The network window offscreen: address pairs, the number fields, the time
// zone, the keys of service mode and outside it, the security password, the
// push of the maker's settings, the save buttons, the information panel and
// its indicator.

#include "tests/datawindow/fieldinput.h"
#include "tests/settings/settingsfixture.h"
#include "tests/support/pinnedzone.h"

#include "core/messages.h"
#include "core/services.h"
#include "datawindow/securitygate.h"
#include "datawindow/writepath.h"
#include "link/makerservers.h"
#include "link/pollcycle.h"
#include "link/protocolversion.h"
#include "settings/network.h"
#include "settings/networkinfo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>

namespace {

// Drives the network window with no controller: a test fills the shared globals, opens the window,
// types into its fields and compares the write queue with the exact {function code, register,
// value} entries expected. Request cells tell whether the window asked for its blocks again, and a
// counter in the fixture tells how often the password question came up. Hooks replace the password
// box, the maker's server data and the clock. Data must be in the globals before the window's
// timer handler runs, since that is what draws it.
class NetworkWindow : public SettingsState {
protected:
    void SetUp() override
    {
        SettingsState::SetUp();
        STR_quarvel_trap_error = messaggi_predefiniti();
        // The default answer is the right password in lower case, so tests that do not care about
        // it pass the gate while the question counter still records each question.
        answer_password(QStringLiteral("SECRET-1 X"), QStringLiteral("secret-1 x"));
    }
    void TearDown() override
    {
        window.reset();
        // The hooks may hold lambdas that refer to this fixture or to variables of a finished test
        // body, so they are emptied once the window that could call them is gone.
        security_password_hooks = {};
        server_file_view = {};
        poll_cycle_hooks = {};
        poll_link_state = {};
        maker_server_settings = {};
        set_clock_service(nullptr);
        SettingsState::TearDown();
    }
    // The configuration password and the answer typed into the box (nothing:
    // the box is cancelled); every question is counted.
    void answer_password(const QString& configured, std::optional<QString> typed)
    {
        asked = 0;
        security_password_hooks.ask = [this, typed](const QString& prompt) {
            EXPECT_EQ(prompt, QStringLiteral("Security Password:"));
            ++asked;
            return typed;
        };
        // The answer arrives already in upper case and is compared with the configured text as it
        // stands. A configured password with lower-case letters can therefore never match.
        security_password_hooks.accepts = [configured](const QString& upper) {
            return security_answer_accepted(upper, configured);
        };
    }
    static qint16& cell(int column) { return richieste_query[kNetworkRow][column]; }
    void open(bool service)
    {
        // Mode, link flag and maker numbers are in place before the window is built, so it starts
        // out in the state under test.
        program_settings.modo_E = service;
        connesso_TCP = true;
        scheda_connessa.costruttore = 1;
        scheda_connessa.modello = 1;
        window = std::make_unique<Network_config>();
        // No poll runs here, so the 2 that a finished read would leave is written by hand for the
        // timer to act on.
        cell(kNetworkLanColumn) = 2;
        cell(kNetworkServerColumn) = 2;
        window->Timer_cofIO_Timer();
        ASSERT_EQ(window->last_view(), DataSource::Controller);
        // Drawing uses up the request. Starting from 0 lets a later 1 prove that the window itself
        // asked for the blocks again.
        EXPECT_EQ(cell(kNetworkLanColumn), 0);
        EXPECT_EQ(cell(kNetworkServerColumn), 0);
    }
    QLineEdit* box(const char* name) const
    {
        // Address fields are looked up first, then the remaining controls by name. An unknown name
        // ends as a null pointer, which the callers do not check.
        if (QLineEdit* a = window->address(QLatin1String(name)))
            return a;
        return qobject_cast<QLineEdit*>(window->control(QLatin1String(name)));
    }
    void enter(const char* name, const QString& text)
    {
        retype(box(name), text);
        leave_field(box(name));
    }
    // Outside service mode the server fields take no key: an edit armed
    // elsewhere (the zone) writes what the field shows when it is left.
    void leave_armed(const char* name, const QString& shown)
    {
        box(name)->setText(shown);
        // Text set from code does not count as typing, so the modified flag has to be raised by
        // hand for the field to write when it is left.
        window->set_campo_modificato(true);
        leave_field(box(name));
    }
    int asked = 0;
    std::unique_ptr<Network_config> window;
};

TEST_F(NetworkWindow, ServiceModeAddressWritesTheTwoRegistersLowWordFirstAndAsksBothBlocks)
{
    open(true);
    enter("TX_SQL", QStringLiteral("192.168.1.20"));
    // The low word 1 * 256 + 20 = 276 goes to the lower register, and 192.168 follows as -16216,
    // the signed form of 49320.
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, 7100, 276}, {6, 7101, -16216}}));
    EXPECT_EQ(cell(kNetworkLanColumn), 1);
    EXPECT_EQ(cell(kNetworkServerColumn), 1);
    EXPECT_EQ(asked, 0);
}

// The window destroyed on screen while the user is typing in a field (as at
// the program's end, or a window deleted without being closed first): the
// edit goes with it, nothing is written and nothing of the window is used
// after its end.
TEST_F(NetworkWindow, DestroyedWhileAFieldIsBeingTypedWritesNothing)
{
    open(true);
    window->show();
    retype(box("TX_NTP"), QStringLiteral("10.0.0.9"));
    // The field is never left before the window goes, so a focus change during destruction must
    // not turn the half-typed address into a write.
    window.reset();
    EXPECT_TRUE(queued_writes().empty());
}

TEST_F(NetworkWindow, AddressesThatAreNotFourOctetsWriteNothing)
{
    open(true);
    for (const char* text : {"192.168.1", "300.1.2.3"}) {
        SCOPED_TRACE(text);
        enter("TX_NTP", QLatin1String(text));
        EXPECT_TRUE(queued_writes().empty());
        // A refused address leaves the request cell at 0, unlike a refused time zone, which asks
        // for both blocks again.
        EXPECT_EQ(cell(kNetworkServerColumn), 0);
    }
}

TEST_F(NetworkWindow, LeavingAnAddressWithoutTypingWritesNothing)
{
    // Set before open, whose timer call draws the box, so the address is on show without anything
    // having been typed.
    config_server.IP_SQL_SRV2 = {10, 0, 0, 7};
    open(true);
    EXPECT_EQ(box("TX_SQL2")->text(), QStringLiteral("10.0.0.7"));
    leave_field(box("TX_SQL2"));
    EXPECT_TRUE(queued_writes().empty());
    EXPECT_EQ(asked, 0);
}

TEST_F(NetworkWindow, OutsideServiceModeServerFieldsDropKeysAndTheZoneNeedsNoPassword)
{
    open(false);
    for (const char* name : {"TX_SQL", "TX_SQL2", "TX_NTP", "TX_SQL_port", "TX_SQL_refresh"}) {
        SCOPED_TRACE(name);
        // Emptied from code first, so that any key getting through would be visible as text in the
        // box.
        box(name)->clear();
        type_text(box(name), QStringLiteral("1.2"));
        EXPECT_TRUE(box(name)->text().isEmpty());
    }
    // The dropped keys must not raise the modified flag either, or leaving a server field would
    // write its content.
    EXPECT_FALSE(window->campo_modificato());
    enter("Tx_TZone", QStringLiteral("-3"));
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, 7106, -3}}));
    EXPECT_EQ(asked, 0);
}

TEST_F(NetworkWindow, ZoneOutsideTwelveHoursWritesNothingAndAsksBothBlocks)
{
    open(false);
    enter("Tx_TZone", QStringLiteral("13"));
    EXPECT_TRUE(queued_writes().empty());
    EXPECT_EQ(cell(kNetworkLanColumn), 1);
    EXPECT_EQ(cell(kNetworkServerColumn), 1);
}

// One round of the password test. An empty typed value means that the box was cancelled, which
// differs from an empty answer; written and questions are what the round must end with.
struct PasswordCase {
    const char* name;
    bool service;
    const char* configured;
    std::optional<QString> typed;
    bool written;
    int questions;
};

TEST_F(NetworkWindow, SecurityPasswordGuardsServerWritesOutsideServiceMode)
{
    const PasswordCase cases[] = {
        {"right answer, upper-cased", false, "SECRET-1 X", QStringLiteral("secret-1 x"), true, 1},
        {"wrong answer", false, "SECRET-1 X", QStringLiteral("secret"), false, 1},
        {"cancelled", false, "SECRET-1 X", std::nullopt, false, 1},
        {"service mode asks nothing", true, "SECRET-1 X", std::nullopt, true, 0},
        {"stored lower-case never matches", false, "secret", QStringLiteral("secret"), false, 1},
        {"stored empty refuses an empty answer", false, "", QString(), false, 1},
    };
    for (const PasswordCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every round starts afresh: the old window is destroyed before the globals it reads are
        // reset, and answer_password sets the question count back to 0.
        window.reset();
        reset_shared_state();
        answer_password(QLatin1String(c.configured), c.typed);
        open(c.service);
        leave_armed("TX_SQL_port", QStringLiteral("9999"));
        const std::vector<QueuedWrite> expected =
            c.written ? std::vector<QueuedWrite>{{6, 7104, 9999}} : std::vector<QueuedWrite>{};
        EXPECT_EQ(queued_writes(), expected);
        EXPECT_EQ(asked, c.questions);
        // Asked again either way, so the stored value shows again.
        EXPECT_EQ(cell(kNetworkServerColumn), 1);
        // The save buttons appear only after a write has gone through; a refused or cancelled
        // answer leaves them hidden.
        EXPECT_EQ(window->Salva_modifiche(0)->isHidden(), !c.written);
        EXPECT_EQ(window->Salva_modifiche(1)->isHidden(), !c.written);
    }
}

TEST_F(NetworkWindow, AnAddressOutsideServiceModeAsksOnceForEachRegister)
{
    open(false);
    leave_armed("TX_NTP", QStringLiteral("192.168.1.20"));
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, 7102, 276}, {6, 7103, -16216}}));
    // The address is two register writes and each passes the gate on its own, hence two questions
    // for one edit.
    EXPECT_EQ(asked, 2);
}

TEST(SecurityGate, AQuestionOpenRefusesASecondOneWithoutAsking)
{
    int asked = 0;
    // Starts as true so that only a refusal of the inner call can turn it false; a hook that never
    // ran would be noticed.
    bool nested = true;
    security_password_hooks.ask = [&](const QString&) -> std::optional<QString> {
        ++asked;
        EXPECT_TRUE(security_gate_asking());
        // The gate is entered again from inside its own question. The inner call must return false
        // at once without reaching the hook, which is why the count stays at 1.
        nested = security_gate_passes(); // a tick's write while the box is open
        return QStringLiteral("pw");
    };
    security_password_hooks.accepts = [](const QString& upper) { return security_answer_accepted(upper, "PW"); };
    EXPECT_TRUE(security_gate_passes());
    EXPECT_FALSE(nested);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(security_gate_asking());
    // This test has no fixture to clean up after it, so it empties the hooks itself. The last
    // check then shows that a gate with no hook refuses.
    security_password_hooks = {};
    EXPECT_FALSE(security_gate_passes());
}

TEST_F(NetworkWindow, SendPeriodShowsItsUnitAndWritesTheLeadingNumber)
{
    config_server.PORT_SQL_REFR = 12;
    open(true);
    EXPECT_EQ(box("TX_SQL_refresh")->text(), QStringLiteral("12 (5 sec)"));
    // The cursor goes right after the 12, so two backspaces remove just the number and typing 24
    // leaves \"24 (5 sec)\". Only the leading 24 may reach register 7105.
    box("TX_SQL_refresh")->setCursorPosition(2);
    press_key(box("TX_SQL_refresh"), Qt::Key_Backspace);
    press_key(box("TX_SQL_refresh"), Qt::Key_Backspace);
    type_text(box("TX_SQL_refresh"), QStringLiteral("24"));
    leave_field(box("TX_SQL_refresh"));
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, 7105, 24}}));
}

TEST_F(NetworkWindow, LanFieldsAreReadOnlyAndShowTheControllersAddresses)
{
    config_LAN_config.IP_ADDRESS = {192, 168, 0, 50};
    config_LAN_config.IP_NETMASK = {255, 255, 255, 0};
    config_LAN_config.IP_GATEWAY = {192, 168, 0, 1};
    open(true);
    EXPECT_EQ(window->TX_network(0)->text(), QStringLiteral("192.168.0.50"));
    EXPECT_EQ(window->TX_network(1)->text(), QStringLiteral("255.255.255.0"));
    EXPECT_EQ(window->TX_network(2)->text(), QStringLiteral("192.168.0.1"));
    // The typed 9 must leave no trace, which the unchanged address in the next check shows.
    type_text(window->TX_network(0), QStringLiteral("9"));
    EXPECT_EQ(window->TX_network(0)->text(), QStringLiteral("192.168.0.50"));
}

TEST_F(NetworkWindow, FileItemWritesNoEditButSaveAndPushStillAct)
{
    file_header_parm.CUST_ID = 2;
    // With the maker and model numbers and the section flag set, the file gets its own entry in
    // the selector, which is why two items are expected.
    file_header_parm.BOIL_ID = 1;
    file_parti_importate.parametri[11] = true; // the network section read
    file_config_server.PORT_SQL_UDP = 4000;
    open(true);
    ASSERT_EQ(window->sel_ricetta()->count(), 2);
    window->sel_ricetta()->setCurrentIndex(1);
    window->selector_clicked();
    window->Timer_cofIO_Timer();
    EXPECT_EQ(box("TX_SQL_port")->text(), QStringLiteral("4000"));
    enter("TX_SQL_port", QStringLiteral("5000"));
    EXPECT_TRUE(queued_writes().empty());
    // Saving does not depend on the view: coil 13 is written although the file is on show, while
    // the edited port queued nothing.
    window->Salva_modifiche(0)->click();
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{5, 13, 1}}));
}

// The UDP port register holds 16 bits: a value a controller or a setup file
// holds as negative is a port above 32767.
TEST_F(NetworkWindow, UdpPortIsShownAndTakenAsSixteenUnsignedBits)
{
    config_server.PORT_SQL_UDP = -1;
    file_header_parm.CUST_ID = 2;
    file_header_parm.BOIL_ID = 1;
    file_parti_importate.parametri[11] = true; // the network section read
    // As unsigned 16 bits, -25536 is 65536 - 25536 = 40000, the port expected once the file view
    // is chosen at the end. The controller's -1 is 65535 in the same way.
    file_config_server.PORT_SQL_UDP = -25536;
    open(true);
    EXPECT_EQ(box("TX_SQL_port")->text(), QStringLiteral("65535"));
    // Cut to 16 bits, 65536 would become port 0 and 70000 port 4464, so values past 65535 have to
    // be refused and not shortened.
    for (const char* text : {"65536", "70000", "99999999"}) {
        SCOPED_TRACE(text);
        enter("TX_SQL_port", QLatin1String(text));
        EXPECT_TRUE(queued_writes().empty());
        EXPECT_EQ(box("TX_SQL_port")->text(), QStringLiteral("65535")) << "the controller's port again";
    }
    enter("TX_SQL_port", QStringLiteral("0"));
    enter("TX_SQL_port", QStringLiteral("32768"));
    // The queue holds signed values: port 32768 is the first to turn negative, as -32768. Port 0
    // is valid and is written like any other.
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, 7104, 0}, {6, 7104, -32768}}));

    window->sel_ricetta()->setCurrentIndex(1);
    window->selector_clicked();
    window->Timer_cofIO_Timer();
    ASSERT_EQ(window->last_view(), DataSource::File);
    EXPECT_EQ(box("TX_SQL_port")->text(), QStringLiteral("40000"));
}

TEST_F(NetworkWindow, PushWritesTheMakersSettingsThatDifferThenCoil13AndAsksBothBlocks)
{
    scheda_connessa.Modbus_protocol_ver = kProtocol_1_5_3;
    poll_link_state.config_server_read = true;
    maker_server_settings.fetched_and_parsed = true;
    maker_server_settings.given = {true, true, true, true, true};
    maker_server_settings.srv_SQL_IP_server = QStringLiteral("192.168.1.20");
    // The controller's settings come from this hook as a default record, and the push compares the
    // maker's values with them.
    poll_cycle_hooks.config_server = [] { return ServerSettingsRecord{}; };
    maker_server_settings.srv_SQL_IP_server2 = QStringLiteral("0.0.0.0");
    maker_server_settings.srv_NTP_IP_server = QStringLiteral("0.0.0.0");
    open(false);
    window->Aggiorna(0)->click();
    EXPECT_EQ(queued_writes(), (std::vector<QueuedWrite>{{6, 7100, 276}, {6, 7101, -16216}, {5, 13, 1}}));
    EXPECT_EQ(cell(kNetworkLanColumn), 1);
    EXPECT_EQ(cell(kNetworkServerColumn), 1);
    // The push asks for no password, although the window is outside service mode and a typed
    // server address would need one.
    EXPECT_EQ(asked, 0);
}

class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime local) : local_(std::move(local)) {}
    QDateTime local_now() const override { return local_; }
    QDateTime utc_now() const override { return local_.toUTC(); }

private:
    QDateTime local_;
};

TEST_F(NetworkWindow, InformationPanelLinesUnderRomeTimeAndTheIndicator)
{
    // The zone is pinned before the clock is built, because the clock's date and time are local.
    // On 5 March Rome is one hour ahead of UTC, so 14:07:09 becomes 13:07:09.
    PinnedZone rome("Europe/Rome");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    FixedClock clock(QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9)));
    set_clock_service(&clock);
    ServerFileView server;
    server.srv_NTP_IP_server = QStringLiteral("192.0.2.123");
    server.srv_SQL_name_server = QStringLiteral("data.example");
    server.srv_SQL_IP_server = QStringLiteral("192.0.2.10");
    server.srv_SQL_IP_server2 = QStringLiteral("192.0.2.11");
    server.srv_SQL_UDP = {9999, 60};
    // The view is captured by reference, so changing server_setup_OK further down reaches the
    // window at its next timer call without setting the hook again.
    server_file_view = [&server] { return server; };
    open(true);
    EXPECT_TRUE(window->FLG_STAT_stelmar_server_setup()->isHidden());
    const QString tail = QStringLiteral("NTP Server: 192.0.2.123\r\n"
                                        "SQL server dati 1: data.example IP: 192.0.2.10\r\n"
                                        "SQL server dati 2: data.example IP: 192.0.2.11\r\n"
                                        "SQL UDP port: 9999\r\n"
                                        "SQL UDP refresh: 60\r\n"
                                        "Local time: 05/03/2025 14:07:09 Central European Standard Time Ora solare\r\n"
                                        "UTC time: 05/03/2025 13:07:09");
    // QPlainTextEdit returns its lines separated by a plain line feed, so carriage returns are put
    // back before comparing with the expected text.
    EXPECT_EQ(window->Internet_data()->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toStdString(),
              (QStringLiteral("Collegamento al server non riuscito\r\n") + tail).toStdString());

    server.server_setup_OK = true;
    window->Timer_cofIO_Timer();
    EXPECT_FALSE(window->FLG_STAT_stelmar_server_setup()->isHidden());
    EXPECT_TRUE(window->Internet_data()->toPlainText().startsWith(QStringLiteral("Collegamento al server OK\n")));
    // The panel's text itself keeps CR LF between its lines.
    EXPECT_TRUE(internet_data_text(server, {"a", "b", "c", "d", "e"}, clock.local_now()).contains("\r\nb "));
}

} // namespace
