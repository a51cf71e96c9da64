// The connection window's open/close button clicked by the user (XTEST on
// the test's own X server) while the poll waits for a reply: Close, then
// Open again after a gap of 0 to 190 ms (the second click of a double click
// included), twenty times; each new link logs in and polls, and nothing of
// the link before closes it. Twenty Disconnects during cycles write twenty
// closings into the program log, one each. The simulator's log and the
// program log are the judges.

#include "tests/app/orderedlinkwindow.h"

#include "core/wait.h"
#include "link/pollcycle.h"
#include "link/tcplink.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

constexpr int kTimes = 20;
constexpr int kGapStepMs = 10;
constexpr int kLinkUpMs = 20000;
// Answers come soon enough for blocks to be read, late enough for a click to
// land in a reply wait.
constexpr int kAnswerMs = 200;

class LinkReopened : public OrderedLinkWindow {
protected:
    void SetUp() override
    {
        OrderedLinkWindow::SetUp();
        start_ordered(kAnswerMs, false);
        connect_window = window->finestre().show(QStringLiteral("Connect"));
        ASSERT_NE(connect_window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(connect_window->window()));
        // Where Open connects to: the simulator (the window shows the open
        // link's host, not its port).
        connect_window->findChild<QLineEdit*>(QStringLiteral("Host_IP_Add"))->setText(QStringLiteral("127.0.0.1"));
        connect_window->findChild<QLineEdit*>(QStringLiteral("Host_IP_Port"))->setText(QString::number(port));
        button = connect_window->findChild<QPushButton*>(QStringLiteral("Command1"));
        ASSERT_NE(button, nullptr);
        process_pending_events();
        at = button->mapToGlobal(button->rect().center());
        ASSERT_EQ(QApplication::widgetAt(at), button) << "the button is out of reach";
    }

    qsizetype closings() const { return log_texts().count(QStringLiteral("closed_connection() Connection closed")); }
    qsizetype log_ins() { return sim.lines_starting(QStringLiteral("LOGIN ")).size(); }
    // A request reached the simulator after its last log-in.
    bool polled_after_last_log_in()
    {
        const QStringList lines = sim.lines();
        for (qsizetype i = lines.size() - 1; i >= 0; --i) {
            if (lines.at(i).startsWith(QLatin1String("LOGIN ")))
                return false;
            if (is_request_line(lines.at(i)))
                return true;
        }
        return false;
    }

    QWidget* connect_window = nullptr;
    QPushButton* button = nullptr;
    QPoint at;
};

TEST_F(LinkReopened, CloseThenOpenAtAnyGapGivesALinkThatLogsInAndPolls)
{
    for (int i = 0; i < kTimes; ++i) {
        const int gap = i * kGapStepMs;
        SCOPED_TRACE(gap);
        ASSERT_TRUE(wait_until([] { return connesso_TCP; }, kLinkUpMs));
        const qsizetype logged_before = log_ins();
        QTimer second;
        second.setSingleShot(true);
        QObject::connect(&second, &QTimer::timeout, [this] { x.click(at); });
        const SimMoment clicked = act_while_a_request_waits([&] {
            x.click(at);
            second.start(gap);
        });
        ASSERT_TRUE(clicked.known()) << "no request waited for its answer";
        ASSERT_TRUE(wait_until([&] { return log_ins() > logged_before && connesso_TCP; }, kLinkUpMs))
            << "no new link logged in after Close and Open " << gap << " ms apart";
        EXPECT_TRUE(wait_until([this] { return polled_after_last_log_in(); }, kLinkUpMs))
            << "the new link never polled";
        EXPECT_TRUE(connesso_TCP) << "the new link was closed";
        EXPECT_EQ(button->text(), QStringLiteral("Close"));
    }
    for (const QString& line : log_texts())
        EXPECT_FALSE(line.contains(QLatin1String("without log-in"))) << line.toStdString();
}

TEST_F(LinkReopened, EachDisconnectDuringACycleIsOneClosing)
{
    for (int i = 0; i < kTimes; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(wait_until([] { return connesso_TCP; }, kLinkUpMs));
        const qsizetype before = closings();
        const SimMoment clicked = act_while_a_request_waits([&] { x.click(at); });
        ASSERT_TRUE(clicked.known()) << "no request waited for its answer";
        ASSERT_TRUE(wait_until([] { return !connesso_TCP; }, kLinkUpMs));
        // The rest of the cycle runs on without the link; the next tick finds none.
        ASSERT_TRUE(wait_until([] { return !poll_cycle_running(); }, kLinkUpMs));
        process_pending_events();
        EXPECT_EQ(closings(), before + 1);
        // Open again for the next round.
        x.click(at);
    }
}

} // namespace
