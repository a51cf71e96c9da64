// The TCP line's frame rules against seeded random schedules of a controller
// that answers in order: no frame is ever taken for a request it was not made
// for, nothing crashes, and once the faults stop every block is read again.
// A seed that ever failed is kept as a row, with the controllers the link
// was seen to fail with.

#include "tests/link/tcp_schedules/schedulerun.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using schedules::Habits;
using schedules::IdHabit;
using schedules::Values;

// Schedules of the normal run; QUARVEL_SCHEDULES sets another count (the
// long run, tcp_schedules_long, runs 100,000).
int schedule_count()
{
    const char* n = std::getenv("QUARVEL_SCHEDULES");
    return n ? std::atoi(n) : 3000;
}

TEST(TcpSchedules, RandomSchedulesTakeOnlyTheirOwnAnswersAndReadEveryBlockOnceTheFaultsStop)
{
    const int count = schedule_count();
    int taken = 0;
    int requests = 0;
    for (int seed = 1; seed <= count; ++seed) {
        const schedules::RunResult r = schedules::run_schedule(schedules::habits_for_seed(seed), seed);
        ASSERT_TRUE(r.ok) << "seed " << seed << ": " << r.finding.toStdString();
        taken += r.taken;
        requests += r.requests;
    }
    // A line that took nothing would pass the rest.
    EXPECT_GT(taken, requests / 4) << taken << " of " << requests;
}

// Seeds whose schedules once found a fault: a marker that the controller
// never answered chosen again and again; a marker's refusal behind a held
// answer of the analogue inputs taken for a second answer of theirs; a
// marker's answer taken for the request before it when its id showed the
// echo. Then, as a block's own earlier values became its
// values: a copy of another meter's equal answer; a refusal shared by blocks
// taken as one block's; a late answer told for a read merged out of place;
// a gateway's copy of an old frame; equal meters asked with one length; a
// log-in's answer settling markers sent after an earlier log-in; junk
// holding a header made into a frame that ran into the next reply's header.
TEST(TcpSchedules, SeedsThatOnceFailed)
{
    for (const std::uint32_t seed : {3u, 538u, 628u, 27u, 132u, 425u, 920u, 943u, 1098u, 1122u, 2807u, 4892u, 8898u,
                                     36451u, 21388u}) {
        const schedules::RunResult r = schedules::run_schedule(schedules::habits_for_seed(seed), seed);
        EXPECT_TRUE(r.ok) << "seed " << seed << ": " << r.finding.toStdString();
    }
}

struct Row {
    const char* name;
    Habits habits;
    std::uint32_t seed;
    // The caller's requests while the faults last.
    int requests = 200;
};

Habits row(void (*edit)(Habits&), IdHabit ids = IdHabit::zero)
{
    Habits h;
    h.ids = ids;
    edit(h);
    return h;
}

// An honest line (no fault at all) whose values follow a pattern; its cost
// (new connections, requests owed) is weighed as it goes.
Habits honest(Values values, IdHabit ids = IdHabit::zero, bool meters = false)
{
    Habits h;
    h.ids = ids;
    h.values = values;
    h.meters = meters;
    h.meters_equal = meters;
    return h;
}

// The meters read as records.
Habits records(Habits h)
{
    h.meter_records = true;
    return h;
}

// Through a gateway that hands the old connection's frames to the new one.
Habits gateway(void (*edit)(Habits&), IdHabit ids = IdHabit::zero)
{
    Habits h = row(edit, ids);
    h.gateway = true;
    return h;
}

