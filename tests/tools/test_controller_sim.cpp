// The controller simulator as the program and a person meet it: started as a
// process, reached over loopback by mbpoll and by a raw socket that sends
// every request followed by one 0x00, as the program does.

#include "core/wait.h"
#include "tests/support/controllersim.h"
#include "tests/support/testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int kDeadlineMs = 5000;

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// Modbus TCP frame: transaction 0, protocol 0, length, then the PDU from the
// unit id on.
QByteArray frame(const QByteArray& pdu)
{
    return bytes({0, 0, 0, 0, static_cast<int>(pdu.size() >> 8), static_cast<int>(pdu.size() & 0xFF)}) + pdu;
}

// A request as the program sends it: six PDU bytes and the trailing 0x00.
QByteArray request(int fc, int address, int value)
{
    return frame(bytes({1, fc, address >> 8, address & 0xFF, (value >> 8) & 0xFF, value & 0xFF})) + bytes({0});
}

QByteArray login_request(const std::array<int, 4>& passwords = {0, 0, 0, 0})
{
    QByteArray pdu = bytes({1, 17});
    for (int word : passwords)
        pdu += bytes({(word >> 8) & 0xFF, word & 0xFF});
    return frame(pdu) + bytes({0});
}

using Simulator = ControllerSimProcess;

class Client {
public:
    bool connect_to(quint16 port)
    {
        socket_.connectToHost(QStringLiteral("127.0.0.1"), port);
        return wait_until([&] { return socket_.state() == QAbstractSocket::ConnectedState; }, kDeadlineMs);
    }

    void send(const QByteArray& data)
    {
        socket_.write(data);
        socket_.flush();
    }

    // Waits for exactly n more bytes; returns what came (fewer on a time-out).
    QByteArray receive(qsizetype n)
    {
        wait_until([&] {
            received_ += socket_.readAll();
            return received_.size() >= n;
        }, kDeadlineMs);
        const QByteArray out = received_.left(n);
        received_.remove(0, out.size());
        return out;
    }

    // One whole Modbus TCP reply, taken by its length field.
    QByteArray reply()
    {
        const QByteArray header = receive(6);
        if (header.size() < 6)
            return header;
        const int length = (static_cast<uint8_t>(header[4]) << 8) | static_cast<uint8_t>(header[5]);
        return header + receive(length);
    }

    QByteArray exchange(const QByteArray& data)
    {
        send(data);
        return reply();
    }

    QTcpSocket& socket() { return socket_; }

private:
    QTcpSocket socket_;
    QByteArray received_;
};

class ControllerSim : public ::testing::Test {
protected:
    // Starts the simulator and connects the raw client.
    void start(const QString& seed, const QStringList& arguments = {})
    {
        port = sim.start(seed, arguments);
        ASSERT_NE(port, 0) << sim.process().readAllStandardError().toStdString();
        ASSERT_TRUE(client.connect_to(port));
    }

    Simulator sim;
    Client client;
    quint16 port = 0;
};

// --- real Modbus TCP: mbpoll ------------------------------------------------

TEST_F(ControllerSim, MbpollReadsAndWritesSeededTables)
{
    const QString mbpoll = QStandardPaths::findExecutable(QStringLiteral("mbpoll"));
    if (mbpoll.isEmpty())
        GTEST_SKIP() << "mbpoll is not installed";
    start(QStringLiteral("hr 100 = 5 6 -7\nir 20 = 300 301\ncoil 13 = 1 0 1\n"));

    struct Case {
        QStringList arguments;   // mbpoll's references are 1-based
        QStringList expected;
    };
    const QList<Case> cases{
        {{"-t", "4", "-r", "101", "-c", "3"}, {"[101]: \t5", "[102]: \t6", "[103]: \t65529 (-7)"}},
        {{"-t", "3", "-r", "21", "-c", "2"}, {"[21]: \t300", "[22]: \t301"}},
        {{"-t", "0", "-r", "14", "-c", "3"}, {"[14]: \t1", "[15]: \t0", "[16]: \t1"}},
    };
    const QStringList common{"-m", "tcp", "-a", "1", "-1", "-p", QString::number(port), "127.0.0.1"};
    for (const Case& c : cases) {
        QProcess poll;
        poll.start(mbpoll, c.arguments + common);
        ASSERT_TRUE(poll.waitForFinished(kDeadlineMs));
        EXPECT_EQ(poll.exitCode(), 0) << c.arguments.join(' ').toStdString();
        const QStringList out = QString::fromUtf8(poll.readAllStandardOutput()).split('\n');
        for (const QString& line : c.expected)
            EXPECT_TRUE(out.contains(line)) << line.toStdString() << " in " << out.join('|').toStdString();
    }

    // A single-register write from mbpoll is a code 6 the simulator records.
    QProcess write;
    write.start(mbpoll, QStringList{"-t", "4", "-r", "601"} + common + QStringList{"1234"});
    ASSERT_TRUE(write.waitForFinished(kDeadlineMs));
    EXPECT_EQ(write.exitCode(), 0);
    EXPECT_TRUE(sim.wait_line(QStringLiteral("WRITE fc=6 addr=600 value=1234")));
}

