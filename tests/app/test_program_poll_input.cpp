// The program's main window on an X server of the test's own (the xcb
// platform), on a link to the controller simulator answering slowly, and the
// user's real clicks (XTEST), sent while the poll tick waits for a reply.
// Whatever a click starts (a dialog, a box, a device scan, a job that waits
// for the poll itself, as the setup export waits for the controller's
// blocks) must not run on top of the tick's wait: the poll goes on, and the
// export completes and writes its file.

#include "tests/app/slowlinkwindow.h"
#include "tests/support/xserver.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Every answer of the simulator comes this late; the export still gets its
// blocks within its own wait.
constexpr int kSlowAnswerMs = 60;
// Longer than the export's own wait for the controller's blocks.
constexpr int kExportDoneMs = 60000;

class PollUnderClicks : public SlowLinkWindow {
protected:
    void SetUp() override
    {
        SlowLinkWindow::SetUp();
        ASSERT_TRUE(x.attach(QString::fromLocal8Bit(qgetenv("DISPLAY")))) << "XTEST on the test's display";
        start_on_slow_link(link().answer_ms, QStringList{QStringLiteral("--log-reads")} + link_habit_options(link()));
        if (link().small_window)
            shrink_main_window();
    }
    // The pace of the simulator's answers and the main window's size.
    virtual SlowLink link() const { return {"Answers60ms", kSlowAnswerMs, false, false}; }
    void TearDown() override
    {
        act_timer.stop();
        close_modal_windows();
        SlowLinkWindow::TearDown();
    }

