// The array decoders against the controller simulator, logged in for real:
// every read request the simulator gets is on its request log, so the tests
// see where each request starts and how many registers it asks. Strict seeds
// hold exactly the elements the controller reports, so a request past the
// last one fails the read.

#include "link/blockreaders.h"
#include "link/datamap_arrays.h"
#include "link/decoders_arrays.h"
#include "link/identity.h"
#include "link/presets.h"
#include "link/tcplink.h"

#include "core/eventdata.h"
#include "core/wait.h"
#include "tests/link/simlinkfixture.h"
#include "tests/support/tasks.h"

#include <QRegularExpression>

#include <vector>

namespace {

// Upper bound on the wait in reads(). When it runs out, reads() goes on with the lines printed so
// far.
constexpr int kDeadlineMs = 5000;
// A request nobody else makes: its log line marks the end of a read.
constexpr int kSentinelAddress = 65535;

// For function 3 these are the first register and the number of registers. For the M-Bus meters,
// function 12, start is the record number and count is 1.
struct Request {
    int start;
    int count;
};

// The tests compare these strings with the simulator's log as a whole, so order, spacing and
// function code all have to match.
QStringList read_lines(const std::vector<Request>& requests, int fc = 3)
{
    QStringList lines;
    for (const Request& r : requests)
        lines << QStringLiteral("READ fc=%1 addr=%2 count=%3").arg(fc).arg(r.start).arg(r.count);
    return lines;
}

// Seed lines giving every register from start its own address as value.
QString own_addresses(int start, int count)
{
    QString seed;
    // One seed line carries at most 32 registers. For start 8000 and count 100 the lines begin at
    // 8000, 8032, 8064 and 8096, the last with four values; a count of 0 gives an empty string.
    for (int from = start; from < start + count; from += 32) {
        seed += QStringLiteral("hr %1 =").arg(from);
        for (int a = from; a < std::min(start + count, from + 32); ++a)
            seed += QStringLiteral(" %1").arg(a);
        seed += QLatin1Char('\n');
    }
    return seed;
}

// Because every seeded register holds its own address, a decoded field tells which register it
// came from. The decoded tables are globals, so they are reset before and after each test. A test
// calls connect() first, runs a block reader through finish(), then checks the tables or the log
// lines from reads().
class ArraysSim : public SimulatorLinkFixture {
protected:
    void SetUp() override
    {
        SimulatorLinkFixture::SetUp();
        reset_arrays_data();
        install_array_decoders();
    }

    void TearDown() override
    {
        SimulatorLinkFixture::TearDown();
        reset_arrays_data();
    }

    // Starts the simulator on the seed and logs in to it.
    void connect(const QString& seed, bool strict = true)
    {
        QStringList arguments{"--log-reads"};
        if (strict)
            arguments << QStringLiteral("--strict");
        // A test may connect more than once, so the search starts again from the first printed
        // line.
        seen_ = 0;
        log_in(sim.start(seed, arguments));
    }

