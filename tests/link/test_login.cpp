/*
 * Runs the log-in, GET_Slave_ID, against a scripted peer and checks what is sent, stored and shown
 * for good, refused, late and absent replies. A typical test opens the link, sets the peer's
 * replies through answer or answer_always, calls the log-in, then reads the peer's requests and
 * the globals left behind, such as scheda_connessa and the preset sizes. Many replies are copies
 * of one golden PDU with a single byte changed, so a failure points at that byte. Since the
 * results live in globals, the fixture resets them before and after each test.
 */
#include "link/protocolversion.h"
#include "link/cliente.h"
#include "link/identity.h"
#include "link/login.h"
#include "link/presets.h"
#include "link/tcplink.h"

#include "core/vocabulary.h"
#include "core/wait.h"
#include "tests/link/linktestsupport.h"

#include <QSet>

#include <functional>

namespace {

// A log-in reply PDU: firmware 2.7, protocol 1.5.3, serial 0A00FF10023C,
// maker 5, model 3, third generation, 5 recipes, 30 clock events, event log
// 0x8000, data log 100, 8 analogue inputs, 4 outputs, PID and RW password,
// 3 expansion devices, 6 valves, 5 registers per device.
const char* const kGoldenReply =
    "01 11 19 02 07 01 05 03 0A 00 FF 10 02 3C 05 03 02 05 1E 80 00 64 08 04 21 03 06 05";

// Builds a fresh copy on each call, so a change made for one case cannot leak into the next.
// Without an argument the function object is empty, tests false, and the PDU is returned as it
// stands.
QByteArray golden_reply(std::function<void(QByteArray&)> change = {})
{
    QByteArray pdu = hex(kGoldenReply);
    if (change)
        change(pdu);
    return pdu;
}

// The index counts from the unit id at 0: the byte count is at 2, the protocol version at 5 to 7,
// the serial at 8 to 13 and the feature bits at 24. The cast keeps the bit pattern of values above
// 127, such as 0xDE.
void set_byte(QByteArray& pdu, int index, int value)
{
    pdu[index] = static_cast<char>(value);
}

class Login : public LinkFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the log-in state is reset while
        // the link fixture is still in place.
        LinkFixture::SetUp();
        reset_identity_state();
        reset_presets();
        reset_cliente();
        STR_signals.clear();
    }
    void TearDown() override
    {
        reset_identity_state();
        reset_presets();
        reset_cliente();
        STR_signals.clear();
        LinkFixture::TearDown();
    }
    // The peer answers request n (from 1) with replies(n), nothing when empty.
    void answer(std::function<QByteArray(int n)> replies)
    {
        // The number passed to replies is the length of peer.requests, which already holds the
        // request being answered. Clearing that list therefore restarts the numbering at 1. The
        // lambda keeps its own copy of replies, as it runs long after answer has returned.
        peer.respond = [this, replies](const QByteArray&) {
            const QByteArray pdu = replies(static_cast<int>(peer.requests.size()));
            if (!pdu.isEmpty())
                peer.send(mbap(pdu));
        };
    }
    void answer_always(const QByteArray& pdu)
    {
        answer([pdu](int) { return pdu; });
    }
    // A record that a previous log-in left.
    static info_scheda previous_identity()
    {
        // Firmware, serial, board type and recipe count differ from those of the golden reply, so
        // a log-in that wrongly overwrites one of them shows up in a comparison.
        info_scheda s;
        s.Firmware_ver = "2.9";
        s.Modbus_protocol_ver = "1.5.3";
        s.serial = "#010203040506";
        s.tipo_scheda = 14;
        s.MAX_RICETTE = 2;
        s.PID_SUPPORTED = true;
        return s;
    }
};

