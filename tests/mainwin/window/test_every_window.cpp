// Rules that hold for every window the program can open: the main window's
// registry is walked, so a window registered later is covered as it joins.

#include "coreui/textfit.h"
#include "coreui/windowfonts.h"
#include "coreui/windowframe.h"
#include "core/wait.h"

#include "mainwin/logointro.h"
#include "tests/mainwin/window/startedmainwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QDir>
#include <QPixmap>
#include <QWindow>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <map>

namespace {

class EveryWindow : public StartedMainWindow {};

// The MDI frame a child window lives in (a window larger than the window area
// sits in a scroll area inside it); none for a window of its own.
QMdiSubWindow* frame_of(QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p != nullptr && !p->isWindow(); p = p->parentWidget())
        if (auto* frame = qobject_cast<QMdiSubWindow*>(p))
            return frame;
    return nullptr;
}

// A window unloads itself through its own close button (the windows name it
// Close_win) or, without one, as that button does: it closes itself.
void close_by_own_control(QWidget* w)
{
    if (auto* button = w->findChild<QAbstractButton*>(QStringLiteral("Close_win")))
        button->click();
    else
        w->close();
}

TEST_F(EveryWindow, AWindowThatUnloadsItselfTakesItsFrameAlong)
{
    start();
    WindowRegistry& registry = window->finestre();
    ASSERT_FALSE(registry.names().isEmpty());
    for (const QString& name : registry.names()) {
        for (const bool title_bar : {false, true}) {
            const std::string how = name.toStdString() + (title_bar ? " by the title bar" : " by its own close");
            QPointer<QWidget> w = registry.show(name);
            ASSERT_FALSE(w.isNull()) << how;
            QPointer<QMdiSubWindow> frame = frame_of(w);
            if (title_bar && frame)
                frame->close();
            else
                close_by_own_control(w);
            // Windows closed from the program's top level are deleted once
            // events run there, as the program's own loop does.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(wait_until([&] { return w.isNull() && frame.isNull(); }, 5000)) << how;
            EXPECT_EQ(window->mdi_area()->subWindowList().size(), 0) << how << ": an empty frame stays behind";
            EXPECT_EQ(registry.loaded(name), nullptr) << how;
        }
    }
}

