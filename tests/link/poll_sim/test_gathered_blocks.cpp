// Blocks read in several requests on a line where every reply comes twice
// and, regularly, one reply comes past its time-out: every pass of the poll
// loses one request of the block or another, so a block taken as read only
// when one pass answered all of its requests is never read. The block must
// still be read, each element from its own answer, within a deadline, on a
// controller that sends each request's id back and on one that answers 0.
// The values seeded into the simulator are the judge.

#include "core/wait.h"
#include "link/datamap_arrays.h"
#include "link/decoders_arrays.h"
#include "link/richieste.h"
#include "link/tcplink.h"

#include "tests/link/polltick.h"
#include "tests/link/simlinkfixture.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int kRow = 0;
// Later than the link's reply wait.
constexpr int kLateMs = 2500;
// Taken as read only when one pass answers every request, these blocks are
// not read in minutes on such a line; gathered over passes they need a few,
// each waiting out a late reply or two (a quarter of this at most).
constexpr int kFillDeadlineMs = 60000;
constexpr int kReconnectMs = 15000;
// How long the controller takes over every answer.
constexpr int kAnswerMs = 30;

constexpr int kRecipeBase = 20000;
constexpr int kRecipeRegisters = 64; // no PID loops
constexpr int kRecipes = 5;
constexpr int kEventBase = 8000;
constexpr int kEvents = 25; // registers 8000 to 8099
constexpr int kValveBase = 1100;
constexpr int kValves = 21;
constexpr int kDeviceBase = 1500; // firmware 2.74 and later
constexpr int kDevices = 21;
constexpr int kDeviceDataRegisters = 41;
constexpr int kDeviceRegisters = 9 + kDeviceDataRegisters;
constexpr int kMeters = 40;

const QString kLogIn = QStringLiteral(
    "login firmware=2.74 protocol=1.5.3 type=15 serial=0011223344D0 maker=1 model=1\n"
    "login recipes=%1 rtc=%2 valves=%3 rs485=%4 devregs=%5 features=0x00\n")
                           .arg(kRecipes)
                           .arg(kEvents)
                           .arg(kValves)
                           .arg(kDevices)
                           .arg(kDeviceDataRegisters);

QString hr(int address, int value)
{
    return QStringLiteral("hr %1 = %2\n").arg(address).arg(value);
}

// A block of several requests: the seed lines that give each element values
// of its own, and the check that every element holds them.
struct GatheredBlock {
    const char* name;
    int column;
    // Every late_every-th reply comes late: at most the requests of one pass,
    // so every whole pass of the block loses one.
    int late_every;
    std::function<QString()> seed;
    std::function<bool(std::string& why)> holds_seed;
};

void PrintTo(const GatheredBlock& block, std::ostream* out)
{
    *out << block.name;
}

template <typename Check>
bool each(int count, std::string& why, const char* what, Check holds)
{
    for (int n = 0; n < count; ++n) {
        if (!holds(n)) {
            why = std::string(what) + " " + std::to_string(n) + " does not hold its seeded values";
            return false;
        }
    }
    return true;
}

std::size_t at(int n)
{
    return static_cast<std::size_t>(n);
}

const GatheredBlock kBlocks[] = {
    {"Recipes", 18, 3,
     [] {
         QString s;
         for (int n = 0; n < kRecipes; ++n)
             s += hr(kRecipeBase + kRecipeRegisters * n, 100 + n) +
                  hr(kRecipeBase + kRecipeRegisters * n + kRecipeRegisters - 1, 200 + n);
         return s;
     },
     [](std::string& why) {
         return each(kRecipes, why, "recipe", [](int n) {
             return Ricetta_comburente[at(n)].VVx0 == 100 + n && Ricetta_tempi[at(n)].T14_Time_delay_man == 200 + n;
         });
     }},
    {"ClockEvents", 13, 3,
     [] {
         QString s;
         for (int n = 0; n < kEvents; ++n)
             s += QStringLiteral("hr %1 = %2 %3 %4 %5\n").arg(kEventBase + 4 * n).arg(n % 24).arg(n + 10).arg(n % 9).arg(n % 10);
         return s;
     },
     [](std::string& why) {
         return each(kEvents, why, "clock event", [](int n) {
             return Evento_RTC[at(n)] == T_Evento_RTC{static_cast<qint16>(n % 24), static_cast<qint16>(n + 10),
                                                       static_cast<qint16>(n % 9), static_cast<qint16>(n % 10)};
         });
     }},
    {"MixingValves", 17, 3,
     [] {
         QString s;
         for (int n = 0; n < kValves; ++n)
             s += hr(kValveBase + 9 * n, 300 + n) + hr(kValveBase + 9 * n + 8, 400 + n);
         return s;
     },
     [](std::string& why) {
         return each(kValves, why, "valve", [](int n) {
             return RS485_Valvole_Miscelatrici[at(n)].VM0_PMP_modo == 300 + n &&
                    RS485_Valvole_Miscelatrici[at(n)].TV1_miscelatr == 400 + n;
         });
     }},
    {"ExpansionDevices", 15, 7,
     [] {
         QString s;
         for (int n = 0; n < kDevices; ++n) {
             const int r = kDeviceBase + kDeviceRegisters * n;
             s += QStringLiteral("hr %1 = %2 %3\n").arg(r).arg(500 + n).arg(600 + n) +
                  hr(r + kDeviceRegisters - 1, 700 + n);
         }
         return s;
     },
     [](std::string& why) {
         return each(kDevices, why, "device", [](int n) {
             const T_RS485_MB_IO& d = RS485_MB_IO[at(n)];
             return d.Stato == 500 + n && d.Sw_ver == 600 + n && d.D3xreg[kDeviceDataRegisters - 1] == 700 + n;
         });
     }},
    {"MeterTable", 27, 7,
     [] {
         QString s;
         for (int n = 0; n < kMeters; ++n)
             s += QStringLiteral("meter %1 4 = 0x01 0x00 %2 0x%3 0x00 0x00\n").arg(n).arg(n).arg(n + 16, 0, 16);
         return s;
     },
     [](std::string& why) {
         return each(kMeters, why, "meter", [](int n) {
             return Meterbus_device[at(n)].n_serie == n + ((n + 16) << 8) && Meterbus_device[at(n)].modello_mbus == 1;
         });
     }},
};