// --- log-in, function code 17 ---------------------------------------------

struct LoginCase {
    const char* name;
    const char* seed;
    QByteArray reply;   // from the unit id on
};

void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.name; }

class LoginReply : public ControllerSim, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LoginReply, LaidOutFromTheSeed)
{
    start(QString::fromLatin1(GetParam().seed));
    const QByteArray reply = client.exchange(login_request());
    EXPECT_EQ(reply, frame(GetParam().reply));
    EXPECT_TRUE(sim.wait_line(QStringLiteral("LOGIN 1 passwords=ok")));
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, LoginReply,
    ::testing::Values(
        LoginCase{"full", "login firmware=2.74 protocol=1.5.3 type=15 serial=0A00FF10023C maker=8 model=3\n"
                          "login recipes=5 rtc=31 events=0x8000 datalog=100 ain=12 aout=2 features=0x21\n"
                          "login rs485=3 valves=2 devregs=5\n",
                  bytes({1, 17, 25, 2, 74, 1, 5, 3, 0x0A, 0x00, 0xFF, 0x10, 0x02, 0x3C, 8, 3, 2, 5, 31,
                         0x80, 0x00, 100, 12, 2, 0x21, 3, 2, 5})},
        LoginCase{"protocol_152_second_generation", "login firmware=2.7 protocol=1.5.2 type=14 events=300 features=0\n",
                  bytes({1, 17, 25, 2, 7, 1, 5, 2, 0x00, 0x11, 0x22, 0x33, 0x44, 0xAA, 1, 1, 1, 5, 31,
                         0x01, 0x2C, 100, 12, 2, 0, 0, 0, 0})},
        LoginCase{"raw_board_byte", "login board=3 features=0x3F\n",
                  bytes({1, 17, 25, 2, 74, 1, 5, 3, 0x00, 0x11, 0x22, 0x33, 0x44, 0xAA, 1, 1, 3, 5, 31,
                         0x01, 0xF4, 100, 12, 2, 0x3F, 0, 0, 0})},
        LoginCase{"short_data", "login datalen=24\n",
                  bytes({1, 17, 24, 2, 74, 1, 5, 3, 0x00, 0x11, 0x22, 0x33, 0x44, 0xAA, 1, 1, 2, 5, 31,
                         0x01, 0xF4, 100, 12, 2, 0x01, 0, 0})}),
    [](const ::testing::TestParamInfo<LoginCase>& p) { return std::string(p.param.name); });

TEST_F(ControllerSim, LoginChecksTheFourPasswordsAndAnswersAnyway)
{
    start(QStringLiteral("login ro=12 rw=ABCD uro=8000 urw=1\n"));
    const QByteArray good = client.exchange(login_request({0x0012, 0xABCD, 0x8000, 0x0001}));
    ASSERT_EQ(good.size(), 34);
    EXPECT_TRUE(sim.wait_line(QStringLiteral("LOGIN 1 passwords=ok")));

    // The controller's answer to a wrong password is not known: the same
    // reply, and the record names the words that differed (never their values).
    EXPECT_EQ(client.exchange(login_request({0x0012, 0x00AB, 0x8000, 0x0000})), good);
    EXPECT_TRUE(sim.wait_line(QStringLiteral("LOGIN 2 passwords=wrong:RW,URW")));
    for (const QString& line : sim.lines())
        EXPECT_FALSE(line.contains(QStringLiteral("ABCD"), Qt::CaseInsensitive)) << line.toStdString();
}