// Every window opens where the user sees it: a child window inside the window
// area (whole where it fits, else from the area's corner, the area scrolling
// to the rest), a window of its own over the area and inside the screen, not
// over the menu bar. A main window smaller than the designs shows the rule.
TEST_F(EveryWindow, EveryWindowOpensInsideTheWindowArea)
{
    start();
    QStringList outside;
    // The designed size, and one smaller than most designs.
    for (const QSize main_size : {window->size(), QSize(640, 480)}) {
        window->resize(main_size);
        process_pending_events();
        QMdiArea* area = window->mdi_area();
        const QRect room(QPoint(0, 0), area->viewport()->size());
        const QRect screen = window->screen()->availableGeometry();
        const QPoint area_top_left = area->mapToGlobal(QPoint(0, 0));
        WindowRegistry& registry = window->finestre();
        for (const QString& name : registry.names()) {
            QWidget* w = registry.show(name);
            ASSERT_NE(w, nullptr) << name.toStdString();
            process_pending_events();
            const auto where = [](const QRect& r) {
                return QStringLiteral(" at %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
            };
            if (auto* frame = frame_of(w)) {
                const QRect r = frame->geometry();
                const bool fits = r.width() <= room.width() && r.height() <= room.height();
                const bool inside = fits ? room.contains(r) : room.contains(r.topLeft());
                if (!inside)
                    outside.append(name + where(r) + " in an area of" + where(room));
            } else {
                const QRect r = w->frameGeometry();
                if (!screen.contains(r) || r.top() < area_top_left.y())
                    outside.append(name + where(r) + ", the area starting at y " + QString::number(area_top_left.y()));
            }
            registry.unload(name);
            process_pending_events();
        }
    }
    EXPECT_EQ(outside, QStringList{}) << outside.join(QLatin1Char('\n')).toStdString();
}

// In the main window at its designed size (956 x 713) every child window opens
// with its title bar and close button inside the window area, sized down to
// the area where its design is larger, with scroll bars of its own for the
// rest; none needs the area scrolled first.
TEST_F(EveryWindow, EveryChildWindowOpensWithItsCloseButtonInSight)
{
    start();
    window->resize(twips_to_pixels(14340), twips_to_pixels(10695));
    ASSERT_EQ(window->size(), QSize(956, 713));
    process_pending_events();
    QMdiArea* area = window->mdi_area();
    QStringList out_of_sight;
    WindowRegistry& registry = window->finestre();
    for (const QString& name : registry.names()) {
        QWidget* w = registry.show(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        process_pending_events();
        if (auto* frame = frame_of(w)) {
            const QRect room(QPoint(0, 0), area->viewport()->size());
            QStyleOptionTitleBar title;
            title.initFrom(frame);
            title.rect = QRect(0, 0, frame->width(),
                               frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, &title, frame));
            title.subControls = QStyle::SC_All;
            title.titleBarFlags = frame->windowFlags();
            const QRect close_button =
                frame->style()
                    ->subControlRect(QStyle::CC_TitleBar, &title, QStyle::SC_TitleBarCloseButton, frame)
                    .translated(frame->geometry().topLeft());
            // What the frame cannot show is reached by the window's own scroll bars.
            const bool cut = w->width() > frame->widget()->width() || w->height() > frame->widget()->height();
            if (cut && !qobject_cast<QScrollArea*>(frame->widget()))
                out_of_sight.append(name + QStringLiteral(": cut off by its frame, with no scroll bars"));
            const QRect title_bar(frame->geometry().topLeft(), QSize(frame->width(), title.rect.height()));
            if (!room.contains(title_bar) || close_button.isEmpty() || !room.contains(close_button))
                out_of_sight.append(QStringLiteral("%1: frame %2,%3 %4x%5, close button at %6,%7, area %8x%9")
                                        .arg(name)
                                        .arg(frame->x())
                                        .arg(frame->y())
                                        .arg(frame->width())
                                        .arg(frame->height())
                                        .arg(close_button.x())
                                        .arg(close_button.y())
                                        .arg(room.width())
                                        .arg(room.height()));
        }
        registry.unload(name);
        process_pending_events();
    }
    EXPECT_EQ(out_of_sight, QStringList{}) << out_of_sight.join(QLatin1Char('\n')).toStdString();
}

// In the main window at its designed size every child window, whether it sits
// in its frame or in a scroll area inside it, finds that frame: minimising the
// frame is the window's own state (its redraws and status frames read it
// there), and the window that closes itself, as its own code does, takes the
// frame along and opens again.
TEST_F(EveryWindow, EveryChildWindowFindsItsFrameAndTakesItAlongWhenItCloses)
{
    start();
    window->resize(twips_to_pixels(14340), twips_to_pixels(10695));
    ASSERT_EQ(window->size(), QSize(956, 713));
    process_pending_events();
    QMdiArea* area = window->mdi_area();
    WindowRegistry& registry = window->finestre();
    QStringList faults;
    for (const QString& name : registry.names()) {
        QPointer<QWidget> w = registry.show(name);
        ASSERT_FALSE(w.isNull()) << name.toStdString();
        process_pending_events();
        QPointer<QMdiSubWindow> frame = frame_of(w);
        if (frame) {
            frame->showMinimized();
            process_pending_events();
            if (window_frame(w) != frame.data())
                faults.append(name + QStringLiteral(": its frame is not found, the window itself stands for it"));
            else if (!window_frame(w)->isMinimized())
                faults.append(name + QStringLiteral(": its minimised frame does not read minimised"));
            frame->showNormal();
            process_pending_events();
        }
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!wait_until([&] { return w.isNull() && frame.isNull(); }, 5000))
            faults.append(name + QStringLiteral(": closed by itself, the window or its frame stays"));
        process_pending_events();
        if (!area->subWindowList().isEmpty())
            faults.append(name + QStringLiteral(": closed by itself, an empty frame stays behind"));
        QPointer<QWidget> again = registry.show(name);
        process_pending_events();
        if (again.isNull() || !again->isVisible())
            faults.append(name + QStringLiteral(": does not open again"));
        registry.unload(name);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        process_pending_events();
    }
    EXPECT_EQ(faults, QStringList{}) << faults.join(QLatin1Char('\n')).toStdString();
}