    // Every request the controller got, a read or a write: a click whose
    // writes go out one after another on a link that answers past its
    // time-out keeps the poll busy, not silent.
    int requests()
    {
        return static_cast<int>(sim.lines_starting(QStringLiteral("READ ")).size() +
                                sim.lines_starting(QStringLiteral("WRITE ")).size());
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

    // Clicks there, for real, at a moment when a request of the link waits
    // for its reply; returns once the click has gone to the X server.
    bool click_during_reply_wait(QPoint on_screen)
    {
        bool sent = false;
        QObject::connect(&act_timer, &QTimer::timeout, [this, &sent, on_screen] {
            if (sent || !reply_awaited())
                return;
            sent = true;
            act_timer.stop();
            x.click(on_screen);
        });
        act_timer.start(2);
        const bool ran = wait_until([&sent] { return sent; }, 30000);
        act_timer.stop();
        QObject::disconnect(&act_timer, nullptr, nullptr, nullptr);
        return ran;
    }

    XServer x;
    QTimer act_timer;
};

TEST_F(PollUnderClicks, SetupExportClickedDuringAReplyWaitCompletes)
{
    QWidget* exporter = window->finestre().show(QStringLiteral("Export_ricette"));
    ASSERT_NE(exporter, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(exporter->window()));
    auto* name = exporter->findChild<QLineEdit*>(QStringLiteral("export_filename"));
    auto* folder = exporter->findChild<QLineEdit*>(QStringLiteral("Dir1"));
    auto* button = exporter->findChild<QPushButton*>(QStringLiteral("Export_file"));
    ASSERT_TRUE(name && folder && button);
    const QString out = data_path(QStringLiteral("export"));
    ASSERT_TRUE(QDir().mkpath(out));
    folder->setText(QDir::toNativeSeparators(out));
    name->setText(QStringLiteral("clic"));
    ASSERT_TRUE(wait_until([button] { return button->isVisible() && button->isEnabled(); }, 10000));

    ASSERT_TRUE(click_during_reply_wait(button->mapToGlobal(button->rect().center())));
    const auto outcome = [this, &out] {
        for (const QString& line : log_texts())
            if (line.contains(QLatin1String("export not completed")))
                return true;
        return !QDir(out).entryList(QDir::Files).isEmpty();
    };
    ASSERT_TRUE(wait_until(outcome, kExportDoneMs)) << "the click started no export";
    QStringList failed;
    for (const QString& line : log_texts())
        if (line.contains(QLatin1String("export not completed")))
            failed << line;
    EXPECT_TRUE(failed.isEmpty()) << failed.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(QDir(out).entryList(QDir::Files).isEmpty()) << "no export file";
}

// The same on each pace of answers and with the main window shrunk.
class PollUnderClicksOnLinks : public PollUnderClicks, public ::testing::WithParamInterface<SlowLink> {
protected:
    SlowLink link() const override { return GetParam(); }
};

// Every push button of every window of the registry, clicked for real while
// the poll waits for a reply: whatever the button starts (a dialog, a box, a
// wait of its own, another window), the poll goes on within a few ticks. A
// dialog or box it leaves open is closed after that check.
TEST_P(PollUnderClicksOnLinks, EveryButtonOfEveryWindowClickedDuringAReplyWaitLeavesThePollGoingOn)
{
    const int few_ticks = few_ticks_ms(GetParam());
    constexpr int kRequestsAfterClick = 3;
    const QString kConnectWindow = QStringLiteral("Connect");
    // From the click on, a timer looks at the simulator's log: once the
    // poll has gone on, or has been silent for a few ticks, it ends what the
    // click left running above the test's own wait: a dialog or box is
    // closed as its close box would; a job with no dialog (a device scan) by
    // closing its window, which ends it.
    WindowRegistry& registry = window->finestre();
    QString swept;
    QTimer looker;
    QElapsedTimer since_click;
    int at_click = 0;
    bool went_on = false;
    bool silent = false;
    bool dialog_seen = false;
    QObject::connect(&looker, &QTimer::timeout, [&] {
        if (!went_on && !silent) {
            went_on = requests() >= at_click + kRequestsAfterClick;
            silent = !went_on && since_click.elapsed() > few_ticks;
        }
        dialog_seen = dialog_seen || QApplication::activeModalWidget();
        if (!went_on && !silent)
            return;
        if (dialog_seen)
            close_modal_windows();
        else if (registry.loaded(swept))
            registry.unload(swept);
    });
    QStringList stalled;
    QStringList stall_logs;
    QStringList closed_by;
    int clicked = 0;
    for (const QString& name : registry.names()) {
        QWidget* w = registry.show(name);
        if (!w || !QTest::qWaitForWindowExposed(w->window()))
            continue;
        QStringList buttons;
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (!b->objectName().isEmpty())
                buttons << b->objectName();
        for (const QString& button_name : buttons) {
            w = registry.show(name);
            auto* b = w ? w->findChild<QPushButton*>(button_name) : nullptr;
            if (!b || !b->isVisible() || !b->isEnabled())
                continue;
            if (!QTest::qWaitForWindowExposed(w->window()))
                continue;
            // Only a button the user can reach: in sight, not under another
            // window or outside its scroll area's view.
            const QPoint at = b->mapToGlobal(b->rect().center());
            if (QApplication::widgetAt(at) != b)
                continue;
            QPointer<QPushButton> target = b;
            bool reached = false;
            QObject::connect(b, &QPushButton::pressed, &looker, [&reached] { reached = true; });
            swept = name;
            went_on = false;
            silent = false;
            dialog_seen = false;
            at_click = requests();
            const qsizetype lines_at_click = sim.lines().size();
            since_click.start();
            looker.start(50);
            ASSERT_TRUE(click_during_reply_wait(at)) << name.toStdString() << "." << button_name.toStdString();
            ++clicked;
            EXPECT_TRUE(wait_until([&] { return (went_on || silent) && !QApplication::activeModalWidget(); }, 60000))
                << name.toStdString() << "." << button_name.toStdString() << ": left open";
            looker.stop();
            EXPECT_TRUE(reached || !target) << name.toStdString() << "." << button_name.toStdString()
                                            << ": the click went elsewhere";
            if (target)
                QObject::disconnect(target, &QPushButton::pressed, &looker, nullptr);
            close_modal_windows();
            if (!connesso_TCP) {
                // The connection window's button closes the link, as it
                // should: the sweep logs in again and goes on.
                closed_by << name + u'.' + button_name;
                ASSERT_TRUE(log_in());
                continue;
            }
            if (silent) {
                stalled << name + u'.' + button_name;
                stall_logs << name + u'.' + button_name + QStringLiteral(": the simulator's lines since the click:\n")
                                  + sim.lines().mid(lines_at_click, 80).join(u'\n');
            }
        }
        // The connection window stays loaded, minimised, as the program
        // keeps it after its start: the link's code writes into it and would
        // bring it back over the next window.
        for (const QString& loaded : registry.names())
            if (registry.loaded(loaded) && loaded != kConnectWindow)
                registry.unload(loaded);
        if (registry.loaded(kConnectWindow))
            registry.minimise(kConnectWindow);
        process_pending_events();
    }
    EXPECT_GT(clicked, 0);
    EXPECT_TRUE(stalled.isEmpty()) << "the poll went silent after a click on: "
                                   << stalled.join(QStringLiteral(", ")).toStdString() << '\n'
                                   << stall_logs.join(u'\n').toStdString();
    for (const QString& closer : closed_by)
        EXPECT_TRUE(closer.startsWith(QLatin1String("Connect."))) << "the link closed under a click on " << closer.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Links, PollUnderClicksOnLinks, ::testing::ValuesIn(slow_links()),
                         [](const ::testing::TestParamInfo<SlowLink>& pace) { return std::string(pace.param.name); });

} // namespace
