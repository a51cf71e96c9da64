/*
 * Checks how a TCP or RS485 link is closed, which menus follow the kind of controller, and how a
 * connection is written to the customer's row. The Connection fixture points connection_hooks at
 * plain fields and lists, so what closed_connection() asks of the serial port, the windows and the
 * menus can be compared in order. The close tests bring up a link, fill the global state, close,
 * and compare what is left with what must survive. CustomerRow builds on that fixture and adds a
 * local database, where aggiorna_cliente_connesso() compares the customer's stored address with
 * the live link.
 */
#include "link/connection.h"

#include "core/dateconversion.h"
#include "core/localdb.h"
#include "core/nicstatus.h"
#include "core/wait.h"
#include "link/compactcontroller.h"
#include "link/datamap_arrays.h"
#include "link/datamap_params.h"
#include "link/datamap_runtime.h"
#include "link/identity.h"
#include "link/permissions.h"
#include "link/richieste.h"
#include "link/tcplink.h"
#include "tests/link/linktestsupport.h"
#include "tests/support/tasks.h"

#include <QElapsedTimer>
#include <QTcpServer>

namespace {

class NoAdapters final : public NetworkAdapterSource {
public:
    // Reports success and leaves the list empty, so get_NIC_status() logs only its heading and the
    // expected log does not depend on the machine's adapters.
    bool list(QList<NetworkAdapter>&) const override { return true; }
};

// A stand-in for the RS485 line and its connection window.
struct FakeRs485 {
    bool port_open = false;
    bool connected = false;
    // When false, a close request is counted but the port stays open, which makes the code under
    // test run into its waiting limit.
    bool port_closes = true;
    int close_calls = 0;
    QString caption;
};

// What a close leaves behind, compared between runs.
struct LinkState {
    bool timer1, timer_poll485, connesso_TCP, connessione_aperta, rs485_connected;
    qint32 contatore_query;
    qint16 coda_pendenti, num_dispositivi, password_utente;
    bool abilita_RW;
    info_scheda identity;
    QMap<int, QString> panels;
    QString caption, trace;
    bool operator==(const LinkState&) const = default;
};

class Connection : public LinkFixture {
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        reset_identity_state();
        reset_permessi();
        password_rw_register = {};
        cliente_codice = 0;
        link_ports.Timer_poll485 = &timer_poll485;
        tcp_link_hooks = {};
        install_connection();
        connection_hooks = {};
        connection_hooks.network_adapters = &no_adapters;
        connection_hooks.rs485_port_open = [this] { return rs485.port_open; };
        connection_hooks.rs485_connected = [this] { return rs485.connected; };
        connection_hooks.close_rs485_port = [this] {
            ++rs485.close_calls;
            if (rs485.port_closes)
                rs485.port_open = false;
        };
        connection_hooks.clear_rs485_connected = [this] { rs485.connected = false; };
        connection_hooks.set_rs485_command1_caption = [this](const QString& c) { rs485.caption = c; };
        connection_hooks.clear_bus_device_types = [this](int used) { bus_cleared.append(used); };
        // This hook is a list of callbacks; a single one is registered, so the counter equals the
        // number of closes.
        connection_hooks.on_link_closed = {[this] { ++rs485_queues_emptied; }};
        connection_hooks.unload_window = [this](const QString& w) { unloaded.append(w); };
        connection_hooks.set_menu_visible = [this](const QString& m, bool v) { menus.append({m, v}); };
    }
    void TearDown() override
    {
        connection_hooks = {};
        reset_identity_state();
        reset_permessi();
        LinkFixture::TearDown();
    }

