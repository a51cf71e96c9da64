#pragma once
// The main window on the slow link (slowlinkwindow.h), on an X server of the
// test's own so that the user's input is real (XTEST), with the simulator
// logging every request and every answer: a user's act can be placed while
// the simulator holds a request unanswered, and its effect judged against
// the simulator's log (simorder.h).

#include "tests/app/simorder.h"
#include "tests/app/slowlinkwindow.h"
#include "tests/support/xserver.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <functional>

// Records the simulator's moment at the first event the predicate accepts,
// seen through an event filter on the whole application, so the moment is
// the one at which the program acted, not the one at which the test looked.
class FirstSight : public QObject {
public:
    FirstSight(ControllerSimProcess& sim, std::function<bool(QObject*, QEvent*)> seen)
        : sim_(sim)
        , seen_(std::move(seen))
    {
        qApp->installEventFilter(this);
    }
    ~FirstSight() override { qApp->removeEventFilter(this); }
    // Records now, when the effect is seen some other way (a signal).
    void mark()
    {
        if (!at.known())
            at = sim_moment(sim_);
    }

    SimMoment at;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!at.known() && seen_(watched, event))
            at = sim_moment(sim_);
        return false;
    }

private:
    ControllerSimProcess& sim_;
    std::function<bool(QObject*, QEvent*)> seen_;
};

class OrderedLinkWindow : public SlowLinkWindow {
protected:
    // Long enough for a program that holds the user's input for whole poll
    // ticks on a silent controller to act in the end.
    static constexpr int kLateActMs = 90000;

    void start_ordered(int answer_ms, bool mute)
    {
        ASSERT_TRUE(x.attach(QString::fromLocal8Bit(qgetenv("DISPLAY")))) << "XTEST on the test's display";
        QStringList options{QStringLiteral("--log-reads"), QStringLiteral("--log-answers"),
                            QStringLiteral("--prompt-logins")};
        if (mute)
            options << QStringLiteral("--mute-after-login");
        start_on_slow_link(answer_ms, options);
    }

    // Runs act as soon as a new request has reached the simulator and waits
    // there for its answer; the simulator's moment then (unknown when no
    // request came).
    SimMoment act_while_a_request_waits(const std::function<void()>& act)
    {
        SimMoment at;
        SimMoment last = sim_moment(sim);
        const auto look = [&] {
            if (at.known())
                return;
            const SimMoment m = sim_moment(sim);
            if (m.requests > last.requests && m.requests > m.answers) {
                at = m;
                act();
            }
            last = m;
        };
        QObject context;
        QObject::connect(&sim.process(), &QProcess::readyReadStandardOutput, &context, look);
        look();
        wait_until([&at] { return at.known(); }, 30000);
        return at;
    }

    XServer x;
};
