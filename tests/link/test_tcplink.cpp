/*
 * Exercises the Modbus/TCP link over a real loopback socket, request by request. Most cases open
 * the link, give the peer a respond callback, and run MB_query through finish, which returns once
 * the wait for the reply is over. The callback must be set before finish, because the reply is
 * made while the request runs. Results are read back from the globals the link shares with its
 * callers: buffer_modbus, lunghezza_frame, TCP_last_query, the counters and the status panels. The
 * later cases replace the client with a fresh socket and go through connetti_TCP instead, to check
 * opening, refusing and closing.
 */
#include "link/richieste.h"
#include "link/tcplink.h"

#include "core/wait.h"
#include "tests/link/linktestsupport.h"
#include "tests/support/tasks.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTimer>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using TcpLink = LinkFixture;

// Returns a copy, so the bytes stay comparable after the next request overwrites buffer_modbus.
// The count is not checked against the buffer's size.
QByteArray buffer_bytes(int count)
{
    return QByteArray(reinterpret_cast<const char*>(buffer_modbus.data()), count);
}

// A read reply with register i = 0x0100 + i.
QByteArray registers_pdu(int count)
{
    QByteArray pdu = hex("01 03");
    // The byte count is one byte wide, so count can be 127 at most. For 25 registers it is 50
    // (0x32), and the whole reply is 3 + 50 = 53 bytes.
    pdu.append(static_cast<char>(2 * count));
    for (int i = 0; i < count; ++i) {
        pdu.append(static_cast<char>(0x01));
        pdu.append(static_cast<char>(i));
    }
    return pdu;
}

TEST_F(TcpLink, RequestEncodingsOnTheWire)
{
    // For function 5 any value but 0 switches the coil on: 7 and -1 both go out as FF 00. For
    // function 6 the value goes out as 16-bit two's complement, high byte first, so -256 is FF 00
    // and -32768 is 80 00.
    const struct {
        int fc, start, value;
        const char* pdu;
    } cases[] = {
        {3, 0, 25, "01 03 00 00 00 19"},     {3, 8100, 5, "01 03 1F A4 00 05"},
        {5, 13, 7, "01 05 00 0D FF 00"},     {5, 13, 0, "01 05 00 0D 00 00"},
        {5, 13, -1, "01 05 00 0D FF 00"},    {6, 7100, -1, "01 06 1B BC FF FF"},
        {6, 600, -256, "01 06 02 58 FF 00"}, {6, 32767, -32768, "01 06 7F FF 80 00"},
        {12, 39, 1, "01 0C 00 27 00 01"},
    };
    open_link();
    // Only what was sent is checked here, so one exception reply serves every case.
    peer.respond = [this](const QByteArray&) { peer.send(mbap(hex("01 83 02"))); };
    quint16 id = 0;
    for (const auto& c : cases) {
        // Each pass takes its request out of the list below, so a non-empty list proves that this
        // call sent something.
        finish(MB_query(1, c.fc, c.start, c.value));
        ASSERT_FALSE(peer.requests.isEmpty()) << c.pdu;
        // Header with the request's own transaction id (the next each time),
        // protocol id 0 and the length 6, the PDU, and the one 0x00 the
        // controller expects.
        ++id;
        QByteArray header;
        header.append(static_cast<char>(id >> 8)).append(static_cast<char>(id & 0xFF));
        EXPECT_EQ(peer.requests.takeLast(), header + hex("00 00 00 06") + hex(c.pdu) + hex("00")) << c.pdu;
    }
    EXPECT_TRUE(peer.unframed.isEmpty());
}

TEST_F(TcpLink, RequestWithoutLinkSendsNothing)
{
    // Both globals start at values the call could not leave by chance: true must turn false, while
    // 41 must stay, as a request that is not sent is not counted.
    TCP_last_query = true;
    contatore_query = 41;
    finish(MB_query(1, 6, -2, -1));
    // Without a link the PDU stands at the start of the buffer with no header in front: -2 is FF
    // FE and -1 is FF FF. With a link open the same buffer holds 12 bytes, the 6 header bytes
    // first.
    EXPECT_EQ(buffer_bytes(6), hex("01 06 FF FE FF FF"));
    EXPECT_EQ(lunghezza_frame, 6);
    EXPECT_FALSE(TCP_last_query);
    EXPECT_EQ(contatore_query, 41);
    EXPECT_TRUE(status.panels.isEmpty());
    EXPECT_TRUE(window.trace.isEmpty());
}

