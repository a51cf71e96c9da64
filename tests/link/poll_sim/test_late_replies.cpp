// Replies that come after their request's time-out, from a controller that
// sends each request's transaction id back and from one that answers 0
// whatever it was sent: a late reply is never taken for the next request's.
// The block readers of the poll store each element from its own answer only,
// and a block without one is left as not read (its column stays asked); a
// one-byte write composes its other byte from its own read only, or writes
// nothing and says why. The simulator's registers and write log are the judge.

#include "core/wait.h"
#include "link/datamap_arrays.h"
#include "link/datamap_params.h"
#include "link/decoders_arrays.h"
#include "link/decoders_params.h"
#include "link/decoders_runtime.h"
#include "link/richieste.h"
#include "link/tcplink.h"

#include "tests/link/polltick.h"
#include "tests/link/simlinkfixture.h"
#include "tests/support/tasks.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

constexpr int kRecipeRow = 10;
constexpr int kRecipeColumn = 18;
constexpr int kRecipeBase = 20000;
constexpr int kRecipeRegisters = 64; // a controller without PID loops
constexpr int kParamsRow = 8;
constexpr int kParamsColumn = 19;
constexpr int kTemperatureBlock = 700;
constexpr int kMeterRow = 22;
constexpr int kMeterColumn = 27;

class LateReplies : public SimulatorPollFixture, public ::testing::WithParamInterface<IdHabit> {
protected:
    void SetUp() override
    {
        SimulatorPollFixture::SetUp();
        install_array_decoders();
        install_parameter_decoders();
        reply_tick_ms = kLateTestReplyTickMs;
    }
    void TearDown() override
    {
        byte_write_refused = {};
        SimulatorPollFixture::TearDown();
    }

    // Logs in to a seed file of the simulator, the first answer to each of
    // the addresses coming late.
    void log_in_late(const QString& seed, const QList<int>& late, const QString& extra = QString())
    {
        QFile file(ControllerSimProcess::seed_path(seed));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        log_in(sim.start(QString::fromUtf8(file.readAll()) + extra, late_answer_options(late, GetParam())));
    }
    // The late answer has reached the program (the simulator has answered
    // every request it was sent, the late one included).
    void late_answer_sent(const QString& late_line)
    {
        ASSERT_TRUE(sim.wait_exact_line(late_line)) << late_line.toStdString();
    }
    static QMap<int, qint16> seed_registers(const QString& seed)
    {
        return ControllerSimProcess::seed_holding_registers(ControllerSimProcess::seed_path(seed));
    }
};

// Recipe 2 answered late: recipes 1, 3, 4 and 5 hold their own first and last
// registers, recipe 2 nothing yet; the next tick reads it.
TEST_P(LateReplies, RecipesHoldEachRecipesOwnRegisters)
{
    const QString seed = QStringLiteral("recipes_nopid.txt");
    const int late = kRecipeBase + kRecipeRegisters;
    log_in_late(seed, {late});
    const QMap<int, qint16> hr = seed_registers(seed);
    const auto recipe_is_its_own = [&](int n) {
        const int start = kRecipeBase + kRecipeRegisters * n;
        return Ricetta_comburente[static_cast<size_t>(n)].VVx0 == hr.value(start) &&
               Ricetta_tempi[static_cast<size_t>(n)].T14_Time_delay_man == hr.value(start + kRecipeRegisters - 1);
    };
    richieste_query[kRecipeRow][kRecipeColumn] = 1;
    run_tick();
    late_answer_sent(QStringLiteral("LATE fc=3 addr=%1").arg(late));
    EXPECT_EQ(richieste_query[kRecipeRow][kRecipeColumn], 1) << "a recipe without its answer leaves the block asked";
    for (int n : {0, 2, 3, 4})
        EXPECT_TRUE(recipe_is_its_own(n)) << "recipe " << n + 1 << " VVx0 "
                                          << Ricetta_comburente[static_cast<size_t>(n)].VVx0;
    EXPECT_EQ(Ricetta_comburente[1], T_Ricetta_comburente{}) << "recipe 2 was never answered in time";
    run_tick();
    EXPECT_EQ(richieste_query[kRecipeRow][kRecipeColumn], 2);
    for (int n = 0; n < 5; ++n)
        EXPECT_TRUE(recipe_is_its_own(n)) << "recipe " << n + 1;
}