    // A link in full use: polling, queued writes, permission granted, a
    // controller with every identity field set and three bus devices.
    void busy_link()
    {
        timer1.set_enabled(true);
        timer_poll485.set_enabled(true);
        for (int panel = 1; panel <= 8; ++panel)
            status.panels[panel] = QStringLiteral("panel %1").arg(panel);
        window.caption = "Close";
        window.trace = "TX> 0x01\r\n";
        // Two writes are left waiting, so a close that forgot the queue would show up as a
        // non-zero coda_pendenti.
        accoda_comando(6, 600, 1);
        accoda_comando(5, 13, 1);
        contatore_query = 55;
        abilita_RW = true;
        abilita_ricette.fill(true);
        abilita_pargen.fill(true);
        password_utente = 0x1234;
        scheda_connessa = full_identity();
        num_dispositivi_RS485 = 3;
    }

    // The fields are set to values other than those a close writes, so a comparison shows which
    // ones were reset and which were kept.
    static info_scheda full_identity()
    {
        info_scheda s;
        s.Firmware_ver = "3.12";
        s.Modbus_protocol_ver = "1.5.3";
        s.tipo_scheda = 15;
        s.serial = "#0011AABBCCDD";
        s.MAX_EVENTI = 500;
        s.MAX_LOG_DATI = 900;
        s.MAX_RICETTE = 5;
        s.MAX_VALV_MISCEL = 4;
        s.MAX_RTC_PROG = 30;
        s.PID_SUPPORTED = s.SOLAR_SUPPORTED = s.VALV_MISCEL_SUPPORTED = true;
        s.ZENTA_SUPPORTED = s.STEAM_SUPPORTED = s.RW_password_attiva = true;
        s.opzioni.fill(true);
        s.costruttore = 3;
        s.modello = 2;
        s.DipSwitch = 9;
        return s;
    }

    LinkState state() const
    {
        // The values are matched to LinkState by position, so they must keep the order in which
        // its members are declared.
        return {timer1.enabled(), timer_poll485.enabled(), connesso_TCP, connessione_aperta, rs485.connected,
                contatore_query, coda_pendenti, num_dispositivi_RS485, password_utente, abilita_RW,
                scheda_connessa, status.panels, window.caption, window.trace};
    }

    QList<QPair<QString, bool>> all_menus(bool visible) const
    {
        QList<QPair<QString, bool>> out;
        // Built from connection_menus(), so the expected list follows the real menu list and its
        // order.
        for (const QString& m : connection_menus())
            out.append({m, visible});
        return out;
    }

    ManualTimer timer_poll485;
    NoAdapters no_adapters;
    FakeRs485 rs485;
    QList<int> bus_cleared;
    int rs485_queues_emptied = 0;
    QStringList unloaded;
    QList<QPair<QString, bool>> menus;
};

// Lists are compared whole, so a window that is missing, added or unloaded out of turn fails the
// tests that use this.
const QStringList kUnloadOrder{"Ricette", "RTC",       "Zentacontrol", "Valvole_miscelatrici", "LogE",
                               "PID",     "Config_IO", "ModBus_IO",    "Solar",                "Graphics",
                               "MB_ML",   "Upgrade_bios_os", "Strumenti"};

