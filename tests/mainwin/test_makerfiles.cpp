/*
 * Turns downloaded server files, connection states, addresses, passwords and version numbers into
 * results and checks each outcome, refusals included. A server file travels as a fetch would send
 * it: the body becomes text, the text becomes lines in righe_ini, and leggi_server_setup parses
 * those lines into stelmar_server_setup and maker_server_settings. Both are globals that the
 * assertions read afterwards, so a test that parses several bodies in a row must reset them
 * between bodies.
 */
#include "core/messages.h"
#include "mainwin/programstate.h"

#include "tests/mainwin/makerfilesfixture.h"

namespace {

class MakerFiles : public MakerFilesFixture {
protected:
    // Reads a downloaded server file as the fetch does.
    bool read_server(const QByteArray& body)
    {
        // righe_ini is the same global buffer the settings file is loaded into, so each call
        // overwrites the lines it held before.
        convert_2_str_file(testo_scaricato(body), righe_ini);
        return leggi_server_setup(righe_ini);
    }
};

TEST(InetStates, LogLineAndFetchStateOfEveryNotification)
{
    struct Case {
        int state;
        const char* line; // null: none
        int status;       // -1: unchanged
    };
    const Case cases[] = {
        {0, "Inet1=none", -1},
        {1, "Inet1=Resolving Host", 10},
        {2, "Inet1=Host Resolved", 10},
        {3, "Inet1=Connecting...", 10},
        {4, "Inet1=Connected!", 0},
        {5, "Inet1=Requesting...", -1},
        {6, "Inet1=Request Sent", -1},
        {7, "Inet1=Receiving Response...", -1},
        {8, "Inet1=Response Received!", -1},
        {9, "Inet1=Disconnecting...", 1},
        {10, "Inet1=Disconnected", 2},
        {11, "Inet1=404:Not Found", 3},
        {12, nullptr, 4},
        {13, nullptr, -1},
        {-1, nullptr, -1},
    };
    // The code 404 and its text are passed for every state, but they show up in state 11 alone, as
    // "Inet1=404:Not Found". Log line and status are independent: state 12 sets status 4 without a
    // line, state 5 logs without touching the status.
    for (const Case& c : cases) {
        const InetStateEffect e = inet_state_effect(c.state, 404, "Not Found");
        EXPECT_EQ(e.log_line.value_or("<none>"), c.line ? QString::fromLatin1(c.line) : QString("<none>")) << c.state;
        EXPECT_EQ(e.inet_status.value_or(-1), c.status) << c.state;
    }
}

TEST(Ipv4, DottedAddressesWithOctetsUpTo255)
{
    // Leading zeros are accepted as long as an octet has at most three digits: 001 and 010 pass,
    // 1000 does not.
    for (const char* good : {"0.0.0.0", "10.1.2.3", "255.255.255.255", "192.168.001.010"})
        EXPECT_TRUE(indirizzo_ipv4_valido(QLatin1String(good))) << good;
    // Blanks around the address and a port behind it are refused too, so a caller has to trim and
    // split the text first.
    for (const char* bad : {"", "10.1.2", "10.1.2.3.4", "256.1.1.1", "10.1.2.-3", "10.1..3", "a.b.c.d", " 10.1.2.3",
                            "10.1.2.3 ", "host.example", "1000.1.1.1", "10.1.2.3:80"})
        EXPECT_FALSE(indirizzo_ipv4_valido(QLatin1String(bad))) << bad;
}

TEST_F(MakerFiles, DownloadedTextBecomesLinesWithoutForeignCharacters)
{
    // Keys and sections without regard to case and blanks; tab and characters
    // above 128 dropped; numbers from their leading digits.
    ASSERT_TRUE(read_server(" [chk_version] \n quarvel_major = 3 \r\nQuarvel_Minor=1\t0\nQuarvel_Release=4x\n"
                            "[SQL_server_log]\nSQL_name_server=Citt\xE0 server\nSQL_UDP_PORT=9999abc\n"
                            "SQL_UDP_RATE=molti\n"));
    // The tab inside "1\t0" is dropped before the number is read, so the digits join to 10; "4x"
    // stops at 4. Together with major 3 that gives 3.10.4.
    const StelmarServerSetup& s = stelmar_server_setup;
    EXPECT_EQ(s.srv_version, "3.10.4");
    EXPECT_EQ(s.srv_SQL_name_server, "Citt server");
    // Element 0 is the port, element 1 the rate. "molti" has no leading digits and reads as 0,
    // which is an allowed rate, so the file is still accepted.
    EXPECT_EQ(maker_server_settings.srv_SQL_UDP, (std::array<qint16, 2>{9999, 0}));
    EXPECT_TRUE(s.server_setup_OK);
}

TEST_F(MakerFiles, PortsAndRatesOutsideTheirRangeReachNothing)
{
    struct Case {
        const char* line;
        bool valid;
    };
    // 32767 is the top of qint16, the type the port is stored in, so 40000 has to be refused
    // rather than wrap to a negative number. Zero is refused as a port but allowed as a rate.
    const Case cases[] = {
        {"SQL_UDP_PORT=0", false},      {"SQL_UDP_PORT=-5", false},   {"SQL_UDP_PORT=40000", false},
        {"SQL_UDP_PORT=32767", true},   {"SQL_UDP_PORT=abc", false},  {"SQL_UDP_RATE=-1", false},
        {"SQL_UDP_RATE=0", true},       {"SQL_UDP_RATE=99999", false}, {"SQL_IP_server=", false},
        {"SQL_IP_server2=10.0.0.256", false}, {"SQL_IP_server=10.0.0.1", true},
    };
    for (const Case& c : cases) {
        // An accepted row leaves its flags set to true; without the reset they would still be true
        // when the next row is refused.
        reset_maker_files_state();
        EXPECT_EQ(read_server("[SQL_server_log]\nSQL_name_server=dati.stelmar\n" + QByteArray(c.line) + "\n"), c.valid)
            << c.line;
        EXPECT_EQ(maker_server_settings.fetched_and_parsed, c.valid) << c.line;
        EXPECT_EQ(stelmar_server_setup.server_setup_OK, c.valid) << c.line;
    }
    reset_maker_files_state();
    EXPECT_FALSE(read_server("[Demo_Baord_Stelmar]\nDemo_TCP_PORT=70000\n")) << "the demo port too";
}

TEST_F(MakerFiles, ProtectedWritesNeedAConfigurationPassword)
{
    // With no password configured, the stored and the typed text are both empty and would compare
    // equal, so the empty stored password has to be refused on its own.
    EXPECT_FALSE(protected_writes_allowed("")) << "no server file: nothing opens them";
    EXPECT_FALSE(protected_writes_allowed("anything"));
    stelmar_server_setup.srv_PWD_CHG = "CAMBIO-42";
    EXPECT_TRUE(protected_writes_allowed("cambio-42")) << "the typed text is upper-cased";
    EXPECT_FALSE(protected_writes_allowed("CAMBIO-4"));
    EXPECT_FALSE(protected_writes_allowed(""));
}

TEST_F(MakerFiles, VersionComparedWithTheProgramsOwn)
{
    STR_quarvel_trap_error = messaggi_predefiniti();
    const VersioneProgramma own{3, 9, 66};
    struct Case {
        qint16 major, minor, release;
        bool newer;
    };
    // Major decides first, then minor, then release: 2.10.0 is not newer than 3.9.66 despite its
    // larger minor, and 3.10.0 is newer despite its smaller release. The parts compare as numbers,
    // since as text "10" would sort before "9".
    const Case cases[] = {
        {3, 10, 0, true}, {4, 0, 0, true}, {3, 9, 67, true}, {3, 9, 66, false}, {2, 10, 0, false}, {3, 8, 99, false},
    };
    for (const Case& c : cases) {
        StelmarServerSetup s;
        s.srv_Quarvel_Major = c.major;
        s.srv_Quarvel_Minor = c.minor;
        s.srv_Quarvel_Release = c.release;
        s.srv_version = QStringLiteral("%1.%2.%3").arg(c.major).arg(c.minor).arg(c.release);
        const VerdettoVersione v = controllo_nuova_versione(s, own, true);
        const QString name = s.srv_version;
        if (c.newer) {
            EXPECT_EQ(v.esito, VerdettoVersione::Esito::NuovaVersione) << name.toStdString();
            EXPECT_EQ(v.pannello, "NEW VERSION:" + name);
            EXPECT_TRUE(v.rialzato);
            EXPECT_EQ(v.messaggio, "Nuova versione Quarvel disponibile: \r\nQuarvel - 3.9.66\r\n" + kURL_web_default);
        } else {
            EXPECT_EQ(v.esito, VerdettoVersione::Esito::VersioneOK) << name.toStdString();
            EXPECT_EQ(v.pannello, "VERSION: OK");
            EXPECT_FALSE(v.rialzato);
            EXPECT_EQ(v.messaggio, "");
        }
    }
    StelmarServerSetup s;
    s.srv_Quarvel_Major = 9;
    s.srv_version = "9.0.0";
    EXPECT_EQ(controllo_nuova_versione(s, own, false).messaggio, "") << "no message box unless asked for";
    // The major number is still 9 here, so the version text alone withholds the verdict: the
    // placeholder or an empty text wins over whatever the numbers say.
    s.srv_version = "*****STRING_NOT_FOUND*******";
    EXPECT_EQ(controllo_nuova_versione(s, own, true).esito, VerdettoVersione::Esito::NessunVerdetto);
    s.srv_version.clear();
    EXPECT_EQ(controllo_nuova_versione(s, own, true).esito, VerdettoVersione::Esito::NessunVerdetto)
        << "a failed fetch is no verdict";
}

} // namespace
