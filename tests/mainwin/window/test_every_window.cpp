// Rules that hold for every window the program can open: the main window's
// registry is walked, so a window registered later is covered as it joins.

#include "coreui/settingtext.h"
#include "coreui/textfit.h"
#include "coreui/windowfonts.h"
#include "coreui/windowframe.h"
#include "core/wait.h"

#include "mainwin/logointro.h"
#include "mainwin/settingsfile.h"
#include "tests/mainwin/window/startedmainwindow.h"
#include "link/tcplink.h"
#include "tests/support/controllersim.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QKeyEvent>
#include <QLineEdit>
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

// Every window destroyed, without being closed first, while the user is
// typing in one of its boxes (the main window ending under an open window
// does this): the edit goes with the window, and nothing of the window is
// used after its end.
TEST_F(EveryWindow, EveryWindowDestroyedWhileABoxIsBeingTypedEndsCleanly)
{
    start();
    WindowRegistry& registry = window->finestre();
    int typed = 0;
    for (const QString& name : registry.names()) {
        QPointer<QWidget> w = registry.show(name);
        ASSERT_FALSE(w.isNull()) << name.toStdString();
        QLineEdit* box = nullptr;
        for (QLineEdit* b : w->findChildren<QLineEdit*>())
            if (b->isVisibleTo(w) && b->isEnabled() && !b->isReadOnly()) {
                box = b;
                break;
            }
        if (box) {
            // A key the box takes, as the user's typing arms its edit.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
            QApplication::sendEvent(box, &press);
            ++typed;
        }
        QPointer<QMdiSubWindow> frame = frame_of(w);
        delete w.data();
        EXPECT_TRUE(w.isNull()) << name.toStdString();
        if (frame)
            delete frame.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        process_pending_events();
    }
    EXPECT_GT(typed, 0);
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

// What keeps a child window's title bar, close button or content out of the
// user's reach in the window area: none for a window of its own.
QStringList out_of_sight(const QString& name, QWidget* w, QMdiArea* area)
{
    QMdiSubWindow* frame = frame_of(w);
    if (frame == nullptr)
        return {};
    QStringList out;
    const QRect room(QPoint(0, 0), area->viewport()->size());
    QStyleOptionTitleBar title;
    title.initFrom(frame);
    title.rect = QRect(0, 0, frame->width(), frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, &title, frame));
    title.subControls = QStyle::SC_All;
    title.titleBarFlags = frame->windowFlags();
    const QRect close_button = frame->style()
                                   ->subControlRect(QStyle::CC_TitleBar, &title, QStyle::SC_TitleBarCloseButton, frame)
                                   .translated(frame->geometry().topLeft());
    // What the frame cannot show is reached by the window's own scroll bars.
    const bool cut = w->width() > frame->widget()->width() || w->height() > frame->widget()->height();
    if (cut && !qobject_cast<QScrollArea*>(frame->widget()))
        out.append(name + QStringLiteral(": cut off by its frame, with no scroll bars"));
    // A frame that could show its window whole in the area hides none of it
    // behind its scroll bars (a button half under the horizontal bar).
    if (auto* scroll = qobject_cast<QScrollArea*>(frame->widget())) {
        const QSize hidden = w->size() - scroll->viewport()->size();
        if ((hidden.height() > 0 && frame->height() + hidden.height() <= room.height()) ||
            (hidden.width() > 0 && frame->width() + hidden.width() <= room.width()))
            out.append(QStringLiteral("%1: %2x%3 of it behind the scroll bars of a %4x%5 frame, area %6x%7")
                           .arg(name)
                           .arg(std::max(0, hidden.width()))
                           .arg(std::max(0, hidden.height()))
                           .arg(frame->width())
                           .arg(frame->height())
                           .arg(room.width())
                           .arg(room.height()));
    }
    const QRect title_bar(frame->geometry().topLeft(), QSize(frame->width(), title.rect.height()));
    if (!room.contains(title_bar) || close_button.isEmpty() || !room.contains(close_button) ||
        !room.contains(frame->geometry()))
        out.append(QStringLiteral("%1: frame %2,%3 %4x%5, close button at %6,%7, area %8x%9")
                       .arg(name)
                       .arg(frame->x())
                       .arg(frame->y())
                       .arg(frame->width())
                       .arg(frame->height())
                       .arg(close_button.x())
                       .arg(close_button.y())
                       .arg(room.width())
                       .arg(room.height()));
    return out;
}