TEST_F(Connection, CloseOfTcpLinkResetsWhatTheLinkLeft)
{
    open_link();
    busy_link();
    closed_connection();

    EXPECT_EQ(client->state(), QAbstractSocket::UnconnectedState);
    EXPECT_EQ(window.caption, "Open connection");
    EXPECT_EQ(window.trace, "");
    // A close over TCP must leave the serial side untouched: no close call and no caption.
    EXPECT_EQ(rs485.close_calls, 0);
    EXPECT_EQ(rs485.caption, "");

    // Panel 1 is kept, panel 2 announces the close, and panels 3 to 8 are blanked but stay in the
    // map.
    QMap<int, QString> panels{{1, "panel 1"}, {2, "Connessione Chiusa"}};
    for (int panel = 3; panel <= 8; ++panel)
        panels[panel] = "";
    EXPECT_EQ(status.panels, panels);
    EXPECT_FALSE(timer1.enabled());
    EXPECT_FALSE(timer_poll485.enabled());
    EXPECT_FALSE(connesso_TCP);
    EXPECT_FALSE(connessione_aperta);
    EXPECT_EQ(contatore_query, 0);

    // The identity is reset only in part. Type, serial, the recipe, valve and clock limits, the
    // supported features, maker and model go back, while the versions, the event and log limits,
    // the password flag, the options and the dip switches keep their values.
    info_scheda kept = full_identity();
    kept.tipo_scheda = 0;
    kept.serial = "***NONE***";
    kept.MAX_RICETTE = kept.MAX_VALV_MISCEL = kept.MAX_RTC_PROG = 0;
    kept.PID_SUPPORTED = kept.SOLAR_SUPPORTED = kept.VALV_MISCEL_SUPPORTED = false;
    kept.ZENTA_SUPPORTED = kept.STEAM_SUPPORTED = false;
    kept.costruttore = kept.modello = 0;
    EXPECT_EQ(scheda_connessa, kept);
    EXPECT_EQ(bus_cleared, QList<int>{3});
    EXPECT_EQ(num_dispositivi_RS485, 0);

    // Nothing queued for this controller survives to the next one.
    EXPECT_EQ(coda_pendenti, 0);
    EXPECT_EQ(rs485_queues_emptied, 1);
    EXPECT_FALSE(abilita_RW);
    EXPECT_EQ(abilita_ricette, (std::array<bool, kAbilitaRicette>{}));
    EXPECT_EQ(abilita_pargen, (std::array<bool, kAbilitaPargen>{}));
    EXPECT_EQ(password_utente, 0);

    EXPECT_EQ(log_texts(), QStringList({"closed_connection() Connection closed", "get_NIC_status():"}));
    EXPECT_EQ(unloaded, kUnloadOrder);
    EXPECT_EQ(menus, all_menus(true));

    // The next controller's first tick finds no write to send.
    open_link();
    finish(invia_coda_comandi());
    EXPECT_TRUE(peer.requests.isEmpty());
}

// A second close must be harmless. The state stays equal and no bus records are cleared, because
// the device count is already 0, but the queues, windows, menus and log lines are gone through
// again.
TEST_F(Connection, CloseRunAgainLeavesTheSameState)
{
    open_link();
    busy_link();
    closed_connection();
    const LinkState first = state();
    const QList<int> first_bus_cleared = bus_cleared;
    closed_connection();
    EXPECT_EQ(state(), first);
    EXPECT_EQ(bus_cleared, first_bus_cleared);
    EXPECT_EQ(rs485_queues_emptied, 2);
    EXPECT_EQ(unloaded, kUnloadOrder + kUnloadOrder);
    EXPECT_EQ(menus, all_menus(true) + all_menus(true));
    EXPECT_EQ(log_texts(), QStringList({"closed_connection() Connection closed", "get_NIC_status():",
                                        "closed_connection() Connection closed", "get_NIC_status():"}));
}

// One value read from a controller in a record of each kind of block, and
// one value imported from a setup file beside it.
struct ControllerData {
    int probe_kp, fan_stall, lan_octet, recipe_pid_kp, clock_hour, valve_min, climate, runtime_state,
        pid_output, meter_model, bus_type, compact_pump;
    bool operator==(const ControllerData&) const = default;
};

ControllerData controller_data()
{
    // Read by position, so the order must match the fields of ControllerData and of
    // imported_data().
    return {config_Sonde.Kp,           parametri_funzionali.P12_Min_Ventola,
            config_LAN_config.IP_ADDRESS[0], Ricetta_PID_vent[1].Kp,
            Evento_RTC[2].HH,          RS485_Valvole_Miscelatrici[1].THM_miscelatr,
            RS485_Zentacontrol.KK0_giorno, Stato_Runtime.Status_ID,
            PID_ventole.Valore_1,      Meterbus_device[0].modello_mbus,
            RS485_MB_IO[4].Tipo,       parametri_ML.Pompa1};
}