TEST_F(TcpLink, AcceptedReadFillsBufferPanelsAndTrace)
{
    log_enable = 1;
    open_link();
    const QByteArray pdu = registers_pdu(25);
    peer.respond = [&](const QByteArray&) { peer.send(mbap(pdu)); };
    finish(MB_query(1, 3, 0, 25));
    EXPECT_TRUE(TCP_last_query);
    // The reply is stored from index 0 without its 6-byte header, so the unit id is byte 0 and the
    // first register starts at byte 3.
    EXPECT_EQ(buffer_bytes(53), pdu);
    EXPECT_EQ(lunghezza_frame, 53);
    EXPECT_EQ(status.panels.value(6), "Len:53 53");
    EXPECT_EQ(status.panels.value(5), "Query:1");
    EXPECT_FALSE(attesa_risposta);
    EXPECT_FALSE(timer2.enabled());
    const QStringList lines = window.trace.split("\r\n");
    // Two lines give three parts, because the CR LF that ends the last line leaves an empty part
    // behind it.
    ASSERT_EQ(lines.size(), 3);
    // The trace shows 12 bytes although 13 go out: the closing 0x00 is left out.
    EXPECT_EQ(lines[0], "TX> 0x00 0x01 0x00 0x00 0x00 0x06 0x01 0x03 0x00 0x00 0x00 0x19");
    EXPECT_TRUE(lines[1].startsWith("RX(53)< 0x01 0x03 0x32 0x01 0x00 0x01 0x01")) << lines[1].toStdString();
    EXPECT_EQ(lines[1].count(" 0x"), 53);
    EXPECT_TRUE(lines[2].isEmpty());
}

// A reply the link refuses ends the wait at once: no Timer2 tick is needed.
TEST_F(TcpLink, ReplyAcceptanceOverTheWire)
{
    // The first number of panel 6 is the reply's size without the 6-byte header, as with 3 + 2 *
    // 24 = 51 for 24 registers. A map of 32 coils needs 4 data bytes, 7 in all, so the one-byte
    // map is refused. An echoed write is refused for register 600 but accepted for 800.
    const struct {
        const char* name;
        int fc, start, value;
        QByteArray reply;
        bool accepted;
        const char* panel6;
    } cases[] = {
        {"echo of register 600", 6, 600, 7, mbap(hex("01 06 02 58 00 07")), false, "Len:6 5"},
        {"echo of register 800", 6, 800, 7, mbap(hex("01 06 03 20 00 07")), true, "Len:6 6"},
        {"echo of coil 13", 5, 13, 1, mbap(hex("01 05 00 0D FF 00")), false, "Len:6 3"},
        {"exception", 3, 0, 25, mbap(hex("01 83 02")), false, "Len:3 5"},
        {"fewer registers than asked", 3, 0, 25, mbap(registers_pdu(24)), false, "Len:51 51"},
        {"coil bit map", 1, 0, 32, mbap(hex("01 01 04 01 00 00 80")), true, "Len:7 7"},
        {"coil bit map of one byte", 1, 0, 32, mbap(hex("01 01 01 01")), false, "Len:4 4"},
        // A function code sent on the connection before (one never sent
        // makes no frame).
        {"another function code", 3, 0, 2, mbap(hex("01 01 04 00 01 00 02")), false, "Len:7 7"},
    };
    log_enable = 1;
    open_link();
    for (const auto& c : cases) {
        // The buffer, trace and panel 6 are reset for each case, since a leftover from the case
        // before could satisfy the checks below.
        riempi_buffer(0xEE);
        window.trace.clear();
        status.panels.remove(6);
        peer.respond = [&](const QByteArray&) { peer.send(c.reply); };
        finish(MB_query(1, c.fc, c.start, c.value));
        EXPECT_EQ(TCP_last_query, c.accepted) << c.name;
        EXPECT_EQ(status.panels.value(6), c.panel6) << c.name;
        EXPECT_EQ(window.trace.contains("RX("), c.accepted) << c.name;
        // Skips the transaction id, protocol id and length, 6 bytes in all; the unit id stays as
        // the first byte.
        const QByteArray pdu = c.reply.mid(6);
        // Without the closing 0x00 this is the 12-byte frame as it stands in the buffer and in the
        // trace.
        const QByteArray request = peer.requests.last().chopped(1);
        if (c.accepted) {
            EXPECT_EQ(buffer_bytes(pdu.size()), pdu) << c.name;
            // The frame alone is copied and traced as taken; what follows it
            // is dropped, and traced as dropped.
            EXPECT_EQ(buffer_bytes(12).mid(pdu.size()), request.mid(pdu.size())) << c.name;
            // Counts the bytes traced in both directions: the 7-byte coil map gives 12 + 7 = 19. A
            // dropped byte traced as well would raise the number.
            EXPECT_EQ(window.trace.count(" 0x"), request.size() + pdu.size()) << c.name;
        } else { // the request frame stays where it was built
            EXPECT_EQ(buffer_bytes(12), request) << c.name;
        }
        EXPECT_FALSE(attesa_risposta) << c.name;
        EXPECT_TRUE(tcp_bytes_pending() == 0) << c.name;
        EXPECT_EQ(TCP_timeout_tick, 0) << c.name;
    }
}

