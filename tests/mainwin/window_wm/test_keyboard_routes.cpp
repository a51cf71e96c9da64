// Every road by which a child window gets the keyboard, under openbox with
// the user's real keys and pointer: its menu command, Ctrl+Tab, Ctrl+Shift+Tab,
// a click on its title bar, Ctrl+Tab to it from a bar. The keyboard lands on
// a control of its content that Space or Return do not press: never Close,
// Disconnect, Open, Start or a resend button. Space in the Connect window
// reached by Ctrl+Tab leaves the link as it is.

#include "tests/mainwin/window_wm/wmwindow.h"


#include <QAbstractButton>

namespace {

const QString kConnect = QStringLiteral("Connect");
const QString kGeneral = QStringLiteral("Pargen");

class KeyboardRoutes : public UnderWindowManager {
protected:
    // What in the window has the keyboard, when it is not a control of its
    // content that takes Space and Return as input.
    static std::optional<std::string> not_in_content(const QMdiSubWindow* frame)
    {
        QWidget* now = QApplication::focusWidget();
        if (!frame || !frame->widget() || !(frame->widget() == now || frame->widget()->isAncestorOf(now)))
            return "the keyboard is on " + described(now).toStdString() + ", the active window " +
                   described(QApplication::activeWindow()).toStdString() + ", modal " +
                   described(QApplication::activeModalWidget()).toStdString();
        if (qobject_cast<QAbstractButton*>(now))
            return "the keyboard is on the button " + described(now).toStdString();
        return std::nullopt;
    }

    // Ctrl+Tab on the real keyboard until the frame is in front, at most once
    // round the open windows.
    bool ctrl_tab_to(QMdiSubWindow* frame)
    {
        const auto open = window->mdi_area()->subWindowList().size();
        for (qsizetype i = 0; i < open && frame && window->mdi_area()->activeSubWindow() != frame; ++i)
            press(kKeyTab, true);
        return frame && window->mdi_area()->activeSubWindow() == frame;
    }

    // Ctrl+Shift+Tab, the same way back.
    bool ctrl_shift_tab_to(QMdiSubWindow* frame)
    {
        const auto open = window->mdi_area()->subWindowList().size();
        for (qsizetype i = 0; i < open && frame && window->mdi_area()->activeSubWindow() != frame; ++i) {
            QWidget* at = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
            QTest::keyClick(at, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
            process_pending_events();
        }
        return frame && window->mdi_area()->activeSubWindow() == frame;
    }

    // A click on the frame's title bar where another window does not cover
    // it, away from its buttons; false when it is all covered.
    bool click_title(QMdiSubWindow* frame)
    {
        QStyleOptionTitleBar title;
        title.initFrom(frame);
        const int height = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, &title, frame);
        for (int left = frame->width() / 8; left < frame->width() * 5 / 8; left += 8) {
            const QPoint at = frame->mapToGlobal(QPoint(left, height / 2));
            if (QApplication::widgetAt(at) != frame)
                continue;
            x.click(at);
            const bool front = wait_until([&] { return window->mdi_area()->activeSubWindow() == frame; }, kWmWaitMs);
            process_pending_events();
            return front;
        }
        return false;
    }
};

// The Connect window and the general parameters open, the keyboard in the
// latter: Ctrl+Tab brings the Connect window forward with the keyboard on no
// button, and Space then leaves the link up.
TEST_F(KeyboardRoutes, SpaceInTheConnectWindowReachedByCtrlTabKeepsTheLink)
{
    ASSERT_NO_FATAL_FAILURE(start_program({"Answers60ms", 60, false, false}, QStringLiteral("recipes_pid.txt")));
    QPointer<QWidget> connect = shown(kConnect);
    ASSERT_TRUE(connect);
    QPointer<QMdiSubWindow> frame = frame_of(connect);
    // The user tabbed onto its "Close" (the link is open) before going on.
    for (int i = 0; i < 20 && connect && QApplication::focusWidget() &&
                    QApplication::focusWidget()->objectName() != QLatin1String("Command1");
         ++i)
        press(kKeyTab);
    ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("Command1"));
    ASSERT_TRUE(shown(kGeneral));
    ASSERT_NE(window->mdi_area()->activeSubWindow(), frame.data());
    ASSERT_TRUE(ctrl_tab_to(frame)) << "Ctrl+Tab never reached the Connect window";
    if (const auto wrong = not_in_content(frame))
        ADD_FAILURE() << *wrong;
    press(0x0020); // Space
    EXPECT_TRUE(connesso_TCP) << "Space dropped the link";
    EXPECT_TRUE(window->finestre().loaded(kConnect)) << "Space closed the Connect window";
}

// Where a route left the keyboard, for the failure's message.
struct Landing {
    const char* route;
    std::string wrong;
};

class EveryWindowsRoutes : public KeyboardRoutes, public ::testing::WithParamInterface<SlowLink> {};

// Every child window of the registry, the general parameters open beside
// it: opened by its menu command, brought back by Ctrl+Tab, by Ctrl+Shift+Tab,
// by a click on its title bar, by its menu command while behind, and by
// Ctrl+Tab from a bar. Each time the keyboard is in its content, on no button.
TEST_P(EveryWindowsRoutes, LandTheKeyboardOnNoButton)
{
    ASSERT_NO_FATAL_FAILURE(start_program(GetParam(), QStringLiteral("climate_valves.txt")));
    QPointer<QWidget> other = shown(kGeneral);
    ASSERT_TRUE(other);
    QPointer<QMdiSubWindow> other_frame = frame_of(other);
    int swept = 0;
    for (const QString& name : window->finestre().names()) {
        if (name == kGeneral)
            continue;
        SCOPED_TRACE(name.toStdString());
        QPointer<QWidget> w = window->finestre().show(name);
        QPointer<QMdiSubWindow> frame = w ? frame_of(w) : nullptr;
        if (!frame) {
            if (w)
                window->finestre().unload(name);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            continue;
        }
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        process_pending_events();
        ++swept;
        std::vector<Landing> wrong;
        const auto judge = [&](const char* route) {
            process_pending_events();
            if (const auto w2 = not_in_content(frame))
                wrong.push_back({route, *w2});
        };
        judge("opened by its menu command");
        const auto behind = [&] {
            if (other_frame)
                window->mdi_area()->setActiveSubWindow(other_frame);
            process_pending_events();
        };
        behind();
        if (ctrl_tab_to(frame))
            judge("Ctrl+Tab");
        behind();
        if (ctrl_shift_tab_to(frame))
            judge("Ctrl+Shift+Tab");
        behind();
        if (frame && !frame->isMaximized() && click_title(frame))
            judge("a click on its title bar");
        behind();
        window->finestre().show(name);
        judge("its menu command while behind");
        if (frame) {
            frame->showMinimized();
            process_pending_events();
            if (ctrl_tab_to(frame))
                judge("Ctrl+Tab from a bar");
        }
        for (const Landing& l : wrong)
            ADD_FAILURE() << l.route << ": " << l.wrong;
        window->finestre().unload(name);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        process_pending_events();
    }
    EXPECT_GT(swept, 10) << "the registry's child windows";
}

INSTANTIATE_TEST_SUITE_P(Links, EveryWindowsRoutes, ::testing::ValuesIn(kSweepPaces), pace_name);

} // namespace