const Row kRows[] = {
    {"ZeroIdsEachReplyTwiceEverySeventhLate", row([](Habits& h) {
         h.repeat_permille = 1000;
         h.repeat_later_permille = 0;
         h.late_permille = 143;
         h.late_min_ms = 2500;
         h.late_max_ms = 2500;
     }),
     7},
    {"ZeroIdsEveryReplyRepeated150msLate", row([](Habits& h) {
         h.repeat_permille = 1000;
         h.repeat_later_permille = 1000;
         h.repeat_max_ms = 150;
     }),
     11},
    {"ZeroIdsRepeatedAtOnceOneInTenLate", row([](Habits& h) {
         h.repeat_permille = 1000;
         h.repeat_later_permille = 0;
         h.late_permille = 100;
         h.late_min_ms = 3500;
         h.late_max_ms = 3500;
     }),
     13},
    {"EchoingFourRepliesLateAfterTheLogIn",
     row(
         [](Habits& h) {
             h.stall_replies = 4;
             h.stall_ms = 3000;
             h.change_permille = 0;
         },
         IdHabit::echo),
     17},
    {"ZeroIdsRepeatedSomeLateValuesChanging", row([](Habits& h) {
         h.repeat_permille = 600;
         h.late_permille = 150;
         h.lost_permille = 50;
         h.change_permille = 800;
     }),
     19},
    {"ZeroIdsMarkersRefusedOtherCodesIgnored", row([](Habits& h) {
         h.refuse_forms = 0x0F;
         h.ignore_forms = 0xF0;
         h.late_permille = 100;
     }),
     23},
    {"ZeroIdsLateMarkerRefusalBesideTheAnalogueInputs", row([](Habits& h) {
         h.refuse_forms = 0x0F;
         h.late_permille = 300;
         h.late_min_ms = 1700;
         h.late_max_ms = 2500;
     }),
     29},
    {"FixedIdOneWithLateReplies",
     row(
         [](Habits& h) {
             h.fixed_id = 1;
             h.late_permille = 100;
         },
         IdHabit::fixed),
     31},
    {"FixedIdThreeRepeatedAndSplit",
     row(
         [](Habits& h) {
             h.fixed_id = 3;
             h.repeat_permille = 500;
             h.split_permille = 500;
             h.junk_permille = 200;
         },
         IdHabit::fixed),
     37},
    // One copy of an answer 5.02-9.02 s late, among blocks of one shape.
    {"ZeroIdsACopyFiveToNineSecondsLate", row([](Habits& h) {
         h.repeat_permille = 60;
         h.repeat_later_permille = 1000;
         h.repeat_min_ms = 5020;
         h.repeat_max_ms = 9020;
         h.repeat_out_of_order_permille = 1000;
     }),
     41},
    {"ZeroIdsMeterRecordsLostWithTheLastFrameInTheirPlace", records(row([](Habits& h) {
         h.meters = true;
         h.change_permille = 300;
         h.lost_permille = 27;
         h.stale_permille = 1000;
     })),
     47},
    {"ZeroIdsFortyMetersACopy4460msLate", row([](Habits& h) {
         h.meters = true;
         h.change_permille = 0;
         h.repeat_permille = 30;
         h.repeat_later_permille = 1000;
         h.repeat_min_ms = 4460;
         h.repeat_max_ms = 4460;
         h.repeat_out_of_order_permille = 1000;
     }),
     43},
    {"ZeroIdsFortyMetersEqualValuesCopiesLate", row([](Habits& h) {
         h.meters = true;
         h.meters_equal = true;
         h.change_permille = 0;
         h.repeat_permille = 100;
         h.repeat_later_permille = 1000;
         h.repeat_max_ms = 15000;
         h.repeat_out_of_order_permille = 500;
     }),
     47},
    {"EchoingFourZerosBeforeTheFifthAnswer",
     row(
         [](Habits& h) {
             h.zeros_before_answer = 5;
             h.change_permille = 0;
         },
         IdHabit::echo),
     53},
    {"EchoingJunkRunningIntoTheAnswers",
     row(
         [](Habits& h) {
             h.junk_permille = 400;
             h.repeat_permille = 200;
         },
         IdHabit::echo),
     59},
    {"ZeroIdsEveryAnswerRepeated3sLater", row([](Habits& h) {
         h.repeat_every_answer = true;
         h.repeat_later_permille = 1000;
         h.repeat_max_ms = 3000;
         h.repeat_out_of_order_permille = 1000;
         h.change_permille = 0;
     }),
     61},
    {"ZeroIdsEveryAnswerRepeated6sLater", row([](Habits& h) {
         h.repeat_every_answer = true;
         h.repeat_later_permille = 1000;
         h.repeat_max_ms = 6000;
         h.repeat_out_of_order_permille = 1000;
     }),
     67},
    {"ZeroIdsEveryAnswerTwiceEverySeventhLateEqualValues", row([](Habits& h) {
         h.repeat_every_answer = true;
         h.repeat_later_permille = 0;
         h.late_permille = 143;
         h.late_min_ms = 2500;
         h.late_max_ms = 2500;
         h.change_permille = 0;
         h.meters = true;
         h.meters_equal = true;
     }),
     71},
    {"ZeroIdsEveryAnswerTwice150msLaterEqualValues", row([](Habits& h) {
         h.repeat_every_answer = true;
         h.repeat_later_permille = 1000;
         h.repeat_max_ms = 150;
         h.late_permille = 143;
         h.late_min_ms = 2500;
         h.late_max_ms = 2500;
         h.change_permille = 0;
         h.meters = true;
         h.meters_equal = true;
     }),
     73},
    {"ZeroIdsCopiesOutOfOrderNothingLost", row([](Habits& h) {
         h.repeat_permille = 500;
         h.repeat_later_permille = 1000;
         h.repeat_max_ms = 15000;
         h.repeat_out_of_order_permille = 1000;
     }),
     79},
    // A controller that stops answering altogether: no reply, never replies
    // not told apart.
    {"ZeroIdsSilentAfterTenAnswers", row([](Habits& h) {
         h.silent_after = 10;
         h.repeat_permille = 200;
         h.repeat_later_permille = 1000;
         h.repeat_max_ms = 15000;
     }),
     89},
    {"FixedIdSevenCopiesOutOfOrderJunk",
     row(
         [](Habits& h) {
             h.fixed_id = 7;
             h.repeat_permille = 300;
             h.repeat_later_permille = 800;
             h.repeat_max_ms = 15000;
             h.repeat_out_of_order_permille = 500;
             h.junk_permille = 200;
         },
         IdHabit::fixed),
     83},
    // Blocks whose values hold a header that fits their reply, never
    // changing: the reply is held back for the rest of that frame, which
    // never comes.
    {"EchoedIdsAHeaderInABlocksValues", row(
                                            [](Habits& h) {
                                                h.header_in_values = true;
                                                h.change_permille = 0;
                                            },
                                            IdHabit::echo),
     97},
    {"ZeroIdsAHeaderInABlocksValuesSomeLateRepeated", row([](Habits& h) {
         h.header_in_values = true;
         h.change_permille = 0;
         h.late_permille = 100;
         h.repeat_permille = 300;
         h.repeat_later_permille = 1000;
         h.repeat_max_ms = 15000;
     }),
     101},
    // Honest lines read thousands of times: no new connection once every
    // block was read, a few at most before, the requests owed bounded.
    {"HonestZeroIdsValuesFlicker", honest(Values::flicker), 103, 2000},
    {"HonestZeroIdsValuesTwoByTwo", honest(Values::pairs), 107, 2000},
    {"HonestZeroIdsValuesCycle", honest(Values::cycle), 109, 2000},
    {"HonestZeroIdsValuesStepUp", honest(Values::step), 113, 2000},
    {"HonestZeroIdsValuesSteady", honest(Values::steady), 127, 2000},
    {"HonestFixedIdValuesFlicker", honest(Values::flicker, IdHabit::fixed), 131, 2000},
    {"HonestEchoingValuesFlicker", honest(Values::flicker, IdHabit::echo), 137, 2000},
    {"HonestZeroIdsFortyEqualMetersSteady", honest(Values::steady, IdHabit::zero, true), 139, 2000},
    {"HonestZeroIdsFortyEqualMetersFlicker", honest(Values::flicker, IdHabit::zero, true), 149, 2000},
    // Equal meter records, whose read has no wider form: told by the marker
    // behind them on an honest line, taken by nothing once copies come.
    {"HonestZeroIdsFortyEqualMeterRecordsSteady", records(honest(Values::steady, IdHabit::zero, true)), 151, 400},
    // ... whose values change together: each record that takes the value
    // another took is told by a marker behind it, a connection's marker forms
    // last.
    {"HonestZeroIdsFortyEqualMeterRecordsStepUp", records(honest(Values::step, IdHabit::zero, true)), 157, 3000},
    {"HonestZeroIdsFortyEqualMeterRecordsTwoByTwo", records(honest(Values::pairs, IdHabit::zero, true)), 163, 3000},
    // ... from a controller that answers the short marker reads only: a
    // longer read than one it left unanswered is not waited for.
    {"HonestZeroIdsFortyEqualMeterRecordsLongMarkerReadsIgnored", records(row([](Habits& h) {
         h.meters = true;
         h.meters_equal = true;
         h.change_permille = 0;
         h.ignore_forms = 0x6a;
         h.delay_ms = 25;
     })),
     6336, 400},
    // ... from a controller that leaves most marker forms unanswered: the
    // marker behind a record held alone goes unanswered, another tells.
    {"HonestFixedIdFortyEqualMeterRecordsMostMarkersIgnored", records(row(
                                                                  [](Habits& h) {
                                                                      h.fixed_id = 0x1234;
                                                                      h.meters = true;
                                                                      h.meters_equal = true;
                                                                      h.change_permille = 0;
                                                                      h.ignore_forms = 0x65;
                                                                      h.delay_ms = 18;
                                                                  },
                                                                  IdHabit::fixed)),
     4305, 400},
    // Records on a line that copies: once a copy was seen, each record that
    // answers like another is told on a new connection of its own, whose
    // first marker needs a form the connection before left unspent.
    {"ZeroIdsMeterRecordsFlickerCopiesMostMarkerFormsRefused", records(row([](Habits& h) {
         h.meters = true;
         h.values = Values::flicker;
         h.repeat_permille = 300;
         h.repeat_later_permille = 1000;
         h.repeat_max_ms = 6000;
         h.refuse_forms = 0x07;
         h.ignore_forms = 0xb0;
         h.late_permille = 80;
     })),
     201},
    // ... from a controller that answers few marker forms, refusing most of
    // one function: a marker's refusal spends every form of its function, so
    // a form of another is kept for the next connection's first marker.
    {"ZeroIdsFortyEqualMeterRecordsFewMarkerFormsAnsweredLateReplies", records(row([](Habits& h) {
         h.meters = true;
         h.meters_equal = true;
         h.change_permille = 50;
         h.refuse_forms = 0x4d;
         h.ignore_forms = 0x30;
         h.late_permille = 110;
         h.refuse_permille = 60;
         h.junk_permille = 40;
     })),
     227},
    {"ZeroIdsFortyEqualMeterRecordsCopiesSoonOrLate", records(row([](Habits& h) {
         h.meters = true;
         h.meters_equal = true;
         h.change_permille = 0;
         h.repeat_permille = 240;
         h.repeat_later_permille = 660;
         h.repeat_max_ms = 3690;
     })),
     221},
    {"ZeroIdsFortyEqualMeterRecordsCopiesLate", records(row([](Habits& h) {
         h.meters = true;
         h.meters_equal = true;
         h.change_permille = 300;
         h.repeat_permille = 100;
         h.repeat_later_permille = 1000;
         h.repeat_max_ms = 15000;
         h.repeat_out_of_order_permille = 500;
         h.lost_permille = 50;
     })),
     153},
    // A new connection receives the old one's frames: in order, late, and
    // copies of them.
    {"GatewayZeroIdsLateRepliesComeOnTheNewConnection", gateway([](Habits& h) {
         h.late_permille = 200;
         h.late_min_ms = 1700;
         h.late_max_ms = 6000;
         h.repeat_permille = 200;
         h.repeat_later_permille = 1000;
         h.repeat_max_ms = 8000;
         h.values = Values::flicker;
     }),
     151},
    {"GatewayEchoingLateRepliesComeOnTheNewConnection", gateway(
                                                            [](Habits& h) {
                                                                h.late_permille = 200;
                                                                h.stall_replies = 3;
                                                                h.stall_ms = 4000;
                                                                h.repeat_permille = 100;
                                                            },
                                                            IdHabit::echo),
     157},
    {"GatewayZeroIdsFortyEqualMetersCopiesLate", gateway([](Habits& h) {
         h.meters = true;
         h.meters_equal = true;
         h.values = Values::steady;
         h.repeat_permille = 300;
         h.repeat_later_permille = 1000;
         h.repeat_max_ms = 6000;
         h.late_permille = 100;
     }),
     163},
};

class TcpScheduleRows : public ::testing::TestWithParam<Row> {};

TEST_P(TcpScheduleRows, TakeOnlyTheirOwnAnswersAndReadEveryBlockOnceTheFaultsStop)
{
    const Row& r = GetParam();
    for (std::uint32_t seed = r.seed; seed < r.seed + 20; ++seed) {
        const schedules::RunResult result = schedules::run_schedule(r.habits, seed, r.requests);
        ASSERT_TRUE(result.ok) << "seed " << seed << ": " << result.finding.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Controllers, TcpScheduleRows, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& p) { return std::string(p.param.name); });

} // namespace
