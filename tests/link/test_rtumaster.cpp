// The RS485 master over an in-memory line, with Timer3 ticked by hand: CRC,
// frames on the wire, the request ring, completion of answers, the answer
// store per slave, the time-out and the trace.

#include "core/conversions.h"
#include "core/wait.h"
#include "link/rturules.h"
#include "tests/link/rtutestsupport.h"

#include <numeric>

namespace {

using RtuMaster = RtuFixture;

QByteArray bytes_of(const char* text)
{
    return QByteArray(text);
}

std::array<quint8, kRS485AnswerCopyBytes> taken;

QByteArray taken_bytes(int count)
{
    return QByteArray(reinterpret_cast<const char*>(taken.data()), count);
}

// An answer a slave gives to the request frame it heard: an identification,
// the echo of a write, or a read's byte count and that many zero bytes.
QByteArray answer_to(const QByteArray& sent)
{
    const int fc = static_cast<quint8>(sent.at(1));
    QByteArray a = sent.left(2);
    if (fc == 17)
        return crc_frame((a.toHex(' ') + " 06 01 00 01 00 02 00").constData());
    if (fc == 5 || fc == 6)
        return sent.left(8);
    const int count = (static_cast<quint8>(sent.at(4)) << 8) | static_cast<quint8>(sent.at(5));
    const int bytes = fc <= 2 ? (count + 7) / 8 : 2 * count;
    a.append(static_cast<char>(bytes));
    a.append(QByteArray(bytes, '\0'));
    return crc_frame(a.toHex(' ').constData());
}

// Answers whatever goes out until the line is free.
void answer_everything(MemoryLine& line)
{
    while (RS485_occupato)
        line.deliver(answer_to(line.written.last()));
}

// The frames written but the markers.
QList<QByteArray> requests_written(const MemoryLine& line)
{
    QList<QByteArray> out;
    for (const QByteArray& f : line.written)
        if (!MemoryLine::is_marker(f))
            out.append(f);
    return out;
}

TEST(Crc16Modbus, Vectors)
{
    const struct {
        QByteArray data;
        quint16 crc;
    } cases[] = {
        {bytes_of("123456789"), 0x4B37},
        {hex("01 03 00 00 00 0A"), 0xCDC5},
        {hex("01 03 02 00 07"), 0x86F9},
        {hex("01 11"), 0x2CC0},
        {QByteArray(), 0xFFFF},
        // A frame followed by its own CRC sums to zero.
        {hex("01 03 02 00 07 F9 86"), 0x0000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(crc16_modbus(reinterpret_cast<const quint8*>(c.data.constData()), static_cast<int>(c.data.size())),
                  c.crc)
            << c.data.toHex(' ').toStdString();
}

TEST(RtuTrace, LineFormats)
{
    const QByteArray frame = hex("01 03 02 00 07 F9 86");
    const auto* p = reinterpret_cast<const quint8*>(frame.constData());
    EXPECT_EQ(rs485_rx_trace_line(p, 7, 0x86F9), "RX< 0x01 0x03 0x02 0x00 0x07 0x86F9\r\n");
    // CRC bytes 84 0A on the wire: one number, high byte first, no leading zero.
    EXPECT_EQ(rs485_rx_trace_line(p, 7, 0x0A84), "RX< 0x01 0x03 0x02 0x00 0x07 0xA84\r\n");
    EXPECT_EQ(rs485_rx_trace_line(p, 7, 0x0005), "RX< 0x01 0x03 0x02 0x00 0x07 0x05\r\n");
    EXPECT_EQ(rs485_tx_trace_line(p, 3), "TX> 0x01 0x03 0x02\r\n");
}

TEST_F(RtuMaster, RequestFramesOnTheWire)
{
    const struct {
        qint16 slave, fc, address, value;
        const char* frame;
    } cases[] = {
        {1, 3, 0, 10, "01 03 00 00 00 0A C5 CD 00"},
        {1, 5, 13, 1, "01 05 00 0D FF 00"},
        {1, 5, 13, 0, "01 05 00 0D 00 00"},
        {1, 5, 13, -1, "01 05 00 0D FF 00"},
        {1, 6, 100, -2, "01 06 00 64 FF FE"},
        {100, 4, 32767, 125, "64 04 7F FF 00 7D"},
    };
    line.set_open(true);
    for (const auto& c : cases) {
        RS485_put_queue_query(c.slave, c.fc, c.address, c.value);
        ASSERT_EQ(line.written.size(), 1) << c.frame;
        const QByteArray sent = line.written.takeFirst();
        // Eight frame bytes and the one 0x00 behind them.
        ASSERT_EQ(sent.size(), 9) << c.frame;
        EXPECT_TRUE(sent.startsWith(hex(c.frame))) << c.frame;
        EXPECT_EQ(sent.left(8), crc_frame(hex(c.frame).left(6).toHex(' ').constData())) << c.frame;
        EXPECT_EQ(sent.at(8), '\0');
        // Answered, so the slave is in step for the next frame.
        if (c.fc == 5 || c.fc == 6) {
            line.deliver(sent.left(8));
        } else if (c.value < 100) {
            QByteArray a = sent.left(2);
            a.append(static_cast<char>(2 * c.value));
            a.append(QByteArray(2 * c.value, '\0'));
            line.deliver(crc_frame(a.toHex(' ').constData()));
        } else {
            time_out();
        }
        EXPECT_FALSE(RS485_occupato) << c.frame;
    }
    EXPECT_EQ(contatore_query, 6);
    EXPECT_EQ(status.panels.value(5), "Query:6");
}

TEST_F(RtuMaster, TraceOnlyWhileLogEnabled)
{
    line.set_open(true);
    RS485_put_queue_query(1, 4, 0, 1);
    line.deliver(crc_frame("01 04 02 00 07"));
    EXPECT_TRUE(window.trace.isEmpty());

    log_enable_RS485 = 1;
    RS485_put_queue_query(1, 3, 0, 1);
    line.deliver(crc_frame("01 03 02 00 07"));
    EXPECT_EQ(window.trace, "TX> 0x01 0x03 0x00 0x00 0x00 0x01 0x84 0x0A\r\n"
                            "RX< 0x01 0x03 0x02 0x00 0x07 0x86F9\r\n");
}

TEST_F(RtuMaster, QueryCounterStartsAgainAfterTenMillion)
{
    line.set_open(true);
    contatore_query = kQueryCounterLimit + 1;
    RS485_put_queue_query(1, 3, 0, 1);
    EXPECT_EQ(contatore_query, 1);
}

TEST_F(RtuMaster, RingHoldsFortyAndDropsTheRest)
{
    line.set_open(true);
    RS485_put_queue_query(1, 3, 0, 1); // goes out at once
    for (int i = 1; i <= 41; ++i)
        RS485_put_queue_query(1, 3, static_cast<qint16>(i), 1);
    EXPECT_EQ(RS485_query_pendenti, 40);
    // One frame per answer, oldest first, until the ring is empty.
    answer_everything(line);
    const QList<QByteArray> sent = requests_written(line);
    ASSERT_EQ(sent.size(), 41);
    for (int i = 0; i <= 40; ++i)
        EXPECT_EQ(static_cast<quint8>(sent.at(i).at(3)), i) << i;
    EXPECT_EQ(RS485_query_pendenti, 0);
}

TEST_F(RtuMaster, RingIndexesWrapPastTheLastSlot)
{
    line.set_open(true);
    // More than 41 requests over time: each goes out in the order queued.
    for (int i = 0; i < 100; ++i) {
        RS485_put_queue_query(2, 4, static_cast<qint16>(i), 1);
        RS485_put_queue_query(2, 4, static_cast<qint16>(1000 + i), 1);
        answer_everything(line);
    }
    const QList<QByteArray> sent = requests_written(line);
    ASSERT_EQ(sent.size(), 200);
    for (int i = 0; i < 100; ++i) {
        const auto address = [&](int k) {
            return (static_cast<quint8>(sent.at(k).at(2)) << 8) | static_cast<quint8>(sent.at(k).at(3));
        };
        EXPECT_EQ(address(2 * i), i);
        EXPECT_EQ(address(2 * i + 1), 1000 + i);
    }
    EXPECT_LE(RS485_query_wr, kRS485RingLast + 1);
}

TEST_F(RtuMaster, PortClosedConsumesTheRequestWithoutSending)
{
    RS485_put_queue_query(1, 3, 0, 10);
    EXPECT_TRUE(line.written.isEmpty());
    EXPECT_EQ(RS485_query_pendenti, 0);
    EXPECT_FALSE(RS485_occupato);
    EXPECT_FALSE(timer3.enabled());
    EXPECT_EQ(contatore_query, 0);
}

TEST_F(RtuMaster, TimeOutOnTheThirdTick)
{
    line.set_open(true);
    RS485_put_queue_query(1, 3, 0, 1);
    RS485_put_queue_query(2, 3, 0, 1);
    EXPECT_TRUE(timer3.enabled());
    Timer3_Timer();
    Timer3_Timer();
    EXPECT_TRUE(RS485_occupato);
    EXPECT_EQ(line.written.size(), 1);
    Timer3_Timer();
    // The unanswered request is not repeated; the next one goes out.
    EXPECT_EQ(line.written.size(), 2);
    EXPECT_EQ(line.written.last().at(0), 2);
    EXPECT_TRUE(RS485_occupato);
    time_out();
    EXPECT_FALSE(RS485_occupato);
    EXPECT_FALSE(timer3.enabled());
    EXPECT_EQ(RS485_timeout_tick, 0);
}

TEST_F(RtuMaster, AnswerCompletesFilesAndSendsTheNext)
{
    line.set_open(true);
    RS485_put_queue_query(7, 3, 0, 1);
    RS485_put_queue_query(8, 3, 0, 1);
    line.deliver(crc_frame("07 03 02 12 34"));
    EXPECT_FALSE(RS485_risposta_OK); // cleared by the next frame going out
    EXPECT_EQ(line.written.size(), 2);
    EXPECT_EQ(status.panels.value(6), "Cmd:3 Len:7");
    // Timer3 is not stopped by the answer.
    EXPECT_TRUE(timer3.enabled());

    ASSERT_EQ(RS485_get_queue_response(7, taken), 1);
    EXPECT_EQ(taken_bytes(7), crc_frame("07 03 02 12 34"));
    EXPECT_EQ(RS485_get_queue_response(7, taken), 0);
}

TEST_F(RtuMaster, CompletionNeedsFiveBytesAndAMatchingCrc)
{
    line.set_open(true);
    RS485_put_queue_query(1, 3, 0, 1);
    // Four bytes never complete, even with a matching CRC.
    line.deliver(crc_frame("01 05"));
    EXPECT_TRUE(RS485_occupato);
    EXPECT_FALSE(RS485_risposta_OK);
    time_out();

    RS485_put_queue_query(2, 3, 0, 1);
    const QByteArray answer = crc_frame("02 03 02 00 07");
    for (int i = 0; i < answer.size() - 1; ++i) {
        line.deliver(answer.mid(i, 1));
        EXPECT_FALSE(RS485_risposta_OK) << i;
    }
    line.deliver(answer.right(1));
    EXPECT_TRUE(RS485_risposta_OK);
    EXPECT_FALSE(RS485_occupato);
    EXPECT_EQ(RS485_lunghezza_frame, 7);
}

TEST_F(RtuMaster, AnswerWhoseCrcIsZeroCompletes)
{
    line.set_open(true);
    RS485_put_queue_query(1, 3, 0, 1);
    // The CRC of 01 03 02 A1 31 is 0000 (and A1 31 is the CRC of 01 03 02:
    // the frame's first five bytes are no answer of two data bytes).
    line.deliver(hex("01 03 02 A1 31 00 00"));
    EXPECT_TRUE(RS485_risposta_OK);
    EXPECT_EQ(RS485_lunghezza_frame, 7);
}

TEST_F(RtuMaster, BadCrcWaitsForTheTimeOut)
{
    line.set_open(true);
    RS485_put_queue_query(1, 3, 0, 1);
    RS485_put_queue_query(1, 3, 1, 1);
    QByteArray spoiled = crc_frame("01 03 02 00 07");
    spoiled[6] = static_cast<char>(spoiled.at(6) ^ 0x01);
    line.deliver(spoiled);
    EXPECT_FALSE(RS485_risposta_OK);
    EXPECT_EQ(line.written.size(), 1);
    time_out();
    EXPECT_EQ(line.written.size(), 2);
    EXPECT_EQ(RS485_get_queue_response(1, taken), 0);
}

TEST_F(RtuMaster, AnswerIsFiledOnceWhateverFollows)
{
    line.set_open(true);
    log_enable_RS485 = 1;
    RS485_put_queue_query(4, 3, 0, 1);
    line.deliver(crc_frame("04 03 02 00 07"));
    status.panels.remove(6);
    // Later bytes with no new request: dropped, not filed again, not traced.
    line.deliver(hex("00"));
    line.deliver(crc_frame("04 03 02 00 08"));
    EXPECT_EQ(RS485_risposte_num[3], 1);
    EXPECT_FALSE(status.panels.contains(6));
    EXPECT_EQ(window.trace.count("RX<"), 1);
    EXPECT_TRUE(line.input.isEmpty());
    // An answer nobody asked for: the slave's next answers may be shifted,
    // so a marker goes first; the next frame gathers afresh.
    time_out();
    RS485_put_queue_query(4, 3, 0, 1);
    EXPECT_EQ(line.written.last(), crc_frame("04 11") + hex("00"));
    line.deliver(crc_frame("04 11 06 01 00 01 00 02 00"));
    line.deliver(crc_frame("04 03 02 00 09"));
    EXPECT_EQ(RS485_risposte_num[3], 2);
}

// Frames carry no id: after a time-out the slave is out of step. In its next
// request's turn a marker (an identification) goes out; everything the slave
// sends before the marker's answer is dropped and traced, and then the
// request follows, so its answer is its own.
TEST_F(RtuMaster, AfterATimeOutAMarkerGoesFirstAndLateAnswersAreDropped)
{
    line.set_open(true);
    log_enable_RS485 = 1;
    RS485_put_queue_query(9, 3, 0, 1);
    RS485_put_queue_query(9, 3, 1, 1);
    time_out();
    ASSERT_EQ(line.written.size(), 2);
    EXPECT_EQ(line.written.last(), crc_frame("09 11") + hex("00")) << "the request went out before the marker";
    line.deliver(crc_frame("09 03 02 00 01"));
    EXPECT_EQ(RS485_risposte_num[8], 0) << "the late answer was filed";
    EXPECT_TRUE(window.trace.contains(QStringLiteral("Late answer dropped: 0x09 0x03 0x02 0x00 0x01")))
        << window.trace.toStdString();
    EXPECT_EQ(line.written.size(), 2) << "a late answer is no marker's answer";
    // The marker's answer: every late answer has come, the request goes.
    line.deliver(crc_frame("09 11 06 01 00 01 00 02 00"));
    EXPECT_EQ(RS485_risposte_num[8], 0) << "a marker's answer is no client's";
    ASSERT_EQ(line.written.size(), 3);
    EXPECT_EQ(line.written.last().at(3), 1);
    line.deliver(crc_frame("09 03 02 00 02"));
    ASSERT_EQ(RS485_get_queue_response(9, taken), 1);
    EXPECT_EQ(taken[4], 2);
    EXPECT_EQ(RS485_taken_answer_request(9), RS485_queries_taken);
}

// A marker that goes unanswered ends its read's turn as a time-out does:
// the ring goes on, and other slaves are not held up. While the marker wait
// runs, a read whose answer no rule could tell from those the slave owes
// has its turn unsent (no second identification goes out: every
// identification answer is alike). The late answer of the marker, nothing
// asked since, brings the slave back.
TEST_F(RtuMaster, AnUnansweredMarkerIsWaitedForAndItsLateAnswerBringsTheSlaveBack)
{
    line.set_open(true);
    RS485_put_queue_query(9, 3, 0, 1);
    RS485_put_queue_query(9, 3, 1, 1);
    RS485_put_queue_query(2, 3, 0, 1);
    RS485_put_queue_query(9, 3, 2, 1);
    time_out();
    ASSERT_EQ(line.written.size(), 2);
    EXPECT_EQ(line.written.last(), crc_frame("09 11") + hex("00"));
    const quint64 before = RS485_queries_taken;
    time_out();
    EXPECT_EQ(RS485_queries_taken, before + 2) << "the marker's request had its turn, and the next went";
    ASSERT_EQ(line.written.size(), 3);
    EXPECT_EQ(line.written.last(), crc_frame("02 03 00 00 00 01") + hex("00"));
    line.deliver(crc_frame("02 03 02 00 05"));
    EXPECT_EQ(RS485_risposte_num[1], 1);
    EXPECT_EQ(line.written.size(), 3) << "nothing more to slave 9 while the marker's answer may come";
    EXPECT_EQ(RS485_query_pendenti, 0) << "the read had its turn";
    EXPECT_EQ(RS485_unanswered(9), 4);
    // Answers of the first request and of the marker come late, on an idle
    // line, the marker's in two pieces: the slave is in step.
    line.deliver(crc_frame("09 03 02 00 01"));
    const QByteArray marker_answer = crc_frame("09 11 06 01 00 01 00 02 00");
    line.deliver(marker_answer.left(4));
    EXPECT_FALSE(RS485_in_step(9));
    line.deliver(marker_answer.mid(4));
    EXPECT_TRUE(RS485_in_step(9));
    RS485_put_queue_query(9, 3, 2, 1);
    ASSERT_EQ(line.written.size(), 4);
    EXPECT_EQ(line.written.last(), crc_frame("09 03 00 02 00 01") + hex("00"));
    line.deliver(crc_frame("09 03 02 00 03"));
    ASSERT_EQ(RS485_get_queue_response(9, taken), 1);
    EXPECT_EQ(taken[4], 3);
    EXPECT_EQ(RS485_get_queue_response(9, taken), 0);
}

// The marker wait passed without the marker's answer: in the next read's
// turn a probe goes, that read asking two registers where the reads owed
// ask one (only a refusal could be theirs), since another identification's
// answer could be the first one's and the slave may not answer
// identifications at all. The slave then answers everything in order,
// late: its answers and the marker's are dropped, the probe's brings it
// back, and only then the read goes and its own answer is taken.
TEST_F(RtuMaster, TheLateAnswerOfAMarkerGivenUpIsNeverTakenForARead)
{
    line.set_open(true);
    log_enable_RS485 = 1;
    RS485_marker_wait_ms = 0;
    RS485_put_queue_query(9, 3, 0, 1);
    time_out();
    RS485_put_queue_query(9, 3, 1, 1);
    EXPECT_EQ(line.written.last(), crc_frame("09 11") + hex("00"));
    time_out();
    RS485_put_queue_query(9, 3, 2, 1);
    ASSERT_EQ(line.written.size(), 3);
    EXPECT_EQ(line.written.last(), crc_frame("09 03 00 02 00 02") + hex("00")) << "no second identification";
    line.deliver(crc_frame("09 03 02 00 01"));             // the first read's, late
    line.deliver(crc_frame("09 11 06 01 00 01 00 02 00")); // the marker's, late
    EXPECT_EQ(line.written.size(), 3);
    line.deliver(crc_frame("09 03 04 00 02 00 03")); // the probe's
    ASSERT_EQ(line.written.size(), 4);
    EXPECT_EQ(line.written.last(), crc_frame("09 03 00 02 00 01") + hex("00"));
    line.deliver(crc_frame("09 03 02 00 03"));
    ASSERT_EQ(RS485_get_queue_response(9, taken), 1);
    EXPECT_EQ(taken[4], 3);
    EXPECT_EQ(RS485_taken_answer_request(9), RS485_queries_taken);
    EXPECT_EQ(RS485_get_queue_response(9, taken), 0);
    EXPECT_TRUE(window.trace.contains(QStringLiteral("Late answer dropped: 0x09 0x11"))) << window.trace.toStdString();
}

// An identification outside the ring (the scan's, the connection's) may
// take the late answer of an earlier attempt: every answer tells the same
// identity. Its own answer is then still owed, so the slave is not in step;
// a read, whose answer no identification can have, goes all the same, and
// its answer is taken behind the late one.
TEST_F(RtuMaster, AnIdentificationThatTakesAnEarlierAttemptsAnswerLeavesItsOwnOwed)
{
    line.set_open(true);
    RS485_hold_queue(true);
    const auto identify = [] {
        RS485_buffer[0] = 9;
        RS485_buffer[1] = 17;
        RS485_lunghezza_frame = 2;
        RS485_tx_data();
    };
    identify();
    time_out();
    identify();
    line.deliver(crc_frame("09 11 06 01 00 01 00 02 00"));
    EXPECT_TRUE(RS485_risposta_OK) << "the identity is taken";
    EXPECT_FALSE(RS485_in_step(9));
    RS485_hold_queue(false);
    RS485_put_queue_query(9, 3, 0, 1);
    ASSERT_EQ(line.written.size(), 3);
    EXPECT_EQ(line.written.last(), crc_frame("09 03 00 00 00 01") + hex("00"));
    while (RS485_get_queue_response(9, taken) > 0) {
    }
    line.deliver(crc_frame("09 11 06 01 00 01 00 02 00"));
    EXPECT_EQ(RS485_risposte_num[8], 0) << "the second attempt's answer, late, was filed";
    line.deliver(crc_frame("09 03 02 00 07"));
    ASSERT_EQ(RS485_get_queue_response(9, taken), 1);
    EXPECT_EQ(taken[4], 7);
    EXPECT_TRUE(RS485_in_step(9));
}

// A write to a slave whose marker went unanswered still reaches it (the
// value is the user's). The slave answers in order, so its echo, which no
// other request owed can send, shows that the marker's answer is lost or
// has come: the echo is taken, the slave is back in step and its reads go
// at once.
TEST_F(RtuMaster, AWriteStillGoesOutAfterAnUnansweredMarker)
{
    line.set_open(true);
    RS485_put_queue_query(9, 3, 0, 1);
    RS485_put_queue_query(9, 3, 1, 1);
    time_out();
    ASSERT_EQ(line.written.last(), crc_frame("09 11") + hex("00"));
    time_out();
    RS485_put_queue_query(9, 5, 0, 1);
    ASSERT_EQ(line.written.last(), crc_frame("09 05 00 00 FF 00") + hex("00"));
    line.deliver(crc_frame("09 05 00 00 FF 00"));
    ASSERT_EQ(RS485_get_queue_response(9, taken), 1);
    EXPECT_EQ(RS485_taken_answer_request(9), RS485_queries_taken);
    EXPECT_TRUE(RS485_in_step(9));
    RS485_put_queue_query(9, 3, 1, 1);
    EXPECT_EQ(line.written.last(), crc_frame("09 03 00 01 00 01") + hex("00"));
}

// An absent module: every write to it still goes out, each behind at most
// the one marker that tells its echo from an earlier write's, and a slave
// that owes a marker's answer already gets no other; a read of it has its
// turn unsent while the marker wait runs.
TEST_F(RtuMaster, WritesToAnAbsentSlaveGoOutWithoutAMarkerEach)
{
    line.set_open(true);
    RS485_put_queue_query(9, 3, 0, 1);
    time_out();
    for (qint16 reg : {4, 5, 6, 7}) {
        RS485_put_queue_query(9, 6, reg, 17);
        while (RS485_occupato)
            time_out();
    }
    const QList<QByteArray> sent = requests_written(line);
    ASSERT_EQ(sent.size(), 5);
    EXPECT_EQ(sent.last(), crc_frame("09 06 00 07 00 11") + hex("00"));
    EXPECT_EQ(line.written.size() - sent.size(), 1) << "one marker in all";
    const qsizetype written = line.written.size();
    RS485_put_queue_query(9, 3, 0, 1);
    EXPECT_EQ(line.written.size(), written);
    EXPECT_EQ(RS485_query_pendenti, 0);
}

// Two equal writes owed, the first unanswered: their echoes are alike, so
// an echo cannot be told for the second. Nothing is taken, and that is said
// once in the program log and on panel 8 (the link is not called broken);
// once an answer of the slave is taken again, the log says so and the
// panel is cleared.
TEST_F(RtuMaster, AnAnswerThatCannotBeToldIsNotTakenAndThatIsSaid)
{
    line.set_open(true);
    RS485_put_queue_query(9, 6, 4, 17);
    time_out();
    RS485_put_queue_query(9, 6, 4, 17);
    ASSERT_EQ(line.written.last(), crc_frame("09 11") + hex("00"));
    time_out();
    ASSERT_EQ(line.written.last(), crc_frame("09 06 00 04 00 11") + hex("00"));
    line.deliver(crc_frame("09 06 00 04 00 11"));
    EXPECT_FALSE(RS485_occupato) << "the turn ends";
    line.deliver(crc_frame("09 06 00 04 00 11"));
    EXPECT_EQ(RS485_risposte_num[8], 0);
    const QString doubt =
        QStringLiteral("RS485 slave 9: its answers cannot be told from those of the requests it "
                       "still owes; nothing is taken from it until one can be");
    EXPECT_EQ(log_texts(), QStringList{doubt});
    EXPECT_EQ(status.panels.value(8), "RS485 slave 9: answers cannot be told apart, none taken");
    RS485_put_queue_query(9, 4, 0, 1);
    line.deliver(crc_frame("09 04 02 00 07"));
    EXPECT_EQ(RS485_risposte_num[8], 1);
    EXPECT_EQ(log_texts(), (QStringList{doubt, "RS485 slave 9: its answers are told apart again"}));
    EXPECT_TRUE(status.panels.value(8).isEmpty());
    EXPECT_FALSE(log_texts().join(QLatin1Char('\n')).contains("Connection ERR"));
}

// A slave that owes the answers of 64 requests (writes to an absent module
// whose answers may still come): a further write to it is not sent; it
// counts as dropped for its window, and the log and panel 8 say why.
TEST_F(RtuMaster, AWriteToASlaveOwingTooManyAnswersIsNotSent)
{
    line.set_open(true);
    for (qint16 reg = 0; reg < 70; ++reg) {
        RS485_put_queue_query(9, 6, reg, 1);
        while (RS485_occupato)
            time_out();
    }
    const QList<QByteArray> sent = requests_written(line);
    ASSERT_EQ(sent.size(), RtuLineRules::kMostOwed - 1);
    EXPECT_EQ(RS485_take_dropped(9), 70 - sent.size());
    EXPECT_EQ(log_texts().last(), "RS485 slave 9 owes answers to 64 requests: a write to it is not sent");
    EXPECT_EQ(status.panels.value(8), "RS485 slave 9 does not answer: a write to it was not sent");
}

// A late answer of another slave while a request is on the line: dropped,
// and that slave's next turn is a marker's; the line waits on for its own.
// An answer of the slave asked whose shape is another request's (another
// count, another register echoed) is refused: the request ends unanswered
// and the slave is out of step.
TEST_F(RtuMaster, ARefusedFrameLeavesItsSlaveOutOfStep)
{
    line.set_open(true);
    RS485_put_queue_query(1, 3, 0, 1);
    line.deliver(crc_frame("02 03 02 00 07"));
    EXPECT_TRUE(RS485_occupato);
    line.deliver(crc_frame("01 03 04 00 07 00 08"));
    EXPECT_FALSE(RS485_occupato) << "an answer of another count ended nothing";
    EXPECT_EQ(RS485_risposte_num[0], 0);
    RS485_put_queue_query(2, 3, 0, 1);
    EXPECT_EQ(line.written.last(), crc_frame("02 11") + hex("00"));
    line.deliver(crc_frame("02 11 06 01 00 01 00 02 00"));
    EXPECT_EQ(line.written.last(), crc_frame("02 03 00 00 00 01") + hex("00"));
    RS485_put_queue_query(1, 6, 4, 9);
    line.deliver(crc_frame("02 03 02 00 07"));
    EXPECT_EQ(line.written.last(), crc_frame("01 11") + hex("00"));
    line.deliver(crc_frame("01 11 06 01 00 01 00 02 00"));
    EXPECT_EQ(line.written.last(), crc_frame("01 06 00 04 00 09") + hex("00"));
    line.deliver(crc_frame("01 06 00 05 00 09"));
    EXPECT_FALSE(RS485_occupato) << "the echo of another register ended nothing";
    EXPECT_EQ(RS485_risposte_num[0], 0);
    EXPECT_EQ(RS485_risposte_num[1], 1);
}

// The tail of a late answer in front of the answer on the line: the bytes
// before it are dropped and the answer is found.
TEST_F(RtuMaster, AnAnswerBehindStrayBytesIsFound)
{
    line.set_open(true);
    log_enable_RS485 = 1;
    RS485_put_queue_query(1, 3, 0, 2);
    line.deliver(hex("00 07 55") + crc_frame("01 03 04 00 01 00 02"));
    EXPECT_FALSE(RS485_occupato);
    ASSERT_EQ(RS485_get_queue_response(1, taken), 1);
    EXPECT_EQ(taken_bytes(7), hex("01 03 04 00 01 00 02"));
    EXPECT_TRUE(window.trace.contains(QStringLiteral("Bytes dropped: 0x00 0x07 0x55"))) << window.trace.toStdString();
}

TEST_F(RtuMaster, ReceiveBufferIsCappedAndWaitsForTheTimeOut)
{
    line.set_open(true);
    RS485_put_queue_query(1, 3, 0, 1);
    RS485_put_queue_query(2, 3, 0, 1);
    line.deliver(QByteArray(300, '\x55'));
    EXPECT_LE(RS485_lunghezza_frame, kRS485MaxGathered);
    // After the overflow even a good answer is dropped until the time-out.
    line.deliver(crc_frame("01 03 02 00 07"));
    EXPECT_FALSE(RS485_risposta_OK);
    EXPECT_TRUE(RS485_occupato);
    EXPECT_EQ(line.written.size(), 1);
    time_out();
    ASSERT_EQ(line.written.size(), 2);
    line.deliver(crc_frame("02 03 02 00 07"));
    EXPECT_TRUE(RS485_risposta_OK);
    EXPECT_EQ(RS485_get_queue_response(2, taken), 1);
    EXPECT_EQ(RS485_get_queue_response(1, taken), 0);
}

TEST_F(RtuMaster, LongAnswerIsReportedAndNotStored)
{
    line.set_open(true);
    RS485_put_queue_query(3, 3, 0, 125);
    QByteArray answer = hex("03 03 FA");
    answer += QByteArray(250, '\x11'); // 253 bytes with the CRC
    const QByteArray frame = crc_frame(answer.toHex(' ').constData());
    line.deliver(frame);
    EXPECT_TRUE(RS485_risposta_OK);
    EXPECT_EQ(RS485_get_queue_response(3, taken), 0);
    EXPECT_EQ(notes.messages, QStringList{"Buffer overflow RS485_MbusDataLen > RS485_RESPONSE_LEN 255"});
    EXPECT_EQ(log_texts(),
              QStringList{"RS485_put_queue_response():Buffer overflow RS485_MbusDataLen > RS485_RESPONSE_LEN 255"});
}

// An answer from another slave is not the answer to the request on the
// line: dropped, and the line waits on for its own.
TEST_F(RtuMaster, OnlyTheAnswerOfTheSlaveAndFunctionAskedCompletes)
{
    line.set_open(true);
    RS485_put_queue_query(1, 3, 0, 1);
    for (const char* other : {"00 03 02 00 07", "65 03 02 00 07", "02 03 02 00 07"}) {
        line.deliver(crc_frame(other));
        EXPECT_TRUE(RS485_occupato) << other;
    }
    EXPECT_EQ(std::accumulate(RS485_risposte_num.begin(), RS485_risposte_num.end(), 0), 0);
    line.deliver(crc_frame("01 83 02"));
    EXPECT_FALSE(RS485_occupato) << "an exception answer is the answer";
    EXPECT_EQ(RS485_risposte_num[0], 1);
}

// The adapter pulled out with requests waiting: they go with the port, the
// status bar says so, and once a port is open again a new request goes out
// at once and nothing of before follows it.
TEST_F(RtuMaster, APortLostDropsWhatWaitedAndANewPortSendsAgain)
{
    line.set_open(true);
    for (qint16 address : {0, 1, 2})
        RS485_put_queue_query(4, 3, address, 1);
    ASSERT_EQ(line.written.size(), 1);
    line.lose_device();
    EXPECT_EQ(RS485_query_pendenti, 0);
    EXPECT_FALSE(RS485_occupato);
    EXPECT_FALSE(timer3.enabled());
    EXPECT_EQ(status.panels.value(8),
              "RS485 port lost (/dev/ttyUSB0: No such file or directory): 2 requests not sent");
    line.set_open(true);
    RS485_put_queue_query(4, 5, 7, 1);
    ASSERT_EQ(line.written.size(), 2);
    EXPECT_EQ(line.written.last().at(1), 5);
    line.deliver(crc_frame("04 05 00 07 FF 00"));
    time_out();
    EXPECT_EQ(line.written.size(), 2);
}

TEST_F(RtuMaster, StoreKeepsFortyAnswersPerSlave)
{
    line.set_open(true);
    for (int i = 0; i < 41; ++i) {
        RS485_put_queue_query(5, 3, static_cast<qint16>(i), 1);
        if (MemoryLine::is_marker(line.written.last()))
            line.deliver(answer_to(line.written.last()));
        line.deliver(crc_frame(
            QStringLiteral("05 03 02 00 %1").arg(i, 2, 16, QLatin1Char('0')).toLatin1().constData()));
    }
    RS485_put_queue_query(6, 3, 0, 1);
    line.deliver(crc_frame("06 03 02 00 63"));
    EXPECT_EQ(RS485_risposte_num[4], 40);
    // Slave 6 has its own ring.
    ASSERT_EQ(RS485_get_queue_response(6, taken), 1);
    EXPECT_EQ(taken[4], 0x63);
    // Oldest first; the 41st is lost; the count returned is the count before.
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(RS485_get_queue_response(5, taken), 40 - i) << i;
        EXPECT_EQ(taken[4], i) << i;
    }
    EXPECT_EQ(RS485_get_queue_response(5, taken), 0);
}

TEST_F(RtuMaster, TakingAnswersOutsideTheIdsOrFromAnEmptyStore)
{
    taken.fill(0xAB);
    for (int slave : {0, 101, -1, 1, 100})
        EXPECT_EQ(RS485_get_queue_response(slave, taken), 0) << slave;
    EXPECT_EQ(taken[0], 0xAB);
}

TEST_F(RtuMaster, StoredSlotHoldsTheAnswerAndTheByteAfterIt)
{
    line.set_open(true);
    const QByteArray longer = crc_frame("01 03 04 0A 0B 0C 0D");
    RS485_put_queue_query(1, 3, 0, 2);
    line.deliver(longer);
    time_out();
    RS485_put_queue_query(1, 3, 0, 1);
    line.deliver(crc_frame("01 03 02 01 02"));
    ASSERT_EQ(RS485_get_queue_response(1, taken), 2);
    EXPECT_EQ(taken_bytes(9), longer);
    ASSERT_EQ(RS485_get_queue_response(1, taken), 1);
    // The shorter answer and the buffer byte behind it: what the request
    // built there (its CRC high byte); the slot keeps no length.
    EXPECT_EQ(taken_bytes(8), crc_frame("01 03 02 01 02") + line.written.last().mid(7, 1));
    EXPECT_EQ(taken[8], 0);
}

TEST_F(RtuMaster, InputWaitingBeforeAFrameIsThrownAway)
{
    line.set_open(true);
    line.input = hex("01 03 02");
    RS485_put_queue_query(1, 3, 0, 1);
    EXPECT_TRUE(line.input.isEmpty());
    line.deliver(crc_frame("01 03 02 00 07"));
    EXPECT_TRUE(RS485_risposta_OK);
    EXPECT_EQ(RS485_lunghezza_frame, 7);
}

TEST_F(RtuMaster, SendEventSwitchesRequestToSendOff)
{
    line.set_open(true);
    line.send_event();
    EXPECT_EQ(line.rts, QList<bool>{false});
}

TEST_F(RtuMaster, ClearingEmptiesTheRingAndTheStore)
{
    line.set_open(true);
    RS485_put_queue_query(1, 3, 0, 1);
    line.deliver(crc_frame("01 03 02 00 07"));
    RS485_put_queue_query(2, 3, 0, 1);
    RS485_put_queue_query(2, 3, 1, 1);
    RS485_put_queue_query(2, 3, 2, 1);
    RS485_clear_queues();
    EXPECT_EQ(RS485_get_queue_response(1, taken), 0);
    EXPECT_EQ(RS485_query_pendenti, 0);
    EXPECT_FALSE(RS485_occupato);
    EXPECT_FALSE(timer3.enabled());
    // Nothing queued before the clearing reaches the line afterwards.
    const qsizetype sent = line.written.size();
    time_out();
    EXPECT_EQ(line.written.size(), sent);
    RS485_put_queue_query(3, 3, 0, 1);
    EXPECT_EQ(line.written.size(), sent + 1);
}

TEST_F(RtuMaster, Timer4EndsTheMBusWaitOnTheSixthTick)
{
    timer4.set_enabled(true);
    MBus_attesa = true;
    for (int i = 1; i <= 5; ++i) {
        Timer4_Timer();
        EXPECT_EQ(MBus_rx[1], i);
    }
    EXPECT_TRUE(MBus_attesa);
    Timer4_Timer();
    EXPECT_FALSE(MBus_attesa);
    EXPECT_EQ(MBus_rx[1], 0);
    EXPECT_FALSE(timer4.enabled());
}

// However quick the ticks, the wait lasts until the answer's time on the line
// is over; the first tick after it ends the wait.
TEST_F(RtuMaster, Timer4KeepsTheMBusWaitWhileTheAnswerCanStillArrive)
{
    timer4.set_enabled(true);
    MBus_attesa = true;
    MBus_line_deadline = QDeadlineTimer(QDeadlineTimer::Forever);
    for (int i = 1; i <= 40; ++i)
        Timer4_Timer();
    EXPECT_TRUE(MBus_attesa);
    EXPECT_TRUE(timer4.enabled());
    MBus_line_deadline = QDeadlineTimer(0);
    Timer4_Timer();
    EXPECT_FALSE(MBus_attesa);
    EXPECT_EQ(MBus_rx[1], 0);
    EXPECT_FALSE(timer4.enabled());
}

} // namespace