// The general parameters with their temperature block answered late: the
// block keeps nothing of another answer, and the next tick reads it whole.
TEST_P(LateReplies, GeneralParametersBlockHoldsItsOwnRegisters)
{
    const QString seed = QStringLiteral("general_pid.txt");
    log_in_late(seed, {kTemperatureBlock});
    const QMap<int, qint16> hr = seed_registers(seed);
    richieste_query[kParamsRow][kParamsColumn] = 1;
    run_tick();
    late_answer_sent(QStringLiteral("LATE fc=3 addr=%1").arg(kTemperatureBlock));
    EXPECT_EQ(richieste_query[kParamsRow][kParamsColumn], 1);
    EXPECT_EQ(config_temperature, T_config_temperature{});
    run_tick();
    EXPECT_EQ(richieste_query[kParamsRow][kParamsColumn], 2);
    EXPECT_EQ(config_temperature.F16_TH_Fumi_off, hr.value(kTemperatureBlock));
    EXPECT_EQ(config_temperature.F19_TH_Fumi_Delta, hr.value(kTemperatureBlock + 13));
}

// Meters 8, 9 and 10 with serial numbers of their own, meter 8 answered
// late: meter 9 and 10 keep their own records, meter 8 none until it is
// read again.
TEST_P(LateReplies, MeterTableGivesEachMeterItsOwnRecord)
{
    log_in_late(QStringLiteral("mbus_meters.txt"), {8},
                QStringLiteral("meter 8 4 = 0x01 0x00 0x08 0x00 0x00 0x00\n"
                               "meter 9 4 = 0x01 0x00 0x09 0x00 0x00 0x00\n"
                               "meter 10 4 = 0x01 0x00 0x0A 0x00 0x00 0x00\n"));
    richieste_query[kMeterRow][kMeterColumn] = 1;
    run_tick();
    late_answer_sent(QStringLiteral("LATE fc=12 addr=8"));
    EXPECT_EQ(richieste_query[kMeterRow][kMeterColumn], 1);
    EXPECT_EQ(Meterbus_device[8].n_serie, 0) << "meter 8 was never answered in time";
    EXPECT_EQ(Meterbus_device[9].n_serie, 9);
    EXPECT_EQ(Meterbus_device[10].n_serie, 10);
    // Without ids a meter whose answer is like one received before is read
    // again on a new connection, a tick or two later.
    for (int tick = 0; tick < 4 && richieste_query[kMeterRow][kMeterColumn] != 2; ++tick)
        run_tick();
    EXPECT_EQ(richieste_query[kMeterRow][kMeterColumn], 2);
    EXPECT_EQ(Meterbus_device[8].n_serie, 8);
    EXPECT_EQ(Meterbus_device[9].n_serie, 9);
}

// Two one-byte writes in the queue, the first one's read answered late: its
// register is read again, and each write keeps its register's other byte as
// the controller holds it; nobody is told of a refusal. The valve registers: 1100 the two modes,
// 1101 the next field pair, 1108 TP (high byte) and TV1 (low byte).
struct ByteWritePair {
    const char* name;
    int first_reg, first_byte, first_value;
    int second_reg, second_byte, second_value;
};

void PrintTo(const ByteWritePair& pair, std::ostream* out)
{
    *out << pair.name;
}

// The simulator's line for a one-byte write of value into byte of reg, the
// register's other byte as the seed holds it.
QString composed_write(const QMap<int, qint16>& hr, int reg, int byte, int value)
{
    const int shift = byte == 1 ? 8 : 0;
    const auto held = static_cast<quint16>(hr.value(reg));
    const auto word = static_cast<qint16>((held & ~(0xFF << shift)) | (value << shift));
    return QStringLiteral("WRITE fc=6 addr=%1 value=%2").arg(reg).arg(word);
}

std::vector<std::tuple<IdHabit, ByteWritePair>> byte_write_cases()
{
    const ByteWritePair pairs[] = {
        {"NeighbourRegisters", 1100, 0, 0x22, 1101, 1, 0x11},
        {"ModeThenTv1", 1100, 0, 1, 1108, 0, 9},
        {"Tv1ThenMode", 1108, 0, 9, 1100, 1, 2},
    };
    std::vector<std::tuple<IdHabit, ByteWritePair>> out;
    for (const IdHabit& habit : id_habits())
        for (const ByteWritePair& pair : pairs)
            out.emplace_back(habit, pair);
    return out;
}