// Pictures of the screen with each window a user opens first, for a person to
// look at: set QUARVEL_SCREENSHOTS to a folder and run on an X server
// (QT_QPA_PLATFORM=xcb); no picture is written otherwise.
TEST_F(EveryWindow, ScreenPictures)
{
    const QString folder = qEnvironmentVariable("QUARVEL_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "QUARVEL_SCREENSHOTS not set";
    const QFont before = QApplication::font();
    use_window_fonts();
    window = std::make_unique<Quarvel_mdi>();
    write_ini("[GLOBAL]\r\nMDI_TOP=90000\r\nMDI_LEFT=90000\r\nMDI_WIDTH=14340\r\nMDI_HEIGHT=10695\r\nMDI_MODE=0\r\n"
              "Unicode_Language=ENG English_US CHSET=0 LCID=1033\r\n");
    start();
    const auto picture = [&](const QString& name) {
        process_pending_events();
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(wait_until([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }, 5000));
        process_pending_events();
        EXPECT_TRUE(window->screen()->grabWindow(0).save(QDir(folder).filePath(name + ".png")));
    };
    picture(QStringLiteral("main"));
    for (const char* name : {"Setup_menu", "Email_setup", "Graphics", "ModBus_IO", "Connect", "About_form", "Boiler"}) {
        WindowRegistry& registry = window->finestre();
        if (!registry.is_registered(QLatin1String(name)))
            continue;
        registry.show(QLatin1String(name));
        picture(QLatin1String(name));
        registry.unload(QLatin1String(name));
        process_pending_events();
    }
    EXPECT_TRUE(window->close());
    QApplication::setFont(before);
}

// Controls whose box is too small for their text in the designed face too,
// or whose rows are no designed texts: "window/control" -> why.
const std::map<QString, const char*> kKnownCuts = {
    {"Setup_menu/LB_font_text_combo", "rows are the installed font names, not designed texts"},
    {"Setup_menu/LB_font_text_label", "rows are the installed font names, not designed texts"},
    {"Setup_menu/LB_font_button_tabs", "rows are the installed font names, not designed texts"},
    {"Setup_menu/DSN_Providers", "rows are the installed SQL driver names, not designed texts"},
};

QStringList cuts_of(const QString& window_name, const QWidget* w)
{
    QStringList out;
    for (const TestoTagliato& cut : testi_tagliati(w)) {
        if (kKnownCuts.count(window_name + QLatin1Char('/') + cut.control))
            continue;
        out.append(QStringLiteral("%1/%2 \"%3\" needs %4 px, has %5")
                       .arg(window_name, cut.control, cut.text)
                       .arg(cut.needed)
                       .arg(cut.available));
    }
    return out;
}

// The one text-fit check: the main window (its status-bar panels) and every
// registered window at its designed size, in the program's fonts.
TEST_F(EveryWindow, DesignedTextsFitTheirBoxes)
{
    const QFont before = QApplication::font();
    ASSERT_TRUE(use_window_fonts()) << "the designed face is missing: install fonts-wine (scripts/deps.sh)";
    window = std::make_unique<Quarvel_mdi>(); // built in the program's fonts
    start();
    process_pending_events();
    QStringList cuts = cuts_of(QStringLiteral("Quarvel_mdi"), window.get());
    WindowRegistry& registry = window->finestre();
    for (const QString& name : registry.names()) {
        QWidget* w = registry.show(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        process_pending_events();
        cuts += cuts_of(name, w);
        registry.unload(name);
        process_pending_events();
    }
    EXPECT_EQ(cuts, QStringList{}) << cuts.join(QLatin1Char('\n')).toStdString();
    window.reset();
    QApplication::setFont(before);
}

} // namespace