std::vector<std::tuple<IdHabit, GatheredBlock>> cases()
{
    std::vector<std::tuple<IdHabit, GatheredBlock>> out;
    for (const IdHabit& habit : id_habits())
        for (const GatheredBlock& block : kBlocks)
            out.emplace_back(habit, block);
    return out;
}

std::string case_name(const ::testing::TestParamInfo<std::tuple<IdHabit, GatheredBlock>>& info)
{
    return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
}

class GatheredBlocks : public SimulatorPollFixture,
                       public ::testing::WithParamInterface<std::tuple<IdHabit, GatheredBlock>> {
protected:
    void SetUp() override
    {
        SimulatorPollFixture::SetUp();
        install_array_decoders();
    }

    void log_in_late_every(const GatheredBlock& block, const IdHabit& habit)
    {
        QStringList options{QStringLiteral("--log-reads"),  QStringLiteral("--delay-ms"), QString::number(kAnswerMs), QStringLiteral("--repeat-ms"), QStringLiteral("0"),
                            QStringLiteral("--late-every"), QString::number(block.late_every),
                            QStringLiteral("--late-ms"),    QString::number(kLateMs)};
        if (habit.zero_ids)
            options << QStringLiteral("--zero-ids");
        log_in(sim.start(kLogIn + block.seed(), options));
    }

    // Asks for the column and runs the poll until it is read or the
    // deadline passes.
    void read_column(const GatheredBlock& block)
    {
        richieste_query[kRow][block.column] = 1;
        QElapsedTimer clock;
        clock.start();
        int passes = 0;
        while (richieste_query[kRow][block.column] != 2 && clock.elapsed() < kFillDeadlineMs) {
            // A new connection to the same controller may be under way.
            ASSERT_TRUE(wait_until([] { return connesso_TCP; }, kReconnectMs)) << "the link did not come back";
            run_tick();
            ++passes;
        }
        ASSERT_EQ(richieste_query[kRow][block.column], 2)
            << block.name << " not read in " << clock.elapsed() << " ms, " << passes << " passes";
        std::printf("[ read     ] %s in %lld ms, %d passes\n", block.name, static_cast<long long>(clock.elapsed()),
                    passes);
    }
};

TEST_P(GatheredBlocks, BlockIsReadWithinTheDeadlineEachElementFromItsOwnAnswer)
{
    const auto& [habit, block] = GetParam();
    log_in_late_every(block, habit);
    read_column(block);
    std::string why;
    EXPECT_TRUE(block.holds_seed(why)) << why;
}

INSTANTIATE_TEST_SUITE_P(LateEveryFewReplies, GatheredBlocks, ::testing::ValuesIn(cases()), case_name);

} // namespace

namespace {

using GatheredBlocksAskedAgain = GatheredBlocks;

// Once read whole, a block asked again is read whole again: a register the
// controller changed meanwhile shows its new value.
TEST_P(GatheredBlocksAskedAgain, ShowTheControllersNewValues)
{
    const auto& [habit, block] = GetParam();
    log_in_late_every(block, habit);
    read_column(block);
    constexpr int kChanged = 4242;
    accoda_comando(6, kRecipeBase, kChanged); // asks for nothing
    read_column(block);
    EXPECT_EQ(Ricetta_comburente[0].VVx0, kChanged);
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("WRITE fc=6 addr=%1 value=%2").arg(kRecipeBase).arg(kChanged)));
    std::string why;
    EXPECT_FALSE(block.holds_seed(why)) << "recipe 0 still shows the value before the write";
}

std::vector<std::tuple<IdHabit, GatheredBlock>> recipe_cases()
{
    std::vector<std::tuple<IdHabit, GatheredBlock>> out;
    for (const IdHabit& habit : id_habits())
        out.emplace_back(habit, kBlocks[0]);
    return out;
}

INSTANTIATE_TEST_SUITE_P(LateEveryFewReplies, GatheredBlocksAskedAgain, ::testing::ValuesIn(recipe_cases()), case_name);

} // namespace
