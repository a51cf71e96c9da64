// Controllers whose replies carry no usable id, on the real poll: one that
// answers 0 and refuses the marker reads, ones that answer one fixed id, ones
// that send every reply twice (at once, or the copy 150 ms late), and one that
// pads its replies with a stray byte behind a copy under another protocol id.
// Five recipes of one size whose registers differ from recipe to recipe: a
// value taken from another recipe's answer shows. The simulator's registers
// are the judge. And a block the controller refuses: asked once, said once,
// and the link still reported as answering.

#include "link/datamap_arrays.h"
#include "link/decoders_arrays.h"
#include "link/decoders_params.h"
#include "link/decoders_runtime.h"
#include "link/richieste.h"
#include "link/tcplink.h"
#include "datawindow/writepath.h"

#include "tests/link/poll_sim/lineproxy.h"
#include "tests/link/polltick.h"
#include "tests/link/simlinkfixture.h"

#include <gtest/gtest.h>

namespace {

constexpr int kRecipeRow = 10;
constexpr int kRecipeColumn = 18;
constexpr int kRecipeBase = 20000;
constexpr int kRecipeRegisters = 64; // a controller without PID loops
constexpr int kRecipes = 5;
// Ticks a whole read of the recipes may take on a line that has to be
// brought back into step.
constexpr int kTicksPerRead = 12;
constexpr int kReads = 4;

struct LineHabit {
    const char* name;
    bool through_proxy;
    ProxyHabits proxy;
    QStringList simulator;
};

void PrintTo(const LineHabit& habit, std::ostream* out)
{
    *out << habit.name;
}

// The second and ninth request after the log-in answered after their time-out.
QStringList late_requests()
{
    return {QStringLiteral("--late-ms"), QString::number(kLateAnswerMs), QStringLiteral("--late-request"),
            QStringLiteral("2"), QStringLiteral("--late-request"), QStringLiteral("9")};
}

// The first four requests after the log-in answered 3 s late, in order.
QStringList stalled_after_log_in()
{
    QStringList options{QStringLiteral("--late-ms"), QStringLiteral("3000")};
    for (int n = 1; n <= 4; ++n)
        options << QStringLiteral("--late-request") << QString::number(n);
    return options;
}

const LineHabit kHabits[] = {
    {"EchoesIdsWithTheFirstRepliesAfterTheLogInLate", false, {}, stalled_after_log_in()},
    {"AnswersZeroAndRefusesTheMarkers", true, {0, true, -1}, late_requests()},
    {"AnswersIdOne", true, {1, false, -1}, {}},
    {"AnswersIdThreeWithLateReplies", true, {3, false, -1}, late_requests()},
    {"AnswersZeroAndRepeatsEachReplyAtOnce", true, {0, false, 0}, {}},
    // Answers 50 ms after each request: the copies come three requests later.
    {"AnswersZeroAndRepeatsEachReply150msLate", true, {0, false, 150}, {QStringLiteral("--delay-ms"), QStringLiteral("50")}},
    {"AnswersZeroWithAStrayByteBehindACopyUnderAnotherProtocol", false, {},
     {QStringLiteral("--zero-ids"), QStringLiteral("--stray-byte"), QStringLiteral("--wrong-protocol")}},
};

class LineHabits : public SimulatorPollFixture, public ::testing::WithParamInterface<LineHabit> {
protected:
    void SetUp() override
    {
        SimulatorPollFixture::SetUp();
        install_array_decoders();
        reply_tick_ms = kLateTestReplyTickMs;
    }

