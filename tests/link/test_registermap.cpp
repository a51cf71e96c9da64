// The registers the connected controller has, as its log-in describes it:
// the block lengths of protocols 1.5.3 and 1.5.2, the solar and climate
// flags, the board generation, and the recipe, clock-event and valve counts.

#include "link/identity.h"
#include "link/presets.h"
#include "link/registermap.h"
#include "link/tcplink.h"

#include <gtest/gtest.h>

namespace {

// A controller as its log-in leaves it.
struct Controller {
    // Selects the presets that log_in runs. Only the exact texts "1.5.3" and "1.5.2" select one,
    // so "1.05.2" gets neither and register 600 is then expected to be missing.
    const char* version = "1.5.3";
    // Sets the length of a recipe: 81 registers with it, 64 without. Recipe 4 therefore ends at
    // 20000 + 4 * 81 - 1 = 20323 with it, and recipe 2 at 20000 + 2 * 64 - 1 = 20127 without it.
    bool pid = true;
    bool solar = true;
    bool climate = true;
    // Decides where the inputs end: 6721 for 15, 6712 for 14.
    qint16 board = 15;
    qint16 recipes = 4;
    // Each event takes 4 registers from 8000 on, so 6 events end at 8023.
    qint16 events = 6;
    qint16 valves = 4;
};

struct Case {
    const char* what;
    Controller controller;
    int reg;
    // The pairs around a limit matter most: the last register of a block is expected to be there
    // and the next one not, which catches a count that is off by one either way.
    bool has;
};

// Fills the global state as a log-in would. Both resets come first, so that nothing of the
// controller before it survives into the next case, and the preset comes last, when the flags and
// counts are already in place.
void log_in(const Controller& c)
{
    reset_identity_state();
    reset_presets();
    // Without the link flag even register 600 counts as missing, whatever the presets say.
    connesso_TCP = true;
    scheda_connessa.Modbus_protocol_ver = QLatin1String(c.version);
    scheda_connessa.PID_SUPPORTED = c.pid;
    scheda_connessa.SOLAR_SUPPORTED = c.solar;
    scheda_connessa.ZENTA_SUPPORTED = c.climate;
    scheda_connessa.tipo_scheda = c.board;
    scheda_connessa.MAX_RICETTE = c.recipes;
    scheda_connessa.MAX_RTC_PROG = c.events;
    scheda_connessa.MAX_VALV_MISCEL = c.valves;
    // The log-in refuses any other version before its presets.
    if (QLatin1String(c.version) == QLatin1String("1.5.3"))
        Preset_const_var_1_5_3();
    else if (QLatin1String(c.version) == QLatin1String("1.5.2"))
        Preset_const_var_1_5_2();
}

class RegisterMap : public ::testing::Test {
protected:
    // The link flag, the identity and the presets are globals that outlive the fixture, so they
    // are put back for the tests that follow.
    void TearDown() override
    {
        connesso_TCP = false;
        reset_identity_state();
        reset_presets();
    }
};

constexpr Controller k153{};
// Fields left out of the braces keep the defaults of Controller: this one still has solar,
// climate, board 15, 4 recipes, 6 events and 4 valves.
constexpr Controller k152{"1.5.2", false};
constexpr Controller kNoSolarNoClimate{"1.5.3", true, false, false};
// 31 events of 4 registers would run from 8000 to 8123, across the date and time at 8100. Only the
// first 25 fit below it.
constexpr Controller kThirtyOneEvents{"1.5.3", true, true, true, 15, 4, 31, 4};
constexpr Controller kSecondGeneration{"1.5.3", true, true, true, 14};
// Without PID and with 2 recipes, so that the 64-register recipe length and its end at 20127 are
// tested.
constexpr Controller kNoPid{"1.5.3", false, true, true, 15, 2};

// clang-format off
const Case kCases[] = {
    {"1.5.3 settings end", k153, 610, true},
    {"1.5.2 settings end", k152, 605, true},
    {"1.5.2 password and presets", k152, 606, false},
    {"1.5.2 PS1", k152, 607, false},
    {"1.5.2 temperatures end", k152, 711, true},
    {"1.5.2 A10", k152, 712, false},
    {"1.5.2 F19", k152, 713, false},
    {"1.5.2 auxiliaries end", k152, 817, true},
    {"1.5.2 P63", k152, 818, false},
    {"1.5.2 probes end", k152, 920, true},
    {"1.5.2 PR80 place of 1.5.3", k152, 921, false},
    {"1.5.2 functional end", k152, 1013, true},
    {"1.5.2 functional past", k152, 1014, false},
    {"1.5.2 offsets", k152, 6900, false},
    {"1.5.2 probe offsets", k152, 6923, false},
    {"1.5.2 network", k152, 6950, false},
    {"1.5.2 solar end", k152, 7007, true},
    {"1.5.2 solar pump 2", k152, 7008, false},
    {"1.5.2 servers", k152, 7100, false},
    {"1.5.2 time zone", k152, 7106, false},
    {"1.5.3 servers end", k153, 7109, true},
    {"1.5.3 past the servers", k153, 7110, false},
    {"climate", k153, 1306, true},
    {"no climate", kNoSolarNoClimate, 1300, false},
    {"solar", k153, 7011, true},
    {"no solar", kNoSolarNoClimate, 7000, false},
    {"valve 4 last", k153, 1135, true},
    {"valve 5", k153, 1136, false},
    {"event 6 last", k153, 8023, true},
    {"event 7", k153, 8024, false},
    {"event 25 of 31", kThirtyOneEvents, 8099, true},
    {"date and time", k153, 8100, true},
    {"third generation inputs end", k153, 6721, true},
    {"second generation inputs end", kSecondGeneration, 6712, true},
    {"second generation input 14", kSecondGeneration, 6713, false},
    {"recipe 4 of 81 last", k153, 20000 + 4 * 81 - 1, true},
    {"recipe 5 of 81", k153, 20000 + 4 * 81, false},
    {"recipe 2 of 64 last", kNoPid, 20127, true},
    {"recipe 3 of 64", kNoPid, 20128, false},
    {"below every block", k153, 599, false},
    {"runtime block", k153, 0, false},
    {"unknown version", Controller{"1.05.2"}, 600, false},
};
// clang-format on

TEST_F(RegisterMap, RegisterOfTheConnectedController)
{
    for (const Case& c : kCases) {
        // Neighbouring cases may describe different controllers, so each one logs in anew.
        log_in(c.controller);
        // An empty optional means the controller has the register; otherwise it holds the reason
        // for the refusal.
        const std::optional<QString> missing = register_missing(c.reg);
        EXPECT_EQ(!missing.has_value(), c.has) << c.what << " (" << c.reg << "): " << missing.value_or(QString()).toStdString();
        // The yes-or-no question must agree with the one that gives a reason, for every case in
        // the table.
        EXPECT_EQ(controller_has_register(c.reg), c.has) << c.what;
        if (missing) {
            EXPECT_TRUE(missing->startsWith(QStringLiteral("Register %1 not written: ").arg(c.reg))) << c.what;
        }
    }
}

TEST_F(RegisterMap, NoLinkNoRegisterAndNoRecord)
{
    // A full log-in comes first and only the link flag is dropped after it, so the refusals below
    // come from the flag and not from empty presets.
    log_in(k153);
    connesso_TCP = false;
    EXPECT_FALSE(controller_has_register(600));
    EXPECT_TRUE(record_missing(RepeatedRecord::Recipe, 0).has_value());
}

TEST_F(RegisterMap, RecordsWithinTheCountsAndNeverOnTheDateAndTime)
{
    struct RecordCase {
        Controller controller;
        RepeatedRecord kind;
        // The refusals count from 1: n = 6 is reported as clock event 7, and n = -1 as mixing
        // valve 0.
        int n; // from 0
        const char* refusal; // nullptr: the controller has it
    };
    // The two refusals of clock events differ. Event 7 of 6 is beyond the controller's count,
    // while event 26 of 31 is within it but would start at 8000 + 25 * 4 = 8100, on the date and
    // time.
    const RecordCase cases[] = {
        {k153, RepeatedRecord::ClockEvent, 5, nullptr},
        {k153, RepeatedRecord::ClockEvent, 6, "Not written: the controller has no clock event 7 (it has 6)"},
        {kThirtyOneEvents, RepeatedRecord::ClockEvent, 24, nullptr},
        {kThirtyOneEvents, RepeatedRecord::ClockEvent, 25, "Not written: clock event 26 would lie on the registers that follow"},
        {k153, RepeatedRecord::Recipe, 3, nullptr},
        {kNoPid, RepeatedRecord::Recipe, 2, "Not written: the controller has no recipe 3 (it has 2)"},
        {k153, RepeatedRecord::MixingValve, 3, nullptr},
        {k153, RepeatedRecord::MixingValve, 4, "Not written: the controller has no mixing valve 5 (it has 4)"},
        {k153, RepeatedRecord::MixingValve, -1, "Not written: the controller has no mixing valve 0 (it has 4)"},
    };
    for (const RecordCase& c : cases) {
        log_in(c.controller);
        const std::optional<QString> missing = record_missing(c.kind, c.n);
        // An unexpected acceptance is compared as an empty text and fails there, without reading
        // an empty optional. In the other branch the text is read only when the check has failed,
        // and then there is one.
        if (c.refusal)
            EXPECT_EQ(missing.value_or(QString()), QLatin1String(c.refusal)) << c.n;
        else
            EXPECT_FALSE(missing.has_value()) << c.n << ": " << missing->toStdString();
    }
}

// The one line every job says of the clock events it leaves out: the events
// past the 25 that lie below the clock's registers.
TEST(ClockEventsLeftOut, PastTheTwentyFifthEventNamedInOneLine)
{
    EXPECT_EQ(kClockEventRoom, 25);
    EXPECT_EQ(clock_events_taken(31), 25);
    EXPECT_EQ(clock_events_taken(7), 7);
    // A negative count is taken as no events at all.
    EXPECT_EQ(clock_events_taken(-3), 0);
    EXPECT_EQ(clock_events_past_room(25), QList<int>{});
    // The numbers are those the user sees, counted from 1, so the first one left out is 26.
    EXPECT_EQ(clock_events_past_room(28), (QList<int>{26, 27, 28}));
    // A single number takes the singular wording, a consecutive run is shortened to its ends
    // (26-31), and numbers with a gap are listed with spaces (26 31). An empty list gives an empty
    // line.
    const struct {
        QList<int> numbers;
        const char* line;
    } cases[] = {
        {{}, ""},
        {{26}, "Evento orologio 26 escluso: starebbe sui registri dell'orologio (da 8100); valgono solo gli eventi 1-25"},
        {{26, 27, 28, 29, 30, 31},
         "Eventi orologio 26-31 esclusi: starebbero sui registri dell'orologio (da 8100); valgono solo gli eventi 1-25"},
        {{26, 31},
         "Eventi orologio 26 31 esclusi: starebbero sui registri dell'orologio (da 8100); valgono solo gli eventi 1-25"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clock_events_left_out(c.numbers), QString::fromUtf8(c.line));
}

} // namespace