// In the main window at its designed size (956 x 713), and at sizes smaller
// than that, every child window opens whole inside the window area with its
// title bar and close button, sized down to the area where its design is
// larger, with scroll bars of its own for the rest; none needs the area
// scrolled first.
TEST_F(EveryWindow, EveryChildWindowOpensWithItsCloseButtonInSight)
{
    start();
    QStringList problems;
    for (const QSize size : {QSize(twips_to_pixels(14340), twips_to_pixels(10695)), QSize(1024, 768), QSize(800, 600),
                             QSize(700, 500), QSize(640, 480)}) {
        window->resize(size);
        ASSERT_EQ(window->size(), size);
        process_pending_events();
        WindowRegistry& registry = window->finestre();
        for (const QString& name : registry.names()) {
            QWidget* w = registry.show(name);
            ASSERT_NE(w, nullptr) << name.toStdString();
            process_pending_events();
            for (const QString& p : out_of_sight(name, w, window->mdi_area()))
                problems.append(QStringLiteral("%1x%2: ").arg(size.width()).arg(size.height()) + p);
            registry.unload(name);
            process_pending_events();
        }
    }
    EXPECT_EQ(problems, QStringList{}) << problems.join(QLatin1Char('\n')).toStdString();
}

// A window open while the user makes the main window smaller keeps its title
// bar and close button in the area, its content scrolling inside its frame.
TEST_F(EveryWindow, EveryChildWindowKeepsItsCloseButtonInSightWhenTheMainWindowShrinks)
{
    start();
    const QSize designed(twips_to_pixels(14340), twips_to_pixels(10695));
    QStringList problems;
    WindowRegistry& registry = window->finestre();
    for (const QString& name : registry.names()) {
        window->resize(designed);
        process_pending_events();
        QWidget* w = registry.show(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        process_pending_events();
        window->resize(640, 480);
        process_pending_events();
        for (const QString& p : out_of_sight(name, w, window->mdi_area()))
            problems.append(p);
        registry.unload(name);
        process_pending_events();
    }
    EXPECT_EQ(problems, QStringList{}) << problems.join(QLatin1Char('\n')).toStdString();
}

// How the window stands in its frame, if it is not as it should: its own size
// kept, the frame inside the area, and what the frame cannot show reached by
// scroll bars; whole when the area holds it.
QStringList frame_faults(QWidget* w, const QSize& designed, QMdiArea* area)
{
    QMdiSubWindow* frame = frame_of(w);
    if (frame == nullptr)
        return {};
    QStringList out;
    const QRect room(QPoint(0, 0), area->viewport()->size());
    const auto size_text = [](const QSize& s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); };
    if (w->size() != designed)
        out << QStringLiteral("sized %1 instead of its %2").arg(size_text(w->size()), size_text(designed));
    auto* scroll = qobject_cast<QScrollArea*>(frame->widget());
    const QSize shown = scroll ? scroll->viewport()->size() : frame->widget()->size();
    const bool whole = shown.width() >= w->width() && shown.height() >= w->height();
    if (!whole && scroll == nullptr)
        out << QStringLiteral("shows %1 of it with no scroll bars").arg(size_text(shown));
    const QSize outer = designed + (frame->size() - frame->widget()->size());
    const bool room_for_it = outer.width() <= room.width() && outer.height() <= room.height();
    if (!whole && room_for_it)
        out << QStringLiteral("shows %1 of it in an area of %2 that holds it whole")
                   .arg(size_text(shown), size_text(room.size()));
    if (!room.contains(frame->geometry()))
        out << QStringLiteral("frame at %1,%2 %3 outside the area of %4")
                   .arg(frame->x())
                   .arg(frame->y())
                   .arg(size_text(frame->size()), size_text(room.size()));
    return out;
}

