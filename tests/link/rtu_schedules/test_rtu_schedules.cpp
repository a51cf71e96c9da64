// The RS485 master against rings of slaves that answer in order with every
// habit mixed: cases written out, seeds that once failed, and thousands of
// random schedules. No answer may be filed for a request it was not made
// for, no write goes out twice, and once the habits are over every block of
// every slave is read again.

#include "tests/link/rtu_schedules/rtuschedule.h"
#include "tests/support/testsupport.h"

#include <cstdio>

namespace {

using RtuSchedules = ServicesFixture;

// Random schedules played in the suite; the long run plays many more.
constexpr int kSuiteSchedules = 3000;

std::string report(const Schedule& s, const ScheduleOutcome& outcome)
{
    const ScheduleOutcome again = play_schedule(s, true);
    return (describe(s) + QStringLiteral("\nfindings:\n") + outcome.findings.join(QLatin1Char('\n')) +
            QStringLiteral("\nevents:\n") + again.events.join(QLatin1Char('\n')))
        .toStdString();
}

ScheduledSlave module(int id, std::vector<ScheduleRead> reads, int tick_ms = 500)
{
    ScheduledSlave s;
    s.id = id;
    s.reads = std::move(reads);
    s.tick_ms = tick_ms;
    return s;
}

Schedule ring(std::vector<ScheduledSlave> slaves, qint64 calm_at_ms)
{
    Schedule s;
    s.slaves = std::move(slaves);
    s.calm_at_ms = calm_at_ms;
    return s;
}

// A module silent for seven seconds that then answers all it heard, in
// order, while writes go to it: two reads of one shape (registers 1 and
// 3) alternate on its tick.
Schedule silent_past_the_marker_wait()
{
    ScheduledSlave m = module(9, {{3, 1, 1}, {3, 3, 1}});
    m.stalls = {{1000, 8000}};
    m.writes = {{2000, 6, 4, 17}, {4000, 6, 4, 18}, {6000, 6, 4, 19}};
    return ring({m}, 8000);
}

// An input/output module: one answer lost, then its marker's answer lost,
// then ten coil presses three seconds apart.
Schedule lost_marker_answer_and_coil_presses()
{
    ScheduledSlave m = module(5, {{1, 0, 8}, {2, 0, 8}, {3, 0, 1}, {4, 0, 14}});
    m.acts = {{0, HeardAct{false, true, -1, -1}}};
    m.id_acts = {{0, HeardAct{false, true, -1, -1}}};
    for (int press = 0; press < 10; ++press)
        m.writes.push_back({1500 + 3000 * press, 5, 0, press % 2 == 0 ? 1 : 0});
    return ring({m}, 2000);
}

// A module that sends every answer twice, the copy at once or a little
// later, read two blocks of one shape at a time.
Schedule every_answer_twice(int copy_within_ms)
{
    ScheduledSlave m = module(7, {{3, 1, 1}, {3, 3, 1}});
    m.habits.repeat = 100;
    m.habits.repeat_max_ms = copy_within_ms;
    return ring({m}, 6000);
}

// A module that never answers identifications, read two blocks of one
// shape at a time, an answer of it lost.
Schedule identifications_unanswered()
{
    ScheduledSlave m = module(11, {{3, 1, 1}, {3, 3, 1}});
    m.identification = ScheduledSlave::Identification::ignored;
    m.acts = {{2, HeardAct{false, true, -1, -1}}};
    return ring({m}, 3000);
}

// A module that ignores the read functions it lacks (1, 2 and 4) and, as
// given, identifications, its client reading the blocks given, with or
// without writes between; one answer is lost, or its marker's answer as
// well.
using Identification = ScheduledSlave::Identification;

Schedule silent_to_functions_it_lacks(Identification identification, bool marker_lost,
                                      std::vector<ScheduleRead> reads, bool writes = true)
{
    ScheduledSlave m = module(12, std::move(reads));
    m.lacks = {{1, true}, {2, true}, {4, true}};
    m.identification = identification;
    m.acts = {{2, HeardAct{false, true, -1, -1}}};
    if (marker_lost)
        m.id_acts = {{0, HeardAct{false, true, -1, -1}}};
    if (writes)
        m.writes = {{4000, 6, 4, 17}, {9000, 6, 4, 18}};
    return ring({m}, 3000);
}

TEST_F(RtuSchedules, WrittenOutCases)
{
    const struct {
        const char* name;
        Schedule schedule;
    } cases[] = {
        {"a module silent past the marker wait that then answers in order", silent_past_the_marker_wait()},
        {"a lost marker answer and coil presses less than the marker wait apart",
         lost_marker_answer_and_coil_presses()},
        {"every answer sent twice at once", every_answer_twice(0)},
        {"every answer sent twice, the copy up to 150 ms later", every_answer_twice(150)},
        {"a module that does not answer identifications", identifications_unanswered()},
        {"a module silent to functions 1, 2, 4 and identifications",
         silent_to_functions_it_lacks(Identification::ignored, false, {{3, 1, 1}, {3, 3, 1}})},
        {"a module silent to functions 1, 2, 4 and identifications, one block read",
         silent_to_functions_it_lacks(Identification::ignored, false, {{3, 0, 10}})},
        {"a module silent to functions 1, 2, 4 and identifications, one block read, no writes",
         silent_to_functions_it_lacks(Identification::ignored, false, {{3, 0, 10}}, false)},
        {"a module silent to functions 1, 2, 4 and identifications, two blocks of other shapes, no writes",
         silent_to_functions_it_lacks(Identification::ignored, false, {{3, 0, 10}, {3, 20, 4}},
                                      false)},
        {"a module silent to functions 1, 2 and 4, its marker's answer lost, no writes",
         silent_to_functions_it_lacks(Identification::answered, true, {{3, 0, 10}, {3, 20, 4}},
                                      false)},
        {"a module silent to functions 1, 2 and 4, its marker's answer lost",
         silent_to_functions_it_lacks(Identification::answered, true, {{3, 1, 1}, {3, 3, 1}})},
        {"a module silent to functions 1, 2 and 4 that refuses identifications, its marker's answer lost",
         silent_to_functions_it_lacks(Identification::refused, true, {{3, 1, 1}, {3, 3, 1}})},
    };
    for (const auto& c : cases) {
        const ScheduleOutcome outcome = play_schedule(c.schedule);
        EXPECT_TRUE(outcome.findings.isEmpty()) << c.name << "\n" << report(c.schedule, outcome);
        EXPECT_GT(outcome.answers_taken, 0) << c.name;
    }
}

// Seeds whose schedules once found a fault, played again.
TEST_F(RtuSchedules, SeedsThatOnceFailed)
{
    const struct {
        quint64 seed;
        const char* found;
    } rows[] = {
        {9, "a late answer taken for the next read of its shape"},
        {10, "an answer taken for the next read of its shape"},
        {14, "a copy taken for the next read of its shape"},
        {23, "a late answer taken for a read three requests later"},
        {33, "a late answer taken for the next read of its shape"},
        {15, "an answer held back behind junk bytes, found with the next frame"},
        {37, "a slave left owing alternate markers and reads, never read again"},
        {1008276, "a slave silent on past the end of its habits"},
        {1009582, "a frame found inside the data of an answer, the answer lost on every read"},
        {2020, "a slave that does not answer identifications probed with markers for good"},
        {1, "a module that ignores identifications and functions it lacks, probed with those for good"},
        {561, "the one other answer shape of a slave's read lost once, that shape probed for good"},
        {1050572, "a module refusing every read but its client's, probed with each other shape in turn"},
        {2104, "a module that refused two probes by chance, probed with its client's read for good"},
        {345, "a slave that refused a probe by chance, probed for good with its client's reads, all of one byte count"},
        {1004994, "a module refusing every read but its client's, probed with the other shapes in turn"},
        {1007331, "a probe sent again right behind itself, its answers never told apart, for good"},
        {1091300, "a module refusing every read but its client's, once late and now never told apart, not said so"},
    };
    for (const auto& row : rows) {
        const Schedule s = random_schedule(row.seed);
        const ScheduleOutcome outcome = play_schedule(s);
        EXPECT_TRUE(outcome.findings.isEmpty()) << row.found << "\n" << report(s, outcome);
    }
}

// ---- the line shared: what one slave costs the others ----------------------

// The reads of a slave beside those it has on a line of the healthy slaves
// alone, played as long: 1 for as many.
double rate_beside(const ScheduleOutcome& line, const ScheduleOutcome& clean, int id)
{
    const int alone = clean.tallies.at(id).reads_taken;
    const auto it = line.tallies.find(id);
    return alone == 0 ? 1.0 : (it == line.tallies.end() ? 0.0 : it->second.reads_taken) / double(alone);
}

Schedule timed(std::vector<ScheduledSlave> slaves, qint64 length_ms)
{
    Schedule s = ring(std::move(slaves), 0);
    s.length_ms = length_ms;
    return s;
}

// A healthy slave read every 500 ms in three functions, with a write every
// 1.2 s.
ScheduledSlave healthy_with_writes()
{
    ScheduledSlave m = module(3, {{3, 0, 10}, {1, 0, 8}, {4, 0, 4}});
    for (int w = 0; w < 21; ++w)
        m.writes.push_back({600 + 1200 * w, 6, 4, 100 + w});
    return m;
}

// A module that ignores identifications and refuses (exception 02) the
// reads longer than its client's, its client reading one register of one
// function: beside it, the healthy slave is read at its rate, every write
// goes out, and the module's probes stay few (a few a second at most, never
// more than its reads on a clean line) while it is still read.
TEST_F(RtuSchedules, AModuleRefusingLongerReadsFloodsNothing)
{
    constexpr qint64 kLengthMs = 30000;
    ScheduledSlave refusing = module(12, {{3, 0, 1}}, 200);
    const ScheduleOutcome clean = play_schedule(timed({healthy_with_writes(), refusing}, kLengthMs));
    refusing.identification = Identification::ignored;
    refusing.other_reads = ScheduledSlave::OtherReads::longer_refused;
    const Schedule s = timed({healthy_with_writes(), refusing}, kLengthMs);
    const ScheduleOutcome outcome = play_schedule(s);
    ASSERT_TRUE(outcome.findings.isEmpty()) << report(s, outcome);

    EXPECT_GE(rate_beside(outcome, clean, 3), 0.9)
        << outcome.tallies.at(3).reads_taken << " reads of the healthy slave against "
        << clean.tallies.at(3).reads_taken << " on a clean line\n"
        << report(s, outcome);
    const SlaveTally& writes = outcome.tallies.at(3);
    EXPECT_EQ(writes.writes_sent, writes.writes_queued) << "writes to the healthy slave not sent";
    const SlaveTally& module_tally = outcome.tallies.at(12);
    EXPECT_LE(module_tally.other_frames, clean.tallies.at(12).reads_taken)
        << "probes to the module beyond its reads on a clean line";
    EXPECT_LE(module_tally.other_frames, 4 * kLengthMs / 1000) << "more than a few probes a second";
    EXPECT_GE(module_tally.last_read_ms, kLengthMs - 5000) << "the module is no longer read";
}

// Modules 1, 4 and 5 read as the program's windows and the compact
// controller's poll read them, beside module 11 answering every request
// late (it ignores identifications) and module 13 silent: each of 1, 4 and
// 5 keeps 0.9x of its reads on a line without 11 and 13.
TEST_F(RtuSchedules, ALateAndASilentModuleCostTheOthersLittle)
{
    constexpr qint64 kLengthMs = 120000;
    const std::vector<ScheduledSlave> healthy = {
        module(1, {{1, 0, 32}, {2, 0, 32}, {4, 0, 12}, {3, 0, 72}}, 1000),
        module(4, {{1, 0, 32}, {2, 0, 32}, {4, 0, 22}}, 2000),
        module(5, {{1, 0, 32}, {2, 0, 32}, {3, 0, 3}, {4, 0, 16}}, 2000),
    };
    const ScheduleOutcome clean = play_schedule(timed(healthy, kLengthMs));
    for (const int late_ms : {660, 1500, 3000, 6000}) {
        std::vector<ScheduledSlave> slaves = healthy;
        ScheduledSlave late = module(11, {{1, 0, 8}, {2, 0, 8}, {4, 0, 14}}, 2000);
        late.identification = Identification::ignored;
        late.always_late_ms = late_ms;
        ScheduledSlave silent = module(13, {{1, 0, 8}, {2, 0, 8}, {3, 0, 1}, {4, 0, 14}}, 2000);
        silent.silent = true;
        slaves.push_back(late);
        slaves.push_back(silent);
        const Schedule s = timed(slaves, kLengthMs);
        const ScheduleOutcome outcome = play_schedule(s);
        EXPECT_TRUE(outcome.findings.isEmpty()) << report(s, outcome);
        QString rates;
        for (const int id : {1, 4, 5}) {
            const double rate = rate_beside(outcome, clean, id);
            rates += QStringLiteral(" ID %1 %2x").arg(id).arg(rate, 0, 'f', 3);
            EXPECT_GE(rate, 0.9) << "ID " << id << ", module 11 " << late_ms << " ms late: "
                                 << outcome.tallies.at(id).reads_taken << " reads against "
                                 << clean.tallies.at(id).reads_taken << " on a clean line";
        }
        std::printf("module 11 %d ms late, module 13 silent, beside a clean line:%s\n", late_ms,
                    qPrintable(rates));
        RecordProperty("rates_" + std::to_string(late_ms) + "ms", rates.toStdString());
    }
}

// ---- what the master says of a slave ----------------------------------------

// A healthy module beside the one watched, so the line goes on.
std::vector<ScheduledSlave> beside_healthy(const ScheduledSlave& watched)
{
    return {module(1, {{1, 0, 32}, {3, 0, 10}}, 1000), watched};
}

std::string said_text(const ScheduleOutcome& outcome, int id)
{
    std::string text;
    for (const auto& [at, word] : outcome.said.at(id))
        text += std::to_string(at) + " ms " + word.toStdString() + "; ";
    return text;
}

// A module silent from the start, or after ten seconds of answers, or of
// answers late: from a few seconds after its last answer on, it is said not
// to answer and nothing else for a minute.
TEST_F(RtuSchedules, ASilentModuleIsSaidNotToAnswerForAsLongAsItIsSilent)
{
    const struct {
        const char* name;
        qint64 silent_from_ms;
        int late_ms;
    } cases[] = {
        {"silent from the start", 0, -1},
        {"silent after ten seconds of answers", 10000, -1},
        {"silent after fifteen seconds of answers 1.5 s late", 15000, 1500},
        {"silent after fifteen seconds of answers 700 ms late", 15000, 700},
    };
    constexpr qint64 kLengthMs = 75000;
    // After its last answer, the module is said silent within this.
    constexpr qint64 kSaidWithinMs = 6000;
    for (const auto& c : cases) {
        ScheduledSlave m = module(13, {{1, 0, 8}, {2, 0, 8}, {3, 0, 1}, {4, 0, 14}}, 2000);
        m.silent_from_ms = c.silent_from_ms;
        m.always_late_ms = c.late_ms;
        const Schedule s = timed(beside_healthy(m), kLengthMs);
        const ScheduleOutcome outcome = play_schedule(s);
        ASSERT_TRUE(outcome.findings.isEmpty()) << c.name << "\n" << report(s, outcome);
        const qint64 last_answer = c.silent_from_ms + std::max(c.late_ms, 0);
        const QStringList after = said_between(outcome, 13, last_answer + kSaidWithinMs, kLengthMs);
        EXPECT_EQ(after, QStringList{QStringLiteral("silent")}) << c.name << ": " << said_text(outcome, 13);
        if (c.late_ms > 0) {
            const QStringList before = said_between(outcome, 13, 5000, c.silent_from_ms);
            EXPECT_TRUE(before.contains(QStringLiteral("late"))) << c.name << ": " << said_text(outcome, 13);
            EXPECT_FALSE(before.contains(QStringLiteral("untold"))) << c.name << ": " << said_text(outcome, 13);
        }
    }
}

TEST_F(RtuSchedules, ThousandsOfRandomSchedules)
{
    int played = 0;
    const QString failure = play_seeds(1, kSuiteSchedules, &played);
    EXPECT_TRUE(failure.isEmpty()) << "seed " << played << ":\n" << failure.toStdString();
}

} // namespace