// Bytes behind a reply (a peer that pads its replies) may begin the next
// frame: they stay until the bytes behind them show they begin none, and are
// then dropped and traced, and the reply behind them is taken.
TEST_F(TcpLink, BytesBehindAReplyStayUntilTheyBeginNoFrame)
{
    log_enable = 1;
    open_link();
    for (const QByteArray& padding : {hex("00"), hex("00 00 01 03 02")}) {
        window.trace.clear();
        peer.respond = [&](const QByteArray&) { peer.send(mbap(hex("01 03 02 00 05")) + padding); };
        finish(MB_query(1, 3, 0, 1));
        EXPECT_TRUE(TCP_last_query) << padding.toHex(' ').toStdString();
        // The reply is taken although bytes remain behind it, and those bytes are not discarded
        // along with it.
        EXPECT_EQ(tcp_bytes_pending(), padding.size());
        // This reply arrives behind the 1 or 5 bytes left over, so the link has to step past them
        // to find its header. The register is now 9 instead of 5, which tells the new reply from
        // the old one in the buffer.
        peer.respond = [&](const QByteArray&) { peer.send(mbap(hex("01 03 02 00 09"))); };
        finish(MB_query(1, 3, 0, 1));
        EXPECT_TRUE(TCP_last_query);
        EXPECT_EQ(buffer_bytes(5), hex("01 03 02 00 09"));
        EXPECT_TRUE(window.trace.contains(QStringLiteral("RX dropped bytes(%1)<").arg(padding.size())))
            << window.trace.toStdString();
        EXPECT_EQ(tcp_bytes_pending(), 0);
    }
}

// A frame with another transaction id than the request's is the late reply
// of an earlier request: it is dropped (and traced), and the wait goes on for
// the request's own reply, which came right behind it.
TEST_F(TcpLink, AReplyWithAnotherTransactionIdIsDroppedAndTheWaitGoesOn)
{
    log_enable = 1;
    open_link();
    peer.respond = [this](const QByteArray&) { peer.send(mbap(hex("01 03 02 00 01"))); };
    finish(MB_query(1, 3, 0, 1)); // the controller sends the ids back
    // The second request is never answered. Its bytes are kept because the late reply further down
    // has to carry its transaction id.
    QByteArray unanswered;
    peer.respond = [&](const QByteArray& request) { unanswered = request; };
    start_ticking();
    finish(MB_query(1, 3, 0, 1));
    ASSERT_FALSE(TCP_last_query);
    // A condition that never holds keeps Timer2 from ticking, so the third wait can only succeed
    // through the reply itself.
    start_ticking([] { return false; });
    // From here the test writes the ids itself, as the two frames sent together need different
    // ones.
    peer.echo_ids = false;
    peer.respond = [&](const QByteArray& request) {
        QByteArray late = mbap(hex("01 03 02 00 07"));
        late.replace(0, 2, unanswered.left(2));
        QByteArray own = mbap(hex("01 03 02 00 05"));
        own.replace(0, 2, request.left(2));
        // Both frames go out in one write, the late one first. Register value 7 marks the late
        // reply and 5 the right one, so the buffer shows which was taken.
        peer.send(late + own);
    };
    finish(MB_query(1, 3, 0, 1));
    EXPECT_TRUE(TCP_last_query);
    EXPECT_EQ(buffer_bytes(5), hex("01 03 02 00 05"));
    EXPECT_TRUE(window.trace.contains("RX dropped id=")) << window.trace.toStdString();
    EXPECT_EQ(tcp_bytes_pending(), 0);
}