class LateByteWritePairs : public SimulatorPollFixture,
                           public ::testing::WithParamInterface<std::tuple<IdHabit, ByteWritePair>> {
protected:
    void TearDown() override
    {
        byte_write_refused = {};
        SimulatorPollFixture::TearDown();
    }
};

TEST_P(LateByteWritePairs, OnlyTheChosenByteChangesOrNothingIsWrittenAndTheUserIsTold)
{
    const auto& [habit, pair] = GetParam();
    const QString seed = QStringLiteral("climate_valves.txt");
    reply_tick_ms = kLateTestReplyTickMs;
    log_in(sim.start_file(ControllerSimProcess::seed_path(seed), late_answer_options({pair.first_reg}, habit)));
    const QMap<int, qint16> hr = ControllerSimProcess::seed_holding_registers(ControllerSimProcess::seed_path(seed));
    QStringList told;
    byte_write_refused = [&told](const QString& why) { told.append(why); };
    empty_write_queue();
    accoda_byte(pair.first_reg, pair.first_byte, pair.first_value);
    accoda_byte(pair.second_reg, pair.second_byte, pair.second_value);
    accoda_comando(5, 3, 1); // a marker behind them
    finish(invia_coda_comandi());
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("WRITE fc=5 addr=3 value=1")));
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("LATE fc=3 addr=%1").arg(pair.first_reg)));
    EXPECT_EQ(sim.writes(), (QStringList{composed_write(hr, pair.first_reg, pair.first_byte, pair.first_value),
                                         composed_write(hr, pair.second_reg, pair.second_byte, pair.second_value),
                                         QStringLiteral("WRITE fc=5 addr=3 value=1")}))
        << pair.name;
    EXPECT_TRUE(told.isEmpty()) << told.join(QLatin1Char('\n')).toStdString();
}

// A controller that answers id 0, its answer coming later than the time-out
// and the wait after it put together: every request after the time-out sees
// it come. Two time-outs (3 and 10 ticks of 100 ms), the answer about 2.4
// time-outs late, as 3.5 s after a time-out of 1.6 s.
struct VeryLate {
    const char* name;
    int timeout_ticks;
    int late_ms;
};

const VeryLate kVeryLate[] = {{"TimeOut3", 3, 1000}, {"TimeOut10", 10, 2600}};

void PrintTo(const VeryLate& late, std::ostream* out)
{
    *out << late.name;
}

QStringList very_late_options(const QList<int>& addresses, const VeryLate& late)
{
    QStringList options = late_answer_options(addresses, {"AnswersIdZero", true});
    options[options.indexOf(QStringLiteral("--late-ms")) + 1] = QString::number(late.late_ms);
    return options;
}

class VeryLateZeroIdByteWrites : public SimulatorPollFixture,
                                 public ::testing::WithParamInterface<std::tuple<VeryLate, ByteWritePair>> {
protected:
    void TearDown() override
    {
        byte_write_refused = {};
        SimulatorPollFixture::TearDown();
    }
};

// The read-first of the first write answered very late: its register is read
// again, and each write keeps its register's other byte as the controller
// holds it; nothing of the late answer reaches a register, and nobody is
// told of a refusal.
TEST_P(VeryLateZeroIdByteWrites, OnlyTheChosenByteChangesOrNothingIsWrittenAndTheUserIsTold)
{
    const auto& [late, pair] = GetParam();
    const QString seed = QStringLiteral("climate_valves.txt");
    reply_tick_ms = kLateTestReplyTickMs;
    log_in(sim.start_file(ControllerSimProcess::seed_path(seed), very_late_options({pair.first_reg}, late)));
    TCP_timeout = late.timeout_ticks;
    const QMap<int, qint16> hr = ControllerSimProcess::seed_holding_registers(ControllerSimProcess::seed_path(seed));
    QStringList told;
    byte_write_refused = [&told](const QString& why) { told.append(why); };
    empty_write_queue();
    accoda_byte(pair.first_reg, pair.first_byte, pair.first_value);
    accoda_byte(pair.second_reg, pair.second_byte, pair.second_value);
    finish(invia_coda_comandi());
    // Until the second write has gone out, however often it takes a new try.
    for (int attempt = 0; attempt < 3 && sim.writes().isEmpty(); ++attempt) {
        accoda_byte(pair.second_reg, pair.second_byte, pair.second_value);
        finish(invia_coda_comandi());
    }
    accoda_comando(5, 3, 1); // a marker behind them
    finish(invia_coda_comandi());
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("WRITE fc=5 addr=3 value=1")));
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("LATE fc=3 addr=%1").arg(pair.first_reg)));
    EXPECT_EQ(sim.writes(), (QStringList{composed_write(hr, pair.first_reg, pair.first_byte, pair.first_value),
                                         composed_write(hr, pair.second_reg, pair.second_byte, pair.second_value),
                                         QStringLiteral("WRITE fc=5 addr=3 value=1")}))
        << pair.name;
    EXPECT_TRUE(told.isEmpty()) << told.join(QLatin1Char('\n')).toStdString();
}

