// The main window under openbox, a value typed into a box of a data window,
// then the window moved by the user's real pointer before the box is left:
// maximised by a double-click on its title bar, restored, the main window's
// corner dragged smaller by the window manager's frame. The box keeps what
// was typed, the window stays in front with the keyboard in the box, and
// the value is written once when the box is left (the simulator's write
// log), then shown as the controller holds it. A window taken down to a bar
// by Ctrl+W is reached again by Ctrl+Tab.

#include "tests/mainwin/window_wm/wmwindow.h"
#include "tests/app/typableboxes.h"

#include "datawindow/datawindow.h"
#include "datawindow/writepath.h"
#include "link/permissions.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>

#include <cmath>
#include <optional>
#include <set>

namespace {

const QString kRecipes = QStringLiteral("Ricette");
const QString kGeneral = QStringLiteral("Pargen");
// The recipes seed: recipe 1's combustion-air fan VC4 at register 20001
// holds 35 (tools/controller_sim/seeds/recipes_pid.txt).
const QString kRecipesSeed = QStringLiteral("recipes_pid.txt");
constexpr int kVc4Register = 20001;
constexpr int kVc4Seeded = 35;


class WindowMoves : public UnderWindowManager {
protected:
    void SetUp() override
    {
        UnderWindowManager::SetUp();
        abilita_RW = true;
    }

    // Shows the registered window as its menu does, and waits until it has
    // drawn the controller's values.
    DataWindow* data_window(const QString& name)
    {
        auto* w = dynamic_cast<DataWindow*>(shown(name));
        if (!w)
            return nullptr;
        if (!wait_until([w] { return w->Wait_msg()->isHidden() && w->last_view() == DataSource::Controller; },
                        6 * few_ticks_ms(GetLink())))
            return nullptr;
        return w;
    }
    virtual SlowLink GetLink() const = 0;

    // The writes of the value to the register, 3 not counting 37.
    int writes_to(int reg, int value)
    {
        const QString line = QStringLiteral("WRITE fc=6 addr=%1 value=%2").arg(reg).arg(value);
        return static_cast<int>(sim.lines_starting(line).count(line));
    }
    int writes_to(int reg) { return static_cast<int>(sim.lines_starting(QStringLiteral("WRITE fc=6 addr=%1 ").arg(reg)).size()); }

    // The box left: the value written once, or the foot line says it was not.
    void left_and_written(QLineEdit* box, int reg, int value)
    {
        press(kKeyTab);
        const auto written = [&] { return writes_to(reg, value) > 0; };
        const auto said = [&] {
            return window->pannello(kDropStatusPanel).contains(QString::number(reg));
        };
        EXPECT_TRUE(wait_until([&] { return written() || said(); }, few_ticks_ms(GetLink())))
            << "the value typed was neither written nor said not written; the box shows "
            << (box ? box->text().toStdString() : "nothing");
    }
};

// The moves at a pace of the controller's answers.
class OnLink : public WindowMoves, public ::testing::WithParamInterface<SlowLink> {
protected:
    SlowLink GetLink() const override { return GetParam(); }