// Bytes that begin no frame before the reply (a stray byte, a header of
// another protocol, one whose length no reply has) are dropped, traced, and
// the reply behind them is taken.
TEST_F(TcpLink, BytesThatBeginNoFrameAreDroppedAndTheReplyBehindThemTaken)
{
    log_enable = 1;
    open_link();
    // The second entry holds a complete read reply with value 9 behind protocol id 7. Taking it
    // would leave 9 in the buffer instead of 5. The third claims a length of 2, too short for a
    // reply.
    for (const QByteArray& junk : {hex("00"), hex("00 01 00 07 00 05 01 03 02 00 09"), hex("00 01 00 00 00 02 05")}) {
        window.trace.clear();
        peer.respond = [&](const QByteArray& request) {
            QByteArray own = mbap(hex("01 03 02 00 05"));
            // The id belongs at the start of the reply, which lies junk.size() bytes into what is
            // sent.
            own[0] = request[0];
            own[1] = request[1];
            peer.send(junk + own);
        };
        finish(MB_query(1, 3, 0, 1));
        EXPECT_TRUE(TCP_last_query) << junk.toHex(' ').toStdString();
        EXPECT_EQ(buffer_bytes(5), hex("01 03 02 00 05"));
        EXPECT_TRUE(window.trace.contains(QStringLiteral("RX dropped bytes(%1)<").arg(junk.size())))
            << window.trace.toStdString();
        EXPECT_TRUE(tcp_bytes_pending() == 0);
    }
}

TEST_F(TcpLink, ReplySplitOverTwoSegmentsIsAccepted)
{
    open_link();
    const QByteArray reply = mbap(registers_pdu(25));
    // Seven bytes are the header and the unit id, so the length is known while the rest of the
    // frame is still to come.
    peer.respond = [&](const QByteArray&) { peer.send(reply.left(7)); };
    // The second segment goes out only once the first has arrived on its own.
    QTimer second;
    second.setInterval(1);
    QObject::connect(&second, &QTimer::timeout, &second, [&] {
        // A count of exactly 7 shows that the first part has arrived and was left in place.
        // Sending the rest earlier could let both parts arrive as one and test nothing.
        if (tcp_bytes_pending() == 7) {
            peer.send(reply.mid(7));
            second.stop();
        }
    });
    second.start();
    finish(MB_query(1, 3, 0, 25));
    EXPECT_TRUE(TCP_last_query);
    // The comparison starts at byte 6, not at the split: the unit id came with the first segment
    // but belongs to the stored reply.
    EXPECT_EQ(buffer_bytes(53), reply.mid(6));
    EXPECT_EQ(status.panels.value(6), "Len:53 53");
}