ControllerData imported_data()
{
    // The four zeros stand for the runtime state, fan output, meter and bus device records, for
    // which no imported value is compared.
    return {file_config_Sonde.Kp,        file_parametri_funzionali.P12_Min_Ventola,
            file_config_LAN_config.IP_ADDRESS[0], file_Ricetta_PID_vent[1].Kp,
            file_Evento_RTC[2].HH,       file_RS485_Valvole_Miscelatrici[1].THM_miscelatr,
            file_RS485_Zentacontrol.KK0_giorno, 0, 0, 0, 0, file_parametri_ML.Pompa1};
}

// The values differ from one another and from zero, so a record that is missed or mixed up with
// another shows in the comparison.
void set_controller_data()
{
    config_Sonde.Kp = 415;
    parametri_funzionali.P12_Min_Ventola = -511;
    config_LAN_config.IP_ADDRESS[0] = 192;
    Ricetta_PID_vent[1].Kp = 641;
    Evento_RTC[2].HH = 22;
    RS485_Valvole_Miscelatrici[1].THM_miscelatr = 31;
    RS485_Zentacontrol.KK0_giorno = 18;
    Stato_Runtime.Status_ID = 5;
    PID_ventole.Valore_1 = 77;
    Meterbus_device[0].modello_mbus = 3;
    RS485_MB_IO[4].Tipo = 9;
    parametri_ML.Pompa1 = 61;
}

void set_imported_data()
{
    file_config_Sonde.Kp = 1;
    file_parametri_funzionali.P12_Min_Ventola = 2;
    file_config_LAN_config.IP_ADDRESS[0] = 3;
    file_Ricetta_PID_vent[1].Kp = 4;
    file_Evento_RTC[2].HH = 5;
    file_RS485_Valvole_Miscelatrici[1].THM_miscelatr = 6;
    file_RS485_Zentacontrol.KK0_giorno = 7;
    file_parametri_ML.Pompa1 = 8;
}

// A controller's records must not be taken for those of the next one, whereas data loaded from a
// setup file belong to the user's work and have to outlive the link. Both kinds of link are tried,
// since each reaches the reset through its own way of closing.
TEST_F(Connection, CloseForgetsTheControllersDataButNotTheImportedSetup)
{
    const struct {
        const char* name;
        bool tcp;
    } cases[] = {{"TCP link", true}, {"RS485 link", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.tcp) {
            open_link();
            busy_link();
        } else {
            rs485.port_open = rs485.connected = true;
        }
        set_controller_data();
        set_imported_data();
        // Taken before the close, so the later check compares the imported records with their own
        // earlier values and not with fixed numbers.
        const ControllerData imported = imported_data();

        closed_connection();

        EXPECT_EQ(controller_data(), ControllerData{}) << "back to the state of a fresh start";
        EXPECT_EQ(imported_data(), imported) << "the file's data stay";
    }
    // These records are global and would carry the test's values into later tests.
    reset_params_data();
    reset_arrays_data();
    reset_runtime_data();
    parametri_ML = file_parametri_ML = {};
}

// With neither link up, the trace and both button captions are left alone, yet the panels,
// identity, windows and menus are reset all the same.
TEST_F(Connection, CloseWithoutLinkSkipsTheTransports)
{
    status.panels[4] = "Modbus OK";
    window.trace = "kept";
    closed_connection();
    EXPECT_EQ(window.caption, "");
    EXPECT_EQ(window.trace, "kept");
    EXPECT_EQ(rs485.close_calls, 0);
    EXPECT_EQ(rs485.caption, "");
    EXPECT_EQ(status.panels.value(2), "Connessione Chiusa");
    EXPECT_EQ(status.panels.value(4), "");
    EXPECT_EQ(scheda_connessa.serial, "***NONE***");
    EXPECT_EQ(bus_cleared, QList<int>{});
    EXPECT_EQ(rs485_queues_emptied, 1);
    EXPECT_EQ(unloaded, kUnloadOrder);
    EXPECT_EQ(menus, all_menus(true));
}

