#pragma once
// The program's main window under a simple window manager (openbox) on the
// test's own X server, against the controller simulator at a pace of its
// answers, driven by the user's real pointer and keys (XTEST): a child
// window's title bar double-clicked, the main window's corner dragged by the
// window manager's frame.

#include "tests/app/slowlinkwindow.h"
#include "tests/support/xserver.h"

#include "coreui/windowframe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionComplex>
#include <QStyleOptionTitleBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <algorithm>

constexpr std::uint32_t kKeyTab = 0xff09;
constexpr std::uint32_t kKeyEnd = 0xff57;
constexpr std::uint32_t kKeyBackSpace = 0xff08;
constexpr int kWmWaitMs = 20000;

inline QString described(const QWidget* w)
{
    if (!w)
        return QStringLiteral("nothing");
    QString text = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        text += QStringLiteral(" \"") + b->text() + QLatin1Char('"');
    return text;
}

// The MDI frame a child window lives in, also inside a scroll area of it.
inline QMdiSubWindow* frame_of(QWidget* w)
{
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* frame = qobject_cast<QMdiSubWindow*>(p))
            return frame;
    return nullptr;
}

// Sees a key (not a modifier) reach the program: its release, by which
// every event the key caused has been handled.
class KeyReleaseSeen : public QObject {
public:
    KeyReleaseSeen() { qApp->installEventFilter(this); }
    ~KeyReleaseSeen() override { qApp->removeEventFilter(this); }
    int released = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyRelease)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat() && key->key() != Qt::Key_Control && key->key() != Qt::Key_Alt &&
            key->key() != Qt::Key_Shift)
            ++released;
        return false;
    }
};

// One window manager on the test program's display for all its tests,
// started before the first and ended after the last.
class WindowManagerRuns : public ::testing::Environment {
public:
    static bool running() { return running_; }
    void SetUp() override
    {
        if (!XServer::window_manager_installed() || !home_.isValid())
            return;
        x_ = std::make_unique<XServer>();
        running_ = x_->attach(QString::fromLocal8Bit(qgetenv("DISPLAY"))) && x_->start_window_manager(home_.path());
        // The window manager frames windows by the time it has framed one;
        // one mapped while it was still taking the screen over is shown again.
        bool framed = false;
        for (int attempt = 0; running_ && !framed && attempt < 10; ++attempt) {
            QWidget probe;
            probe.resize(100, 100);
            probe.show();
            const auto id = static_cast<std::uint32_t>(probe.winId());
            framed = wait_until([&] { return x_->frame(id) != id; }, kWmWaitMs / 10);
        }
        running_ = running_ && framed;
    }
    void TearDown() override
    {
        x_.reset();
        running_ = false;
    }

private:
    std::unique_ptr<XServer> x_;
    QTemporaryDir home_;
    static inline bool running_ = false;
};

// The paces the sweeps run at: a controller answering after 500 ms, one
// answering id 0 with one reply in ten late, a main window well below its
// designed size.
inline const SlowLink kSweepPaces[] = {{"Answers500ms", 500, false, false},
                                       {"Answers60msIdZeroSomeLate", 60, false, true},
                                       {"Answers60msSmallWindow", 60, true, false}};

inline std::string pace_name(const ::testing::TestParamInfo<SlowLink>& p)
{
    return p.param.name;
}

// The window manager for every test of the program that includes this.
inline const auto* const kWindowManager = ::testing::AddGlobalTestEnvironment(new WindowManagerRuns);