TEST(LoginPasswords, WordsAsTyped)
{
    // Blanks are skipped and reading stops at the first character that is no hexadecimal digit: "
    // 1 2 " gives 0x12, and so does "12G4". The result is a signed word, so "8001" is 32769 -
    // 65536 = -32767. The limit is on the value, not the digits: "0000FFFF" fits, while "10000"
    // gives no word.
    const struct {
        const char* text;
        std::optional<qint16> word;
    } cases[] = {
        {"", 0},           {"                     ", 0}, {"1234", 0x1234},     {"ab", 0x00AB},
        {"8001", -32767},  {"FFFF", -1},                {"12G4", 0x12},       {" 1 2 ", 0x12},
        {"G1", 0},         {"0000FFFF", -1},            {"10000", std::nullopt}, {"FFFFF", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(password_word(fixed_width(c.text, kClientePasswdWidth)), c.word) << c.text;
}

TEST_F(Login, RequestCarriesTheFourPasswordWords)
{
    // The words go out in the order RO, RW, URO, URW, high byte first, and an empty password is
    // sent as 0. The length field 0x0A counts the unit id, the function code and the four words;
    // one zero byte follows them.
    const struct {
        const char *ro, *rw, *uro, *urw;
        const char* wire;
    } cases[] = {
        {"", "", "", "", "00 00 00 0A 01 11 00 00 00 00 00 00 00 00 00"},
        {"1234", "AB", "", "8001", "00 00 00 0A 01 11 12 34 00 AB 00 00 80 01 00"},
        {"ffff", "0", "c0de", "7", "00 00 00 0A 01 11 FF FF 00 00 C0 DE 00 07 00"},
    };
    log_enable = 1;
    open_link();
    answer_always(golden_reply());
    for (const auto& c : cases) {
        cliente_Passwd_RO = fixed_width(c.ro, kClientePasswdWidth);
        cliente_Passwd_RW = fixed_width(c.rw, kClientePasswdWidth);
        cliente_Passwd_URO = fixed_width(c.uro, kClientePasswdWidth);
        cliente_Passwd_URW = fixed_width(c.urw, kClientePasswdWidth);
        window.trace.clear();
        ASSERT_TRUE(GET_Slave_ID(1)) << c.wire;
        ASSERT_FALSE(peer.requests.isEmpty());
        // After the request's own transaction id.
        EXPECT_EQ(peer.requests.takeLast().mid(2), hex(c.wire));
        // The trace shows the request with its passwords masked.
        EXPECT_TRUE(window.trace.startsWith("TX> 0x") &&
                    window.trace.mid(14).startsWith("0x00 0x00 0x00 0x0A 0x01 0x11 0x** 0x**"))
            << window.trace.toStdString();
    }
}

TEST_F(Login, PasswordBeyondSixteenBitsSendsNothing)
{
    // Six hexadecimal digits make a 24-bit value, which fits no password word. The log-in must
    // fail before anything is sent, and the log must not reveal the text that was typed.
    cliente_Passwd_RW = fixed_width("1A2B3C", kClientePasswdWidth);
    open_link();
    answer_always(golden_reply());
    EXPECT_FALSE(GET_Slave_ID(1));
    EXPECT_TRUE(peer.requests.isEmpty());
    EXPECT_EQ(notes.messages, QStringList{"GET_Slave_ID() password not valid"});
    EXPECT_FALSE(log_lines().join("\n").contains("1A2B3C"));
    EXPECT_EQ(scheda_connessa, info_scheda{});
}

TEST_F(Login, AcceptedReplyFillsTheIdentityRecord)
{
    open_link();
    answer_always(golden_reply());
    ASSERT_TRUE(GET_Slave_ID(1));
    const info_scheda& s = scheda_connessa;
    EXPECT_EQ(s.Firmware_ver, "2.7");
    EXPECT_EQ(s.Modbus_protocol_ver, "1.5.3");
    EXPECT_EQ(s.serial, "#0A00FF10023C");
    EXPECT_EQ(serial_bytes, (std::array<qint16, 6>{0x0A, 0x00, 0xFF, 0x10, 0x02, 0x3C}));
    EXPECT_EQ(s.costruttore, 5);
    EXPECT_EQ(s.modello, 3);
    EXPECT_EQ(s.tipo_scheda, 15);
    EXPECT_EQ(s.MAX_RICETTE, 5);
    EXPECT_EQ(s.MAX_RTC_PROG, 30);
    // The bytes 80 00 land in a signed 16-bit field, so 0x8000 reads as -32768.
    EXPECT_EQ(s.MAX_EVENTI, -32768);
    EXPECT_EQ(s.MAX_LOG_DATI, 100);
    EXPECT_EQ(num_ingressi_analogici, 8);
    EXPECT_EQ(num_uscite_DAC, 4);
    // The feature byte 0x21 has bits 0 and 5 set: bit 0 stands for PID and bit 5 for the RW
    // password, and the four other features stay off.
    EXPECT_TRUE(s.PID_SUPPORTED);
    EXPECT_FALSE(s.SOLAR_SUPPORTED);
    EXPECT_FALSE(s.VALV_MISCEL_SUPPORTED);
    EXPECT_FALSE(s.ZENTA_SUPPORTED);
    EXPECT_FALSE(s.STEAM_SUPPORTED);
    EXPECT_TRUE(s.RW_password_attiva);
    EXPECT_EQ(num_dispositivi_RS485, 3);
    EXPECT_EQ(s.MAX_VALV_MISCEL, 6);
    EXPECT_EQ(registri_dispositivo_RS485, (std::array<qint16, 2>{5, 20}));
    // Under protocol 1.5.3 this stride follows the last reply byte: 5 registers per device give
    // 14, and the case with 0 registers further down gives 9.
    EXPECT_EQ(dim_MB_IO, 14);
    EXPECT_EQ(dim_MB_IO_LOW_ERR, 23);
    EXPECT_EQ(dim_ricetta, 81);
    EXPECT_EQ(base_MB_IO, 400);
    EXPECT_EQ(tipi_dispositivo_RS485.size(), 150);
    EXPECT_EQ(window.trace, "Vormex Fw:2.7 Modbus rev:1.5.3\r\nSerial: #0A00FF10023C\r\n");
    // The signal and alarm reload logs after these two lines.
    EXPECT_EQ(log_texts().mid(0, 2),
              (QStringList{"Connected with Vormex Fw:2.7 Modbus rev:1.5.3", "CSerial NO: #0A00FF10023C"}));
    EXPECT_FALSE(STR_signals.isEmpty());
    EXPECT_EQ(peer.requests.size(), 1);
}

TEST_F(Login, EachReplyByteGoesToItsField)
{
    // The cases share one link and nothing is reset between them, so each log-in must also
    // overwrite what the one before it stored.
    const struct {
        const char* what;
        int index, value;
        std::function<void()> check;
    } cases[] = {
        {"board 1", 16, 1, [] { EXPECT_EQ(scheda_connessa.tipo_scheda, 14); }},
        {"board 3", 16, 3, [] { EXPECT_EQ(scheda_connessa.tipo_scheda, 0); }},
        {"board 0", 16, 0, [] { EXPECT_EQ(scheda_connessa.tipo_scheda, 0); }},
        {"features 0", 24, 0x00,
         [] {
             EXPECT_FALSE(scheda_connessa.PID_SUPPORTED);
             EXPECT_FALSE(scheda_connessa.RW_password_attiva);
             EXPECT_EQ(dim_ricetta, 64);
         }},
        {"features 0xDE", 24, 0xDE,
         [] {
             const info_scheda& s = scheda_connessa;
             EXPECT_FALSE(s.PID_SUPPORTED);
             EXPECT_TRUE(s.SOLAR_SUPPORTED && s.VALV_MISCEL_SUPPORTED && s.ZENTA_SUPPORTED && s.STEAM_SUPPORTED);
             EXPECT_FALSE(s.RW_password_attiva);
             EXPECT_EQ(dim_ricetta, 64);
         }},
        {"minor 100", 4, 100, [] { EXPECT_EQ(scheda_connessa.Firmware_ver, "2.100"); }},
        {"event log 0x7FFF", 19, 0x7F, [] { EXPECT_EQ(scheda_connessa.MAX_EVENTI, 0x7F00); }},
        {"device registers 0", 27, 0, [] { EXPECT_EQ(dim_MB_IO, 9); }},
        {"data log 255", 21, 255, [] { EXPECT_EQ(scheda_connessa.MAX_LOG_DATI, 255); }},
    };
    open_link();
    for (const auto& c : cases) {
        // Capturing c by reference works because golden_reply calls the lambda at once;
        // answer_always then keeps its own copy of the finished PDU.
        answer_always(golden_reply([&](QByteArray& pdu) { set_byte(pdu, c.index, c.value); }));
        ASSERT_TRUE(GET_Slave_ID(1)) << c.what;
        SCOPED_TRACE(c.what);
        c.check();
    }
}

TEST_F(Login, Version152UsesItsOwnRecordStride)
{
    open_link();
    answer_always(golden_reply([](QByteArray& pdu) { set_byte(pdu, 7, 2); }));
    ASSERT_TRUE(GET_Slave_ID(1));
    EXPECT_EQ(scheda_connessa.Modbus_protocol_ver, "1.5.2");
    EXPECT_EQ(dim_MB_IO, 11);
    EXPECT_EQ(tipi_dispositivo_RS485.size(), 31);
    // The low-error stride has never been loaded in this run.
    EXPECT_EQ(dim_MB_IO_LOW_ERR, 20);
}

TEST_F(Login, UnsupportedVersionKeepsTheFormerIdentity)
{
    scheda_connessa = previous_identity();
    open_link();
    answer_always(golden_reply([](QByteArray& pdu) { set_byte(pdu, 7, 4); }));
    EXPECT_FALSE(GET_Slave_ID(1));
    // The two version texts are stored before the protocol is checked, so they change even though
    // the log-in fails. The remaining fields keep their former values.
    info_scheda expected = previous_identity();
    expected.Firmware_ver = "2.7";
    expected.Modbus_protocol_ver = "1.5.4";
    EXPECT_EQ(scheda_connessa, expected);
    EXPECT_EQ(notes.messages,
              QStringList{"ERRORE:Funzione scan MODBUS non associata\r\n Preset_const_var() 1.5.4"});
    EXPECT_EQ(log_texts(), QStringList{"Preset_const_var() protocol not implemented: 1.5.4"});
    EXPECT_EQ(dim_MB_IO, 0);
    EXPECT_TRUE(tipi_dispositivo_RS485.isEmpty());
    EXPECT_TRUE(window.trace.isEmpty());
}

TEST_F(Login, ByteCountOtherThan25IsRefused)
{
    for (int count : {24, 26, 0}) {
        scheda_connessa = previous_identity();
        window.trace = "old text";
        window.software_download_shown = false;
        open_link();
        // For 24 and 0 the golden PDU is cut to 3 + count bytes; for 26 it is one byte short and
        // gets padded. The byte count thus matches the real length, and the refusal comes from the
        // count itself.
        QByteArray pdu = golden_reply().left(3 + count);
        while (pdu.size() < 3 + count)
            pdu.append('\x01');
        set_byte(pdu, 2, count);
        answer_always(pdu);
        EXPECT_FALSE(GET_Slave_ID(1)) << count;
        // A wrong count is final and is not retried, unlike an exception or a reply to another
        // function, which use up five attempts.
        EXPECT_EQ(peer.requests.size(), 1) << count;
        EXPECT_EQ(window.trace, "\r\nVersione FW ModBus incompatibile\r\n"
                                "Aggiornare il programma PC alla versione Modbus della scheda Vormex\r\n"
                                "download " +
                                    kSoftwareDownloadPage + "\r\n");
        EXPECT_TRUE(window.software_download_shown);
        EXPECT_EQ(log_texts().last(), "ERROR: Modbus wrong version CMD_17_DATALEN = " + QString::number(count));
        // Here even the version texts stay as they were, because the count is checked before any
        // field is stored.
        EXPECT_EQ(scheda_connessa, previous_identity()) << count;
        peer.requests.clear();
        // The socket is detached and the connection closed because the next case calls open_link
        // again.
        attach_Winsock1(nullptr);
        peer.connection()->disconnectFromHost();
    }
}

TEST_F(Login, ReplyOnTheFifthAttemptIsAccepted)
{
    open_link();
    start_ticking();
    // The first four requests get an empty PDU, for which answer sends nothing, so each of them
    // has to time out.
    answer([](int n) { return n == 5 ? golden_reply() : QByteArray(); });
    EXPECT_TRUE(GET_Slave_ID(1));
    EXPECT_EQ(peer.requests.size(), 5);
    // Every attempt carries the request afresh, with a transaction id of its own.
    QSet<QByteArray> ids;
    for (const QByteArray& request : peer.requests) {
        EXPECT_EQ(request.mid(2), hex("00 00 00 0A 01 11 00 00 00 00 00 00 00 00 00"));
        ids.insert(request.left(2));
    }
    EXPECT_EQ(ids.size(), 5);
    EXPECT_EQ(scheda_connessa.serial, "#0A00FF10023C");
}

TEST_F(Login, NoAcceptedReplyInFiveAttempts)
{
    // An exception (0x91 is 0x11 with the top bit set) and a reply to function 3 are treated like
    // silence: the log-in tries again, up to five times, and then replaces the old trace text with
    // its message.
    const struct {
        const char* what;
        QByteArray reply;
    } cases[] = {
        {"silence", QByteArray()},
        {"exception", hex("01 91 01")},
        {"another function", hex("01 03 02 00 01")},
    };
    open_link();
    start_ticking();
    for (const auto& c : cases) {
        scheda_connessa = previous_identity();
        peer.requests.clear();
        window.trace = "old text";
        answer_always(c.reply);
        EXPECT_FALSE(GET_Slave_ID(1)) << c.what;
        EXPECT_EQ(peer.requests.size(), 5) << c.what;
        EXPECT_EQ(window.trace, "Impossibile comunicare con lo slave") << c.what;
        EXPECT_EQ(scheda_connessa, previous_identity()) << c.what;
    }
}

TEST_F(Login, FailedLogInThenSuccessOnTheNextCall)
{
    open_link();
    // Only the first request gets protocol 1.6.3. The second call uses the same open link, and the
    // peer's count goes on to 2, so it receives the golden reply.
    answer([](int n) {
        return n == 1 ? golden_reply([](QByteArray& pdu) { set_byte(pdu, 6, 6); }) : golden_reply();
    });
    EXPECT_FALSE(GET_Slave_ID(1));
    EXPECT_EQ(scheda_connessa.Modbus_protocol_ver, "1.6.3");
    // The version check comes before the serial is stored, so the refused log-in leaves the serial
    // empty.
    EXPECT_TRUE(scheda_connessa.serial.isEmpty());
    EXPECT_TRUE(GET_Slave_ID(1));
    EXPECT_EQ(scheda_connessa.Modbus_protocol_ver, "1.5.3");
    EXPECT_EQ(scheda_connessa.serial, "#0A00FF10023C");
    EXPECT_EQ(tipi_dispositivo_RS485.size(), 150);
}

TEST_F(Login, NothingSentWithoutALink)
{
    open_link();
    // The socket itself is still connected; clearing this flag alone must be enough to stop the
    // log-in.
    connesso_TCP = false;
    EXPECT_FALSE(GET_Slave_ID(1));
    // Gives a request sent by mistake the chance to reach the peer before the list is checked.
    process_pending_events();
    EXPECT_TRUE(peer.requests.isEmpty());
    EXPECT_TRUE(window.trace.isEmpty());
}

TEST_F(Login, PeerClosingDuringTheLogInFailsIt)
{
    tcp_link_hooks.closed_connection = [this] {
        ++closed_connection_calls;
        // With this flag cleared the log-in sends nothing more, so the peer sees one request
        // instead of five.
        connesso_TCP = false;
    };
    open_link();
    peer.respond = [this](const QByteArray&) { peer.connection()->disconnectFromHost(); };
    EXPECT_FALSE(GET_Slave_ID(1));
    EXPECT_EQ(peer.requests.size(), 1);
    EXPECT_GE(closed_connection_calls, 1);
    EXPECT_EQ(window.trace, "Impossibile comunicare con lo slave");
    EXPECT_EQ(scheda_connessa, info_scheda{});
}

TEST_F(Login, InstalledLogInOpensTheLink)
{
    // The log-in is installed before connecting because connetti_TCP is what runs it here: the
    // test never calls GET_Slave_ID itself, yet expects the serial to be filled in.
    install_login();
    answer_always(golden_reply());
    client = std::make_unique<QTcpSocket>();
    attach_Winsock1(client.get());
    connetti_TCP(QString::number(peer.port()), "127.0.0.1");
    EXPECT_TRUE(connesso_TCP);
    EXPECT_EQ(status.panels.value(3), "Board OK");
    EXPECT_TRUE(timer1.enabled());
    EXPECT_EQ(scheda_connessa.serial, "#0A00FF10023C");
}

} // namespace