TEST_F(TcpLink, ShortReplyIsNotReadAndTimesOut)
{
    open_link();
    const QByteArray reply = mbap(registers_pdu(25));
    peer.respond = [&](const QByteArray&) { peer.send(reply.left(20)); };
    // The ticks start only when all 20 bytes are there, so the time-out is counted with the
    // partial reply already waiting. The full frame would be 6 + 53 = 59 bytes.
    start_ticking([] { return tcp_bytes_pending() == 20; });
    finish(MB_query(1, 3, 0, 25));
    EXPECT_FALSE(TCP_last_query);
    // The wait outlives three ticks and ends on the fourth, as it does for a time-out setting of
    // 3.
    EXPECT_EQ(waiting_after_tick, (QList<bool>{true, true, true, false}));
    // The buffer still holds the request, id 1 and length 6: no part of an incomplete reply is
    // copied over it.
    EXPECT_EQ(buffer_bytes(12), hex("00 01 00 00 00 06 01 03 00 00 00 19"));
    EXPECT_FALSE(status.panels.contains(6));
}

TEST_F(TcpLink, TimeOutEndsTheWaitOnTheTickAfterTheSetting)
{
    open_link();
    peer.respond = [this](const QByteArray&) { peer.send(mbap(hex("01 03 02 00 01"))); };
    finish(MB_query(1, 3, 0, 1)); // the controller sends the ids back; then it is silent
    peer.respond = nullptr;
    // Restarted so that the final count covers only the three silent requests; a request counts
    // even when no reply comes.
    contatore_query = 0;
    for (int setting : {1, 3, 10}) {
        TCP_timeout = setting;
        // The list grows with each tick, so results of the previous setting must go first.
        waiting_after_tick.clear();
        start_ticking();
        finish(MB_query(1, 3, 0, 25));
        // With setting 3 the expected list is true, true, true, false: the wait is still on after
        // as many ticks as the setting and over after one more.
        QList<bool> expected(setting, true);
        expected.append(false);
        EXPECT_EQ(waiting_after_tick, expected) << setting;
        EXPECT_FALSE(TCP_last_query);
        EXPECT_FALSE(timer2.enabled());
        EXPECT_EQ(TCP_timeout_tick, 0);
    }
    EXPECT_EQ(contatore_query, 3);
}

// Without Timer2 ticks the wait ends on the guard, once the deadline of the
// frame sent last has passed: a frame sent while the guard of an earlier one
// still runs gets its whole deadline.
TEST_F(TcpLink, WithoutTimer2TheWaitEndsAtTheDeadlineOfTheFrameSentLast)
{
    TCP_timeout = 1;
    open_link();
    // The first request is answered late, the second never.
    constexpr int kLateMs = 600;
    // The reply comes after 600 ms, which leaves the guard of the first request partly run when
    // the second is sent. The connection is the timer's context object, so the reply is not sent
    // once that object is gone.
    peer.respond = [this](const QByteArray&) {
        QTimer::singleShot(kLateMs, peer.connection(), [this] { peer.send(mbap(hex("01 03 02 00 01"))); });
    };
    finish(MB_query(1, 3, 0, 1));
    ASSERT_TRUE(TCP_last_query);
    peer.respond = nullptr;
    QElapsedTimer clock;
    clock.start();
    finish(MB_query(1, 3, 0, 25));
    // If the second request inherited the first one's guard, this wait would end about 600 ms too
    // early.
    EXPECT_GE(clock.elapsed(), reply_wait_limit_ms());
    EXPECT_FALSE(TCP_last_query);
    EXPECT_FALSE(attesa_risposta);
    EXPECT_FALSE(timer2.enabled());
    EXPECT_EQ(status.panels.value(4), "Modbus Connection ERR");
}

TEST_F(TcpLink, DataWithoutRequestIsDropped)
{
    open_link();
    // Qt calls slots in the order they were connected. Once arrivals rises, the link's handler has
    // therefore finished with the data and the checks below cannot run too soon.
    int arrivals = 0; // connected after the link's own handler, so it runs after it
    QObject::connect(client.get(), &QTcpSocket::readyRead, client.get(), [&] { ++arrivals; });
    // The flag and the first buffer byte get known values, so that a reply processed by mistake
    // would show.
    TCP_last_query = true;
    buffer_modbus[0] = 0x55;
    peer.send(mbap(registers_pdu(2)));
    ASSERT_TRUE(wait_until([&] { return arrivals > 0; }, 2000));
    EXPECT_EQ(client->bytesAvailable(), 0);
    EXPECT_TRUE(TCP_last_query);
    EXPECT_EQ(buffer_modbus[0], 0x55);
    EXPECT_TRUE(tcp_bytes_pending() == 0);
    EXPECT_FALSE(status.panels.contains(6));
}