TEST_F(ControllerSim, SilentLoginsDropTheFirstK)
{
    start(QStringLiteral("hr 0 = 42\n"), {QStringLiteral("--silent-logins"), QStringLiteral("2")});
    const QByteArray read_reply = frame(bytes({1, 3, 2, 0, 42}));
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // Answers keep their order, so a read answered next proves the
        // log-in before it got nothing.
        client.send(login_request());
        EXPECT_EQ(client.exchange(request(3, 0, 1)), read_reply) << attempt;
        EXPECT_TRUE(sim.wait_line(QStringLiteral("LOGIN %1 silent").arg(attempt)));
    }
    EXPECT_EQ(client.exchange(login_request()).size(), 34);
    EXPECT_TRUE(sim.wait_line(QStringLiteral("LOGIN 3 passwords=ok")));
}

// --- reads, writes, exceptions --------------------------------------------

TEST_F(ControllerSim, ReadsEveryTableWithTheTrailingZeroByte)
{
    start(QStringLiteral("hr 600 = 1 -32000 0x1234\nir 100 = 7 8\ncoil 0 = 1\ncoil 31 = 1\n"
                         "di 3 = 1\nflag 0 = 1\nflag 19 = 1\n"));
    struct Case {
        QByteArray request;
        QByteArray reply;
    };
    const QList<Case> cases{
        {request(3, 600, 3), bytes({1, 3, 6, 0, 1, 0x83, 0x00, 0x12, 0x34})},
        {request(4, 100, 2), bytes({1, 4, 4, 0, 7, 0, 8})},
        {request(1, 0, 32), bytes({1, 1, 4, 0x01, 0x00, 0x00, 0x80})},
        {request(2, 0, 32), bytes({1, 2, 4, 0x08, 0x00, 0x00, 0x00})},
        // Emergency flags with the controller's code 8: bit k is flag k.
        {request(8, 0, 32), bytes({1, 8, 4, 0x01, 0x00, 0x08, 0x00})},
        // Outside the seed without --strict: zeros.
        {request(3, 5000, 2), bytes({1, 3, 4, 0, 0, 0, 0})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(client.exchange(c.request), frame(c.reply)) << c.request.toHex(' ').toStdString();

    // Two requests in one segment, each with its 0x00, and a request cut in
    // two pieces: each is answered once.
    client.send(request(4, 100, 1) + request(4, 101, 1));
    EXPECT_EQ(client.reply(), frame(bytes({1, 4, 2, 0, 7})));
    EXPECT_EQ(client.reply(), frame(bytes({1, 4, 2, 0, 8})));
    const QByteArray cut = request(3, 601, 1);
    client.send(cut.left(4));
    process_pending_events();
    EXPECT_EQ(client.exchange(cut.mid(4)), frame(bytes({1, 3, 2, 0x83, 0x00})));
}

TEST_F(ControllerSim, WritesAreEchoedStoredAndRecorded)
{
    Simulator& s = sim;
    start(QStringLiteral("hr 600 = 0\ncoil 13 = 0\n"), {QStringLiteral("--log"), s.path(QStringLiteral("writes.log"))});

    const QByteArray write_register = request(6, 600, 0xFFFF);
    EXPECT_EQ(client.exchange(write_register), write_register.chopped(1));
    EXPECT_TRUE(sim.wait_line(QStringLiteral("WRITE fc=6 addr=600 value=-1")));
    EXPECT_EQ(client.exchange(request(3, 600, 1)), frame(bytes({1, 3, 2, 0xFF, 0xFF})));

    const QByteArray write_coil = request(5, 13, 0xFF00);
    EXPECT_EQ(client.exchange(write_coil), write_coil.chopped(1));
    EXPECT_TRUE(sim.wait_line(QStringLiteral("WRITE fc=5 addr=13 value=1")));
    EXPECT_EQ(client.exchange(request(1, 8, 8)), frame(bytes({1, 1, 1, 0x20})));

    QFile log(s.path(QStringLiteral("writes.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), QByteArray("WRITE fc=6 addr=600 value=-1\nWRITE fc=5 addr=13 value=1\n"));
}

TEST_F(ControllerSim, ExceptionReplies)
{
    start(QStringLiteral("hr 600 * 10 = 0\ncoil 0 * 32 = 0\n"), {QStringLiteral("--strict")});
    struct Case {
        QByteArray request;
        QByteArray reply;
    };
    const QList<Case> cases{
        {request(3, 600, 10), bytes({1, 3, 20}) + QByteArray(20, '\0')},
        {request(3, 605, 10), bytes({1, 0x83, 2})},     // runs past the seed
        {request(4, 0, 1), bytes({1, 0x84, 2})},        // table not seeded at all
        {request(6, 610, 1), bytes({1, 0x86, 2})},
        {request(5, 32, 0xFF00), bytes({1, 0x85, 2})},
        {request(5, 3, 0x1234), bytes({1, 0x85, 3})},   // coil value neither FF00 nor 0000
        {request(3, 600, 0), bytes({1, 0x83, 3})},
        {request(16, 600, 1), bytes({1, 0x90, 1})},     // unknown function code
        {request(9, 0, 0), bytes({1, 0x89, 3})},        // a log read of no register
    };
    for (const Case& c : cases)
        EXPECT_EQ(client.exchange(c.request), frame(c.reply)) << c.request.toHex(' ').toStdString();
    // Refused writes leave no record.
    EXPECT_FALSE(sim.lines().join('\n').contains(QStringLiteral("WRITE")));
}

TEST_F(ControllerSim, RefusedWritesKeepTheValueAndAreRecordedAsRefused)
{
    start(QStringLiteral("hr 604 = 35 55\ncoil 6 = 0\n"),
          {QStringLiteral("--refuse-write"), QStringLiteral("604"), QStringLiteral("--refuse-coil"),
           QStringLiteral("6")});
    EXPECT_EQ(client.exchange(request(6, 604, 45)), frame(bytes({1, 0x86, 4})));
    EXPECT_TRUE(sim.wait_line(QStringLiteral("REFUSED fc=6 addr=604 value=45")));
    EXPECT_EQ(client.exchange(request(3, 604, 1)), frame(bytes({1, 3, 2, 0, 35})));
    EXPECT_EQ(client.exchange(request(5, 6, 0xFF00)), frame(bytes({1, 0x85, 4})));
    EXPECT_TRUE(sim.wait_line(QStringLiteral("REFUSED fc=5 addr=6 value=1")));
    EXPECT_EQ(client.exchange(request(1, 6, 1)), frame(bytes({1, 1, 1, 0})));

    const QByteArray other = request(6, 605, 56);
    EXPECT_EQ(client.exchange(other), other.chopped(1)) << "other addresses are written";
    EXPECT_TRUE(sim.wait_line(QStringLiteral("WRITE fc=6 addr=605 value=56")));
    EXPECT_EQ(sim.writes(), QStringList{"WRITE fc=6 addr=605 value=56"});
}

TEST_F(ControllerSim, RefuseKnobsTakeAddressesOnly)
{
    for (const char* bad : {"x", "-1", "65536"}) {
        Simulator s;
        EXPECT_EQ(s.start(QString(), {QStringLiteral("--refuse-write"), QLatin1String(bad)}), 0) << bad;
    }
}

TEST_F(ControllerSim, BadCountLiesByOneInReadReplies)
{
    start(QStringLiteral("hr 0 = 9\n"), {QStringLiteral("--bad-count")});
    EXPECT_EQ(client.exchange(request(3, 0, 1)), frame(bytes({1, 3, 3, 0, 9})));
    const QByteArray login = client.exchange(login_request());
    ASSERT_EQ(login.size(), 34);
    EXPECT_EQ(login[5], 28);   // header length: the 28 bytes that came
    EXPECT_EQ(login[8], 26);   // byte count: one more than the 25 data bytes
    // Echoes carry no byte count and stay whole.
    const QByteArray write = request(6, 0, 3);
    EXPECT_EQ(client.exchange(write), write.chopped(1));
}

// --- M-Bus meter records, function code 12 -------------------------------

TEST_F(ControllerSim, MeterRecordsOfTheirSeededBytes)
{
    start(QStringLiteral("meter 3 = 1 2 3\nmeter 3 179 = 7 8 9\nmeter 39 = 0xFF\n"));
    QByteArray record(182, '\0');
    record.replace(0, 3, bytes({1, 2, 3}));
    record.replace(179, 3, bytes({7, 8, 9}));
    EXPECT_EQ(client.exchange(request(12, 3, 1)), frame(bytes({1, 12, 182}) + record));
    // Not seeded, without --strict: a record of zeros.
    EXPECT_EQ(client.exchange(request(12, 0, 1)), frame(bytes({1, 12, 182}) + QByteArray(182, '\0')));
    EXPECT_EQ(client.exchange(request(12, 39, 1)).mid(9, 2), bytes({0xFF, 0}));
    EXPECT_EQ(client.exchange(request(12, 40, 1)), frame(bytes({1, 0x8C, 2})));
    EXPECT_EQ(client.exchange(request(12, 3, 2)), frame(bytes({1, 0x8C, 3})));
}

TEST_F(ControllerSim, StrictMeterReadsOnlySeededMeters)
{
    start(QStringLiteral("meter 1 = 5\n"), {QStringLiteral("--strict")});
    EXPECT_EQ(client.exchange(request(12, 1, 1)).size(), 6 + 3 + 182);
    EXPECT_EQ(client.exchange(request(12, 2, 1)), frame(bytes({1, 0x8C, 2})));
}

// --- request log ------------------------------------------------------------

TEST_F(ControllerSim, LogReadsRecordsEveryReadAsAsked)
{
    Simulator& s = sim;
    start(QStringLiteral("hr 8000 * 8 = 0\n"),
          {QStringLiteral("--strict"), QStringLiteral("--log-reads"), QStringLiteral("--log"),
           s.path(QStringLiteral("requests.log"))});
    client.exchange(request(3, 8000, 8));
    client.exchange(request(3, 8004, 8)); // refused, recorded all the same
    client.exchange(request(12, 7, 1));
    client.exchange(request(6, 8000, 1));
    client.exchange(request(1, 0, 32));
    // A read refused (outside the seed here) is recorded as refused too.
    const QStringList expected{"READ fc=3 addr=8000 count=8",  "READ fc=3 addr=8004 count=8",
                               "REFUSED fc=3 addr=8004 count=8", "READ fc=12 addr=7 count=1",
                               "REFUSED fc=12 addr=7 count=1", "WRITE fc=6 addr=8000 value=1",
                               "READ fc=1 addr=0 count=32",    "REFUSED fc=1 addr=0 count=32"};
    ASSERT_TRUE(sim.wait_line(QStringLiteral("READ fc=1 ")));
    EXPECT_EQ(sim.lines().mid(1), expected);
    QFile log(s.path(QStringLiteral("requests.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()), expected.join('\n') + '\n');
}

TEST_F(ControllerSim, ReadsAreNotRecordedWithoutTheKnob)
{
    start(QStringLiteral("hr 0 = 1\n"));
    client.exchange(request(3, 0, 1));
    client.exchange(request(6, 0, 2));
    ASSERT_TRUE(sim.wait_line(QStringLiteral("WRITE ")));
    EXPECT_FALSE(sim.lines().join('\n').contains(QStringLiteral("READ")));
}

// --- delivery knobs ---------------------------------------------------------

struct DeliveryCase {
    const char* name;
    QStringList arguments;
    int min_elapsed_ms;
    bool split;
};

void PrintTo(const DeliveryCase& c, std::ostream* os) { *os << c.name; }

class Delivery : public ControllerSim, public ::testing::WithParamInterface<DeliveryCase> {};

TEST_P(Delivery, SameBytesAsPlainReplies)
{
    const QString seed = QStringLiteral("login serial=0A00FF10023C features=0x21\nhr 100 = 1 2 3 4 5\n");
    Simulator plain;
    Client plain_client;
    ASSERT_TRUE(plain_client.connect_to(plain.start(seed)));
    start(seed, GetParam().arguments);

    for (const QByteArray& req : {login_request(), request(3, 100, 5), request(6, 100, 9)}) {
        const QByteArray expected = plain_client.exchange(req);
        QElapsedTimer elapsed;
        elapsed.start();
        client.send(req);
        // The pause before (or inside) the reply shows in the time it takes;
        // where the pieces meet is not checked, as a loaded machine may
        // deliver both at once.
        const QByteArray got = client.reply();
        // Qt's ordinary timers may fire up to 5 % early.
        EXPECT_GE(elapsed.elapsed(), GetParam().min_elapsed_ms * 95 / 100);
        EXPECT_EQ(got, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Knobs, Delivery,
    ::testing::Values(DeliveryCase{"delay", {"--delay-ms", "150"}, 150, false},
                      DeliveryCase{"split", {"--split", "--split-pause-ms", "300"}, 300, true},
                      DeliveryCase{"delay_and_split", {"--delay-ms", "100", "--split", "--split-pause-ms", "300"}, 400, true}),
    [](const ::testing::TestParamInfo<DeliveryCase>& p) { return std::string(p.param.name); });

// --- seed file --------------------------------------------------------------

TEST(ControllerSimSeed, SampleSeedLoads)
{
    Simulator sim;
    Client client;
    QFile sample(QStringLiteral(SAMPLE_SEED));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const quint16 port = sim.start(QString::fromUtf8(sample.readAll()), {QStringLiteral("--strict")});
    ASSERT_NE(port, 0);
    ASSERT_TRUE(client.connect_to(port));
    const QByteArray login = client.exchange(login_request());
    ASSERT_EQ(login.size(), 34);
    EXPECT_EQ(login.mid(9, 5), bytes({2, 74, 1, 5, 3}));
    // The runtime block of protocol 1.5.3 is seeded whole.
    EXPECT_EQ(client.exchange(request(3, 0, 25)).size(), 6 + 3 + 50);
}

TEST(ControllerSimSeed, BadLinesStopTheSimulatorWithTheLineNumber)
{
    const QStringList bad{
        "hr 100 5 6",              // no '='
        "hr 100 = 70000",          // more than 16 bits
        "coil 3 = 2",              // a bit is 0 or 1
        "flag 30 = 1 1 1",         // flags end at 31
        "xx 1 = 1",                // unknown table
        "hr 1 * 3 = 1 2",          // a repeat takes one value
        "login protocol=1.5",      // three numbers
        "login serial=0011",       // twelve digits
        "login ro=12345",          // four digits at most
        "login colour=red",        // unknown key
        "meter 40 = 1",            // meters are 0 to 39
        "meter 0 180 = 1 2 3",     // past the 182-byte record
        "meter 0 = 256",           // bytes are 0 to 255
    };
    for (const QString& line : bad) {
        Simulator sim;
        EXPECT_EQ(sim.start(QStringLiteral("# comment\n") + line), 0) << line.toStdString();
        ASSERT_TRUE(wait_until([&] { return sim.process().state() == QProcess::NotRunning; }, kDeadlineMs));
        EXPECT_EQ(sim.process().exitCode(), 2) << line.toStdString();
        EXPECT_TRUE(sim.process().readAllStandardError().contains("line 2:")) << line.toStdString();
    }
}

} // namespace

// --- the knobs that put the program's waits to the test ----------------------

namespace {

TEST_F(ControllerSim, AfterALogInAMuteControllerRecordsRequestsAndAnswersNone)
{
    start(QStringLiteral("hr 0 = 1\n"), {QStringLiteral("--mute-after-login"), QStringLiteral("--log-reads")});
    client.send(request(3, 0, 1));
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("READ fc=3 addr=0 count=1")));
    EXPECT_EQ(client.reply().size(), 11) << "before the log-in it answers";
    EXPECT_GT(client.exchange(login_request()).size(), 6) << "the log-in is answered";
    client.send(request(3, 0, 1));
    client.send(request(6, 0, 2));
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("WRITE fc=6 addr=0 value=2")));
    EXPECT_TRUE(sim.lines().contains(QStringLiteral("READ fc=3 addr=0 count=1")));
    EXPECT_TRUE(client.reply().isEmpty()) << "an answer after the log-in";
}

TEST_F(ControllerSim, PromptLogInsLeaveOnlyThePollsAnswersLateAndAnswersAreLoggedAsTheyGo)
{
    constexpr int kLateMs = 3000;
    start(QStringLiteral("hr 0 = 1\n"), {QStringLiteral("--prompt-logins"), QStringLiteral("--log-answers"),
                                         QStringLiteral("--delay-ms"), QString::number(kLateMs)});
    // The log-in's answer is there before the delay could have passed.
    client.send(login_request());
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("ANSWER fc=17"), kLateMs / 2));
    EXPECT_GT(client.reply().size(), 6);
    // The read's answer is logged only once it has gone out: not while the
    // client still waits for it.
    client.send(request(3, 0, 1));
    EXPECT_FALSE(sim.wait_line(QStringLiteral("ANSWER fc=3"), kLateMs / 2));
    EXPECT_EQ(client.reply().size(), 11);
    EXPECT_TRUE(sim.wait_exact_line(QStringLiteral("ANSWER fc=3 addr=0")));
    client.socket().disconnectFromHost();
    EXPECT_TRUE(sim.wait_exact_line(QStringLiteral("CLOSED")));
}

TEST_F(ControllerSim, ReadsOfTheEventAndDataLogsAreRecordedWithTheOtherReads)
{
    start(QStringLiteral("event 0 = 2020 1 2 3 4 5 6 7 8\n"), {QStringLiteral("--log-reads")});
    client.exchange(request(9, 0, 9));
    client.exchange(request(10, 0, 10));
    EXPECT_TRUE(sim.wait_exact_line(QStringLiteral("READ fc=10 addr=0 count=10")));
    EXPECT_TRUE(sim.lines().contains(QStringLiteral("READ fc=9 addr=0 count=9")));
}

} // namespace
