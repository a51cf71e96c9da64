// The program's main window on an X server of the test's own, logged in to
// the controller simulator that answers late (500 ms, 2 s: every reply then
// comes after the program's time-out) or never (it answers the log-in and
// then nothing). The user's real input (XTEST) arrives while the simulator
// holds a request unanswered: the menu opens, the window's close box closes
// it, the typed value shows, and Disconnect closes the link, each before that
// request is answered and before the program gives up on it and sends the
// next one (judged by the simulator's log, not by a time). The typed value
// reaches the simulator once.

#include "tests/app/orderedlinkwindow.h"
#include "tests/editors/xvfb_sim/titlebarclick.h"

#include "datawindow/datawindow.h"
#include "link/permissions.h"

#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

constexpr std::uint32_t kKeyEnd = 0xff57;
constexpr std::uint32_t kKeyBackSpace = 0xff08;
constexpr std::uint32_t kKeyTab = 0xff09;

struct SlowPeer {
    const char* name;
    int answer_ms;
    bool mute; // answers the log-in, then nothing
};

void PrintTo(const SlowPeer& peer, std::ostream* out) { *out << peer.name; }

const SlowPeer kPeers[] = {
    {"Answers500ms", 500, false},
    {"Answers2s", 2000, false},
    {"NeverAnswers", 0, true},
};

class UserActsDuringReplyWaits : public OrderedLinkWindow, public ::testing::WithParamInterface<SlowPeer> {
protected:
    void SetUp() override
    {
        OrderedLinkWindow::SetUp();
        start_ordered(GetParam().answer_ms, GetParam().mute);
    }
    void TearDown() override
    {
        while (QWidget* popup = QApplication::activePopupWidget())
            if (!popup->close())
                break;
        OrderedLinkWindow::TearDown();
    }
};

