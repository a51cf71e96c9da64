// The general-parameters window asked for from every kind of moment the
// program meets (a call queued, or a timer due, just as a poll tick is due
// behind a busy main thread; the program's own code during a reply wait; the
// user's real click during a reply wait) by every kind of caller (one that
// returns at once; one that then waits in its own event loop for the window
// it asked for, as the end of the start-up does). The window opens within a
// second, and the poll's requests keep reaching the simulator while the
// caller waits.

#include "tests/app/orderedlinkwindow.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QPushButton>
#include <QTest>

#include <tuple>

namespace {

// The simulator's answers come this late: a reply wait is long.
constexpr int kAnswerMs = 500;
// The main thread kept busy longer than a poll interval, as the end of the
// splash keeps it: the tick is due when it is free again.
constexpr int kBusyMs = 700;
// What a waiting caller allows for its window.
constexpr int kCallerWaitMs = 5000;
// The window opens within this time of being asked for.
constexpr qint64 kOpensWithinMs = 1000;
constexpr int kRequestsWhileWaiting = 3;

enum class Trigger { QueuedCallBeforeTick, TimerBeforeTick, DuringReplyWait, RealClick };
enum class Caller { ReturnsAtOnce, WaitsForTheWindow };

std::string trigger_name(Trigger t)
{
    switch (t) {
    case Trigger::QueuedCallBeforeTick:
        return "QueuedCallBeforeTick";
    case Trigger::TimerBeforeTick:
        return "TimerBeforeTick";
    case Trigger::DuringReplyWait:
        return "DuringReplyWait";
    case Trigger::RealClick:
        return "RealClick";
    }
    return {};
}

void PrintTo(Trigger t, std::ostream* out) { *out << trigger_name(t); }
void PrintTo(Caller c, std::ostream* out) { *out << (c == Caller::ReturnsAtOnce ? "ReturnsAtOnce" : "WaitsForTheWindow"); }

class GeneralParametersAsked : public OrderedLinkWindow,
                               public ::testing::WithParamInterface<std::tuple<Trigger, Caller>> {
protected:
    void SetUp() override
    {
        OrderedLinkWindow::SetUp();
        start_ordered(kAnswerMs, false);
    }

    // The caller: asks for the window by its menu command, and when it is
    // one that waits, waits in its own event loop for the window and for the
    // poll to go on.
    void ask(Caller caller)
    {
        if (!asked.isValid())
            asked.start();
        const SimMoment at = sim_moment(sim);
        window->menu(QStringLiteral("MNU_Pargen"))->trigger();
        if (caller == Caller::WaitsForTheWindow)
            went_on_while_waiting = wait_until(
                [&] { return opened_ms >= 0 && sim_moment(sim).requests >= at.requests + kRequestsWhileWaiting; },
                kCallerWaitMs);
        caller_returned = true;
    }

    // Keeps the main thread busy, then the due tick and call run in one pass.
    static void busy()
    {
        QElapsedTimer busy;
        busy.start();
        while (busy.elapsed() < kBusyMs) {
        }
    }

    // Places the call; the window is timed from the moment the call is
    // due (queued, its timer due, its click sent), not from when it ran.
    void trigger(Trigger how, const std::function<void()>& call)
    {
        QObject* const context = window.get();
        switch (how) {
        case Trigger::QueuedCallBeforeTick:
            QTimer::singleShot(0, context, [this, context, call] {
                QTimer::singleShot(0, context, [this, context, call] {
                    asked.start();
                    QMetaObject::invokeMethod(context, call, Qt::QueuedConnection);
                });
                busy();
            });
            break;
        case Trigger::TimerBeforeTick:
            QTimer::singleShot(0, context, [this, context, call] {
                QTimer::singleShot(0, context, call);
                busy();
                asked.start();
            });
            break;
        case Trigger::DuringReplyWait:
            ASSERT_TRUE(act_while_a_request_waits(call).known()) << "no request waited for its answer";
            break;
        case Trigger::RealClick: {
            auto* button = new QPushButton(QStringLiteral("Ask"));
            button->setAttribute(Qt::WA_DeleteOnClose);
            button->setGeometry(1300, 900, 120, 40);
            QObject::connect(button, &QPushButton::clicked, button, call);
            owned_button = button;
            button->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(button));
            const QPoint at = button->mapToGlobal(button->rect().center());
            ASSERT_TRUE(act_while_a_request_waits([this, at] {
                            asked.start();
                            x.click(at);
                        }).known())
                << "no request waited for its answer";
            break;
        }
        }
    }
    void TearDown() override
    {
        delete owned_button.data();
        OrderedLinkWindow::TearDown();
    }

    QElapsedTimer asked;
    qint64 opened_ms = -1;
    bool caller_returned = false;
    bool went_on_while_waiting = false;
    QPointer<QWidget> owned_button;
};

TEST_P(GeneralParametersAsked, TheWindowOpensWithinASecondAndThePollGoesOn)
{
    const auto [how, caller] = GetParam();
    WindowRegistry& registry = window->finestre();
    FirstSight opened(sim, [this, &registry](QObject* o, QEvent* e) {
        if (e->type() != QEvent::Show || !asked.isValid() || o != registry.loaded(QStringLiteral("Pargen")))
            return false;
        opened_ms = asked.elapsed();
        return true;
    });
    const SimMoment before = sim_moment(sim);
    trigger(how, [this, caller] { ask(caller); });
    ASSERT_TRUE(wait_until([this] { return caller_returned; }, 120000)) << "the caller never returned";
    EXPECT_GE(opened_ms, 0) << "the window never opened while the caller ran";
    EXPECT_LE(opened_ms, kOpensWithinMs) << "the window opened after " << opened_ms << " ms";
    if (caller == Caller::WaitsForTheWindow) {
        EXPECT_TRUE(went_on_while_waiting) << "the poll stood still while the caller waited: "
                                           << sim_between(before, sim_moment(sim));
    } else {
        EXPECT_TRUE(wait_until([&] { return sim_moment(sim).requests >= before.requests + kRequestsWhileWaiting; },
                               kCallerWaitMs))
            << "the poll stood still after the call";
    }
    EXPECT_TRUE(connesso_TCP) << "the link closed";
}

INSTANTIATE_TEST_SUITE_P(
    TriggersAndCallers, GeneralParametersAsked,
    ::testing::Combine(::testing::Values(Trigger::QueuedCallBeforeTick, Trigger::TimerBeforeTick,
                                         Trigger::DuringReplyWait, Trigger::RealClick),
                       ::testing::Values(Caller::ReturnsAtOnce, Caller::WaitsForTheWindow)),
    [](const ::testing::TestParamInfo<std::tuple<Trigger, Caller>>& cell) {
        return trigger_name(std::get<0>(cell.param))
               + (std::get<1>(cell.param) == Caller::ReturnsAtOnce ? "_ReturnsAtOnce" : "_WaitsForTheWindow");
    });

} // namespace
