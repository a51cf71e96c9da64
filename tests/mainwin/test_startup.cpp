/*
 * Checks the start-up helpers of the main window through their results, without opening a window.
 * The first tests call functions that turn plain values into decisions, text or coordinates, so
 * they need no fixture. The folder tests work on the shared program_settings and program_state,
 * where the base folders must be set before the paths built from them. The socket tests run over a
 * real loopback connection, because the state after closing and the time it takes are what matter
 * there.
 */
#include "mainwin/logointro.h"
#include "mainwin/startup.h"

#include "tests/mainwin/mainwinfixture.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>

#include <memory>

namespace {

// Every row compares the whole action set, so a window that opens unexpectedly fails the row just
// as a missing one does. Members left out of a row keep their defaults.
TEST(SplashEnd, Rules)
{
    using S = StatoFineSplash;
    using A = AzioniFineSplash;
    // Interval 10 and port 3 are non-zero, so with every switch on, the rows built from this state
    // differ only in the link.
    const S all_asked{.Enable_sondalog = true,
                      .sondalog_interval = 10,
                      .SMS_SERVER_ACTIVE = true,
                      .SMS_SERVER_COM = 3,
                      .EMAIL_server_open = true};
    // Takes the state by value, so a row's change never reaches all_asked or the other rows.
    const auto with = [](S s, auto change) {
        change(s);
        return s;
    };
    const struct {
        const char* name;
        S state;
        A actions;
    } cases[] = {
        {"no link opens nothing, whatever the settings say", all_asked, {}},
        {"RS485 port open without a link only minimises its window",
         with(all_asked, [](S& s) { s.porta_RS485_aperta = true; }), {.minimizza_Connect_RS485 = true}},
        {"TCP link with every window asked",
         with(all_asked, [](S& s) { s.connesso_TCP = true; }),
         {.minimizza_Connect = true, .mostra_Boiler = true, .apri_Sondalog = true, .apri_SMS_server = true,
          .apri_Email_setup = true}},
        {"RS485 link",
         with(all_asked, [](S& s) { s.connesso_RS485 = true; }),
         {.minimizza_Connect_RS485 = true, .apri_Sondalog = true, .apri_SMS_server = true,
          .apri_Email_setup = true}},
        {"TCP link, only e-mail asked", S{.connesso_TCP = true, .EMAIL_server_open = true},
         {.minimizza_Connect = true, .mostra_Boiler = true, .apri_Email_setup = true}},
        {"recorder on with interval 0 does not open",
         S{.connesso_TCP = true, .Enable_sondalog = true, .sondalog_interval = 0},
         {.minimizza_Connect = true, .mostra_Boiler = true}},
        {"recorder interval without the switch does not open", S{.connesso_TCP = true, .sondalog_interval = 5},
         {.minimizza_Connect = true, .mostra_Boiler = true}},
        {"SMS port 0 does not open", S{.connesso_RS485 = true, .SMS_SERVER_ACTIVE = true, .SMS_SERVER_COM = 0},
         {.minimizza_Connect_RS485 = true}},
        {"SMS port without the switch does not open", S{.connesso_RS485 = true, .SMS_SERVER_COM = 2},
         {.minimizza_Connect_RS485 = true}},
    };
    // A failed row prints its name and the loop goes on to the next.
    for (const auto& c : cases)
        EXPECT_TRUE(fine_splash(c.state) == c.actions) << c.name;
}

// Hours are printed without a leading zero, minutes and seconds with two digits.
TEST(Clock, LocalAndUtcTime)
{
    // A fixed offset of 3600 seconds keeps the expected text independent of the machine's own zone
    // and of daylight saving.
    const QTimeZone rome_winter = QTimeZone(3600);
    EXPECT_EQ(testo_orologio(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 7), rome_winter)),
              "Local time: 9:05:07\r\n (UTC time: 8:05:07)");
    // Half past midnight at one hour ahead is 23:30 UTC on the previous day; the text carries no
    // date to show it.
    EXPECT_EQ(testo_orologio(QDateTime(QDate(2025, 3, 7), QTime(0, 30, 0), rome_winter)),
              "Local time: 0:30:00\r\n (UTC time: 23:30:00)");
    EXPECT_EQ(testo_orologio(QDateTime(QDate(2025, 7, 7), QTime(23, 59, 59), QTimeZone::utc())),
              "Local time: 23:59:59\r\n (UTC time: 23:59:59)");
}

// The two versions passed in fill the TCP/IP lines in order; the other text is fixed.
TEST(BackgroundPanel, VersionText)
{
    EXPECT_EQ(testo_About_REV({"1.5.2", "1.5.3"}), "Quarvel - Versione 3.9.66\r\n"
                                                   "Vormex M3 TCP/IP Modbus support: 1.5.2\r\n"
                                                   "Vormex M3 TCP/IP Modbus support: 1.5.3\r\n"
                                                   "Vormex ML RS485 Modbus support: 1.3");
}

