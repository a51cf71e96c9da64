// The program's main window, started as the program starts it (offscreen,
// its message boxes real), on a link to the controller simulator answering
// slowly. While the poll tick waits for a reply, every menu command and every
// window of the main window's registry is started, as a click or the
// program's own code starts it; the simulator's request log must show the
// poll going on within a few ticks each time. A value typed and left in the
// general-parameters window, chosen from its menu during a reply wait, must
// reach the simulator.

#include "tests/app/slowlinkwindow.h"

#include "tests/datawindow/fieldinput.h"

#include "datawindow/datawindow.h"
#include "link/permissions.h"
#include "mainwin/menus.h"
#include "mainwin/messageboxnotifier.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace {

// New requests that show the poll going on after a start.
constexpr int kRequestsAfterStart = 3;

class PollUnderWindows : public SlowLinkWindow, public ::testing::WithParamInterface<SlowLink> {
protected:
    void SetUp() override
    {
        SlowLinkWindow::SetUp();
        // Boxes as the program shows them: a box waits for its button.
        set_notifier(&boxes);
        few_ticks = few_ticks_ms(GetParam());
        start_on_slow_link(GetParam().answer_ms,
                           QStringList{QStringLiteral("--log-reads")} + link_habit_options(GetParam()));
        if (GetParam().small_window)
            shrink_main_window();
        // Whatever a start left waiting on top of the poll (a modal window,
        // a box) is closed once the poll has been silent for a few ticks, so
        // the test goes on and names it.
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            if (requests() >= requests_at_start + kRequestsAfterStart)
                return;
            silent_under = true;
            close_modal_windows();
            watchdog.start(200);
        });
    }
    void TearDown() override
    {
        act_timer.stop();
        watchdog.stop();
        close_modal_windows();
        SlowLinkWindow::TearDown();
        set_notifier(&notes);
    }

    static void close_modal_windows()
    {
        // Each is closed as its close box would; a box or dialog whose
        // loop runs goes once its loop has returned.
        while (QWidget* modal = QApplication::activeModalWidget()) {
            if (!modal->close() || QApplication::activeModalWidget() == modal)
                break;
        }
    }

    int requests() { return sim.lines_starting(QStringLiteral("READ ")).size(); }
    // Runs act from the event loop at a moment when a request of the link
    // waits for its reply; returns once act has run and the code under it
    // has unwound, or the poll stayed silent (then silent_under holds).
    bool start_during_reply_wait(const std::function<void()>& act)
    {
        bool started = false;
        silent_under = false;
        QObject::disconnect(&act_timer, nullptr, nullptr, nullptr);
        QObject::connect(&act_timer, &QTimer::timeout, [this, &started, &act] {
            if (started || !reply_awaited())
                return;
            started = true;
            act_timer.stop();
            requests_at_start = requests();
            watchdog.start(few_ticks);
            act();
        });
        act_timer.start(2);
        const bool ran = wait_until([&started] { return started; }, 60000);
        act_timer.stop();
        return ran;
    }

    // Waits, at the top of the program's event loop, until the simulator has
    // logged a few requests more than when the start came.
    bool poll_goes_on()
    {
        const bool went_on =
            wait_until([this] { return requests() >= requests_at_start + kRequestsAfterStart; }, few_ticks);
        watchdog.stop();
        return went_on && !silent_under;
    }

    void unload_all()
    {
        close_modal_windows();
        WindowRegistry& registry = window->finestre();
        for (const QString& name : registry.names())
            if (registry.loaded(name))
                registry.unload(name);
        process_pending_events();
    }

    MessageBoxNotifier boxes;
    QTimer act_timer;
    QTimer watchdog;
    int requests_at_start = 0;
    bool silent_under = false;
    // A few ticks of the poll at this link's pace: the deadline of every
    // wait for requests to go on.
    int few_ticks = 0;
};

// A start of some kind: a menu command chosen, or a window opened by the
// program's own code.
struct Start {
    QString what;
    std::function<void()> act;
};

TEST_P(PollUnderWindows, EveryMenuCommandAndWindowStartedDuringAReplyWaitLeavesThePollGoingOn)
{
    QList<Start> starts;
    for (const MenuCommand& c : menu_commands()) {
        // Exit ends the program; Log errors hands the log to another program.
        if (c.action == MenuAction::Exit || c.action == MenuAction::LogErrors)
            continue;
        const QString entry = QLatin1String(c.entry);
        QAction* item = window->menu(entry);
        ASSERT_NE(item, nullptr) << entry.toStdString();
        starts.append({QStringLiteral("menu ") + entry, [item] { item->trigger(); }});
    }
    WindowRegistry& registry = window->finestre();
    for (const QString& name : registry.names())
        starts.append({QStringLiteral("window ") + name, [&registry, name] { registry.show(name); }});
    ASSERT_FALSE(starts.isEmpty());

    QStringList silent;
    for (const Start& start : starts) {
        if (!connesso_TCP)
            break;
        ASSERT_TRUE(start_during_reply_wait(start.act)) << start.what.toStdString() << ": no reply wait to start it in";
        if (!poll_goes_on())
            silent << start.what;
        unload_all();
    }
    EXPECT_TRUE(silent.isEmpty()) << "the poll went silent after: " << silent.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(connesso_TCP) << "the link closed under the starts";
}

// The typed value needs the window's block read first: only on links whose
// answers come within the program's wait for them; and the field in sight,
// which it is not in the shrunk main window.
class GeneralParametersTyped : public PollUnderWindows {};

TEST_P(GeneralParametersTyped, AValueTypedInGeneralParametersChosenDuringAReplyWaitReachesTheController)
{
    abilita_RW = true;
    abilita_pargen.fill(true);
    QAction* item = window->menu(QStringLiteral("MNU_Pargen"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(start_during_reply_wait([item] { item->trigger(); }));
    QPointer<DataWindow> pargen;
    ASSERT_TRUE(wait_until(
        [&] {
            pargen = qobject_cast<DataWindow*>(window->finestre().loaded(QStringLiteral("Pargen")));
            return pargen && pargen->Wait_msg()->isHidden();
        },
        few_ticks))
        << "the window never opened, or never left its wait message";
    auto* box = qobject_cast<QLineEdit*>(pargen->control(QStringLiteral("Press_caldaia")));
    ASSERT_NE(box, nullptr);
    retype(box, QStringLiteral("4.5"));
    leave_field(box);
    EXPECT_TRUE(sim.wait_exact_line(QStringLiteral("WRITE fc=6 addr=604 value=45"), few_ticks))
        << "the typed value never reached the controller";
}

INSTANTIATE_TEST_SUITE_P(Links, PollUnderWindows, ::testing::ValuesIn(slow_links()),
                         [](const ::testing::TestParamInfo<SlowLink>& link) { return std::string(link.param.name); });
INSTANTIATE_TEST_SUITE_P(LinksAnsweringInTime, GeneralParametersTyped, ::testing::ValuesIn(links_answering_in_time()),
                         [](const ::testing::TestParamInfo<SlowLink>& link) { return std::string(link.param.name); });

} // namespace
