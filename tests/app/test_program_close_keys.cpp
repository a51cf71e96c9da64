// The program's main window on an X server of the test's own, against the
// controller simulator at each of its paces, driven by the user's real
// keyboard (XTEST): the keys that close a window (Ctrl+F4, Ctrl+W) close
// every window of the registry as its close box does, the Charts window
// standing outside the main window included; when a child window closes, the
// keyboard lands in the next child window's content, never on a button that
// acts (Disconnect, Delete, Send), so Enter or Space next does nothing; a
// close the program refuses says why on the status bar; Escape minimises no
// window; and the foot line reads every standing refusal whole at any size
// of the main window.

#include "tests/app/slowlinkwindow.h"
#include "tests/editors/xvfb_sim/titlebarclick.h"
#include "tests/support/tabchain.h"
#include "tests/support/xserver.h"

#include "coreui/windowframe.h"

#include "datawindow/writepath.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t kKeyF4 = 0xffc1;
constexpr std::uint32_t kKeyW = 0x0077;
constexpr std::uint32_t kKeyReturn = 0xff0d;
constexpr std::uint32_t kKeySpace = 0x0020;
constexpr std::uint32_t kKeyEscape = 0xff1b;
constexpr std::uint32_t kKeyF6 = 0xffc3;
constexpr std::uint32_t kKeyPageUp = 0xff55;
constexpr int kWaitMs = 20000;
const QString kConnect = QStringLiteral("Connect");
// What the program says when the user closes the Connect window while its
// link is up.
const QString kCloseTheLinkFirst = QStringLiteral("Chiudere la connessione prima di uscire");

enum class Route { CtrlF4, CtrlW, CloseBox };

// The MDI frame a child window lives in; none for a window of its own.
QMdiSubWindow* frame_of(QWidget* w)
{
    return qobject_cast<QMdiSubWindow*>(window_frame(w));
}

QString described(const QWidget* w)
{
    if (!w)
        return QStringLiteral("nothing");
    QString text = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        text += QStringLiteral(" \"") + b->text() + QLatin1Char('"');
    return text;
}

// Counts the clicks and toggles of every button of a window.
class ButtonActs {
public:
    explicit ButtonActs(QWidget* w)
    {
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
            QObject::connect(b, &QAbstractButton::clicked, &context_, [this, b] { acted << described(b); });
            QObject::connect(b, &QAbstractButton::toggled, &context_, [this, b] { acted << described(b); });
        }
    }
    QStringList acted;

private:
    QObject context_;
};

// Sees a key (not a modifier) reach the program: its press, and its release,
// by which every event the key caused has been handled.
class KeySeen : public QObject {
public:
    KeySeen() { qApp->installEventFilter(this); }
    ~KeySeen() override { qApp->removeEventFilter(this); }
    int pressed = 0;
    int released = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->isAutoRepeat() || key->key() == Qt::Key_Control || key->key() == Qt::Key_Alt ||
            key->key() == Qt::Key_Shift)
            return false;
        ++(event->type() == QEvent::KeyPress ? pressed : released);
        return false;
    }
};

class CloseKeys : public SlowLinkWindow {
protected:
    void SetUp() override
    {
        SlowLinkWindow::SetUp();
        ASSERT_TRUE(x.attach(QString::fromLocal8Bit(qgetenv("DISPLAY")))) << "XTEST on the test's display";
    }
    void TearDown() override
    {
        if (window)
            window->mdi_area()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SlowLinkWindow::TearDown();
    }