TEST_F(Connection, CloseOfRs485LinkClosesThePortOnly)
{
    // Either sign of a link is enough: an open port that was never identified, or an identified
    // link whose port is already shut, still gets one close call and the caption change.
    const struct {
        const char* name;
        bool port_open, connected;
    } cases[] = {{"open and identified", true, true},
                 {"open, not identified", true, false},
                 {"identified, port already closed", false, true}};
    for (const auto& c : cases) {
        rs485 = {};
        rs485.port_open = c.port_open;
        rs485.connected = c.connected;
        closed_connection();
        EXPECT_EQ(rs485.close_calls, 1) << c.name;
        EXPECT_FALSE(rs485.port_open) << c.name;
        EXPECT_FALSE(rs485.connected) << c.name;
        EXPECT_EQ(rs485.caption, "Open connection") << c.name;
        EXPECT_EQ(window.caption, "") << c.name;
    }
}

// The announced count comes from outside the record array, so it is capped: 41 clears 41 and 60
// also clears 41. Zero and negative counts clear nothing, and the count ends at 0 in each case.
TEST_F(Connection, BusDeviceRecordsClearedNeverBeyondTheLast)
{
    const struct {
        qint16 announced;
        QList<int> cleared;
    } cases[] = {{0, {}}, {1, {1}}, {40, {40}}, {41, {41}}, {60, {41}}, {-3, {}}};
    for (const auto& c : cases) {
        bus_cleared.clear();
        num_dispositivi_RS485 = c.announced;
        closed_connection();
        EXPECT_EQ(bus_cleared, c.cleared) << c.announced;
        EXPECT_EQ(num_dispositivi_RS485, 0);
    }
}

// A socket whose peer stops reading cannot finish sending, so it never
// reports closed by itself.
TEST_F(Connection, SocketThatDoesNotCloseIsDroppedAfterTheBound)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket* stalled = nullptr;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        stalled = server.nextPendingConnection();
        // A one-byte read buffer makes the receiving socket stop taking data, so the sender's
        // bytes pile up. The server owns this socket and deletes it at the end of the test.
        stalled->setReadBufferSize(1);
    });
    client = std::make_unique<QTcpSocket>();
    attach_Winsock1(client.get());
    client->connectToHost(QHostAddress::LocalHost, server.serverPort());
    // Both ends are awaited, because the client can be connected before the server has handed over
    // its socket.
    ASSERT_TRUE(wait_until(
        [&] { return stalled != nullptr && client->state() == QAbstractSocket::ConnectedState; }, 5000));
    // The link is made by hand here and not by open_link(), so the flag that tells the close there
    // is a TCP link is set directly.
    connesso_TCP = true;
    // 64 MiB is far more than the system's socket buffers normally take, so data is still unsent
    // when the close begins and an orderly disconnect cannot finish.
    client->write(QByteArray(64 * 1024 * 1024, 'x'));

    QElapsedTimer elapsed;
    elapsed.start();
    closed_connection();
    // The lower bound proves that the close really waited; the upper one leaves 3 seconds of slack
    // for a slow machine.
    EXPECT_GE(elapsed.elapsed(), kCloseWaitMs);
    EXPECT_LT(elapsed.elapsed(), kCloseWaitMs + 3000);
    EXPECT_EQ(client->state(), QAbstractSocket::UnconnectedState);
    EXPECT_FALSE(connesso_TCP);
    EXPECT_EQ(menus, all_menus(true));
}

TEST_F(Connection, SerialPortThatDoesNotCloseIsLeftAfterTheBound)
{
    rs485.port_open = true;
    rs485.connected = true;
    rs485.port_closes = false;
    QElapsedTimer elapsed;
    elapsed.start();
    closed_connection();
    EXPECT_GE(elapsed.elapsed(), kCloseWaitMs);
    EXPECT_LT(elapsed.elapsed(), kCloseWaitMs + 3000);
    // The port itself never closed, but the program's own state is reset as if it had, so the user
    // is not left with a link that looks alive.
    EXPECT_FALSE(rs485.connected);
    EXPECT_EQ(rs485.caption, "Open connection");
    EXPECT_EQ(status.panels.value(2), "Connessione Chiusa");
}