// A window open while the user makes the main window small and then large
// again keeps the size it was designed at: while the area is too small for it
// it scrolls inside a frame held to the area, and once the area holds it
// again its frame shows it whole.
TEST_F(EveryWindow, EveryChildWindowKeepsItsSizeThroughAShrinkAndAGrow)
{
    start();
    const QSize designed_main(twips_to_pixels(14340), twips_to_pixels(10695));
    QStringList problems;
    WindowRegistry& registry = window->finestre();
    for (const QString& name : registry.names()) {
        window->resize(designed_main);
        process_pending_events();
        QWidget* w = registry.show(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        process_pending_events();
        const QSize designed = w->size();
        for (const QSize main_size : {QSize(400, 300), designed_main}) {
            window->resize(main_size);
            process_pending_events();
            for (const QString& p : frame_faults(w, designed, window->mdi_area()))
                problems.append(QStringLiteral("%1 in a main window of %2x%3: ")
                                    .arg(name)
                                    .arg(main_size.width())
                                    .arg(main_size.height()) +
                                p);
        }
        registry.unload(name);
        process_pending_events();
    }
    EXPECT_EQ(problems, QStringList{}) << problems.join(QLatin1Char('\n')).toStdString();
}

// The boiler window sizes itself to its picture once the controller answers:
// opened by the automatic connection in a main window smaller than designed,
// or at the designed size, its frame stays inside the area with its close
// button in sight, and the picture scrolls.
TEST_F(EveryWindow, TheBoilerWindowOfTheAutomaticConnectionKeepsItsCloseButtonInSight)
{
    ControllerSimProcess sim;
    const quint16 port = sim.start(QStringLiteral(
        "login firmware=2.74 protocol=1.5.3 serial=0011223344AA maker=4 model=2 type=15 recipes=5 rtc=30 "
        "events=20 datalog=10 ain=4 aout=2 features=0x00 rs485=3 valves=2 devregs=6 ro=1234\n"));
    ASSERT_NE(port, 0);
    // A first start makes the local database; the customer goes into it.
    start();
    ASSERT_TRUE(localdb_available());
    ASSERT_TRUE(LocalDb::exec(QStringLiteral("INSERT INTO customer (codice, Nome, Cognome, Indir, CAP, Citta, Telf, "
                                             "Telc, Email, QVIP, QVSMS, QVEmail, Passwd_RO, Nota) VALUES (7, 'Rossi', "
                                             "'', '', '', '', '', '', '', ?, '', '', '1234', '')"),
                              {QStringLiteral("127.0.0.1:%1").arg(port)})
                    .ok);
    window->close();
    window.reset();
    chiudi_db();
    reset_main_state();
    QStringList problems;
    for (const QByteArray& size : {QByteArray("MDI_WIDTH=10500\r\nMDI_HEIGHT=7500"),
                                   QByteArray("MDI_WIDTH=14340\r\nMDI_HEIGHT=10695")}) {
        write_file(data_path("prog/quarvel.ini"),
                   "[GLOBAL]\r\nMDI_TOP=0\r\nMDI_LEFT=0\r\n" + size + "\r\nMDI_MODE=0\r\n[PATH]\r\napp_path=" +
                       current_folder.toUtf8() + "/\r\n");
        window = std::make_unique<Quarvel_mdi>();
        start(QStringLiteral("-C 7"));
        QWidget* boiler = nullptr;
        // Drawn once its picture is on show: it is then wider than its panels.
        const bool drawn = wait_until(
            [&] {
                boiler = window->finestre().loaded(QStringLiteral("Boiler"));
                return boiler != nullptr && boiler->width() > 700;
            },
            20000);
        ASSERT_TRUE(drawn) << size.constData() << ": the boiler window shows no picture ("
                           << (boiler ? QStringLiteral("%1x%2").arg(boiler->width()).arg(boiler->height()).toStdString()
                                      : std::string("not open"))
                           << ", link " << (connesso_TCP ? "up" : "down") << ")\n"
                           << log_texts().join(QLatin1Char('\n')).toStdString();
        process_pending_events();
        for (const QString& p : out_of_sight(QStringLiteral("Boiler"), boiler, window->mdi_area()))
            problems.append(QString::fromLatin1(size).replace(QStringLiteral("\r\n"), QStringLiteral(" ")) +
                            QStringLiteral(": ") + p);
        window->close();
        window.reset();
        chiudi_db();
        reset_identity_state();
        reset_cliente_corrente();
    }
    EXPECT_EQ(problems, QStringList{}) << problems.join(QLatin1Char('\n')).toStdString();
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

// A NUL character brought into a box whose text becomes a setting (pasted
// there: no key types one) is refused there with a word, the box keeping
// what it had; the settings file the program writes then reads back whole at
// the next start.
TEST_F(EveryWindow, ASettingsBoxRefusesANulAndTheSettingsFileStaysReadable)
{
    start();
    WindowRegistry& registry = window->finestre();
    const QString with_nul = QStringLiteral("Arial") + QChar(0) + QStringLiteral("x");
    for (const char* name : {"Setup_menu", "Email_setup"}) {
        ASSERT_TRUE(registry.is_registered(QLatin1String(name))) << name;
        QPointer<QWidget> w = registry.show(QLatin1String(name));
        ASSERT_FALSE(w.isNull()) << name;
        int boxes = 0;
        for (QLineEdit* box : w->findChildren<QLineEdit*>()) {
            if (box->isReadOnly() || !box->isEnabled())
                continue;
            ++boxes;
            const QString owner = box->objectName().isEmpty() && box->parentWidget()
                                      ? box->parentWidget()->objectName()
                                      : box->objectName();
            const std::string what = std::string(name) + "/" + owner.toStdString();
            notes.messages.clear();
            const QString before = box->text();
            QApplication::clipboard()->setText(with_nul);
            box->setFocus();
            box->end(false);
            QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
            QApplication::sendEvent(box, &paste);
            EXPECT_EQ(box->text(), before) << what;
            EXPECT_EQ(notes.messages, QStringList{QString::fromLatin1(kSettingTextRefused)}) << what;
        }
        EXPECT_GT(boxes, 0) << name;
        // The dialog's Save writes the settings file at once.
        if (auto* save = w->findChild<QAbstractButton*>(QStringLiteral("Save_file")))
            save->click();
    }
    ASSERT_TRUE(salva_dati_programma(window->posizione(), false));
    SettingsFileStatus status = SettingsFileStatus::Missing;
    load(&status);
    EXPECT_EQ(status, SettingsFileStatus::Read) << read_ini().toPercentEncoding("=[]\r\n ").toStdString();
    EXPECT_FALSE(read_ini().contains('\0'));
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