std::vector<std::tuple<VeryLate, ByteWritePair>> very_late_byte_write_cases()
{
    const ByteWritePair pairs[] = {
        {"ModeThenTv1", 1100, 1, 1, 1108, 0, 9},
        {"Tv1ThenMode", 1108, 0, 9, 1100, 1, 2},
    };
    std::vector<std::tuple<VeryLate, ByteWritePair>> out;
    for (const VeryLate& late : kVeryLate)
        for (const ByteWritePair& pair : pairs)
            out.emplace_back(late, pair);
    return out;
}

class VeryLateZeroIdTables : public SimulatorPollFixture, public ::testing::WithParamInterface<VeryLate> {
protected:
    void SetUp() override
    {
        SimulatorPollFixture::SetUp();
        install_array_decoders();
        reply_tick_ms = kLateTestReplyTickMs;
    }
};

// Meter 8 answered very late: no meter ever holds another meter's record,
// and the table fills with every meter's own.
TEST_P(VeryLateZeroIdTables, MeterTableGivesEachMeterItsOwnRecord)
{
    QFile file(ControllerSimProcess::seed_path(QStringLiteral("mbus_meters.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString seed = QString::fromUtf8(file.readAll());
    for (int n = 7; n <= 12; ++n)
        seed += QStringLiteral("meter %1 4 = 0x01 0x00 0x%2 0x00 0x00 0x00\n").arg(n).arg(n, 2, 16, QLatin1Char('0'));
    log_in(sim.start(seed, very_late_options({8}, GetParam())));
    TCP_timeout = GetParam().timeout_ticks;
    const auto own_or_none = [] {
        for (int n = 7; n <= 12; ++n) {
            const auto serial = Meterbus_device[static_cast<size_t>(n)].n_serie;
            if (serial != 0 && serial != n)
                return ::testing::AssertionFailure() << "meter " << n << " holds meter " << serial << "'s record";
        }
        return ::testing::AssertionSuccess();
    };
    richieste_query[kMeterRow][kMeterColumn] = 1;
    run_tick();
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("LATE fc=12 addr=8")));
    EXPECT_TRUE(own_or_none());
    for (int tick = 0; tick < 4 && richieste_query[kMeterRow][kMeterColumn] != 2; ++tick) {
        run_tick();
        EXPECT_TRUE(own_or_none());
    }
    EXPECT_EQ(richieste_query[kMeterRow][kMeterColumn], 2);
    for (int n = 7; n <= 12; ++n)
        EXPECT_EQ(Meterbus_device[static_cast<size_t>(n)].n_serie, n) << "meter " << n;
}

INSTANTIATE_TEST_SUITE_P(ZeroIds, VeryLateZeroIdByteWrites, ::testing::ValuesIn(very_late_byte_write_cases()),
                         [](const ::testing::TestParamInfo<std::tuple<VeryLate, ByteWritePair>>& p) {
                             return std::string(std::get<0>(p.param).name) + std::get<1>(p.param).name;
                         });
INSTANTIATE_TEST_SUITE_P(ZeroIds, VeryLateZeroIdTables, ::testing::ValuesIn(kVeryLate),
                         [](const ::testing::TestParamInfo<VeryLate>& p) { return std::string(p.param.name); });
// What late replies cost a controller that answers id 0, by counts, with the
// temperature block and the settings block read in turn: a late reply
// costs its own request, each read one marker at most, and every other request is
// answered. A block read again right behind its own answer costs a marker
// at most: a copy of that answer could otherwise be taken for the new one.
using ZeroIdLateCosts = SimulatorPollFixture;

constexpr int kSettingsBlock = 600;

TEST_F(ZeroIdLateCosts, EveryOtherReadIsAnsweredAndEachCostsOneMarkerAtMost)
{
    constexpr int kReads = 30;
    constexpr int kLate = 3;
    reply_tick_ms = kLateTestReplyTickMs;
    QStringList options = late_answer_options({kTemperatureBlock}, {"AnswersIdZero", true});
    options[options.indexOf(QStringLiteral("--late-times")) + 1] = QString::number(kLate);
    log_in(sim.start_file(ControllerSimProcess::seed_path(QStringLiteral("general_pid.txt")), options));
    int answered = 0;
    for (int i = 0; i < kReads; ++i) {
        finish(i % 2 == 0 ? MB_query(1, 3, kTemperatureBlock, 14) : MB_query(1, 3, kSettingsBlock, 11));
        answered += TCP_last_query ? 1 : 0;
    }
    const QString block_read = QStringLiteral("READ fc=3 addr=%1 count=14").arg(kTemperatureBlock);
    EXPECT_TRUE(wait_until([&] { return sim.lines_starting(block_read).size() >= kReads / 2; }, 5000));
    EXPECT_EQ(answered, kReads - kLate);
    const qsizetype requests = sim.lines_starting(QStringLiteral("READ ")).size();
    // A block whose answer is like its last (these never change) is over at
    // once but may still send its own: the next read goes behind one marker.
    EXPECT_LE(requests - kReads, kReads) << "requests beyond the reads, for " << kLate << " late replies";
}

TEST_F(ZeroIdLateCosts, ABlockReadAgainRightBehindItsOwnAnswerCostsOneMarkerAtMost)
{
    constexpr int kReads = 10;
    log_in(sim.start_file(ControllerSimProcess::seed_path(QStringLiteral("general_pid.txt")),
                          {QStringLiteral("--zero-ids"), QStringLiteral("--log-reads")}));
    int answered = 0;
    for (int i = 0; i < kReads; ++i) {
        finish(MB_query(1, 3, kTemperatureBlock, 14));
        answered += TCP_last_query ? 1 : 0;
    }
    EXPECT_EQ(answered, kReads);
    EXPECT_LE(sim.lines_starting(QStringLiteral("READ ")).size() - kReads, kReads - 1);
}

// Status-bar panel 4 tells the link's own state after each request, within
// one time-out: "Modbus OK" once a reply is taken, "Modbus Connection ERR" as
// soon as one is not (the controller answers it only much later), with
// either habit of ids.
class Panel4 : public SimulatorPollFixture, public ::testing::WithParamInterface<IdHabit> {};

TEST_P(Panel4, TellsTheLinksStateAfterEachRequest)
{
    reply_tick_ms = kLateTestReplyTickMs;
    QStringList options{QStringLiteral("--late-ms"), QStringLiteral("100000"), QStringLiteral("--late-addr"),
                        QString::number(kTemperatureBlock + 1)};
    if (GetParam().zero_ids)
        options << QStringLiteral("--zero-ids");
    log_in(sim.start_file(ControllerSimProcess::seed_path(QStringLiteral("general_pid.txt")), options));
    finish(MB_query(1, 3, kTemperatureBlock, 14));
    ASSERT_TRUE(TCP_last_query);
    EXPECT_EQ(status.panels.value(4), QStringLiteral("Modbus OK"));
    finish(MB_query(1, 3, kTemperatureBlock + 1, 1));
    ASSERT_FALSE(TCP_last_query);
    EXPECT_EQ(status.panels.value(4), QStringLiteral("Modbus Connection ERR"));
}

INSTANTIATE_TEST_SUITE_P(Habits, Panel4, ::testing::ValuesIn(id_habits()),
                         [](const ::testing::TestParamInfo<IdHabit>& p) { return std::string(p.param.name); });

// On a line where one reply in twenty comes past its time-out, with either
// habit of ids, the boiler view's blocks polled tick after tick: the
// controller answers every request, so once a late reply has come panel 4
// says "Modbus OK" again without waiting for another request, and no tick
// says a packet lost.
class Panel4OnALateLine : public SimulatorPollFixture, public ::testing::WithParamInterface<IdHabit> {};

TEST_P(Panel4OnALateLine, SaysConnectionErrOnlyWhileTheControllerIsSilent)
{
    constexpr int kTicks = 30;
    constexpr int kLateAfterTimeOutMs = 600; // the time-out is about 400 ms here
    install_runtime_decoders();
    reply_tick_ms = kLateTestReplyTickMs;
    QStringList options{QStringLiteral("--late-every"), QStringLiteral("20"), QStringLiteral("--late-ms"),
                        QString::number(kLateAfterTimeOutMs), QStringLiteral("--log-reads")};
    if (GetParam().zero_ids)
        options << QStringLiteral("--zero-ids");
    log_in(sim.start_file(ControllerSimProcess::seed_path(QStringLiteral("general_pid.txt")), options));
    for (int tick = 0; tick < kTicks; ++tick) {
        richieste_query[0][0] = 1;
        run_tick();
        // Nothing is owed for long: the late reply comes and the panel says so.
        EXPECT_TRUE(wait_until([this] { return status.panels.value(4) == QStringLiteral("Modbus OK"); }, 5000))
            << "tick " << tick << ": " << status.panels.value(4).toStdString();
    }
    Timer1_Timer(); // the next tick judges the last one's last request
    ASSERT_TRUE(wait_until([] { return !poll_cycle_running(); }, kCycleLimitMs));
    EXPECT_EQ(status.panels.value(4), QStringLiteral("Modbus OK"));
    EXPECT_GE(sim.lines_starting(QStringLiteral("LATE ")).size(), 3) << "the line was not late";
    const QStringList log = log_texts();
    EXPECT_EQ(log.filter(QStringLiteral("comunication packet lost")).size(), 0)
        << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(connesso_TCP);
}

INSTANTIATE_TEST_SUITE_P(Habits, Panel4OnALateLine, ::testing::ValuesIn(id_habits()),
                         [](const ::testing::TestParamInfo<IdHabit>& p) { return std::string(p.param.name); });

// Peers that send bytes that are no answer: one stray byte after each
// answer in a segment of its own, or before each answer a copy of it under
// another protocol id. With either habit of ids, the link keeps polling and
// every block holds the controller's own registers.
struct NoisyPeer {
    const char* name;
    const char* option;
    bool zero_ids;
};

void PrintTo(const NoisyPeer& peer, std::ostream* out)
{
    *out << peer.name;
}

class NoisyPeers : public SimulatorPollFixture, public ::testing::WithParamInterface<NoisyPeer> {
protected:
    void SetUp() override
    {
        SimulatorPollFixture::SetUp();
        install_parameter_decoders();
        reply_tick_ms = kLateTestReplyTickMs;
    }
};

TEST_P(NoisyPeers, LinkKeepsPollingAndEveryValueIsTheControllers)
{
    const QString seed = QStringLiteral("general_pid.txt");
    QStringList options{QString::fromLatin1(GetParam().option)};
    if (GetParam().zero_ids)
        options << QStringLiteral("--zero-ids");
    log_in(sim.start_file(ControllerSimProcess::seed_path(seed), options));
    ASSERT_TRUE(connesso_TCP);
    const QMap<int, qint16> hr = ControllerSimProcess::seed_holding_registers(ControllerSimProcess::seed_path(seed));
    for (int read = 0; read < 4; ++read) {
        config_temperature = {};
        richieste_query[kParamsRow][kParamsColumn] = 1;
        run_tick();
        EXPECT_EQ(richieste_query[kParamsRow][kParamsColumn], 2) << "read " << read;
        EXPECT_EQ(config_temperature.F16_TH_Fumi_off, hr.value(kTemperatureBlock)) << "read " << read;
        EXPECT_EQ(config_temperature.F19_TH_Fumi_Delta, hr.value(kTemperatureBlock + 13)) << "read " << read;
    }
    EXPECT_TRUE(connesso_TCP);
}

const NoisyPeer kNoisyPeers[] = {
    {"StrayByteEchoesIds", "--stray-byte", false},
    {"StrayByteAnswersIdZero", "--stray-byte", true},
    {"WrongProtocolEchoesIds", "--wrong-protocol", false},
    {"WrongProtocolAnswersIdZero", "--wrong-protocol", true},
};

INSTANTIATE_TEST_SUITE_P(Peers, NoisyPeers, ::testing::ValuesIn(kNoisyPeers),
                         [](const ::testing::TestParamInfo<NoisyPeer>& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(Habits, LateReplies, ::testing::ValuesIn(id_habits()),
                         [](const ::testing::TestParamInfo<IdHabit>& p) { return std::string(p.param.name); });
INSTANTIATE_TEST_SUITE_P(Habits, LateByteWritePairs, ::testing::ValuesIn(byte_write_cases()),
                         [](const ::testing::TestParamInfo<std::tuple<IdHabit, ByteWritePair>>& p) {
                             return std::string(std::get<0>(p.param).name) + std::get<1>(p.param).name;
                         });

} // namespace