// No one calls closed_connection() here: the peer's disconnect alone must lead to it, with the
// same reset of caption, queue and identity.
TEST_F(Connection, PeerClosingTheLinkRunsTheClose)
{
    open_link();
    busy_link();
    peer.connection()->close();
    ASSERT_TRUE(wait_until([] { return !connesso_TCP; }, 5000));
    EXPECT_EQ(client->state(), QAbstractSocket::UnconnectedState);
    EXPECT_EQ(window.caption, "Open connection");
    EXPECT_EQ(coda_pendenti, 0);
    EXPECT_EQ(scheda_connessa.serial, "***NONE***");
    EXPECT_TRUE(log_texts().contains("closed_connection() Connection closed"));
}

// An empty menu list means that no menu was touched, as for an expansion module or a missing type.
// The last case shows that the end of a link overrides the type: type 4 would hide the menus while
// connected, but they all come back and the windows are unloaded.
TEST_F(Connection, MenusFollowTheKindOfController)
{
    const struct {
        const char* name;
        bool connected;
        qint16 tipo;
        QList<QPair<QString, bool>> menus;
        QStringList unloaded;
    } cases[] = {
        {"third generation", true, 15, all_menus(true), {}},
        {"second generation", true, 14, all_menus(true), {}},
        {"compact controller", true, 4, all_menus(false), {}},
        {"expansion module", true, 7, {}, {}},
        {"no type", true, 0, {}, {}},
        {"link ended with compact controller", false, 4, all_menus(true), kUnloadOrder},
    };
    for (const auto& c : cases) {
        menus.clear();
        unloaded.clear();
        scheda_connessa.tipo_scheda = c.tipo;
        abilita_menu_connessione(c.connected);
        EXPECT_EQ(menus, c.menus) << c.name;
        EXPECT_EQ(unloaded, c.unloaded) << c.name;
    }
}

} // namespace

namespace {

// The customer table of a fresh local database in the test's data folder.
class CustomerRow : public Connection {
protected:
    void SetUp() override
    {
        Connection::SetUp();
        init_localdb();
        ASSERT_TRUE(localdb_available());
        // These six bytes are expected in the row as "0011AABBCC0D", two upper-case digits per
        // byte with leading zeros kept.
        serial_bytes = {0x00, 0x11, 0xAA, 0xBB, 0xCC, 0x0D};
        // The apostrophe would break an SQL statement put together from text, so the update has to
        // carry it through unchanged.
        scheda_connessa.Firmware_ver = "3.1'2";
        scheda_connessa.Modbus_protocol_ver = "1.5.3";
    }
    void TearDown() override
    {
        // The database is closed before the base fixture takes down the environment it was opened
        // in.
        chiudi_db();
        Connection::TearDown();
    }

    static void add_customer(int codice, const QString& qvip)
    {
        // The values go by position into the first 20 names of customer_columns(), so their order
        // must follow that list. The apostrophes are deliberate test data.
        QVariantList values{codice, "D'Amico", "Nicolo'", "Via dell'Olmo 3", "00100", "L'Aquila", "0862", "347",
                            "a@b.it", qvip, "", "", "#FFFFFFFFFFFF", "", "", "", "", "l'impianto", "1.0", "1.5.2"};
        QStringList marks;
        for (qsizetype i = 0; i < values.size(); ++i)
            marks.append("?");
        // A failed assertion in this helper ends only the helper; the calling test goes on and
        // fails at its next check of the row.
        ASSERT_TRUE(LocalDb::exec("INSERT INTO customer (" + customer_columns().mid(0, values.size()).join(',') +
                                      ") VALUES (" + marks.join(',') + ")",
                                  values));
    }