    // The program started against the simulator at the link's pace and
    // habit, the splash gone, its main window the one that takes the keys.
    void start_program(const SlowLink& link)
    {
        QStringList options = link_habit_options(link);
        options << QStringLiteral("--delay-ms") << QString::number(link.answer_ms);
        port = sim.start_file(ControllerSimProcess::seed_path(QStringLiteral("general_pid.txt")), options);
        ASSERT_NE(port, 0);
        start();
        if (link.small_window)
            shrink_main_window();
        // No window manager: the window asks for the focus itself.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Presses the key (with Ctrl when asked) on the real keyboard and waits
    // until the program has taken it.
    void press(std::uint32_t keysym, bool control = false)
    {
        KeySeen seen;
        const QPointer<QWidget> had = QApplication::activeWindow();
        x.key(keysym, false, control);
        // Its release; or its press, where the window that had the keyboard
        // went with it (the release then reaches no window of the program).
        const auto taken = [&seen, &had] {
            return seen.released > 0 || (seen.pressed > 0 && (had.isNull() || had->isHidden()));
        };
        EXPECT_TRUE(wait_until(taken, kWaitMs)) << "the key never reached the program";
        process_pending_events();
    }

    // Closes the active window as the user does by the route.
    void close_by(QWidget* w, Route route)
    {
        switch (route) {
        case Route::CtrlF4:
            press(kKeyF4, true);
            break;
        case Route::CtrlW:
            press(kKeyW, true);
            break;
        case Route::CloseBox:
            if (QMdiSubWindow* frame = frame_of(w))
                click_title_bar_close(frame);
            else
                w->close();
            break;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        process_pending_events();
    }

    // The keyboard in the window, on its first control, as after a click
    // into it; a window of its own is made the active one first.
    void keyboard_into(QWidget* w)
    {
        if (!frame_of(w)) {
            w->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        }
        if (QWidget* first = tab_chain(w).value(0))
            first->setFocus(Qt::MouseFocusReason);
        else
            w->setFocus(Qt::MouseFocusReason);
    }

    // Another child window of the program, with a box of its own: the active
    // one, with the keyboard in its box.
    QPointer<QMdiSubWindow> other_child()
    {
        auto* box = new QLineEdit;
        box->setObjectName(QStringLiteral("other_box"));
        QPointer<QMdiSubWindow> other = window->mdi_area()->addSubWindow(box);
        other->setAttribute(Qt::WA_DeleteOnClose);
        other->setWindowTitle(QStringLiteral("other"));
        other->setGeometry(0, 0, 250, 110);
        other->show();
        window->mdi_area()->setActiveSubWindow(other);
        box->setFocus(Qt::MouseFocusReason);
        EXPECT_TRUE(wait_until([box] { return box->hasFocus(); }, kWaitMs));
        return other;
    }

    void unload(const QString& name)
    {
        window->finestre().unload(name);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        process_pending_events();
        main_window_active();
    }

    // No window manager gives the main window the keyboard back when a
    // window of its own has gone: it asks for it itself, as at the start.
    void main_window_active()
    {
        if (QApplication::activeWindow() == window.get())
            return;
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // The link went down since the test began, as the simulator saw it.
    bool link_closed() { return !connesso_TCP || sim.lines().contains(QStringLiteral("CLOSED")); }

    XServer x;
};

class KeyboardOnly : public CloseKeys, public ::testing::WithParamInterface<SlowLink> {};

// The user connects by the Connect window's Open (the keyboard stays on
// that button, which reads Close now), opens another window, closes it by
// Ctrl+F4 and presses Enter and Space: the link stays up; likewise when the
// other window goes down to a bar by Ctrl+F4 (the e-mail window, its server
// started). Ctrl+F4 and Ctrl+W then reach the Connect window, which refuses
// to close while linked, and the status bar says why.
TEST_P(KeyboardOnly, TheLinkStaysUpAndARefusedCloseSaysWhy)
{
    ASSERT_NO_FATAL_FAILURE(start_program(GetParam()));
    window->menu(QStringLiteral("MNU_OPEN_Conn"))->trigger();
    QPointer<QWidget> connect_window = window->finestre().loaded(kConnect);
    ASSERT_TRUE(connect_window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    connect_window->findChild<QLineEdit*>(QStringLiteral("Host_IP_Add"))
        ->setText(QStringLiteral("127.0.0.1"));
    connect_window->findChild<QLineEdit*>(QStringLiteral("Host_IP_Port"))->setText(QString::number(port));
    auto* open = connect_window->findChild<QAbstractButton*>(QStringLiteral("Command1"));
    ASSERT_NE(open, nullptr);
    x.click(open->mapToGlobal(open->rect().center()));
    ASSERT_TRUE(wait_until([] { return connesso_TCP; }, kWaitMs)) << "no link";
    ASSERT_TRUE(open->hasFocus()) << "the keyboard is on "
                                  << described(QApplication::focusWidget()).toStdString();

    // The keyboard back in the Connect window's content, on no button:
    // Enter and Space there leave the link up.
    const auto keys_leave_the_link_up = [&] {
        QWidget* now = QApplication::focusWidget();
        EXPECT_FALSE(qobject_cast<QAbstractButton*>(now))
            << "the keyboard is on " << described(now).toStdString();
        EXPECT_TRUE(connect_window->isAncestorOf(now)) << "the keyboard is on " << described(now).toStdString();
        press(kKeyReturn);
        press(kKeySpace);
        EXPECT_FALSE(link_closed()) << "the keys closed the link";
    };

    window->menu(QStringLiteral("MNU_Pargen"))->trigger();
    QPointer<QWidget> pargen = window->finestre().loaded(QStringLiteral("Pargen"));
    ASSERT_TRUE(pargen);
    ASSERT_TRUE(wait_until([&] { return pargen->isAncestorOf(QApplication::focusWidget()); }, kWaitMs));

    press(kKeyF4, true);
    ASSERT_TRUE(wait_until([&] { return pargen.isNull(); }, kWaitMs)) << "Ctrl+F4 did not close the window";
    process_pending_events();
    keys_leave_the_link_up();

    // The keyboard on Close again; the e-mail window opened over it, its
    // server started by Escape (its Start key): Ctrl+F4 takes it down to a
    // bar, as its close box does, and the keyboard comes back to the Connect
    // window's content.
    open->setFocus(Qt::TabFocusReason);
    window->menu(QStringLiteral("MNU_EMAIL_SETUP"))->trigger();
    QPointer<QWidget> email = window->finestre().loaded(QStringLiteral("Email_setup"));
    ASSERT_TRUE(email);
    ASSERT_TRUE(wait_until([&] { return email->isAncestorOf(QApplication::focusWidget()); }, kWaitMs));
    press(kKeyEscape);
    ASSERT_FALSE(email->findChild<QAbstractButton*>(QStringLiteral("btnstart"))->isEnabled()) << "no server";
    press(kKeyF4, true);
    ASSERT_TRUE(email && frame_of(email)->isMinimized()) << "the e-mail window did not go down to a bar";
    keys_leave_the_link_up();

    for (const std::uint32_t key : {kKeyF4, kKeyW}) {
        SCOPED_TRACE(key == kKeyF4 ? "Ctrl+F4" : "Ctrl+W");
        window->set_pannello(kDropStatusPanel, QString());
        press(key, true);
        EXPECT_FALSE(connect_window.isNull()) << "the Connect window closed while linked";
        EXPECT_TRUE(wait_until(
            [this] { return window->pannello(kDropStatusPanel).contains(kCloseTheLinkFirst); }, kWaitMs))
            << "the status bar says \"" << window->pannello(kDropStatusPanel).toStdString() << "\"";
        EXPECT_FALSE(link_closed());
    }
}

INSTANTIATE_TEST_SUITE_P(Links, KeyboardOnly, ::testing::ValuesIn(slow_links()),
                         [](const ::testing::TestParamInfo<SlowLink>& p) {
                             return std::string(p.param.name);
                         });

struct Closing {
    const char* name;
    Route route;
    bool small_window;
};
void PrintTo(const Closing& c, std::ostream* out)
{
    *out << c.name;
}
std::string closing_name(const ::testing::TestParamInfo<Closing>& p)
{
    return p.param.name;
}

class NextChild : public CloseKeys, public ::testing::WithParamInterface<Closing> {};

// Every child window of the registry, its keyboard left on its first button
// (as Tab leaves it there), then another child window opened over it and
// closed by the route: the keyboard comes back into the window, on no button,
// and Enter and Space next do not press the button it was left on.
TEST_P(NextChild, TheKeyboardComesBackOnNoButton)
{
    const SlowLink link{"Answers60ms", 60, GetParam().small_window};
    ASSERT_NO_FATAL_FAILURE(start_program(link));
    ASSERT_TRUE(log_in());
    int swept = 0;
    for (const QString& name : window->finestre().names()) {
        SCOPED_TRACE(name.toStdString());
        QPointer<QWidget> w = shown(name);
        if (!w || !frame_of(w)) {
            unload(name);
            continue;
        }
        QWidget* button = nullptr;
        for (QWidget* c : tab_chain(w))
            if (qobject_cast<QAbstractButton*>(c)) {
                button = c;
                break;
            }
        if (!button) {
            unload(name);
            continue;
        }
        ++swept;
        button->setFocus(Qt::TabFocusReason);
        QPointer<QMdiSubWindow> other = other_child();
        ButtonActs acts(w);
        close_by(other->widget(), GetParam().route);
        ASSERT_TRUE(wait_until([&] { return other.isNull(); }, kWaitMs)) << "the other window did not close";
        QWidget* now = QApplication::focusWidget();
        EXPECT_FALSE(qobject_cast<QAbstractButton*>(now))
            << "the keyboard is on " << described(now).toStdString();
        EXPECT_TRUE(w && (w == now || w->isAncestorOf(now)))
            << "the keyboard is on " << described(now).toStdString();
        if (w && (w == now || w->isAncestorOf(now))) {
            press(kKeyReturn);
            press(kKeySpace);
        }
        // A window's own key for a button (the SMS window's Enter sends, as
        // designed) may act; the button the keyboard was left on does not.
        EXPECT_FALSE(acts.acted.contains(described(button))) << "pressed by Enter or Space";
        EXPECT_TRUE(connesso_TCP) << "the link went down";
        if (!connesso_TCP) {
            ASSERT_TRUE(log_in());
        }
        unload(name);
        if (window->finestre().loaded(name)) {
            // A connection window stays while its link is up: the link goes
            // with it, and comes back for the next window.
            closed_connection();
            unload(name);
            ASSERT_TRUE(log_in());
        }
    }
    EXPECT_GT(swept, 10) << "child windows with a button";
}

INSTANTIATE_TEST_SUITE_P(Routes, NextChild,
                         ::testing::Values(Closing{"CtrlF4", Route::CtrlF4, false},
                                           Closing{"CtrlW", Route::CtrlW, false},
                                           Closing{"CloseBox", Route::CloseBox, false},
                                           Closing{"CtrlF4SmallWindow", Route::CtrlF4, true}),
                         closing_name);

class ClosedByKeys : public CloseKeys, public ::testing::WithParamInterface<Closing> {};

// Every window of the registry, in the main window or standing outside it
// (the Charts window), closes by the keys when it is the active one, as by
// its close box; a window that refuses the keys refuses its close box too.
TEST_P(ClosedByKeys, EveryWindowClosesAsByItsCloseBox)
{
    ASSERT_NO_FATAL_FAILURE(start_program({"Answers60ms", 60, false}));
    int closed = 0;
    int outside = 0;
    for (const QString& name : window->finestre().names()) {
        SCOPED_TRACE(name.toStdString());
        QPointer<QWidget> w = shown(name);
        if (!w)
            continue;
        const bool framed = frame_of(w) != nullptr;
        keyboard_into(w);
        close_by(w, GetParam().route);
        wait_until([&w] { return w.isNull(); }, framed ? 0 : kWaitMs);
        if (w) {
            EXPECT_FALSE(w->close()) << "the close box closes it, the keys did not";
            unload(name);
            continue;
        }
        main_window_active();
        ++closed;
        outside += framed ? 0 : 1;
    }
    EXPECT_GT(closed, 20) << "the registry's windows";
    EXPECT_GE(outside, 2) << "windows standing outside the main window";
}

INSTANTIATE_TEST_SUITE_P(Routes, ClosedByKeys,
                         ::testing::Values(Closing{"CtrlF4", Route::CtrlF4, false},
                                           Closing{"CtrlW", Route::CtrlW, false}),
                         closing_name);

// The Charts window, standing outside the main window, closes by Ctrl+W.
TEST_F(CloseKeys, CtrlWClosesTheChartsWindow)
{
    ASSERT_NO_FATAL_FAILURE(start_program({"Answers60ms", 60, false}));
    QPointer<QWidget> charts = shown(QStringLiteral("Graphics"));
    ASSERT_TRUE(charts);
    ASSERT_EQ(frame_of(charts), nullptr) << "the Charts window stands outside the main window";
    keyboard_into(charts);
    press(kKeyW, true);
    EXPECT_TRUE(wait_until([&charts] { return charts.isNull(); }, kWaitMs));
}

// Every window of the registry with the keyboard in it, linked or not, over
// another child window and with the e-mail and SMS windows open behind it
// (their Start button answers Escape): Escape, pressed twice, minimises no
// window and presses no button of another window.
TEST_F(CloseKeys, EscapeMinimisesNoWindowAndPressesNoOtherWindowsButton)
{
    const QStringList escape_windows{QStringLiteral("Email_setup"), QStringLiteral("SMS_server")};
    ASSERT_NO_FATAL_FAILURE(start_program({"Answers60ms", 60, false}));
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "linked" : "no link");
        if (linked) {
            ASSERT_TRUE(log_in());
        }
        QList<QPointer<QWidget>> behind;
        for (const QString& name : escape_windows)
            behind << shown(name);
        QPointer<QMdiSubWindow> other = other_child();
        for (const QString& name : window->finestre().names()) {
            SCOPED_TRACE(name.toStdString());
            QPointer<QWidget> w = shown(name);
            if (!w)
                continue;
            std::vector<std::unique_ptr<ButtonActs>> others;
            for (const QPointer<QWidget>& b : behind)
                if (b && b != w)
                    others.push_back(std::make_unique<ButtonActs>(b));
            for (int time = 1; time <= 2; ++time) {
                keyboard_into(w);
                press(kKeyEscape);
                QStringList minimised;
                for (QMdiSubWindow* frame : window->mdi_area()->subWindowList())
                    if (frame->isMinimized())
                        minimised << frame->windowTitle();
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top->isMinimized())
                        minimised << top->windowTitle();
                EXPECT_EQ(minimised, QStringList{}) << "Escape number " << time;
                for (const auto& acts : others)
                    EXPECT_EQ(acts->acted, QStringList{})
                        << "pressed in another window by Escape number " << time;
                // A dialog of its own goes by Escape: the keyboard is the main window's again.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                if (!w || w->isHidden()) {
                    main_window_active();
                    break;
                }
            }
            if (escape_windows.contains(name)) {
                // A server its Escape started stops by its own button, as the user stops it.
                if (auto* quit = w ? w->findChild<QAbstractButton*>(QStringLiteral("btnQuit")) : nullptr;
                    quit && quit->isEnabled())
                    quit->click();
                continue;
            }
            unload(name);
        }
        if (other)
            other->close();
    }
}

