#include "link/richieste.h"
#include "link/tcplink.h"

#include "tests/link/linktestsupport.h"
#include "tests/support/tasks.h"

#include <QStringList>

#include <utility>

namespace {

using RequestTable = LinkFixture;

TEST_F(RequestTable, SetRowLeavesTheUnservedColumns)
{
    for (auto& row : richieste_query)
        row.fill(7);
    set_richieste_riga(3, 0);
    for (int column = 0; column < kRichiesteColumns; ++column)
        EXPECT_EQ(richieste_query[3][column], column <= 22 ? 0 : 7) << column;
    for (int row : {2, 4, 23})
        for (int column = 0; column < kRichiesteColumns; ++column)
            EXPECT_EQ(richieste_query[row][column], 7) << row << "," << column;
    set_richieste_riga(24, 0); // no such row
    set_richieste_riga(-1, 0);
}

using WriteQueue = LinkFixture;

TEST_F(WriteQueue, KeepsThirtyAndWrapsAround)
{
    for (int i = 1; i <= 31; ++i)
        accoda_comando(6, 1000 + i, i);
    EXPECT_EQ(coda_pendenti, 30);
    EXPECT_EQ(coda_scrivi, 30);
    EXPECT_EQ(coda_comandi[29].indirizzo, 1030);
    EXPECT_EQ(coda_comandi[30].indirizzo, 0); // the 31st was dropped

    finish(invia_coda_comandi()); // no link: nothing goes out, the queue empties all the same
    EXPECT_EQ(coda_pendenti, 0);
    EXPECT_EQ(coda_leggi, 30);

    accoda_comando(5, 13, 1);
    accoda_comando(6, 7100, -1);
    EXPECT_EQ(coda_comandi[30].indirizzo, 13);
    EXPECT_EQ(coda_comandi[0].indirizzo, 7100);
    EXPECT_EQ(coda_comandi[0].valore, -1);
    EXPECT_EQ(coda_scrivi, 1);
    EXPECT_EQ(coda_pendenti, 2);
}

TEST_F(WriteQueue, CommandQueuedDuringAWaitGoesOutInTheSameRun)
{
    open_link();
    // The peer answers every write with its echo; the first one makes a
    // window queue another write while the link waits.
    peer.respond = [this](const QByteArray& request) {
        if (peer.requests.size() == 1)
            accoda_comando(6, 900, 9);
        peer.send(request.mid(0, 12));
    };
    accoda_comando(6, 7100, 772);
    accoda_comando(5, 13, 1);
    finish(invia_coda_comandi());
    ASSERT_EQ(peer.requests.size(), 3);
    EXPECT_EQ(peer.requests[0].mid(6, 6), hex("01 06 1B BC 03 04"));
    EXPECT_EQ(peer.requests[1].mid(6, 6), hex("01 05 00 0D FF 00"));
    EXPECT_EQ(peer.requests[2].mid(6, 6), hex("01 06 03 84 00 09"));
    EXPECT_EQ(coda_pendenti, 0);
    EXPECT_EQ(contatore_query, 3);
}

// A controller without ids answers the first read of register 1108 late,
// behind the next request; every other request at once. A value typed into
// one byte of the register afterwards is written with the register's other
// byte as the controller holds it, not refused.
TEST_F(WriteQueue, AOneByteWriteAfterALateReadOfItsRegisterIsWrittenOnALineWithoutIds)
{
    open_link();
    peer.echo_ids = false;
    start_ticking();
    QByteArray held_back;
    peer.respond = [&](const QByteArray& request) {
        const QByteArray pdu = request.mid(6, 6);
        QByteArray reply;
        switch (pdu.at(1)) {
        case 3:
            reply = hex("01 03 02 12 34");
            break;
        case 6:
            reply = pdu;
            break;
        case 4: // a read of input registers: zeros
            reply = hex("01 04") + QByteArray(1, static_cast<char>(2 * pdu.at(5))) + QByteArray(2 * pdu.at(5), '\0');
            break;
        default:
            reply = hex("01") + QByteArray(1, static_cast<char>(pdu.at(1) | 0x80)) + hex("01");
        }
        if (peer.requests.size() == 1) {
            held_back = mbap(reply);
            return;
        }
        peer.send(std::exchange(held_back, {}) + mbap(reply));
    };
    finish(MB_query(1, 3, 1108, 1));
    ASSERT_FALSE(TCP_last_query);
    QStringList refusals;
    byte_write_refused = [&refusals](const QString& why) { refusals << why; };
    accoda_byte(1108, 0, 21);
    accoda_byte(1108, 1, 0x56);
    finish(invia_coda_comandi());
    byte_write_refused = nullptr;
    EXPECT_TRUE(refusals.isEmpty()) << refusals.join(QLatin1Char('\n')).toStdString();
    QList<QByteArray> writes;
    for (const QByteArray& request : peer.requests)
        if (request.at(7) == 6)
            writes << request.mid(6, 6);
    EXPECT_EQ(writes, (QList<QByteArray>{hex("01 06 04 54 12 15"), hex("01 06 04 54 56 34")}));
}

TEST(IpToRegisters, Cases)
{
    const struct {
        const char* text;
        bool ok;
        qint16 first, second;
    } cases[] = {
        {"1.2.3.4", true, 772, 258},
        {"192.168.1.10", true, 266, -16216}, // 192*256+168 as a signed 16-bit value
        {"0.0.0.0", true, 0, 0},
        {"255.255.255.255", true, -1, -1},
        {"10.0.0", false, 0, 0},
        {"10.0.0.300", false, 0, 0},
        {"10.0.0.256", false, 0, 0},
        {"10.0.0.99999999999999999999", false, 0, 0},
        {"10.0.-1.1", false, 0, 0},
        {"010.0.0.1", true, 1, 2560},
        // Anything but four dotted numbers 0 to 255 is no address.
        {"....", false, 0, 0},
        {"1..2.3", false, 0, 0},
        {"1.2.3.4.5", false, 0, 0},
        {"1.2.3", false, 0, 0},
        {"1.2.3.x", false, 0, 0},
        {"1.2.256", false, 0, 0},
        {"10.0.0.1.", false, 0, 0},
        {".10.0.0.1", false, 0, 0},
        {"10.0.0.1.77", false, 0, 0},
        {"10..0.1", false, 0, 0},
        {" 10. 0.0x.1y", false, 0, 0},
        {" 10.0.0.1", false, 0, 0},
        {"10.0.0.1 ", false, 0, 0},
        {"+10.0.0.1", false, 0, 0},
        {"10.0.0.1e0", false, 0, 0},
        {"0010.0.0.1", false, 0, 0},
        {"a.b.c.d", false, 0, 0},
        {"", false, 0, 0},
        {"1.2.3.4.5.6", false, 0, 0},
    };
    for (const auto& c : cases) {
        qint16 first = 123;
        qint16 second = 456;
        EXPECT_EQ(ip_to_registers(QString::fromLatin1(c.text), first, second), c.ok) << c.text;
        EXPECT_EQ(first, c.ok ? c.first : 123) << c.text;
        EXPECT_EQ(second, c.ok ? c.second : 456) << c.text;
    }
}

} // namespace
