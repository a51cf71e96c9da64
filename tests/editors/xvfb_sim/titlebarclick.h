#pragma once
// A real click on an MDI frame's title-bar close button: the button's place
// as the frame's style lays its title bar out, a press and a release there.

#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QWindow>

// The centre of a button on the frame's title bar.
inline QPoint title_bar_button(QMdiSubWindow* frame, QStyle::SubControl button)
{
    QStyleOptionTitleBar option;
    option.initFrom(frame);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = frame->windowFlags();
    option.titleBarState = frame->windowState();
    option.text = frame->windowTitle();
    option.state |= QStyle::State_Active;
    option.titleBarState |= QStyle::State_Active;
    const bool border = !(option.titleBarFlags & Qt::FramelessWindowHint) && !frame->isMaximized();
    const int side = border ? 4 : 0;
    const int height = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, frame) - side;
    option.rect = QRect(side, side, frame->width() - 2 * side, height);
    return frame->style()->subControlRect(QStyle::CC_TitleBar, &option, button, frame).center();
}

// The centre of the close button on the frame's title bar.
inline QPoint title_bar_close_button(QMdiSubWindow* frame)
{
    return title_bar_button(frame, QStyle::SC_TitleBarCloseButton);
}

// A press and a release on a title-bar button, the pointer moved there from
// inside the frame first.
inline void click_title_bar_button(QMdiSubWindow* frame, QStyle::SubControl button)
{
    QPointer<QMdiSubWindow> alive(frame);
    QWindow* top = frame->window()->windowHandle();
    const QPoint at = frame->mapTo(frame->window(), title_bar_button(frame, button));
    QTest::mouseMove(top, frame->mapTo(frame->window(), frame->rect().center()));
    QTest::mouseMove(top, at);
    QTest::mousePress(top, Qt::LeftButton, {}, at);
    if (alive)
        QTest::mouseRelease(top, Qt::LeftButton, {}, at);
}

// Moves the pointer onto the close button (the frame marks the button under
// the pointer as it moves), then presses and releases the left button there,
// as the user does.
inline void click_title_bar_close(QMdiSubWindow* frame)
{
    QPointer<QMdiSubWindow> alive(frame);
    // Sent to the top-level window, which routes them as the platform's own.
    QWindow* top = frame->window()->windowHandle();
    const QPoint at = frame->mapTo(frame->window(), title_bar_close_button(frame));
    // From inside the frame onto the button: a pointer already resting on a
    // button's place (a frame closed there before) would not move.
    QTest::mouseMove(top, frame->mapTo(frame->window(), frame->rect().center()));
    QTest::mouseMove(top, at);
    QTest::mousePress(top, Qt::LeftButton, {}, at);
    if (alive)
        QTest::mouseRelease(top, Qt::LeftButton, {}, at);
}