    // The read requests the simulator got since the last call.
    QStringList reads()
    {
        // Whether this query is answered does not matter, so its result is dropped. It is sent
        // after the reads under test, and once its log line has appeared their lines are there
        // too.
        finish(MB_query(1, 4, kSentinelAddress, 1));
        const QString sentinel = read_lines({{kSentinelAddress, 1}}, 4).first();
        qsizetype end = -1;
        // Searching from seen_ keeps the end marker of an earlier call from ending this one too
        // soon.
        wait_until([&] {
            end = sim.lines().indexOf(sentinel, seen_);
            return end >= 0;
        }, kDeadlineMs);
        const QStringList printed = sim.lines();
        // The marker never came: all lines printed so far are taken, so a failing comparison shows
        // them.
        if (end < 0)
            end = printed.size();
        QStringList lines;
        for (qsizetype i = seen_; i < end; ++i)
            if (printed.at(i).startsWith(QLatin1String("READ ")))
                lines << printed.at(i);
        // Steps over the marker line itself. After a timeout end equals the size, and the minimum
        // keeps seen_ from passing the end of the list.
        seen_ = std::min(end + 1, printed.size());
        return lines;
    }

private:
    qsizetype seen_ = 0; // printed lines that reads() has been through
};

// --- grouping: request starts and sizes, reads that end at the last element

struct GroupingCase {
    const char* name;
    // Words of the seed's login line, which set what the controller reports about itself.
    const char* login;
    BlockReader reader;
    int base;
    int stride;
    // Differs from the count in login where the reader cuts it: events_26_cut_to_25 reports 26
    // events but seeds 25, registers 8000 to 8099.
    int seeded; // elements the controller holds
    std::vector<Request> requests;
};

// GoogleTest finds this overload through the parameter's namespace and prints the case name in
// place of the raw bytes of the struct.
void PrintTo(const GroupingCase& c, std::ostream* os)
{
    *os << c.name;
}

class Grouping : public ArraysSim, public ::testing::WithParamInterface<GroupingCase> {};

// Two checks work together: the strict seed makes the read fail if it asks for a register beyond
// the seeded elements, and the log comparison catches a wrong split that stays inside them.
TEST_P(Grouping, RequestsFromTheLogAndEveryOneAnswered)
{
    const GroupingCase& c = GetParam();
    connect(QStringLiteral("login %1\n").arg(QLatin1String(c.login)) + own_addresses(c.base, c.seeded * c.stride));
    EXPECT_TRUE(finish(run_block_reader(c.reader)));
    EXPECT_EQ(reads(), read_lines(c.requests));
}

constexpr auto kEvents = BlockReader::Evento_RTC;
constexpr auto kValves = BlockReader::RS485_Valvole_Miscelatrici;
constexpr auto kRecipes = BlockReader::Ricette;
constexpr auto kDevices = BlockReader::RS485_MB_IO;

// The expected events and valves per request fit half the count, with .5 rounded to the even
// number and at least one: 3 gives 2, 5 gives 2, 9 gives 4, 25 gives 12. Devices fit a third,
// rounded: 5 gives 2, 8 gives 3. Recipes go one to a request. The cut comes before the grouping:
// 30 valves are cut to 21 and read by 10, not by 15. The last request shrinks to the elements
// left, as with 8 devices: 27, 27 and 18 registers.
INSTANTIATE_TEST_SUITE_P(
    Counts, Grouping,
    ::testing::Values(
        GroupingCase{"events_0", "rtc=0", kEvents, 8000, 4, 0, {}},
        GroupingCase{"events_1", "rtc=1", kEvents, 8000, 4, 1, {{8000, 4}}},
        GroupingCase{"events_2", "rtc=2", kEvents, 8000, 4, 2, {{8000, 4}, {8004, 4}}},
        GroupingCase{"events_3", "rtc=3", kEvents, 8000, 4, 3, {{8000, 8}, {8008, 4}}},
        GroupingCase{"events_5", "rtc=5", kEvents, 8000, 4, 5, {{8000, 8}, {8008, 8}, {8016, 4}}},
        GroupingCase{"events_9", "rtc=9", kEvents, 8000, 4, 9, {{8000, 16}, {8016, 16}, {8032, 4}}},
        GroupingCase{"events_20", "rtc=20", kEvents, 8000, 4, 20, {{8000, 40}, {8040, 40}}},
        GroupingCase{"events_21", "rtc=21", kEvents, 8000, 4, 21, {{8000, 40}, {8040, 40}, {8080, 4}}},
        GroupingCase{"events_24", "rtc=24", kEvents, 8000, 4, 24, {{8000, 48}, {8048, 48}}},
        GroupingCase{"events_25_the_last_below_the_clock", "rtc=25", kEvents, 8000, 4, 25,
                     {{8000, 48}, {8048, 48}, {8096, 4}}},
        // Events past the 25th would lie on the clock's registers (8100 on).
        GroupingCase{"events_26_cut_to_25", "rtc=26", kEvents, 8000, 4, 25, {{8000, 48}, {8048, 48}, {8096, 4}}},
        GroupingCase{"events_30_cut_to_25", "rtc=30", kEvents, 8000, 4, 25, {{8000, 48}, {8048, 48}, {8096, 4}}},
        GroupingCase{"events_31_cut_to_25", "rtc=31", kEvents, 8000, 4, 25, {{8000, 48}, {8048, 48}, {8096, 4}}},
        GroupingCase{"events_40_cut_to_25", "rtc=40", kEvents, 8000, 4, 25, {{8000, 48}, {8048, 48}, {8096, 4}}},
        GroupingCase{"valves_1", "valves=1", kValves, 1100, 9, 1, {{1100, 9}}},
        GroupingCase{"valves_2", "valves=2", kValves, 1100, 9, 2, {{1100, 9}, {1109, 9}}},
        GroupingCase{"valves_3", "valves=3", kValves, 1100, 9, 3, {{1100, 18}, {1118, 9}}},
        GroupingCase{"valves_5", "valves=5", kValves, 1100, 9, 5, {{1100, 18}, {1118, 18}, {1136, 9}}},
        GroupingCase{"valves_9", "valves=9", kValves, 1100, 9, 9, {{1100, 36}, {1136, 36}, {1172, 9}}},
        GroupingCase{"valves_20", "valves=20", kValves, 1100, 9, 20, {{1100, 90}, {1190, 90}}},
        GroupingCase{"valves_21", "valves=21", kValves, 1100, 9, 21, {{1100, 90}, {1190, 90}, {1280, 9}}},
        GroupingCase{"valves_30_cut_to_21", "valves=30", kValves, 1100, 9, 21, {{1100, 90}, {1190, 90}, {1280, 9}}},
        GroupingCase{"recipes_5_without_pid",
                     "recipes=5 features=0",
                     kRecipes,
                     20000,
                     64,
                     5,
                     {{20000, 64}, {20064, 64}, {20128, 64}, {20192, 64}, {20256, 64}}},
        GroupingCase{"recipes_2_with_pid", "recipes=2 features=1", kRecipes, 20000, 81, 2, {{20000, 81}, {20081, 81}}},
        GroupingCase{"recipes_9_cut_to_5",
                     "recipes=9 features=1",
                     kRecipes,
                     20000,
                     81,
                     5,
                     {{20000, 81}, {20081, 81}, {20162, 81}, {20243, 81}, {20324, 81}}},
        GroupingCase{"devices_3_firmware_2_8",
                     "firmware=2.8 rs485=3 devregs=0",
                     kDevices,
                     1500,
                     9,
                     3,
                     {{1500, 9}, {1509, 9}, {1518, 9}}},
        GroupingCase{"devices_2_firmware_2_73_five_data_registers",
                     "firmware=2.73 rs485=2 devregs=5",
                     kDevices,
                     400,
                     14,
                     2,
                     {{400, 14}, {414, 14}}},
        GroupingCase{"devices_4_protocol_1_5_2",
                     "protocol=1.5.2 rs485=4 devregs=0",
                     kDevices,
                     400,
                     6,
                     4,
                     {{400, 6}, {406, 6}, {412, 6}, {418, 6}}},
        GroupingCase{"devices_5", "rs485=5", kDevices, 1500, 9, 5, {{1500, 18}, {1518, 18}, {1536, 9}}},
        GroupingCase{"devices_8", "rs485=8", kDevices, 1500, 9, 8, {{1500, 27}, {1527, 27}, {1554, 18}}},
        GroupingCase{"devices_9", "rs485=9", kDevices, 1500, 9, 9, {{1500, 27}, {1527, 27}, {1554, 27}}},
        // Eleven devices of 12 registers make a group: ten to a request.
        GroupingCase{"devices_34_groups_split_at_125_registers",
                     "rs485=34 devregs=3",
                     kDevices,
                     1500,
                     12,
                     34,
                     {{1500, 120}, {1620, 12}, {1632, 120}, {1752, 12}, {1764, 120}, {1884, 12}, {1896, 12}}},
        // 50 data registers: the record holds 41, so 50 of the 59 are asked.
        GroupingCase{"devices_3_with_more_data_registers_than_a_record",
                     "rs485=3 devregs=50",
                     kDevices,
                     1500,
                     59,
                     3,
                     {{1500, 50}, {1559, 50}, {1618, 50}}}),
    [](const ::testing::TestParamInfo<GroupingCase>& p) { return std::string(p.param.name); });

// --- where the registers land -------------------------------------------------

TEST_F(ArraysSim, EventsAndValvesInTheirElements)
{
    connect(QStringLiteral("login rtc=3 valves=2\n") + own_addresses(8000, 12) + own_addresses(1100, 18));
    const T_Evento_RTC untouched{1, 2, 3, 4};
    // Index 3 is the first event past the three reported, so a decoder that writes too far would
    // overwrite this value.
    Evento_RTC[3] = untouched;
    ASSERT_TRUE(finish(GET_Evento_RTC()));
    EXPECT_EQ(Evento_RTC[0], (T_Evento_RTC{8000, 8001, 8002, 8003}));
    EXPECT_EQ(Evento_RTC[2], (T_Evento_RTC{8008, 8009, 8010, 8011}));
    EXPECT_EQ(Evento_RTC[3], untouched);

    ASSERT_TRUE(finish(GET_RS485_Valvole_Miscelatrici()));
    // Element 1 starts one stride of 9 registers after 1100, hence 1109 to 1117. Element 2 is not
    // reported and keeps its reset value.
    EXPECT_EQ(RS485_Valvole_Miscelatrici[1], (T_Valvola_miscelatrice{1109, 1110, 1111, 1112, 1113, 1114, 1115, 1116, 1117}));
    EXPECT_EQ(RS485_Valvole_Miscelatrici[2], T_Valvola_miscelatrice{});
}

// A controller that reports 31 events, its clock at 8100 to 8104 and
// registers past it up to 8123: events 1 to 25 are read, no request reaches
// a register from 8100 on, and events 26 to 31 keep what they held.
TEST_F(ArraysSim, ThirtyOneEventsReadNoRegisterOfTheClock)
{
    // Not strict, and the registers from 8100 to 8123 are seeded too, so reading too far need not
    // fail here. The log and the planted elements have to show it.
    connect(QStringLiteral("login rtc=31\n") + own_addresses(8000, 31 * 4), false);
    const T_Evento_RTC untouched{1, 2, 3, 4};
    // The index counts from 0, so 25 is event 26; kEventiRTCLast is itself a valid index.
    for (int n = 25; n <= kEventiRTCLast; ++n)
        Evento_RTC[static_cast<std::size_t>(n)] = untouched;
    ASSERT_TRUE(finish(GET_Evento_RTC()));
    const QStringList logged = reads();
    // Without this the loop below would pass on an empty log and prove nothing.
    ASSERT_FALSE(logged.isEmpty());
    static const QRegularExpression read(QStringLiteral("^READ fc=3 addr=(\\d+) count=(\\d+)$"));
    for (const QString& line : logged) {
        const QRegularExpressionMatch m = read.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        // Last register of the request: 8096 with count 4 ends at 8099, the highest one allowed.
        const int last = m.captured(1).toInt() + m.captured(2).toInt() - 1;
        EXPECT_LT(last, 8100) << line.toStdString();
    }
    EXPECT_EQ(Evento_RTC[0], (T_Evento_RTC{8000, 8001, 8002, 8003}));
    EXPECT_EQ(Evento_RTC[24], (T_Evento_RTC{8096, 8097, 8098, 8099}));
    for (int n = 25; n <= kEventiRTCLast; ++n)
        EXPECT_EQ(Evento_RTC[static_cast<std::size_t>(n)], untouched) << "event " << n + 1;
}

TEST_F(ArraysSim, RecipesWithAndWithoutThePidArrays)
{
    // Two recipes of 81 registers each. Recipe 1 starts at 20081, and the number added in the
    // checks below is the field's offset in the recipe; offsets 64 to 80 belong to the PID arrays.
    connect(QStringLiteral("login recipes=2 features=1\n") + own_addresses(20000, 162));
    ASSERT_TRUE(finish(GET_Ricette()));
    EXPECT_EQ(Ricetta_comburente[0].VVx0, 20000);
    EXPECT_EQ(Ricetta_secondaria[1].Vs0, 20081 + 8);
    EXPECT_EQ(Ricetta_aspirazione[1].VAx20, 20081 + 25);
    EXPECT_EQ(Ricetta_coclea1[1].CLx0, 20081 + 26);
    EXPECT_EQ(Ricetta_coclea2[1].CVx1, 20081 + 51);
    EXPECT_EQ(Ricetta_tempi[1].T14_Time_delay_man, 20081 + 63);
    EXPECT_EQ(Ricetta_PID_vent[1].Kp, 20081 + 64);
    EXPECT_EQ(Ricetta_PID_coclee[1].Limite_OUT_max, 20081 + 75);
    EXPECT_EQ(Ricetta_PID_gen[1].P26_PID_Biomassa, 20081 + 80);
    EXPECT_EQ(Ricetta_tempi[2], T_Ricetta_tempi{});

    // The controller loses the PID function: 64 registers, PID arrays kept.
    scheda_connessa.PID_SUPPORTED = false;
    // Drops the log lines of the first read, so that the comparison below sees the second read
    // alone.
    reads();
    ASSERT_TRUE(finish(GET_Ricette()));
    EXPECT_EQ(reads(), read_lines({{20000, 64}, {20064, 64}}));
    // With 64 registers to a recipe, recipe 1 now starts at 20064, so this field changes from
    // 20144 to 20127. The PID value below still comes from the first read.
    EXPECT_EQ(Ricetta_tempi[1].T14_Time_delay_man, 20064 + 63);
    EXPECT_EQ(Ricetta_PID_gen[1].P26_PID_Biomassa, 20081 + 80);
}

TEST_F(ArraysSim, DevicesOfBothLayouts)
{
    // Two devices of 14 registers, nine fixed and five data registers, so device 1 starts at 414.
    connect(QStringLiteral("login firmware=2.73 rs485=2 devregs=5\n") + own_addresses(400, 28));
    ASSERT_TRUE(finish(GET_RS485_MB_IO()));
    const T_RS485_MB_IO& d = RS485_MB_IO[1];
    EXPECT_EQ(d.Stato, 414);
    // One register holds two fields: 416 is 0x01A0, so Tipo is the low byte 160 and Stato_com the
    // high byte 1.
    EXPECT_EQ(d.Tipo, 416 & 0xFF);
    EXPECT_EQ(d.Stato_com, 416 >> 8);
    // A 32-bit value over two registers, low word first: 418 is the low half and 419 the high
    // half.
    EXPECT_EQ(d.Input, 419 * 65536 + 418);
    EXPECT_EQ(d.Reg_out, 422);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(d.D3xreg[static_cast<std::size_t>(k)], 423 + k) << k;
    // Only five data registers are reported, so the sixth stays at its reset value.
    EXPECT_EQ(d.D3xreg[5], 0);
    // The event texts see the device types.
    EXPECT_EQ(expansion_bus_lookup.device_type(1), 416 & 0xFF);
}

TEST_F(ArraysSim, DevicesOfProtocol152)
{
    // Here a device has six fixed registers, so the single data register is the seventh, 406.
    connect(QStringLiteral("login protocol=1.5.2 rs485=1 devregs=1\n") + own_addresses(400, 7));
    ASSERT_TRUE(finish(GET_RS485_MB_IO()));
    const T_RS485_MB_IO& d = RS485_MB_IO[0];
    // In this layout Input is one byte, not two registers: 403 is 0x0193, giving 1 for Input and
    // 147 for Fail.
    EXPECT_EQ(d.Input, 403 >> 8);
    EXPECT_EQ(d.Fail, 403 & 0xFF);
    EXPECT_EQ(d.Output, 404 & 0xFF);
    EXPECT_EQ(d.Reg_out, 405);
    EXPECT_EQ(d.D3xreg[0], 406);
}

TEST_F(ArraysSim, ClimateBlock)
{
    connect(QStringLiteral("login\n") + own_addresses(1300, 7));
    ASSERT_TRUE(finish(GET_RS485_Zentacontrol()));
    EXPECT_EQ(RS485_Zentacontrol, (T_RS485_Zentacontrol{1300, 1301, 1302, 1303, 1304, 1305, 1306}));
    EXPECT_EQ(reads(), read_lines({{1300, 7}}));
}

TEST_F(ArraysSim, DiagnosticsUnder153AndNoRequestUnder152)
{
    // Five explicit values from 7900 and eighteen zeros from 7905 make the 23 registers that the
    // one request asks.
    const QString diagnostics = QStringLiteral("hr 7900 = 6 0x0203 -32000 0x4142 0x4344\nhr 7905 * 18 = 0\n");
    connect(QStringLiteral("login\n") + diagnostics);
    ASSERT_TRUE(finish(GET_RS485_MB_IO_LOW_ERR()));
    EXPECT_EQ(reads(), read_lines({{7900, 23}}));
    EXPECT_EQ(RS485_MB_IO_LOW_ERR.MB_status_fail, 6);
    // 0x0203 splits into the high byte 2 here and the low byte 3 for MB_debug_ID.
    EXPECT_EQ(RS485_MB_IO_LOW_ERR.MB_operation_fail, 2);
    EXPECT_EQ(RS485_MB_IO_LOW_ERR.MB_debug_ID, 3);
    // This register is taken as signed; read as unsigned it would be 33536.
    EXPECT_EQ(RS485_MB_IO_LOW_ERR.MB_error, -32000);
    // The buffer is filled low byte first from each register: 0x4142 gives 0x42 then 0x41, and
    // 0x4344 gives 0x44 then 0x43 at index 3.
    EXPECT_EQ(RS485_MB_IO_LOW_ERR.MB_RX_buffer[0], 0x42);
    EXPECT_EQ(RS485_MB_IO_LOW_ERR.MB_RX_buffer[3], 0x43);

    const T_RS485_MB_IO_LOW_ERR before = RS485_MB_IO_LOW_ERR;
    // Changes the version in place, without a new login. The read then counts as successful
    // although it sends nothing, and the record keeps its contents.
    scheda_connessa.Modbus_protocol_ver = QStringLiteral("1.5.2");
    EXPECT_TRUE(finish(GET_RS485_MB_IO_LOW_ERR()));
    EXPECT_EQ(reads(), QStringList());
    EXPECT_EQ(RS485_MB_IO_LOW_ERR, before);
}

// --- a failed request among good ones ------------------------------------------

TEST_F(ArraysSim, FailedMiddleGroupLeavesTheBlockUnreadAndKeepsItsElements)
{
    // Events 0, 1 and 4 exist; 2 and 3 are refused.
    connect(QStringLiteral("login rtc=5\n") + own_addresses(8000, 8) + own_addresses(8016, 4));
    const T_Evento_RTC kept{7, 7, 7, 7};
    Evento_RTC[2] = kept;
    Evento_RTC[3] = kept;
    EXPECT_FALSE(finish(GET_Evento_RTC()));
    // Five events go two to a request. The refusal of 8008 to 8015 makes the whole read return
    // false, yet the request for the last event still goes out and its answer is stored.
    EXPECT_EQ(reads(), read_lines({{8000, 8}, {8008, 8}, {8016, 4}}));
    EXPECT_EQ(Evento_RTC[1].HH, 8004);
    EXPECT_EQ(Evento_RTC[2], kept);
    EXPECT_EQ(Evento_RTC[3], kept);
    EXPECT_EQ(Evento_RTC[4].CMD, 8019);
}

TEST_F(ArraysSim, FailedMiddleDeviceGroup)
{
    // Three devices go one to a request; registers 1509 to 1517 of the middle one are not seeded,
    // so only that request is refused.
    connect(QStringLiteral("login rs485=3\n") + own_addresses(1500, 9) + own_addresses(1518, 9));
    RS485_MB_IO[1].Tipo = 33;
    EXPECT_FALSE(finish(GET_RS485_MB_IO()));
    EXPECT_EQ(RS485_MB_IO[0].Stato, 1500);
    EXPECT_EQ(RS485_MB_IO[1].Tipo, 33);
    EXPECT_EQ(RS485_MB_IO[2].Stato, 1518);
}

// --- M-Bus meters, function code 12 ---------------------------------------------

QString meters_except(int missing)
{
    // The argument is the number of the meter to leave out; -1 matches none, so all are seeded.
    QString seed;
    for (int n = 0; n < kMeterbusReadCount; ++n)
        if (n != missing)
            seed += QStringLiteral("meter %1 = %1\n").arg(n);
    return seed;
}

TEST_F(ArraysSim, MeterRecordsOnePerRequest)
{
    // The extra lines set bytes of meter 5 from offsets 6 and 49. Multi-byte values are low byte
    // first: 0x01 0x02 0x00 0x00 is 513, and 0x2C 0x01 is 300.
    connect(QStringLiteral("login\n") + meters_except(-1) +
            QStringLiteral("meter 5 6 = 0x01 0x02 0x00 0x00\nmeter 5 49 = 0x5A 0x00 0x65 0x2C 0x01\n"));
    T_Meterbus_device untouched;
    untouched.mb_0 = 77;
    // Record 40 is the first past the forty that are read, so it must come through unchanged.
    Meterbus_device[40] = untouched;
    ASSERT_TRUE(finish(GET_Meterbus_device()));
    std::vector<Request> requests;
    for (int n = 0; n < 40; ++n)
        requests.push_back({n, 1});
    EXPECT_EQ(reads(), read_lines(requests, 12));
    EXPECT_EQ(Meterbus_device[5].mb_0, 5);
    EXPECT_EQ(Meterbus_device[5].n_serie, 513);
    EXPECT_EQ(Meterbus_device[5].temp_mandata, (T_MBus_valore16{0x5A, 0x00, 0x65, 300}));
    EXPECT_EQ(Meterbus_device[39].mb_0, 39);
    EXPECT_EQ(Meterbus_device[40], untouched);
}

TEST_F(ArraysSim, MeterWithoutAnAnswerKeepsItsRecordAndTheTableIsUnread)
{
    // One gap in the middle of the table and one at its last record, so the failure has to be
    // reported in both places.
    for (const int missing : {12, 39}) {
        SCOPED_TRACE(missing);
        connect(QStringLiteral("login\n") + meters_except(missing));
        T_Meterbus_device kept;
        kept.n_serie = 4242;
        Meterbus_device[static_cast<std::size_t>(missing)] = kept;
        EXPECT_FALSE(finish(GET_Meterbus_device()));
        EXPECT_EQ(Meterbus_device[static_cast<std::size_t>(missing)], kept);
        // The record just before the gap was answered and is stored even though the read as a
        // whole fails.
        EXPECT_EQ(Meterbus_device[static_cast<std::size_t>(missing - 1)].mb_0, missing - 1);
        // Ends this connection before the next pass starts the simulator on another seed and logs
        // in again.
        hang_up();
    }
}

} // namespace
