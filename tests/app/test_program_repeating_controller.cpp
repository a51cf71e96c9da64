// The program's main window, started as the program starts it, logged in to
// a controller that answers transaction id 0 and sends every reply twice,
// with some replies past the time-out, while the boiler windows and the
// recipes window stay open and the recipes are asked for again and again:
// for three minutes the program stays up and keeps polling, and every recipe
// value it holds is the simulator's own.

#include "tests/app/recipevalues.h"
#include "tests/app/slowlinkwindow.h"

#include "link/datamap_arrays.h"
#include "monitor/runtime.h"
#include "editors/ricette.h"

#include <QElapsedTimer>

namespace {

constexpr int kRunMs = 180000;
constexpr int kStretchMs = 20000;
constexpr int kRecipeRegisters = 64;
constexpr int kRecipeColumn = 18;
constexpr int kAskRecipesEveryMs = 2000;

struct Repeating {
    const char* name;
    int repeat_ms; // the copy this long after the reply (0: right behind it)
    int late_every;
    int late_ms;
};
void PrintTo(const Repeating& r, std::ostream* out)
{
    *out << r.name;
}

class RepeatingController : public SlowLinkWindow, public ::testing::WithParamInterface<Repeating> {
protected:
    int reads() { return sim.lines_starting(QStringLiteral("READ ")).size(); }
};

TEST_P(RepeatingController, TheProgramStaysUpPollingAndHoldsOnlyTheControllersValues)
{
    const Repeating& r = GetParam();
    const QString seed = QStringLiteral("recipes_nopid.txt");
    start_on_slow_link(0,
                       {QStringLiteral("--zero-ids"), QStringLiteral("--repeat-ms"), QString::number(r.repeat_ms),
                        QStringLiteral("--late-every"), QString::number(r.late_every), QStringLiteral("--late-ms"),
                        QString::number(r.late_ms), QStringLiteral("--log-reads")},
                       seed);
    WindowRegistry& registry = window->finestre();
    for (const QString& name : {QStringLiteral("Boiler"), kRuntimeWindow, kRicetteWindow})
        ASSERT_NE(registry.show(name), nullptr) << name.toStdString();
    QTimer recipes_again;
    QObject::connect(&recipes_again, &QTimer::timeout, [] { richieste_query[0][kRecipeColumn] = 1; });
    recipes_again.start(kAskRecipesEveryMs);

    const QMap<int, qint16> hr =
        ControllerSimProcess::seed_holding_registers(ControllerSimProcess::seed_path(seed));
    const auto foreign = [&hr] { return recipe_not_the_controllers(hr, kRecipeRegisters, true); };
    QElapsedTimer run;
    run.start();
    while (run.elapsed() < kRunMs) {
        const int before = reads();
        QString wrong;
        wait_until([&] { return !(wrong = foreign()).isEmpty(); }, kStretchMs);
        ASSERT_TRUE(wrong.isEmpty()) << "after " << run.elapsed() << " ms: " << wrong.toStdString();
        ASSERT_TRUE(connesso_TCP) << "the link closed after " << run.elapsed() << " ms";
        ASSERT_GT(reads(), before) << "no request went out between " << run.elapsed() - kStretchMs << " and "
                                   << run.elapsed() << " ms";
    }
    for (int n = 0; n < kRecipes; ++n)
        EXPECT_NE(Ricetta_comburente[static_cast<size_t>(n)], T_Ricetta_comburente{}) << "recipe " << n + 1
                                                                                      << " never read";
}

INSTANTIATE_TEST_SUITE_P(Controllers, RepeatingController,
                         ::testing::Values(Repeating{"EachReplyTwiceEverySeventhLate", 0, 7, 2500},
                                           Repeating{"EachReplyAgain150msLaterEveryTenthLate", 150, 10, 3500}),
                         [](const ::testing::TestParamInfo<Repeating>& p) { return std::string(p.param.name); });

} // namespace
