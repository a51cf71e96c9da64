// The program's main window, started as the program starts it, logged in to
// controllers with habits that once left a block unread for good while
// status-bar panel 4 said "Modbus OK": four stray zero bytes once, before a
// reply of a controller that echoes the ids; every reply repeated 3 s later
// by a controller that answers id 0. With the recipes window open its
// recipes fill with the simulator's own values, or panel 4 and the log say
// why and the link opens a new connection; while the window waits, panel 4
// does not say all is well. A controller that stops answering after its
// log-in is said as not answering, never as sending replies that cannot be
// told apart.

#include "tests/app/recipevalues.h"
#include "tests/app/slowlinkwindow.h"

#include "core/programlog.h"
#include "datawindow/datawindow.h"
#include "editors/ricette.h"
#include "link/datamap_arrays.h"
#include "monitor/runtime.h"

#include <QElapsedTimer>
#include <QLabel>

namespace {

constexpr int kRecipeRegisters = 81; // with the PID group
// A window that waits this long has gone unread for several poll cycles
// (or, where each cycle lasts long, long enough to be said).
constexpr int kLongWaitMs = 45000;
// The simulator's sample seed: its five recipes hold equal values (all 0),
// as its other zeroed records do.
const QString kRecipeSeed = QStringLiteral("../sample_seed.txt");

struct Habit {
    const char* name;
    QStringList options;
    bool renewal_may_answer; // a new connection, said on panel 4 and in the log, answers the habit
    int run_ms;
};
void PrintTo(const Habit& h, std::ostream* out)
{
    *out << h.name;
}

class UnreadBlocks : public SlowLinkWindow {
protected:
    // The first recipe whose values are not the simulator's, or none.
    static QString recipe_not_read()
    {
        return recipe_not_the_controllers(
            ControllerSimProcess::seed_holding_registers(ControllerSimProcess::seed_path(kRecipeSeed)),
            kRecipeRegisters, false);
    }
    QString panel4() const { return window->pannello(4); }
    int log_ins() { return sim.lines_starting(QStringLiteral("LOGIN ")).size(); }
};

class UnreadBlockHabits : public UnreadBlocks, public ::testing::WithParamInterface<Habit> {};

TEST_P(UnreadBlockHabits, TheRecipesFillOrPanel4AndTheLogSayWhyAndTheLinkRenews)
{
    const Habit& h = GetParam();
    QStringList options = h.options;
    options << QStringLiteral("--log-reads");
    start_on_slow_link(0, options, kRecipeSeed);
    WindowRegistry& registry = window->finestre();
    for (const QString& name : {QStringLiteral("Boiler"), kRuntimeWindow})
        ASSERT_NE(registry.show(name), nullptr) << name.toStdString();
    auto* recipes = qobject_cast<DataWindow*>(registry.show(kRicetteWindow));
    ASSERT_NE(recipes, nullptr);
    QLabel* wait = recipes->Wait_msg();
    ASSERT_NE(wait, nullptr);

    // Panel 4 is watched as the user sees it, while the window waits.
    QElapsedTimer waiting;
    waiting.start();
    QString all_well_while_waiting;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (wait->isHidden()) {
            waiting.restart();
            return;
        }
        if (waiting.elapsed() > kLongWaitMs && panel4() == QStringLiteral("Modbus OK") &&
            all_well_while_waiting.isEmpty())
            all_well_while_waiting = QStringLiteral("panel 4 \"Modbus OK\" while the recipes waited %1 ms")
                                         .arg(waiting.elapsed());
    });
    watch.start(100);

    const bool filled = wait_until([&] { return wait->isHidden() && recipe_not_read().isEmpty(); }, h.run_ms);
    watch.stop();
    EXPECT_TRUE(all_well_while_waiting.isEmpty()) << all_well_while_waiting.toStdString();
    ASSERT_TRUE(connesso_TCP);
    if (filled)
        return;
    const QString not_read = recipe_not_read();
    ASSERT_TRUE(h.renewal_may_answer) << "after " << h.run_ms << " ms the recipes window "
                                      << (wait->isHidden() ? "shows" : "still waits; ") << not_read.toStdString()
                                      << "; panel 4: " << panel4().toStdString();
    EXPECT_EQ(panel4(), kRepliesUntoldText) << not_read.toStdString();
    EXPECT_FALSE(log_texts().filter(kRepliesUntoldText).isEmpty()) << not_read.toStdString();
    EXPECT_GE(log_ins(), 2) << "no new connection: " << not_read.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Controllers, UnreadBlockHabits,
    ::testing::Values(Habit{"EchoingFourZerosOnceBeforeTheFifthReply",
                            {QStringLiteral("--zeros-before"), QStringLiteral("5")}, false, 60000},
                      Habit{"IdZeroEachReplyAgain3sLater",
                            {QStringLiteral("--zero-ids"), QStringLiteral("--repeat-ms"), QStringLiteral("3000")}, true,
                            90000},
                      Habit{"IdZeroEachReplyAgain3sLaterOutOfOrder",
                            {QStringLiteral("--zero-ids"), QStringLiteral("--copy-ms"), QStringLiteral("3000")}, true,
                            90000}),
    [](const ::testing::TestParamInfo<Habit>& p) { return std::string(p.param.name); });

TEST_F(UnreadBlocks, AControllerThatStopsAnsweringIsSaidAsNotAnswering)
{
    start_on_slow_link(0, {QStringLiteral("--zero-ids"), QStringLiteral("--mute-after-login"), QStringLiteral("--log-reads")},
                       kRecipeSeed);
    // The shortest time-out: the link gives up on the silence sooner.
    TCP_timeout = 1;
    ASSERT_NE(window->finestre().show(kRicetteWindow), nullptr);
    const auto said = [this] {
        return log_texts().filter(QStringLiteral("does not answer")).size() +
               log_texts().filter(QStringLiteral("told apart")).size();
    };
    ASSERT_TRUE(wait_until([&] { return said() > 0; }, 100000))
        << "nothing said in the log; panel 4: " << panel4().toStdString();
    EXPECT_TRUE(log_texts().filter(QStringLiteral("told apart")).isEmpty())
        << log_texts().filter(QStringLiteral("told apart")).join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(log_texts().filter(QStringLiteral("does not answer")).isEmpty());
    EXPECT_NE(panel4(), kRepliesUntoldText);
    EXPECT_NE(panel4(), QStringLiteral("Modbus OK"));
}

} // namespace