    LineProxy proxy;
};

TEST_P(LineHabits, EveryStoredValueIsItsBlocksOwnAndThePollGoesOn)
{
    const LineHabit& habit = GetParam();
    const QString seed = ControllerSimProcess::seed_path(QStringLiteral("recipes_nopid.txt"));
    const quint16 sim_port = sim.start_file(seed, habit.simulator);
    ASSERT_NE(sim_port, 0);
    const quint16 port = habit.through_proxy ? proxy.start(sim_port, habit.proxy) : sim_port;
    ASSERT_NE(port, 0);
    log_in(port);
    ASSERT_TRUE(connesso_TCP);
    const QMap<int, qint16> hr = ControllerSimProcess::seed_holding_registers(seed);
    const auto own = [&](int n) {
        const int start = kRecipeBase + kRecipeRegisters * n;
        const auto k = static_cast<size_t>(n);
        return Ricetta_comburente[k].VVx0 == hr.value(start) &&
               Ricetta_tempi[k].T14_Time_delay_man == hr.value(start + kRecipeRegisters - 1);
    };
    const auto untouched = [](int n) {
        const auto k = static_cast<size_t>(n);
        return Ricetta_comburente[k] == T_Ricetta_comburente{} && Ricetta_tempi[k] == T_Ricetta_tempi{};
    };
    for (int read = 0; read < kReads; ++read) {
        for (int n = 0; n < kRecipes; ++n) {
            Ricetta_comburente[static_cast<size_t>(n)] = {};
            Ricetta_tempi[static_cast<size_t>(n)] = {};
        }
        richieste_query[kRecipeRow][kRecipeColumn] = 1;
        for (int tick = 0; tick < kTicksPerRead && richieste_query[kRecipeRow][kRecipeColumn] != 2; ++tick) {
            run_tick();
            for (int n = 0; n < kRecipes; ++n)
                ASSERT_TRUE(own(n) || untouched(n))
                    << "read " << read << ", tick " << tick << ": recipe " << n + 1 << " holds VVx0 "
                    << Ricetta_comburente[static_cast<size_t>(n)].VVx0 << ", T14 "
                    << Ricetta_tempi[static_cast<size_t>(n)].T14_Time_delay_man;
        }
        ASSERT_EQ(richieste_query[kRecipeRow][kRecipeColumn], 2) << "read " << read << " never ended";
        for (int n = 0; n < kRecipes; ++n)
            EXPECT_TRUE(own(n)) << "read " << read << ": recipe " << n + 1;
    }
    EXPECT_TRUE(connesso_TCP);
}

class LineHabitsAlike : public SimulatorPollFixture {
protected:
    void SetUp() override
    {
        SimulatorPollFixture::SetUp();
        install_array_decoders();
        reply_tick_ms = kLateTestReplyTickMs;
    }
};

INSTANTIATE_TEST_SUITE_P(Controllers, LineHabits, ::testing::ValuesIn(kHabits),
                         [](const ::testing::TestParamInfo<LineHabit>& p) { return std::string(p.param.name); });

// A zero-id controller whose five recipes hold the same values, so that each
// recipe's answer is byte for byte the one just taken for another: each such
// answer costs at most one marker behind it, a write's echo none, and every
// value is the simulator's. A line that paid more for them held a queued
// write for a minute once some replies came late.
TEST_F(LineHabitsAlike, AnswersAlikeCostAMarkerEachAndAWritesEchoNone)
{
    constexpr int kValue = 7;
    const QString seed = QStringLiteral("login firmware=2.74 protocol=1.5.3 type=14 serial=0011223344AC maker=1 "
                                        "model=1 recipes=5 features=0x00\nhr %1 * %2 = %3\n")
                             .arg(kRecipeBase)
                             .arg(kRecipeRegisters * kRecipes)
                             .arg(kValue);
    log_in(sim.start(seed, {QStringLiteral("--zero-ids"), QStringLiteral("--log-reads")}));
    ASSERT_TRUE(connesso_TCP);
    const auto markers = [this] { return sim.lines_starting(QStringLiteral("READ fc=4 addr=0 ")).size(); };
    for (int read = 0; read < kReads; ++read) {
        for (int n = 0; n < kRecipes; ++n) {
            Ricetta_comburente[static_cast<size_t>(n)] = {};
            Ricetta_tempi[static_cast<size_t>(n)] = {};
        }
        ASSERT_TRUE(queue_write({}, 6, kRecipeBase, kValue));
        richieste_query[kRecipeRow][kRecipeColumn] = 1;
        for (int tick = 0; tick < kTicksPerRead && richieste_query[kRecipeRow][kRecipeColumn] != 2; ++tick)
            run_tick();
        ASSERT_EQ(richieste_query[kRecipeRow][kRecipeColumn], 2) << "read " << read << " never ended";
        for (int n = 0; n < kRecipes; ++n) {
            const auto k = static_cast<size_t>(n);
            EXPECT_EQ(Ricetta_comburente[k].VVx0, kValue) << "read " << read << ": recipe " << n + 1;
            EXPECT_EQ(Ricetta_tempi[k].T14_Time_delay_man, kValue) << "read " << read << ": recipe " << n + 1;
        }
    }
    EXPECT_EQ(sim.writes().filter(QStringLiteral("fc=6 addr=%1 ").arg(kRecipeBase)).size(), kReads);
    EXPECT_LE(markers(), kRecipes * kReads) << sim.lines().join(QLatin1Char('\n')).toStdString();
}

// The export's input configuration (block 6700) refused by a controller that
// answers every request, whatever its id habit: the refused block is asked
// once, its refusal is logged once as a refusal, panel 4 keeps "Modbus OK"
// while the cyclic blocks go on being read; a window that asks for it again
// has it asked again.
struct IdHabitCase {
    const char* name;
    bool zero_ids;
};

class RefusedBlock : public SimulatorPollFixture, public ::testing::WithParamInterface<IdHabitCase> {
protected:
    void SetUp() override
    {
        SimulatorPollFixture::SetUp();
        install_parameter_decoders();
        install_runtime_decoders();
        reply_tick_ms = kLateTestReplyTickMs;
    }
};

constexpr int kExportRow = 3;
constexpr int kInputConfigColumn = 8;
constexpr int kTicksAfterRefusal = 40;

TEST_P(RefusedBlock, IsAskedOnceSaidOnceAndThePanelSaysTheLinkAnswers)
{
    QStringList options{QStringLiteral("--refuse-read"), QStringLiteral("6700"), QStringLiteral("--log-reads")};
    if (GetParam().zero_ids)
        options << QStringLiteral("--zero-ids");
    log_in(sim.start_file(ControllerSimProcess::seed_path(QStringLiteral("export_nopid.txt")), options));
    ASSERT_TRUE(connesso_TCP);
    const auto reads_of_6700 = [this] {
        return sim.lines_starting(QStringLiteral("READ fc=3 addr=6700 ")).size();
    };
    richieste_query[kExportRow][kInputConfigColumn] = 1;
    richieste_query[0][0] = 1;
    run_tick();
    ASSERT_TRUE(sim.wait_line(QStringLiteral("REFUSED fc=3 addr=6700")));
    for (int tick = 0; tick < kTicksAfterRefusal; ++tick) {
        richieste_query[0][0] = 1; // a window that keeps its cyclic blocks fresh
        run_tick();
    }
    Timer1_Timer(); // the panel tells the outcome of the last tick's requests
    ASSERT_TRUE(wait_until([] { return !poll_cycle_running(); }, kCycleLimitMs));
    EXPECT_GE(sim.lines_starting(QStringLiteral("READ ")).size() - reads_of_6700(), kTicksAfterRefusal)
        << "the cyclic blocks were not read on";
    EXPECT_EQ(reads_of_6700(), 1) << "the refused block was asked again";
    const QStringList log = log_texts();
    EXPECT_EQ(log.filter(QStringLiteral("refused")).size(), 1) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log.filter(QStringLiteral("6700")).size(), 1) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log.filter(QStringLiteral("comunication packet lost")).size(), 0)
        << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(status.panels.value(4), QStringLiteral("Modbus OK"));

    // A window asks for it again: it is asked again.
    richieste_query[kExportRow][kInputConfigColumn] = 1;
    run_tick();
    EXPECT_EQ(reads_of_6700(), 2);
    EXPECT_TRUE(connesso_TCP);
}

const IdHabitCase kIdHabits[] = {{"EchoesIds", false}, {"AnswersIdZero", true}};

INSTANTIATE_TEST_SUITE_P(Habits, RefusedBlock, ::testing::ValuesIn(kIdHabits),
                         [](const ::testing::TestParamInfo<IdHabitCase>& p) { return std::string(p.param.name); });

} // namespace