TEST_F(TcpLink, QueryCounterRestartsAfterTenMillion)
{
    open_link();
    peer.respond = [this](const QByteArray&) { peer.send(mbap(hex("01 03 02 00 01"))); };
    // The limit is tested before counting: 10000000 does not exceed it and becomes 10000001, which
    // does, so the next request starts again at 1.
    contatore_query = 10000000;
    finish(MB_query(1, 3, 0, 1));
    EXPECT_EQ(contatore_query, 10000001);
    finish(MB_query(1, 3, 0, 1));
    EXPECT_EQ(contatore_query, 1);
    EXPECT_EQ(status.panels.value(5), "Query:1");
}

TEST_F(TcpLink, SocketDroppedWithoutCloseEvent)
{
    open_link();
    TCP_last_query = true;
    // Drops the socket at once while the link's own flags still say it is open, so the request
    // only finds out on its way.
    client->abort();
    finish(MB_query(1, 3, 0, 25));
    // Two steps of the same request notice the closed socket, first emptying the input and then
    // sending. Each logs it and reports the closure, hence two calls.
    EXPECT_EQ(log_texts(), (QStringList{"svuota_buffer_RX() Connection closed",
                                        "Send_and_receive_CDM() Connection closed"}));
    EXPECT_EQ(closed_connection_calls, 2);
    EXPECT_FALSE(TCP_last_query);
    EXPECT_EQ(contatore_query, 1);
    EXPECT_FALSE(attesa_risposta);
    EXPECT_FALSE(timer2.enabled());
}

TEST_F(TcpLink, PeerCloseDuringTheWait)
{
    open_link();
    // The peer closes instead of answering. The wait ends through the close event, without a
    // Timer2 tick, and the closure is reported once.
    peer.respond = [this](const QByteArray&) { peer.connection()->close(); };
    finish(MB_query(1, 3, 0, 25));
    EXPECT_EQ(log_texts(), QStringList{"Winsock1_Close() Connection close by remote (Vormex)"});
    EXPECT_EQ(closed_connection_calls, 1);
    EXPECT_FALSE(TCP_last_query);
    EXPECT_EQ(client->state(), QAbstractSocket::UnconnectedState);
    EXPECT_FALSE(attesa_risposta);
}

TEST_F(TcpLink, LoginFrameLeavesAsSeventeenBytesWithMaskedTrace)
{
    log_enable = 1;
    open_link();
    const QByteArray login = hex("01 11 12 34 AB CD 00 07 FF FF");
    // Send_and_receive_CDM sends what is already in buffer_modbus, so both the bytes and
    // lunghezza_frame must be set before the call. On the wire they become 6 + 10 + 1 = 17 bytes.
    std::copy(login.cbegin(), login.cend(), buffer_modbus.begin());
    lunghezza_frame = 10;
    // The byte count 0x19 announces 25 data bytes, which makes the reply 3 + 25 = 28 bytes long,
    // the figure in the RX line.
    peer.respond = [this](const QByteArray&) { peer.send(mbap(hex("01 11 19") + QByteArray(25, '\x02'))); };
    finish(Send_and_receive_CDM());
    ASSERT_EQ(peer.requests.size(), 1);
    EXPECT_EQ(peer.requests[0], hex("00 01 00 00 00 0A") + login + hex("00"));
    EXPECT_TRUE(TCP_last_query);
    // The header, unit id and function code stay readable; the eight login bytes behind them are
    // masked.
    EXPECT_TRUE(
        window.trace.startsWith("TX> 0x00 0x01 0x00 0x00 0x00 0x0A 0x01 0x11 0x** 0x** 0x** 0x** 0x** "
                                "0x** 0x** 0x**\r\nRX(28)<"));
    EXPECT_FALSE(window.trace.contains("0x12 0x34"));
}