class UnderWindowManager : public SlowLinkWindow {
protected:
    void SetUp() override
    {
        SlowLinkWindow::SetUp();
        if (!XServer::window_manager_installed())
            GTEST_SKIP() << "openbox is not installed (scripts/deps.sh test installs it)";
        ASSERT_TRUE(WindowManagerRuns::running()) << "openbox did not take the screen";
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
    // habit, logged in, its main window framed by the window manager and
    // the one that takes the keys.
    void start_program(const SlowLink& link, const QString& seed, QStringList options = {})
    {
        options << link_habit_options(link) << QStringLiteral("--delay-ms") << QString::number(link.answer_ms);
        port = sim.start_file(ControllerSimProcess::seed_path(seed), options);
        ASSERT_NE(port, 0);
        start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kWmWaitMs));
        if (link.small_window)
            shrink_main_window();
        ASSERT_TRUE(wait_until([this] { return x.frame(main_id()) != main_id(); }, kWmWaitMs))
            << "the window manager did not frame the main window";
        if (QApplication::activeWindow() != window.get())
            x.focus(main_id());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), kWmWaitMs));
        ASSERT_TRUE(log_in());
    }

    std::uint32_t main_id() const { return static_cast<std::uint32_t>(window->winId()); }
    // The main window's frame as the window manager draws it.
    QRect main_frame() { return x.geometry(x.frame(main_id())); }

    // Presses the key on the real keyboard and waits until the program has taken it.
    void press(std::uint32_t keysym, bool control = false)
    {
        KeyReleaseSeen seen;
        x.key(keysym, false, control);
        EXPECT_TRUE(wait_until([&seen] { return seen.released > 0; }, kWmWaitMs)) << "the key never reached the program";
        process_pending_events();
    }

    // Clicks into the box, empties it and types the value with real keys.
    void type_into(QLineEdit* box, const QString& value)
    {
        QPointer<QLineEdit> alive(box);
        const QPoint at = box->mapToGlobal(box->rect().center());
        ASSERT_EQ(QApplication::widgetAt(at), box) << "the box is out of sight";
        x.click(at);
        ASSERT_TRUE(wait_until([alive] { return alive && alive->hasFocus(); }, kWmWaitMs))
            << "the box never took the focus, it is on " << described(QApplication::focusWidget()).toStdString();
        press(kKeyEnd);
        for (int i = 0; i < 16 && !box->text().isEmpty(); ++i)
            press(kKeyBackSpace);
        for (const QChar c : value)
            press(c.unicode());
        ASSERT_EQ(box->text(), value);
    }

    // Double-clicks the child window's title bar, as the user does to
    // maximise it in the window area, or to restore it; with the window
    // maximised and its buttons on the menu bar, clicks the restore button
    // there.
    void toggle_by_title_bar(QMdiSubWindow* frame)
    {
        QPointer<QMdiSubWindow> alive(frame);
        const bool was_maximised = frame->isMaximized();
        QPoint at;
        if (QWidget* buttons = was_maximised ? window->menuBar()->cornerWidget(Qt::TopRightCorner) : nullptr;
            buttons && !buttons->isHidden()) {
            QStyleOptionComplex option;
            option.initFrom(buttons);
            option.subControls = QStyle::SC_MdiMinButton | QStyle::SC_MdiNormalButton | QStyle::SC_MdiCloseButton;
            const QRect button = buttons->style()->subControlRect(QStyle::CC_MdiControls, &option,
                                                                  QStyle::SC_MdiNormalButton, buttons);
            at = buttons->mapToGlobal(button.center());
            x.click(at);
        } else {
            QStyleOptionTitleBar title;
            title.initFrom(frame);
            const int height = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, &title, frame);
            at = frame->mapToGlobal(QPoint(frame->width() / 3, height / 2));
            ASSERT_TRUE(frame->isAncestorOf(QApplication::widgetAt(at)) || QApplication::widgetAt(at) == frame)
                << "the title bar is out of sight";
            x.click(at);
            x.click(at);
        }
        ASSERT_TRUE(wait_until([&] { return !alive || alive->isMaximized() != was_maximised; }, kWmWaitMs))
            << (was_maximised ? "not restored" : "not maximised");
        process_pending_events();
    }

    // Drags the main window's frame by its bottom right corner by the
    // offset, through the window manager, step by step, and waits until the
    // window manager has let the pointer go and the window has its size.
    void drag_main_corner(QPoint by)
    {
        const QSize client_before = x.geometry(main_id()).size();
        QSize client_after = client_before;
        // A window manager busy on a loaded machine may miss the press on
        // the corner; the drag is then made once more.
        for (int attempt = 0; attempt < 2 && client_after == client_before; ++attempt) {
            const QPoint corner = main_frame().bottomRight() - QPoint(2, 2);
            x.point(corner);
            x.press();
            constexpr int kSteps = 6;
            for (int i = 1; i <= kSteps; ++i) {
                const QPoint to = corner + by * i / kSteps;
                x.point(to);
                wait_until([&] { return (main_frame().bottomRight() - to).manhattanLength() <= 6; }, 2000);
            }
            x.release();
            ASSERT_TRUE(wait_until([this] { return x.pointer_free(); }, kWmWaitMs)) << "the drag never ended";
            client_after = x.geometry(main_id()).size();
        }
        ASSERT_NE(client_after, client_before) << "the drag did not resize the main window";
        ASSERT_TRUE(wait_until([&] { return window->size() == client_after; }, kWmWaitMs))
            << "the main window is " << window->width() << "x" << window->height() << ", its client on screen "
            << client_after.width() << "x" << client_after.height();
        process_pending_events();
    }

    XServer x;
};
