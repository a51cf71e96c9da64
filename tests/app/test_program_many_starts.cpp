// The main window started many times over, as the program starts it, on a
// machine kept busy by other processes, each time logged in to the
// controller simulator before the end of the splash: the end of the splash
// keeps the main thread busy, a timer due with the first poll tick queues a
// menu command (the general-parameters window), and both run in one pass.
// In every start the window opens and the poll goes on past its first
// cycle while that call waits.

#include "tests/app/slowlinkwindow.h"
#include "tests/support/helperprocess.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QProcess>

#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kStarts = 30;
constexpr int kBusyLoops = 6;
// Requests after the start that show the poll past its first cycle.
constexpr int kRequestsAfterSplash = 8;
// What the call that chose the menu command allows for its window.
constexpr int kCallerWaitMs = 5000;
// The end of the splash keeps the main thread this long, a poll interval
// and more, so the first tick is due when the splash is done.
constexpr int kSplashBusyMs = 700;

class ManyStarts : public SlowLinkWindow {
protected:
    void SetUp() override
    {
        SlowLinkWindow::SetUp();
        // Each loop is a shell of its own, ended with the test however it ends.
        for (int i = 0; i < kBusyLoops; ++i) {
            auto loop = std::make_unique<QProcess>();
            own_helper(*loop);
            loop->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            ASSERT_TRUE(loop->waitForStarted(kHelperReadyMs));
            busy_loops.push_back(std::move(loop));
        }
    }
    void TearDown() override
    {
        const QList<qint64> left = end_busy_loops();
        EXPECT_TRUE(left.isEmpty()) << left.size() << " process(es) of the busy loops still running";
        SlowLinkWindow::TearDown();
    }

    // Ends the busy loops; returns the processes they were or had started
    // that still run after it.
    QList<qint64> end_busy_loops()
    {
        QList<qint64> started;
        for (auto& loop : busy_loops)
            started << loop->processId() << descendants(loop->processId());
        for (auto& loop : busy_loops)
            end_helper(*loop);
        busy_loops.clear();
        QList<qint64> left;
        for (const qint64 pid : started)
            if (pid > 0 && process_running(pid))
                left.append(pid);
        return left;
    }

    int requests() { return sim.lines_starting(QStringLiteral("READ ")).size(); }

    // A new main window, loaded and shown, its splash still up.
    void restart()
    {
        asker.stop();
        if (connesso_TCP)
            closed_connection();
        window.reset();
        window = std::make_unique<Quarvel_mdi>();
        window->Timer_intro().stop(); // the splash ends where the test says
        window->Inet1().timeout_ms = 2000;
        window->MDIForm_Load({data_path("prog"), current_folder, QString()});
        window->show();
        asker.start();
    }

    // The end of the splash, with a menu command queued by a timer due at
    // the same time as the first poll tick; the call that chose it then
    // waits in its own event loop for its window and for the poll to go on,
    // as the end of the start-up waits for the windows it opens. Whether it
    // saw both within its wait is kept in went_on.
    void end_splash_with_menu_command()
    {
        Quarvel_mdi* w = window.get();
        went_on.reset();
        const auto choose = [this, w] {
            const int at = requests();
            w->menu(QStringLiteral("MNU_Pargen"))->trigger();
            const auto opened = [w] { return w->finestre().loaded(QStringLiteral("Pargen")) != nullptr; };
            const bool both = wait_until(
                [this, at, opened] { return opened() && requests() >= at + kRequestsAfterSplash; }, kCallerWaitMs);
            went_on = both;
            if (!both)
                what_failed = QStringLiteral("window %1, %2 request(s)")
                                  .arg(opened() ? QStringLiteral("open") : QStringLiteral("not open"))
                                  .arg(requests() - at);
        };
        QTimer::singleShot(0, w, [w, choose] {
            QTimer::singleShot(0, w, [w, choose] { QMetaObject::invokeMethod(w, choose, Qt::QueuedConnection); });
            QElapsedTimer busy;
            busy.start();
            while (busy.elapsed() < kSplashBusyMs) {
            }
            w->Timer_intro_Timer();
        });
    }

    std::optional<bool> went_on;
    QString what_failed;
    std::vector<std::unique_ptr<QProcess>> busy_loops;
};

TEST_F(ManyStarts, ThePollGoesOnAfterTheFirstCycleInEveryStart)
{
    port = sim.start_file(ControllerSimProcess::seed_path(QStringLiteral("general_pid.txt")),
                          {QStringLiteral("--log-reads")});
    ASSERT_NE(port, 0);
    // Something for every tick to ask, as the monitoring windows keep asking.
    asker.setInterval(50);
    QObject::connect(&asker, &QTimer::timeout, [] { richieste_query[0][1] = 1; });
    QStringList silent;
    for (int i = 1; i <= kStarts; ++i) {
        restart();
        ASSERT_TRUE(log_in()) << "start " << i << ": no log-in";
        end_splash_with_menu_command();
        ASSERT_TRUE(wait_until([this] { return went_on.has_value(); }, 120000)) << "start " << i << ": the call never ran";
        if (!*went_on)
            silent << QStringLiteral("%1 (%2)").arg(i).arg(what_failed);
    }
    EXPECT_TRUE(silent.isEmpty()) << "the window did not open, or the poll stood still, while the call waited in start(s) "
                                  << silent.join(QStringLiteral(", ")).toStdString();
}

// The busy loops, and everything they started, end with the test that
// started them: nothing keeps a core busy after it.
TEST_F(ManyStarts, TheBusyLoopsEndWithTheTest)
{
    qint64 shells = 0;
    for (auto& loop : busy_loops)
        shells += descendants(loop->processId()).size() + 1;
    EXPECT_GE(shells, kBusyLoops);
    const QList<qint64> left = end_busy_loops();
    EXPECT_TRUE(left.isEmpty()) << left.size() << " process(es) of the busy loops still running";
}

} // namespace