TEST_F(TcpLink, ConnectAndLogIn)
{
    client = std::make_unique<QTcpSocket>();
    attach_Winsock1(client.get());
    // A value other than 0, to show that opening the link resets the counter.
    contatore_query = 5;
    connetti_TCP(QString::number(peer.port()), "127.0.0.1");
    EXPECT_EQ(client->state(), QAbstractSocket::ConnectedState);
    EXPECT_TRUE(connesso_TCP);
    EXPECT_TRUE(connessione_aperta);
    EXPECT_EQ(tipo_connessione, 1);
    EXPECT_EQ(login_units, QList<int>{1});
    EXPECT_EQ(status.panels.value(2), "Connesso");
    EXPECT_EQ(status.panels.value(3), "Board OK");
    EXPECT_EQ(window.caption, "Close");
    EXPECT_TRUE(timer1.enabled());
    EXPECT_EQ(timer2.interval, 400);
    EXPECT_EQ(menu_calls, QList<bool>{true});
    EXPECT_EQ(richieste_query[0][14], 1);
    EXPECT_EQ(richieste_query[0][26], 1);
    EXPECT_EQ(contatore_query, 0);

    // Pressed again, the button closes the link.
    connetti_TCP(QString::number(peer.port()), "127.0.0.1");
    EXPECT_EQ(client->state(), QAbstractSocket::UnconnectedState);
    EXPECT_EQ(log_texts(), QStringList{"connetti_TCP() Connection closed"});
    EXPECT_EQ(closed_connection_calls, 1);
}

TEST_F(TcpLink, FailedLogInClosesTheSocket)
{
    client = std::make_unique<QTcpSocket>();
    attach_Winsock1(client.get());
    // The TCP connection succeeds and only the login fails, so the socket has to be closed again
    // and no flag, caption or timer may be left as for an open link.
    login_result = false;
    connetti_TCP(QString::number(peer.port()), "127.0.0.1");
    EXPECT_EQ(login_units, QList<int>{1});
    EXPECT_EQ(client->state(), QAbstractSocket::UnconnectedState);
    EXPECT_FALSE(connesso_TCP);
    EXPECT_FALSE(connessione_aperta);
    EXPECT_FALSE(status.panels.contains(3));
    EXPECT_FALSE(timer1.enabled());
    EXPECT_TRUE(window.caption.isEmpty());
}

TEST_F(TcpLink, ConnectionRefusedOrBadPort)
{
    // Listening on port 0 lets the system choose a free port. Closing the listener then leaves a
    // port number where nothing answers.
    QTcpServer closed_port;
    ASSERT_TRUE(closed_port.listen(QHostAddress::LocalHost, 0));
    const QString refused = QString::number(closed_port.serverPort());
    closed_port.close();
    client = std::make_unique<QTcpSocket>();
    attach_Winsock1(client.get());
    // The text is no number, 0 cannot be connected to, and 70000 is above 65535; cut to 16 bits it
    // would become 4464. All end with the same message as a refused connection.
    for (const QString& port :
         {refused, QStringLiteral("porta"), QStringLiteral("0"), QStringLiteral("70000")}) {
        window.trace.clear();
        status.panels.clear();
        connetti_TCP(port, "127.0.0.1");
        EXPECT_FALSE(connesso_TCP) << port.toStdString();
        EXPECT_EQ(status.panels.value(2), "Impossibile connetersi") << port.toStdString();
        EXPECT_EQ(window.trace, "Error can't connect to Vormex\r\n") << port.toStdString();
    }
    EXPECT_TRUE(login_units.isEmpty());
}

TEST_F(TcpLink, RefusedWhileAnRs485LinkIsOpen)
{
    client = std::make_unique<QTcpSocket>();
    attach_Winsock1(client.get());
    // Type 0 with the open flag set is how an RS485 link looks to connetti_TCP. It must refuse
    // before it touches the socket or the panels.
    tipo_connessione = 0;
    connessione_aperta = true;
    connetti_TCP(QString::number(peer.port()), "127.0.0.1");
    EXPECT_EQ(window.trace, "Error connection already open by COM\r\n");
    EXPECT_EQ(client->state(), QAbstractSocket::UnconnectedState);
    EXPECT_TRUE(status.panels.isEmpty());
}