// The Connect window open with the keyboard left on its "Close" (as after
// the user's Open), the general-parameters window open behind: the window
// area shrinks under every window of the registry in turn, the keyboard in
// that window's content, first as the main window is made smaller down to
// the smallest it can be, then at 1024x600 as a seventh refusal grows the
// foot line: at every step the keyboard stays where it was, and Space next
// leaves the link up.
class AreaShrinks : public CloseKeys, public ::testing::WithParamInterface<SlowLink> {
protected:
    // The keyboard is where it was; where the window itself has since hidden
    // that control (a part its controller lacks), it is still in the
    // window, on no button.
    void keyboard_stays(QWidget* was, QWidget* in, const QString& step)
    {
        SCOPED_TRACE(step.toStdString());
        QWidget* now = QApplication::focusWidget();
        QString hidden;
        for (QWidget* p = was; p && p != in; p = p->parentWidget())
            if (p->isHidden())
                hidden += described(p) + QLatin1Char(' ');
        if (hidden.isEmpty() || !in) {
            EXPECT_EQ(now, was) << "the keyboard went from " << described(was).toStdString() << " to "
                                << described(now).toStdString();
            return;
        }
        EXPECT_TRUE(now && (now == window_frame(in) || in->isAncestorOf(now)) &&
                    !qobject_cast<QAbstractButton*>(now))
            << "the keyboard went from " << described(was).toStdString() << " (hidden by " << hidden.toStdString()
            << ") to " << described(now).toStdString();
    }
    // Space where the keyboard is: the link stays up, the status bar does
    // not say it closed.
    void space_leaves_the_link_up()
    {
        press(kKeySpace);
        // Space opens a list the keyboard is on: it closes again.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        process_pending_events();
        EXPECT_FALSE(window->pannello(2).contains(QStringLiteral("Connessione Chiusa")));
        ASSERT_FALSE(link_closed()) << "Space closed the link";
    }
    // The main window's client area so that its frame takes a 1024x600 screen.
    QSize small_screen_size() const
    {
        return {std::min(window->width(), 1024), std::min(window->height(), 600 - 30)};
    }
};