TEST(BackgroundPanel, Layout)
{
    // Elements 8895 (the three boxes) and 14235 (the emblem) twips wide.
    const LogoIntroLayout wide = layout_logo_intro(14460, 11505);
    EXPECT_EQ(wide.top, 50);
    EXPECT_EQ(wide.height, 10505);
    EXPECT_EQ(wide.left[0], 2782); // (14460 - 8895) / 2 = 2782.5
    EXPECT_EQ(wide.left[2], 2782);
    EXPECT_EQ(wide.left[3], 112);
    // The width equals the emblem's, so its margin is (14235 - 14235) / 2 = 0 and that of the
    // boxes (14235 - 8895) / 2 = 2670. The height of 900 is less than the 1000 taken off above
    // (11505 to 10505), so it stops at 0.
    const LogoIntroLayout equal = layout_logo_intro(14235, 900);
    EXPECT_EQ(equal.left[3], 0) << "a window as wide as the element puts it at 0";
    EXPECT_EQ(equal.left[1], 2670);
    EXPECT_EQ(equal.height, 0) << "no negative height";
    // 8000 is narrower than the 8895 boxes; the negative margin is held at 0, which keeps their
    // left edge visible.
    EXPECT_EQ(layout_logo_intro(8000, 5000).left[0], 0);
}

class Folders : public MainwinFixture {};

TEST_F(Folders, StartFoldersAndTheirSlashes)
{
    imposta_cartelle_iniziali({"/opt/quarvel", "/home/tecnico/dati", ""});
    EXPECT_EQ(program_settings.program_path, "/opt/quarvel/");
    EXPECT_EQ(program_settings.language_path, "/opt/quarvel/language/");
    EXPECT_EQ(program_settings.app_path, "/home/tecnico/dati/");
    EXPECT_EQ(program_state.URL_web, kURL_web_default);
    EXPECT_EQ(program_settings.DATABASE, "");
    EXPECT_EQ(program_settings.font_text_combo, "");
    EXPECT_EQ(program_settings.Unicode_Language, "");

    // Both paths are replaced without a final slash, as a setting might hold them. The slash has
    // to be there before the subfolder names are appended, or the result would read
    // /srv/datiSchematic/.
    program_settings.app_path = "/srv/dati";
    program_settings.language_path = "/srv/lingue";
    completa_cartelle();
    EXPECT_EQ(program_settings.app_path, "/srv/dati/");
    EXPECT_EQ(program_settings.language_path, "/srv/lingue/");
    EXPECT_EQ(program_state.schematic_path, "/srv/dati/Schematic/");
    EXPECT_EQ(program_state.BIOS_OS_path, "/srv/dati/BIOS_OS/");
}

TEST_F(Folders, DataFoldersOneLevelEach)
{
    program_settings.app_path = data_path("dati") + "/";
    crea_cartelle_dati();
    crea_cartelle_dati(); // folders that exist are no failure
    for (const QString& f : QStringList{"boiler_setup", "sondalog", "BIOS_OS", "Log_dati", "Log_program", "Graphics_data",
                             "Setups", "Schematic"})
        EXPECT_TRUE(QFileInfo(data_path("dati/" + f)).isDir()) << f.toStdString();

    // Neither missing nor parent exists, so creating a subfolder below them fails, and the call
    // must return without building the chain.
    program_settings.app_path = data_path("missing/parent") + "/";
    crea_cartelle_dati();
    EXPECT_FALSE(QFileInfo::exists(data_path("missing"))) << "only one level is created";
}

// The bounded close of the controller socket, against a real loopback peer.
class SocketClose : public ::testing::Test {
protected:
    // The waitFor calls drive the connection because no event loop runs here. ASSERT stops the
    // set-up at the first failure, before peer could be taken from an empty queue.
    void SetUp() override
    {
        // Port 0 lets the system pick a free port, which serverPort then reports.
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        socket.connectToHost(QHostAddress::LocalHost, server.serverPort());
        ASSERT_TRUE(socket.waitForConnected(5000));
        ASSERT_TRUE(server.waitForNewConnection(5000));
        peer.reset(server.nextPendingConnection());
    }
    QTcpServer server;
    QTcpSocket socket;
    // The server is the parent of this socket. Declared last, peer is destroyed first and detaches
    // from the server; in the opposite order it would be deleted twice.
    std::unique_ptr<QTcpSocket> peer;
};

TEST_F(SocketClose, ClosedSocketNeedsNoWait)
{
    QTcpSocket never_opened;
    EXPECT_TRUE(chiudi_socket(never_opened));
}

TEST_F(SocketClose, ConnectedSocketCloses)
{
    EXPECT_TRUE(chiudi_socket(socket));
    EXPECT_EQ(socket.state(), QAbstractSocket::UnconnectedState);
}

TEST_F(SocketClose, PeerThatNeverReadsIsAbortedAfterTheBound)
{
    // A peer that takes nothing in, and more than the loopback buffers hold:
    // the close waits for bytes that never leave.
    peer->setReadBufferSize(1);
    // write only queues the 64 MiB in the socket's own buffer and returns, so the data is still
    // pending when the close begins.
    socket.write(QByteArray(64 * 1024 * 1024, 'x'));
    QElapsedTimer elapsed;
    elapsed.start();
    // The bound is in milliseconds. False tells the caller that the orderly close did not finish
    // in time.
    EXPECT_FALSE(chiudi_socket(socket, 300));
    EXPECT_GE(elapsed.elapsed(), 300);
    // A loose upper limit that tolerates a slow machine yet still catches a close that ignores its
    // bound.
    EXPECT_LT(elapsed.elapsed(), 5000);
    // Even after a false result the socket ends unconnected, with the unsent bytes dropped.
    EXPECT_EQ(socket.state(), QAbstractSocket::UnconnectedState);
}

} // namespace