    // Qvserial, FW_VER, MB_VER, DATA_LastConn and Nome of one customer.
    static QStringList row(int codice)
    {
        const LocalDb::Result r = LocalDb::query(
            "SELECT Qvserial, FW_VER, MB_VER, DATA_LastConn, Nome FROM customer WHERE codice = ?", {codice});
        // A failed query and an unknown customer both give an empty list, which equals no expected
        // row.
        if (!r.ok || r.rows.isEmpty())
            return {};
        QStringList out;
        for (int i = 0; i < 5; ++i)
            out.append(r.rows.first().value(i).toString());
        return out;
    }

    // The stored time is in UTC, so the fixture's local time is converted before it is formatted.
    QString utc_now_text() const { return db_date_text(LocalTimeToUTC(clock.local_now())); }
    QString peer_address() const { return QStringLiteral("127.0.0.1:%1").arg(peer.port()); }
};

// The row as add_customer() wrote it, with no last connection yet.
const QStringList kUntouched{"#FFFFFFFFFFFF", "1.0", "1.5.2", "", "D'Amico"};

TEST_F(CustomerRow, LinkToTheCustomersAddressUpdatesItsRow)
{
    // Two customers share the address, so the address alone cannot choose the row; only the one
    // whose code is in cliente_codice may change.
    add_customer(7, peer_address());
    add_customer(8, peer_address());
    cliente_codice = 7;
    open_link();
    aggiorna_cliente_connesso();
    EXPECT_EQ(row(7), QStringList({"0011AABBCC0D", "3.1'2", "1.5.3", utc_now_text(), "D'Amico"}));
    EXPECT_EQ(row(8), kUntouched);
    EXPECT_TRUE(notes.messages.isEmpty());
}

TEST_F(CustomerRow, OnlyALinkMadeForTheCustomerIsRecorded)
{
    // The row is updated only when there is a TCP link, a customer code is set, and the stored
    // address means the same host and port as the link. Blanks around the parts do not count,
    // while an address without a port stands for the default one and so differs from the test
    // server's.
    const struct {
        const char* name;
        QString qvip;
        qint16 codice;
        bool connected;
        bool updated;
    } cases[] = {
        {"same host and port, blanks and case aside", " 127.0.0.1 : " + QString::number(peer.port()), 7, true,
         true},
        {"typed another controller's address", "10.0.0.9:" + QString::number(peer.port()), 7, true, false},
        {"same host, default port", "127.0.0.1", 7, true, false},
        {"no customer connected yet", peer_address(), 0, true, false},
        {"no TCP link", peer_address(), 7, false, false},
    };
    for (const auto& c : cases) {
        // Each case adds customer 7 again with another address, so the earlier row has to go
        // first.
        ASSERT_TRUE(LocalDb::exec("DELETE FROM customer"));
        add_customer(7, c.qvip);
        cliente_codice = c.codice;
        if (c.connected)
            open_link();
        aggiorna_cliente_connesso();
        EXPECT_EQ(row(7).at(0), c.updated ? "0011AABBCC0D" : "#FFFFFFFFFFFF") << c.name;
        closed_connection();
    }
    EXPECT_TRUE(notes.messages.isEmpty());
}

TEST_F(CustomerRow, DatabaseErrorIsShownAndTheLinkStays)
{
    cliente_codice = 7;
    open_link();
    // Without the table the update must fail. The error goes to the user as one message, and the
    // link, which has nothing to do with the database, stays open.
    ASSERT_TRUE(LocalDb::exec("DROP TABLE customer"));
    aggiorna_cliente_connesso();
    ASSERT_EQ(notes.messages.size(), 1);
    EXPECT_TRUE(notes.messages.first().contains("customer")) << notes.messages.first().toStdString();
    EXPECT_TRUE(connesso_TCP);
    EXPECT_EQ(client->state(), QAbstractSocket::ConnectedState);
}

} // namespace