TEST_P(AreaShrinks, TheKeyboardStaysWhereItWas)
{
    ASSERT_NO_FATAL_FAILURE(start_program(GetParam()));
    const QSize start_size = window->size();
    QPointer<QWidget> connect_window = shown(kConnect);
    ASSERT_TRUE(connect_window);
    ASSERT_TRUE(log_in());
    auto* close = connect_window->findChild<QAbstractButton*>(QStringLiteral("Command1"));
    ASSERT_NE(close, nullptr);
    int swept = 0;
    int scrolled = 0;
    for (const QString& name : window->finestre().names()) {
        SCOPED_TRACE(name.toStdString());
        window->resize(start_size);
        process_pending_events();
        close->setFocus(Qt::MouseFocusReason);
        if (name != QStringLiteral("Pargen"))
            shown(QStringLiteral("Pargen"));
        QPointer<QWidget> w = shown(name);
        if (!w || !frame_of(w)) {
            unload(name);
            continue;
        }
        QPointer<QWidget> box = content_focus(w);
        box->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(wait_until([&] { return box && box->hasFocus(); }, kWaitMs)) << described(box).toStdString();
        ++swept;
        // The main window's corner dragged smaller, step by step.
        for (const int percent : {80, 60, 45, 30, 0}) {
            window->resize(percent == 0 ? QSize(1, 1) : start_size * percent / 100);
            process_pending_events();
            keyboard_stays(box, w, QStringLiteral("main window %1x%2").arg(window->width()).arg(window->height()));
        }
        for (QMdiSubWindow* frame : window->mdi_area()->subWindowList())
            scrolled += qobject_cast<QAbstractScrollArea*>(frame->widget()) ? 1 : 0;
        ASSERT_NO_FATAL_FAILURE(space_leaves_the_link_up());
        // Grown again, to 1024x600, and refusals standing one by one.
        window->resize(small_screen_size());
        process_pending_events();
        keyboard_stays(box, w, QStringLiteral("grown again"));
        if (box)
            box->setFocus(Qt::MouseFocusReason);
        for (int i = 0; i < 7; ++i) {
            say_refusal(QStringLiteral("Register %1 not written: the controller holds no data in it").arg(1000 + i));
            wait_until([this, i] { return window->pannello(kDropStatusPanel).count(QLatin1Char('\n')) == i; },
                       kWaitMs);
            process_pending_events();
            keyboard_stays(box, w, QStringLiteral("%1 refusals").arg(i + 1));
        }
        ASSERT_NO_FATAL_FAILURE(space_leaves_the_link_up());
        for (int i = 0; i < 7; ++i)
            refusal_written(1000 + i);
        process_pending_events();
        if (name != kConnect)
            unload(name);
    }
    EXPECT_GT(swept, 20) << "child windows";
    EXPECT_GT(scrolled, 0) << "no window came to scroll";
}