    // The recipes window opened after the general parameters, both drawn;
    // its VC4 box.
    QPointer<QLineEdit> recipes_vc4()
    {
        if (!data_window(kGeneral))
            return nullptr;
        DataWindow* recipes = data_window(kRecipes);
        return recipes ? recipes->findChild<QLineEdit*>(QStringLiteral("VxVentola_1")) : nullptr;
    }
};

std::string link_name(const ::testing::TestParamInfo<SlowLink>& p)
{
    return p.param.name;
}

const SlowLink kSoonAndLate[] = {{"Answers60ms", 60, false, false}, {"Answers500ms", 500, false, false}};

using TypedThenMaximised = OnLink;

// 37 typed into the recipes window's VC4 box (it shows 35), the keyboard
// left in the box; the recipes window maximised in the window area by a
// double-click on its title bar: the box still shows 37 with the keyboard
// in it, and leaving it writes 37 once. Restored by the user, the same.
TEST_P(TypedThenMaximised, TheValueIsWrittenOnLeaving)
{
    ASSERT_NO_FATAL_FAILURE(start_program(GetParam(), kRecipesSeed));
    QPointer<QLineEdit> vc4 = recipes_vc4();
    ASSERT_TRUE(vc4);
    ASSERT_EQ(shown_number(vc4->text()), kVc4Seeded) << vc4->text().toStdString();
    QPointer<QMdiSubWindow> frame = frame_of(vc4);
    ASSERT_TRUE(frame);
    for (const int value : {37, 38}) {
        SCOPED_TRACE(frame->isMaximized() ? "restored" : "maximised");
        ASSERT_NO_FATAL_FAILURE(type_into(vc4, QString::number(value)));
        ASSERT_NO_FATAL_FAILURE(toggle_by_title_bar(frame));
        ASSERT_TRUE(vc4);
        EXPECT_EQ(vc4->text(), QString::number(value)) << "what was typed is gone";
        EXPECT_EQ(QApplication::focusWidget(), vc4.data())
            << "the keyboard is on " << described(QApplication::focusWidget()).toStdString();
        EXPECT_EQ(window->mdi_area()->activeSubWindow(), frame.data());
        ASSERT_NO_FATAL_FAILURE(left_and_written(vc4, kVc4Register, value));
        EXPECT_EQ(writes_to(kVc4Register), value == 37 ? 1 : 2) << "written more than once";
    }
}

INSTANTIATE_TEST_SUITE_P(Links, TypedThenMaximised, ::testing::ValuesIn(kSoonAndLate), link_name);

using CornerDragged = OnLink;

// Connected, the general parameters opened, then the recipes window, 37
// typed into its VC4 box: the main window's corner dragged 420x300 smaller
// by the window manager's frame, then larger again. The recipes window
// stays in front with the keyboard in VC4, which still shows 37; leaving it
// writes 37 once.
TEST_P(CornerDragged, TheWindowInFrontKeepsTheKeyboard)
{
    ASSERT_NO_FATAL_FAILURE(start_program(GetParam(), kRecipesSeed));
    QPointer<QLineEdit> vc4 = recipes_vc4();
    ASSERT_TRUE(vc4);
    QPointer<QMdiSubWindow> recipes = frame_of(vc4);
    ASSERT_NO_FATAL_FAILURE(type_into(vc4, QStringLiteral("37")));
    for (const QPoint by : {QPoint(-420, -300), QPoint(420, 300)}) {
        SCOPED_TRACE(by.x() < 0 ? "smaller" : "larger again");
        ASSERT_NO_FATAL_FAILURE(drag_main_corner(by));
        ASSERT_TRUE(vc4);
        QMdiSubWindow* front = window->mdi_area()->activeSubWindow();
        EXPECT_EQ(front, recipes.data()) << "in front: " << (front ? front->windowTitle().toStdString() : "none");
        EXPECT_EQ(QApplication::focusWidget(), vc4.data())
            << "the keyboard is on " << described(QApplication::focusWidget()).toStdString();
        EXPECT_EQ(vc4->text(), QStringLiteral("37")) << "what was typed is gone";
    }
    ASSERT_NO_FATAL_FAILURE(left_and_written(vc4, kVc4Register, 37));
    EXPECT_EQ(writes_to(kVc4Register), 1);
}

INSTANTIATE_TEST_SUITE_P(Links, CornerDragged, ::testing::ValuesIn(kSoonAndLate), link_name);

using HalfTypedCornerDragged = OnLink;

// Connected, the general parameters opened, then the recipes window, "3"
// typed into its VC4 box: the main window's corner dragged 420x300 smaller
// by the window manager's frame (the recipes window goes into a scroll area
// of its frame), then "7" typed and the box left by Tab. The half-typed 3 is
// never written; 37 is, once.
TEST_P(HalfTypedCornerDragged, IsWrittenOnlyWhenTheBoxIsLeft)
{
    ASSERT_NO_FATAL_FAILURE(start_program(GetParam(), kRecipesSeed));
    QPointer<QLineEdit> vc4 = recipes_vc4();
    ASSERT_TRUE(vc4);
    ASSERT_NO_FATAL_FAILURE(type_into(vc4, QStringLiteral("3")));
    ASSERT_NO_FATAL_FAILURE(drag_main_corner(QPoint(-420, -300)));
    ASSERT_TRUE(vc4);
    EXPECT_EQ(QApplication::focusWidget(), vc4.data())
        << "the keyboard is on " << described(QApplication::focusWidget()).toStdString();
    EXPECT_EQ(vc4->text(), QStringLiteral("3")) << "what was typed is gone";
    press(QChar(u'7').unicode());
    ASSERT_EQ(vc4->text(), QStringLiteral("37"));
    ASSERT_NO_FATAL_FAILURE(left_and_written(vc4, kVc4Register, 37));
    EXPECT_EQ(writes_to(kVc4Register, 3), 0) << "the half-typed value was written";
    EXPECT_EQ(writes_to(kVc4Register, 37), 1);
    EXPECT_EQ(writes_to(kVc4Register), 1);
}

INSTANTIATE_TEST_SUITE_P(Links, HalfTypedCornerDragged, ::testing::ValuesIn(kSoonAndLate), link_name);

// What moves the window while a value is being typed.
enum class Move { Maximise, Restore, MainCornerDragged, MainMaximisedAndRestored, MainMoved };
const char* move_name(Move m)
{
    switch (m) {
    case Move::Maximise:
        return "maximised by its title bar";
    case Move::Restore:
        return "restored";
    case Move::MainCornerDragged:
        return "the main window's corner dragged larger and smaller again";
    case Move::MainMaximisedAndRestored:
        return "the main window maximised and restored by the window manager";
    case Move::MainMoved:
        return "the main window moved by the window manager and back";
    }
    return "";
}

// One box typed into: its register, the number typed, what it showed once
// the controller's value was read back.
struct Typed {
    QPointer<QLineEdit> box;
    int reg = 0;
    int value = 0;
};

class EveryDataWindow : public OnLink {
protected:
    // The box in sight, scrolled to where its window scrolls.
    static bool in_sight(QLineEdit* box)
    {
        for (QWidget* p = box->parentWidget(); p; p = p->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(p))
                area->ensureWidgetVisible(box);
        process_pending_events();
        return QApplication::widgetAt(box->mapToGlobal(box->rect().center())) == box;
    }
    void move(Move m, QMdiSubWindow* frame)
    {
        switch (m) {
        case Move::Maximise:
        case Move::Restore:
            toggle_by_title_bar(frame);
            break;
        case Move::MainCornerDragged:
            // Larger first: a main window already small may be at its least size.
            drag_main_corner(QPoint(300, 200));
            drag_main_corner(QPoint(-300, -200));
            break;
        case Move::MainMaximisedAndRestored:
            for (const bool on : {true, false}) {
                x.maximise(main_id(), on);
                ASSERT_TRUE(wait_until([&] { return window->isMaximized() == on; }, kWmWaitMs))
                    << (on ? "not maximised" : "not restored");
                process_pending_events();
            }
            break;
        case Move::MainMoved: {
            // Within the screen, and back.
            const QRect at = main_frame();
            const QRect room = x.work_area();
            const QPoint away = at.topLeft() + QPoint(at.right() + 40 <= room.right() ? 40 : -40,
                                                      at.bottom() + 30 <= room.bottom() ? 30 : -30);
            for (const QPoint to : {away, at.topLeft()}) {
                x.move(x.frame(main_id()), to);
                // The window manager puts the frame there or, by its own
                // rule, the client area.
                ASSERT_TRUE(wait_until([&] { return (main_frame().topLeft() - to).manhattanLength() <= 32; },
                                       kWmWaitMs))
                    << "not moved from " << at.x() << "," << at.y() << " to " << to.x() << "," << to.y();
                process_pending_events();
            }
            break;
        }
        }
    }
};

// Every data window of the registry that writes to the controller: a box
// typed into, then the window maximised by its title bar, restored, the
// main window's corner dragged larger and smaller again, the main window
// maximised and restored, moved and back, one move a box. After each move nothing is
// written yet, the box still shows what was typed, the window is in front
// with the keyboard in the box; leaving it writes the value once, and the box
// then shows the value as the controller holds it.
TEST_P(EveryDataWindow, KeepsTheValueTypedAcrossAMove)
{
    ASSERT_NO_FATAL_FAILURE(start_program(GetParam(), QStringLiteral("climate_valves.txt")));
    const Move moves[] = {Move::Maximise, Move::Restore, Move::MainCornerDragged, Move::MainMaximisedAndRestored,
                          Move::MainMoved};
    int swept = 0;
    for (const QString& name : window->finestre().names()) {
        SCOPED_TRACE(name.toStdString());
        QPointer<QWidget> opened = window->finestre().show(name);
        auto* w = dynamic_cast<DataWindow*>(opened.data());
        if (!w || !frame_of(w) || w->setup().target.link != WriteTarget::Link::Tcp) {
            if (opened)
                window->finestre().unload(name);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            continue;
        }
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        if (!wait_until([w] { return w->Wait_msg()->isHidden() && w->last_view() == DataSource::Controller; },
                        6 * few_ticks_ms(GetParam()))) {
            ADD_FAILURE() << "the window never drew the controller's values";
            window->finestre().unload(name);
            continue;
        }
        const QList<QLineEdit*> boxes = typable_boxes(w, static_cast<int>(std::size(moves)));
        if (boxes.isEmpty()) {
            window->finestre().unload(name);
            continue;
        }
        ++swept;
        QPointer<QMdiSubWindow> frame = frame_of(w);
        std::vector<Typed> typed;
        for (size_t i = 0; i < std::size(moves) && frame; ++i) {
            QPointer<QLineEdit> box = boxes.value(static_cast<qsizetype>(i % boxes.size()));
            SCOPED_TRACE(move_name(moves[i]));
            if (!box || !in_sight(box))
                continue;
            SCOPED_TRACE(box->objectName().toStdString());
            const int reg = box->property("Tag").toInt();
            const int value = shown_number(box->text()) == 3.0 ? 4 : 3;
            const int before = writes_to(reg);
            ASSERT_NO_FATAL_FAILURE(type_into(box, QString::number(value)));
            ASSERT_NO_FATAL_FAILURE(move(moves[i], frame));
            ASSERT_TRUE(box);
            EXPECT_EQ(writes_to(reg), before) << "written before the box was left";
            EXPECT_EQ(box->text(), QString::number(value)) << "what was typed is gone";
            EXPECT_EQ(window->mdi_area()->activeSubWindow(), frame.data()) << "another window came forward";
            EXPECT_EQ(QApplication::focusWidget(), box.data())
                << "the keyboard is on " << described(QApplication::focusWidget()).toStdString();
            press(kKeyTab);
            // The register takes the value as the field's rule converts it.
            EXPECT_TRUE(wait_until([&] { return writes_to(reg) > before; }, 2 * few_ticks_ms(GetParam())))
                << "the value typed never reached the controller";
            EXPECT_EQ(writes_to(reg), before + 1) << "register " << reg;
            // A window with fewer boxes than moves has a box typed into again:
            // it shows the value typed last.
            std::erase_if(typed, [&box](const Typed& t) { return t.box == box; });
            typed.push_back({box, reg, value});
        }
        // Shown as the controller holds it once read back.
        for (const Typed& t : typed) {
            if (!t.box)
                continue;
            SCOPED_TRACE(t.box->objectName().toStdString());
            EXPECT_TRUE(wait_until(
                [&t] {
                    const std::optional<double> shows = t.box ? shown_number(t.box->text()) : std::nullopt;
                    return shows && std::abs(*shows - t.value) <= 0.5;
                },
                4 * few_ticks_ms(GetParam())))
                << "typed " << t.value << " for register " << t.reg << ", the box shows "
                << (t.box ? t.box->text().toStdString() : "nothing") << "; written: "
                << sim.lines_starting(QStringLiteral("WRITE fc=6 addr=%1 ").arg(t.reg)).join(QStringLiteral(", ")).toStdString();
        }
        if (frame && frame->isMaximized())
            frame->showNormal();
        window->finestre().unload(name);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        process_pending_events();
    }
    EXPECT_GT(swept, 2) << "the registry's data windows";
}

INSTANTIATE_TEST_SUITE_P(Links, EveryDataWindow, ::testing::ValuesIn(kSweepPaces), pace_name);

class CtrlTab : public WindowMoves {
protected:
    SlowLink GetLink() const override { return {"Answers60ms", 60, false, false}; }
};

// The Connect window and the e-mail window open, the e-mail window taken
// down to a bar by Ctrl+W: Ctrl+Tab, pressed up to as many times as windows
// are open, brings it back in front, with the keyboard in it.
TEST_F(CtrlTab, ReachesAWindowTakenDownToABar)
{
    ASSERT_NO_FATAL_FAILURE(start_program(GetLink(), kRecipesSeed));
    ASSERT_TRUE(shown(QStringLiteral("Connect")));
    QPointer<QWidget> email = shown(QStringLiteral("Email_setup"));
    ASSERT_TRUE(email);
    QPointer<QMdiSubWindow> frame = frame_of(email);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(wait_until([&] { return email->isAncestorOf(QApplication::focusWidget()); }, kWmWaitMs));
    // Its server started by Escape (its Start key): Ctrl+W takes it down to a bar.
    press(0xff1b);
    press(0x0077, true); // Ctrl+W
    ASSERT_TRUE(frame && frame->isMinimized()) << "the e-mail window did not go down to a bar";
    const int open = static_cast<int>(window->mdi_area()->subWindowList().size());
    for (int i = 0; i < open && frame && window->mdi_area()->activeSubWindow() != frame; ++i)
        press(kKeyTab, true);
    ASSERT_TRUE(frame);
    EXPECT_EQ(window->mdi_area()->activeSubWindow(), frame.data()) << "Ctrl+Tab never reached the e-mail window";
    EXPECT_FALSE(frame->isMinimized());
    EXPECT_TRUE(email && email->isAncestorOf(QApplication::focusWidget()))
        << "the keyboard is on " << described(QApplication::focusWidget()).toStdString();
}

} // namespace