TEST_P(UserActsDuringReplyWaits, AClickOnTheMenuBarOpensTheMenuBeforeTheRequestIsAnswered)
{
    QMenuBar* bar = window->menuBar();
    QAction* boiler = window->menu(QStringLiteral("MNU_Caldaia"));
    ASSERT_NE(boiler, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QRect entry = bar->actionGeometry(boiler);
    ASSERT_FALSE(entry.isEmpty()) << "the boiler menu is not in the bar";
    const QPoint at = bar->mapToGlobal(entry.center());

    FirstSight popup(sim, [](QObject* o, QEvent* e) { return e->type() == QEvent::Show && qobject_cast<QMenu*>(o); });
    const SimMoment clicked = act_while_a_request_waits([&] { x.click(at); });
    ASSERT_TRUE(clicked.known()) << "no request waited for its answer";
    EXPECT_TRUE(wait_until([&popup] { return popup.at.known(); }, kLateActMs)) << "the menu never opened";
    EXPECT_EQ(popup.at, clicked) << "the menu opened " << sim_between(clicked, popup.at);
}

TEST_P(UserActsDuringReplyWaits, AClickOnAWindowsCloseBoxClosesItBeforeTheRequestIsAnswered)
{
    QWidget* pargen = shown(QStringLiteral("Pargen"));
    ASSERT_NE(pargen, nullptr);
    QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow*>(pargen->parentWidget());
    ASSERT_TRUE(frame) << "the window is not in the main window's frame";
    ASSERT_FALSE(frame->isMaximized()) << "no title bar of its own";

    const QPoint at = frame->mapToGlobal(title_bar_close_button(frame));
    ASSERT_EQ(QApplication::widgetAt(at), frame.data()) << "the close box is out of reach";

    // The pointer comes onto the close box from inside the frame, as the
    // user's does: the frame marks the button under the pointer as it moves.
    x.point(frame->mapToGlobal(frame->rect().center()));
    ASSERT_TRUE(wait_until([&] { return QCursor::pos() == frame->mapToGlobal(frame->rect().center()); }, kLateActMs));

    QObject* const watched = frame;
    FirstSight closed(sim, [watched](QObject* o, QEvent* e) { return o == watched && e->type() == QEvent::Hide; });
    const SimMoment clicked = act_while_a_request_waits([&] { x.click(at); });
    ASSERT_TRUE(clicked.known()) << "no request waited for its answer";
    EXPECT_TRUE(wait_until([&closed] { return closed.at.known(); }, kLateActMs)) << "the window never closed";
    EXPECT_EQ(closed.at, clicked) << "the window closed " << sim_between(clicked, closed.at);
    EXPECT_TRUE(wait_until([this] { return !window->finestre().loaded(QStringLiteral("Pargen")); }, kLateActMs))
        << "the window stayed loaded";
}

TEST_P(UserActsDuringReplyWaits, AValueTypedShowsBeforeTheRequestIsAnsweredAndReachesTheControllerOnce)
{
    abilita_RW = true;
    abilita_pargen.fill(true);
    auto* pargen = qobject_cast<DataWindow*>(shown(QStringLiteral("Pargen")));
    ASSERT_NE(pargen, nullptr);
    // Where answers come in time the block is read and shown first, so the
    // display does not fill the field again over the typed value.
    if (!GetParam().mute && GetParam().answer_ms < kLongestReplyWaitMs) {
        ASSERT_TRUE(wait_until([pargen] { return pargen->Wait_msg()->isHidden(); }, kLateActMs))
            << "the window's block was never read";
    }
    auto* box = qobject_cast<QLineEdit*>(pargen->control(QStringLiteral("Press_caldaia")));
    ASSERT_NE(box, nullptr);
    const QPoint field = box->mapToGlobal(box->rect().center());
    ASSERT_EQ(QApplication::widgetAt(field), box) << "the field is out of reach";
    x.focus(static_cast<std::uint32_t>(window->winId()));
    x.click(field);
    ASSERT_TRUE(wait_until([box] { return box->hasFocus(); }, kLateActMs)) << "the field never took the focus";

    const QString typed = QStringLiteral("4.5");
    FirstSight shows(sim, [](QObject*, QEvent*) { return false; });
    QObject::connect(box, &QLineEdit::textChanged, &shows, [&shows, typed](const QString& text) {
        if (text == typed)
            shows.mark();
    });
    const SimMoment keyed = act_while_a_request_waits([&] {
        x.key(kKeyEnd);
        for (int i = 0; i < 12; ++i)
            x.key(kKeyBackSpace);
        for (const QChar c : typed)
            x.key(c.unicode());
    });
    ASSERT_TRUE(keyed.known()) << "no request waited for its answer";
    EXPECT_TRUE(wait_until([&shows] { return shows.at.known(); }, kLateActMs)) << "the typed value never showed";
    EXPECT_EQ(shows.at, keyed) << "the typed value showed " << sim_between(keyed, shows.at);

    x.key(kKeyTab);
    const QString written = QStringLiteral("WRITE fc=6 addr=604 value=45");
    ASSERT_TRUE(sim.wait_exact_line(written, kLateActMs)) << "the typed value never reached the controller";
    // A few more requests after the write: the poll went on past it, and a
    // second write of the same edit would have gone out among them.
    const int after_write = sim_moment(sim).requests;
    EXPECT_TRUE(wait_until([&] { return sim_moment(sim).requests >= after_write + 3; }, kLateActMs))
        << "the poll stopped after the write";
    EXPECT_EQ(sim.lines().count(written), 1) << "the typed value was written more than once";
}

TEST_P(UserActsDuringReplyWaits, DisconnectClosesTheLinkBeforeTheRequestIsAnsweredAndNothingFollows)
{
    QWidget* connect_window = shown(QStringLiteral("Connect"));
    ASSERT_NE(connect_window, nullptr);
    auto* button = connect_window->findChild<QPushButton*>(QStringLiteral("Command1"));
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->text(), QStringLiteral("Close"));
    const QPoint at = button->mapToGlobal(button->rect().center());
    ASSERT_EQ(QApplication::widgetAt(at), button) << "the button is out of reach";

    const SimMoment clicked = act_while_a_request_waits([&] { x.click(at); });
    ASSERT_TRUE(clicked.known()) << "no request waited for its answer";
    // The simulator's own log: its side of the connection closed, and
    // nothing reached it between the click and the close.
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("CLOSED"), kLateActMs)) << "the link was never closed";
    const SimMoment closed = sim_moment_at(sim, QStringLiteral("CLOSED"));
    EXPECT_EQ(closed, clicked) << "the link closed " << sim_between(clicked, closed);
    EXPECT_FALSE(connesso_TCP) << "the program still takes the link for open";
}

INSTANTIATE_TEST_SUITE_P(SlowPeers, UserActsDuringReplyWaits, ::testing::ValuesIn(kPeers),
                         [](const ::testing::TestParamInfo<SlowPeer>& peer) { return std::string(peer.param.name); });

} // namespace