INSTANTIATE_TEST_SUITE_P(Links, AreaShrinks, ::testing::ValuesIn(slow_links()),
                         [](const ::testing::TestParamInfo<SlowLink>& p) {
                             return std::string(p.param.name);
                         });

// The Connect window, then the general parameters, then another window of
// the registry, each used in turn: that one closed by its close box or by
// Ctrl+F4, the general-parameters window (the one used before) comes
// forward with the keyboard in its content, not the Connect window.
class UsedBefore : public CloseKeys, public ::testing::WithParamInterface<Closing> {};

TEST_P(UsedBefore, ComesForwardWhenTheNextCloses)
{
    ASSERT_NO_FATAL_FAILURE(start_program({"Answers60ms", 60, false}));
    QPointer<QWidget> connect_window = shown(kConnect);
    ASSERT_TRUE(connect_window);
    ASSERT_TRUE(log_in());
    connect_window->findChild<QAbstractButton*>(QStringLiteral("Command1"))->setFocus(Qt::MouseFocusReason);
    int swept = 0;
    for (const QString& name : window->finestre().names()) {
        SCOPED_TRACE(name.toStdString());
        const QString before_name = name == QStringLiteral("Pargen") ? QStringLiteral("Ricette") : QStringLiteral("Pargen");
        if (name == kConnect)
            continue;
        QPointer<QWidget> before = shown(before_name);
        ASSERT_TRUE(before);
        keyboard_into(before);
        QPointer<QWidget> w = shown(name);
        if (!w || !frame_of(w)) {
            unload(name);
            continue;
        }
        keyboard_into(w);
        close_by(w, GetParam().route);
        wait_until([&w] { return w.isNull(); }, kWaitMs);
        if (w) {
            unload(name);
            continue;
        }
        ++swept;
        QMdiSubWindow* front = window->mdi_area()->activeSubWindow();
        EXPECT_EQ(front, frame_of(before)) << "in front: " << (front ? front->windowTitle().toStdString() : "none");
        QWidget* now = QApplication::focusWidget();
        EXPECT_TRUE(before && before->isAncestorOf(now) && !qobject_cast<QAbstractButton*>(now))
            << "the keyboard is on " << described(now).toStdString();
        EXPECT_FALSE(link_closed());
    }
    EXPECT_GT(swept, 20) << "child windows closed";
}

