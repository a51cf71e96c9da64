// Rules that hold for every window the program can open: the main window's
// registry is walked, so a window registered later is covered as it joins.

#include "coreui/textfit.h"
#include "coreui/windowfonts.h"
#include "core/wait.h"

#include "tests/mainwin/window/startedmainwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <map>

namespace {

class EveryWindow : public StartedMainWindow {};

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
            QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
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