// A listener whose backlog is full leaves a new connection half-open.
class FullListener {
public:
    FullListener()
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // On failure the constructor leaves filled_ false, so port() returns 0 and the test stops
        // at its assertion. The address was bound with port 0, so getsockname is needed to learn
        // the port chosen.
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd_, 0) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin_port);
        // This connection is never accepted and takes up the place in the queue. It is a member
        // because it must stay open as long as the listener is in use.
        filler_.connectToHost(QHostAddress::LocalHost, port_);
        filled_ = wait_until([this] { return filler_.state() == QAbstractSocket::ConnectedState; }, 3000);
    }
    ~FullListener() { ::close(fd_); }
    quint16 port() const { return filled_ ? port_ : 0; }

private:
    int fd_ = -1;
    quint16 port_ = 0;
    bool filled_ = false;
    QTcpSocket filler_;
};

TEST_F(TcpLink, HalfOpenAttemptIsOnlyClosedByTheNextCall)
{
    FullListener full;
    ASSERT_NE(full.port(), 0);
    client = std::make_unique<QTcpSocket>();
    attach_Winsock1(client.get());
    // The attempt gives up waiting but leaves the socket connecting, and the next call depends on
    // that state.
    connetti_TCP(QString::number(full.port()), "127.0.0.1");
    EXPECT_EQ(client->state(), QAbstractSocket::ConnectingState);
    EXPECT_EQ(status.panels.value(2), "Impossibile connetersi");
    EXPECT_EQ(window.trace, "Error can't connect to Vormex\r\n");

    // Although this port would answer, the call only ends the pending attempt: no login follows.
    // It takes a third call to connect.
    connetti_TCP(QString::number(peer.port()), "127.0.0.1");
    EXPECT_EQ(client->state(), QAbstractSocket::UnconnectedState);
    EXPECT_EQ(log_texts(), QStringList{"connetti_TCP() Connection closed"});
    EXPECT_TRUE(login_units.isEmpty());

    connetti_TCP(QString::number(peer.port()), "127.0.0.1");
    EXPECT_TRUE(connesso_TCP);
    EXPECT_EQ(client->state(), QAbstractSocket::ConnectedState);
}

TEST_F(TcpLink, UnknownHostShowsTheSocketError)
{
    client = std::make_unique<QTcpSocket>();
    attach_Winsock1(client.get());
    connetti_TCP(QString::number(peer.port()), "");
    ASSERT_EQ(notes.messages.size(), 1);
    EXPECT_FALSE(notes.messages[0].isEmpty());
    EXPECT_FALSE(connesso_TCP);
    // Unlike a refused port, this failure is reported as a message and leaves panel 2 unset.
    EXPECT_FALSE(status.panels.contains(2));
}

// A reply whose data happen to hold a header that fits, with a frame that
// would run past the reply's end, is held back for bytes that may still
// come; when none has come by its time-out, the reply stands and is taken.
// Its values never change: were it dropped, the block would never be read.
TEST_F(TcpLink, AReplyWhoseDataHoldAFittingHeaderIsTakenWhenNothingMoreComes)
{
    open_link();
    // Data bytes 00 00 00 00 00 13 read as a header of length 19, and 01 03 10 behind it announces
    // 3 + 16 = 19 bytes, so it fits. That inner frame would need 25 bytes from its start, but only
    // 16 are left in the reply.
    const QByteArray pdu = hex("01 03 10 00 00 00 00 00 13 01 03 10 11 22 33 44 55 66 77");
    peer.respond = [&](const QByteArray& request) {
        QByteArray own = mbap(pdu);
        own[0] = request[0];
        own[1] = request[1];
        peer.send(own);
    };
    for (int read = 0; read < 3; ++read) {
        // Ticks are needed for each read, because the held reply is taken only when the time-out
        // is reached.
        start_ticking();
        finish(MB_query(1, 3, 0, 8));
        EXPECT_TRUE(TCP_last_query) << "read " << read;
        EXPECT_EQ(buffer_bytes(static_cast<int>(pdu.size())), pdu) << "read " << read;
        EXPECT_EQ(tcp_bytes_pending(), 0) << "read " << read;
    }
}

} // namespace