INSTANTIATE_TEST_SUITE_P(Routes, UsedBefore,
                         ::testing::Values(Closing{"CloseBox", Route::CloseBox, false},
                                           Closing{"CtrlF4", Route::CtrlF4, false}),
                         closing_name);

// The refusal of field n, of the kinds the windows tell, and its register.
QString refusal(int n)
{
    const int reg = 1000 + n;
    if (n % 3 == 2)
        return QStringLiteral("Register %1 not written: the controller holds no data in it").arg(reg);
    return QStringLiteral("Temperatura %1: 70000 is beyond what the register takes, 0 to 32767 (register %2)")
        .arg(n + 1)
        .arg(reg);
}

// The scroll area a widget sits in, where it sits in one.
QAbstractScrollArea* scroll_of(const QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(p))
            return area;
    return nullptr;
}

// Refusals standing on the status bar, one a line, at sizes of the main
// window down to the smallest it can be made: the foot line holds each
// whole, above the status bar; it is in sight whole, or, where more stand
// than the screen has room for, it scrolls, its scroll bar the sign that
// more stand, and the main window stays on the screen.
TEST_F(CloseKeys, TheFootLineReadsEveryStandingRefusalAtAnySize)
{
    ASSERT_NO_FATAL_FAILURE(start_program({"Answers60ms", 60, false}));
    QLabel* panel = window->pannello_label(kDropStatusPanel);
    const auto* line = window->findChild<QLabel*>(QStringLiteral("StatusBar1_8_line"));
    ASSERT_NE(line, nullptr);
    const QRect screen = window->screen()->availableGeometry();
    // The refusals come one by one; the window is sized (to the smallest
    // it can be made, where no size is given) once some of them stand.
    const struct {
        const char* name;
        QSize size;
        int refusals;
        int standing_when_sized;
        bool whole_in_sight;
    } cases[] = {
        {"three at the smallest", {}, 3, 0, true},
        {"three at the smallest, made so with two standing", {}, 3, 2, true},
        {"three at the smallest, made so with three standing", {}, 3, 3, true},
        {"five at the smallest, made so with one standing", {}, 5, 1, true},
        {"three at 400x300", {400, 300}, 3, 0, true},
        {"five at 640x480, sized with four standing", {640, 480}, 5, 4, true},
        {"three at the designed size", {956, 713}, 3, 0, true},
        {"more than the screen holds at the smallest", {}, 60, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList said;
        for (int i = 0; i <= c.refusals; ++i) {
            if (i == c.standing_when_sized) {
                window->resize(c.size.isEmpty() ? QSize(1, 1) : c.size);
                process_pending_events();
            }
            if (i == c.refusals)
                break;
            said << refusal(i);
            say_refusal(said.back());
            // The panel follows the text within a moment.
            const QString now = said.join(QLatin1Char('\n'));
            wait_until([panel, &now] { return panel->text() == now; }, kWaitMs);
            process_pending_events();
        }
        const QString whole = said.join(QLatin1Char('\n'));
        ASSERT_EQ(window->pannello(kDropStatusPanel), whole);
        SCOPED_TRACE(
            QStringLiteral("main window %1x%2").arg(window->width()).arg(window->height()).toStdString());
        // The foot line holds the whole text, all of it in its room.
        EXPECT_TRUE(line->isVisibleTo(window.get()));
        EXPECT_EQ(line->text(), whole);
        const QRect room = line->contentsRect();
        const QRect needed = line->fontMetrics().boundingRect(room, Qt::TextWordWrap, whole);
        EXPECT_LE(needed.height(), room.height()) << "the line is " << room.height() << " pixels high";
        EXPECT_LE(needed.width(), room.width());
        // In sight whole, or scrolled with its bar in sight.
        const QAbstractScrollArea* scroll = scroll_of(line);
        const bool scrolled = scroll && scroll->verticalScrollBar()->isVisible();
        if (c.whole_in_sight) {
            EXPECT_EQ(line->visibleRegion(), QRegion(line->rect()))
                << "in sight: " << line->visibleRegion().boundingRect().height() << " of " << line->height()
                << " pixels";
            EXPECT_FALSE(scrolled);
        } else {
            EXPECT_TRUE(scrolled) << "more stand than are in sight, and nothing says so";
        }
        const QWidget* shown_line = scroll ? static_cast<const QWidget*>(scroll) : line;
        const QRect on_main(shown_line->mapTo(window.get(), QPoint(0, 0)), shown_line->size());
        EXPECT_TRUE(window->rect().contains(on_main))
            << "the line stands at " << on_main.y() << " to " << on_main.bottom() << " in a window "
            << window->height() << " high";
        const QRect bar(window->statusBar()->mapTo(window.get(), QPoint(0, 0)), window->statusBar()->size());
        EXPECT_FALSE(on_main.intersects(bar));
        EXPECT_TRUE(panel->isVisibleTo(window.get()));
        EXPECT_TRUE(screen.contains(window->frameGeometry()))
            << "the main window grew to " << window->frameGeometry().height() << " pixels on a screen "
            << screen.height() << " high";
        // Each field written at last: its refusal goes.
        for (int i = 0; i < c.refusals; ++i)
            refusal_written(1000 + i);
        EXPECT_EQ(window->pannello(kDropStatusPanel), QString());
        wait_until([panel] { return panel->text().isEmpty(); }, kWaitMs);
        process_pending_events();
        EXPECT_FALSE(line->isVisibleTo(window.get()));
    }
}

// More refusals than the foot line has room for at the smallest main
// window: the foot line scrolls, the latest in sight. A keyboard user, from a child window's box, reaches the
// foot line by Tab and brings the earliest refusal into sight by its keys.
TEST_F(CloseKeys, TheFootLinesEarlierRefusalsAreReachedByKeys)
{
    ASSERT_NO_FATAL_FAILURE(start_program({"Answers60ms", 60, false}));
    QPointer<QMdiSubWindow> other = other_child();
    window->resize(1, 1);
    process_pending_events();
    QStringList said;
    for (int i = 0; i < 40; ++i) {
        said << refusal(i);
        say_refusal(said.back());
    }
    QLabel* panel = window->pannello_label(kDropStatusPanel);
    const QString whole = said.join(QLatin1Char('\n'));
    ASSERT_TRUE(wait_until([panel, &whole] { return panel->text() == whole; }, kWaitMs));
    process_pending_events();
    auto* line = window->findChild<QLabel*>(QStringLiteral("StatusBar1_8_line"));
    ASSERT_NE(line, nullptr);
    QAbstractScrollArea* scroll = scroll_of(line);
    ASSERT_TRUE(scroll && scroll->verticalScrollBar()->isVisible()) << "the foot line does not scroll";
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->value(), bar->minimum()) << "the latest refusal is in sight";
    const auto on_foot_line = [scroll] {
        QWidget* now = QApplication::focusWidget();
        return now && (now == scroll || scroll->isAncestorOf(now));
    };
    press(kKeyF6);
    ASSERT_TRUE(on_foot_line()) << "F6 does not reach the foot line, the keyboard is on "
                                << described(QApplication::focusWidget()).toStdString();
    for (int i = 0; i < 40 && bar->value() > bar->minimum(); ++i)
        press(kKeyPageUp);
    EXPECT_EQ(bar->value(), bar->minimum()) << "the earliest refusal is not in sight";
    const QRect first_line(0, 0, line->width(), line->fontMetrics().height());
    EXPECT_TRUE(line->visibleRegion().contains(first_line)) << "the earliest refusal is not in sight";
    // F6 again: back in the window the user was in.
    press(kKeyF6);
    EXPECT_EQ(QApplication::focusWidget(), other ? other->widget() : nullptr)
        << "the keyboard is on " << described(QApplication::focusWidget()).toStdString();
    if (other)
        other->close();
}

} // namespace
