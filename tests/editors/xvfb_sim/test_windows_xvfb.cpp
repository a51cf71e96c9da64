// The data windows driven as a user drives them, on a real X server: a list
// chosen from its real popup (the first drop-down of a freshly opened window
// included), the wheel over a list, the focus moved by keys, a window closed
// with an edit in progress, a menu clicked after a list. The windows sit in a
// main window with a menu bar and an MDI area, on the controller simulator;
// what reaches the controller is read from the simulator's write log.

#include "tests/link/polltick.h"
#include "tests/link/simlinkfixture.h"
#include "tests/editors/xvfb_sim/editsession.h"
#include "tests/editors/xvfb_sim/titlebarclick.h"

#include "core/makers.h"
#include "core/programsettings.h"
#include "core/vocabulary.h"
#include "datawindow/optionlist.h"
#include "datawindow/securitygate.h"
#include "datawindow/writepath.h"
#include "link/tcplink.h"
#include "editors/configio.h"
#include "editors/pargen.h"
#include "editors/ricette.h"
#include "editors/valvole.h"
#include "link/decoders_arrays.h"
#include "link/decoders_params.h"
#include "link/permissions.h"
#include "link/pollcycle.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <memory>

namespace {

constexpr int kWaitMs = 5000;

class WindowsOnXvfb : public SimulatorPollFixture {
public:
    void SetUp() override
    {
        SimulatorPollFixture::SetUp();
        prepare_edit_session(asked);
        main = std::make_unique<QMainWindow>();
        menu = main->menuBar()->addMenu(QStringLiteral("Diagnostica"));
        menu->addAction(QStringLiteral("Config.In/OUT"));
        mdi = new QMdiArea(main.get());
        main->setCentralWidget(mdi);
        main->resize(1500, 1100);
        main->show();
        // No window manager: the window asks for the focus itself.
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }
    void TearDown() override
    {
        main.reset();
        security_password_hooks = {};
        SimulatorPollFixture::TearDown();
    }

    // Logs in to the seed, opens the window in the MDI area and draws the
    // first read of its blocks.
    template <class W>
    W* open(const char* seed, QStringList sim_arguments = {})
    {
        // Not strict: the marker coil after the writes is stored and logged.
        log_in_seed(QLatin1String(seed), std::move(sim_arguments));
        auto* window = new W;
        // The test runs the display ticks itself, after each poll.
        window->display_timer()->stop();
        sub = mdi->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        mdi->setActiveSubWindow(sub);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        run_tick();
        window->display_tick();
        EXPECT_EQ(window->last_view(), DataSource::Controller);
        EXPECT_FALSE(window->campo_modificato());
        return window;
    }
    // Shows the page that holds the control.
    static void show_page_of(DataWindow* window, QWidget* control)
    {
        auto* tabs = window->findChild<QTabBar*>(QStringLiteral("TabStrip1"));
        for (int i = 0; tabs && i < tabs->count(); ++i) {
            auto* page = window->findChild<QWidget*>(array_name(QStringLiteral("Pan_data"), i));
            if (page && page->isAncestorOf(control))
                tabs->setCurrentIndex(i);
        }
        ASSERT_TRUE(control->isVisible());
    }
    static bool popup_shown(QComboBox* list) { return list->view()->isVisible(); }
    // Clicks the closed list, which drops it down, and picks the entry with
    // the keys.
    void choose(QComboBox* list, const QString& entry)
    {
        QTest::mouseClick(list, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([list] { return popup_shown(list); }, kWaitMs));
        QAbstractItemView* view = list->view();
        const int row = list->findText(entry);
        ASSERT_GE(row, 0) << entry.toStdString();
        // Down the dropped list from its first entry, then Return.
        QTest::keyClick(view, Qt::Key_Home);
        for (int i = 0; i < row; ++i)
            QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([list] { return !popup_shown(list); }, kWaitMs));
        // Without a window manager nobody hands the main window its focus
        // back when the popup has gone: it asks for it as a manager would.
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->hasFocus(); }, kWaitMs));
        EXPECT_EQ(list->currentText(), entry);
    }
    // Tab moves the focus on from the control.
    static void tab_away(QWidget* control)
    {
        QTest::keyClick(control, Qt::Key_Tab);
        ASSERT_TRUE(QTest::qWaitFor([control] { return !control->hasFocus(); }, kWaitMs));
    }
    // Clicks into a box and types over what it shows.
    static void type_into(QLineEdit* box, const QString& text)
    {
        QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([box] { return box->hasFocus(); }, kWaitMs));
        box->selectAll();
        QTest::keyClicks(box, text);
        ASSERT_EQ(box->text(), text);
    }
    // The writes the next poll sends (the simulator's log; it prints in order,
    // so once the coil of a trailing save is in, every write before it is).
    QStringList writes_of_next_poll()
    {
        queue_write({}, 5, 99, 1);
        run_tick();
        EXPECT_TRUE(sim.wait_exact_line(QStringLiteral("WRITE fc=5 addr=99 value=1")));
        QStringList out = sim.writes();
        out.removeAll(QStringLiteral("WRITE fc=5 addr=99 value=1"));
        return out;
    }

    std::unique_ptr<QMainWindow> main;
    QMenu* menu = nullptr;
    QMdiArea* mdi = nullptr;
    QMdiSubWindow* sub = nullptr;
    int asked = 0;
};

// Each window's list, as a user meets it right after opening the window.
struct PopupCase {
    const char* name;
    std::function<DataWindow*(WindowsOnXvfb&)> open;
    const char* list;
    const char* entry;
    QString write;
    int passwords; // security password questions the choice takes
};

class PopupChoice : public WindowsOnXvfb, public ::testing::WithParamInterface<PopupCase> {};

TEST_P(PopupChoice, FirstDropDownWritesOnlyTheChosenEntryOnLeaving)
{
    const PopupCase& c = GetParam();
    DataWindow* window = c.open(*this);
    auto* list = qobject_cast<QComboBox*>(window->control(QLatin1String(c.list)));
    ASSERT_NE(list, nullptr);
    show_page_of(window, list);

    choose(list, QLatin1String(c.entry));
    EXPECT_EQ(asked, 0) << "nothing is written before the list is left";
    tab_away(list);
    EXPECT_EQ(asked, c.passwords);
    EXPECT_EQ(writes_of_next_poll(), QStringList{c.write});
}

INSTANTIATE_TEST_SUITE_P(
    Windows, PopupChoice,
    ::testing::Values(
        // The fuel of recipe 1 (Pellet at 20080): "Cippato" is fuel 1.
        PopupCase{"Ricette", [](WindowsOnXvfb& f) -> DataWindow* { return f.open<Ricette>("recipes_pid.txt"); },
                  "LB_P42_PID_Biomassa", "Cippato", QStringLiteral("WRITE fc=6 addr=20080 value=1"), 0},
        // Valve 1 holds twin-pump mode 2, valve mode 1 at 1100: "Notte" is mode 3.
        PopupCase{"Valvole",
                  [](WindowsOnXvfb& f) -> DataWindow* { return f.open<Valvole_miscelatrici>("climate_valves.txt"); },
                  "sel_VM0_modo", "Notte", QStringLiteral("WRITE fc=6 addr=1100 value=515"), 0},
        // Output TV1 (6800) holds 1; entry 0 is "Disabilitato", behind the password.
        PopupCase{"Config_IO", [](WindowsOnXvfb& f) -> DataWindow* { return f.open<Config_IO>("inout.txt"); },
                  "Uscite_0", "Disabilitato", QStringLiteral("WRITE fc=6 addr=6800 value=0"), 1}),
    [](const ::testing::TestParamInfo<PopupCase>& p) { return std::string(p.param.name); });

TEST_F(WindowsOnXvfb, MenuClickedAfterAListIsNoLeavingOfTheList)
{
    auto* window = open<Config_IO>("inout.txt");
    auto* list = qobject_cast<QComboBox*>(window->control(QStringLiteral("Uscite_0")));
    show_page_of(window, list);
    const QString held = list->currentText();
    choose(list, held);

    QTest::mouseClick(main->menuBar(), Qt::LeftButton, {},
                      main->menuBar()->actionGeometry(menu->menuAction()).center());
    EXPECT_TRUE(QTest::qWaitFor([this] { return menu->isVisible(); }, kWaitMs)) << "the click opens the menu";
    EXPECT_EQ(asked, 0);
    menu->close();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !menu->isVisible(); }, kWaitMs));
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(writes_of_next_poll().isEmpty());
}

TEST_F(WindowsOnXvfb, WheelOverAListWithoutFocusChangesNothing)
{
    auto* window = open<Pargen>("general_pid.txt");
    auto* flame = qobject_cast<QComboBox*>(window->control(QStringLiteral("FF1_TEST_Fiamma")));
    auto* fumes = qobject_cast<QLineEdit*>(window->control(QStringLiteral("Temp_SET_2")));
    show_page_of(window, flame);
    show_page_of(window, fumes);
    const QString held = flame->currentText(); // 709 holds 1

    type_into(fumes, QStringLiteral("210"));
    for (const int delta : {120, -120, 120}) {
        QWheelEvent wheel(QPointF(5, 5), flame->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(flame, &wheel);
    }
    EXPECT_EQ(flame->currentText(), held);
    // Through the list and on, as three Tabs would: the list was not edited.
    flame->setFocus(Qt::TabFocusReason);
    tab_away(flame);
    EXPECT_EQ(writes_of_next_poll(), QStringList{"WRITE fc=6 addr=702 value=210"});
}

TEST_F(WindowsOnXvfb, WheelOverTheFocusedListIsAChoice)
{
    auto* window = open<Pargen>("general_pid.txt");
    auto* flame = qobject_cast<QComboBox*>(window->control(QStringLiteral("FF1_TEST_Fiamma")));
    show_page_of(window, flame);
    flame->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([flame] { return flame->hasFocus(); }, kWaitMs));
    QWheelEvent wheel(QPointF(5, 5), flame->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(flame, &wheel);
    EXPECT_EQ(flame->currentIndex(), 0) << "up from On";
    tab_away(flame);
    EXPECT_EQ(writes_of_next_poll(), QStringList{"WRITE fc=6 addr=709 value=0"});
}

// How a window goes away with the focus in a field.
struct CloseRoute {
    const char* name;
    std::function<void(WindowsOnXvfb&)> close;
};

class ClosedWithAnEdit : public WindowsOnXvfb, public ::testing::WithParamInterface<CloseRoute> {};

TEST_P(ClosedWithAnEdit, WritesNothingThatWasNotLeft)
{
    auto* window = open<Ricette>("recipes_pid.txt");
    auto* fan = qobject_cast<QLineEdit*>(window->control(QStringLiteral("VxVentola_0")));
    show_page_of(window, fan);
    type_into(fan, QStringLiteral("77"));
    ASSERT_TRUE(window->campo_modificato());
    QPointer<QMdiSubWindow> frame(sub);
    GetParam().close(*this);
    ASSERT_TRUE(QTest::qWaitFor([&frame] { return frame.isNull(); }, kWaitMs));
    EXPECT_EQ(writes_of_next_poll(), QStringList{});
}

// The title bar's close button clicked with an edit typed and not left: the
// press on the title bar takes the focus from the field before the window
// closes. Config_IO's choice sits behind the security password.
struct TitleBarCase {
    const char* name;
    std::function<DataWindow*(WindowsOnXvfb&)> edit; // opens the window and edits one field
};

class TitleBarClosed : public WindowsOnXvfb, public ::testing::WithParamInterface<TitleBarCase> {};

TEST_P(TitleBarClosed, WritesNothingAndAsksNothing)
{
    DataWindow* window = GetParam().edit(*this);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->campo_modificato());
    QPointer<QMdiSubWindow> frame(sub);
    click_title_bar_close(sub);
    EXPECT_TRUE(QTest::qWaitFor([&frame] { return frame.isNull(); }, kWaitMs)) << "the window stays open";
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(writes_of_next_poll(), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(
    Windows, TitleBarClosed,
    ::testing::Values(
        TitleBarCase{"Ricette",
                     [](WindowsOnXvfb& f) -> DataWindow* {
                         auto* w = f.open<Ricette>("recipes_pid.txt");
                         auto* box = qobject_cast<QLineEdit*>(w->control(QStringLiteral("VxVentola_0")));
                         WindowsOnXvfb::show_page_of(w, box);
                         WindowsOnXvfb::type_into(box, QStringLiteral("77"));
                         return w;
                     }},
        TitleBarCase{"Pargen",
                     [](WindowsOnXvfb& f) -> DataWindow* {
                         auto* w = f.open<Pargen>("general_pid.txt");
                         auto* box = qobject_cast<QLineEdit*>(w->control(QStringLiteral("Temp_SET_0")));
                         WindowsOnXvfb::show_page_of(w, box);
                         WindowsOnXvfb::type_into(box, QStringLiteral("185"));
                         return w;
                     }},
        TitleBarCase{"Config_IO",
                     [](WindowsOnXvfb& f) -> DataWindow* {
                         auto* w = f.open<Config_IO>("inout.txt");
                         auto* list = qobject_cast<QComboBox*>(w->control(QStringLiteral("Uscite_0")));
                         WindowsOnXvfb::show_page_of(w, list);
                         f.choose(list, QStringLiteral("Disabilitato"));
                         return w;
                     }}),
    [](const ::testing::TestParamInfo<TitleBarCase>& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Routes, ClosedWithAnEdit,
    ::testing::Values(CloseRoute{"FrameClosed", [](WindowsOnXvfb& f) { f.sub->close(); }},
                      CloseRoute{"AllClosed", [](WindowsOnXvfb& f) { f.mdi->closeAllSubWindows(); }},
                      CloseRoute{"HiddenThenClosed",
                                 [](WindowsOnXvfb& f) {
                                     f.sub->hide();
                                     f.sub->close();
                                 }}),
    [](const ::testing::TestParamInfo<CloseRoute>& p) { return std::string(p.param.name); });

// The valves window: a valve-mode choice and a TV1 entry, in both orders, the
// first one's read of its register answered past the time-out, by a
// controller that sends the ids back and by one that answers 0. The register
// is read again, so each is written in its turn, changing only its own byte,
// and no refusal is said. Valve 1 holds 0x0201 at 1100 (pump mode 2, valve
// mode 1) and 0x0305 at 1108 (TP 3, TV1 5); "Giorno" is valve mode 2.
struct LateValveCase {
    const char* name;
    bool mode_first;
};

void PrintTo(const LateValveCase& c, std::ostream* out)
{
    *out << c.name;
}

class LateValveWrites : public WindowsOnXvfb {
protected:
    // The two edits in the case's order, the simulator started with the
    // options and the link's time-out set to timeout_ticks.
    void run_case(const QStringList& options, const LateValveCase& c, int timeout_ticks)
    {
        reply_tick_ms = kLateTestReplyTickMs;
        const int first_reg = c.mode_first ? 1100 : 1108;
        auto* valves = open<Valvole_miscelatrici>("climate_valves.txt", options);
        TCP_timeout = timeout_ticks;
        auto* mode = qobject_cast<QComboBox*>(valves->control(QStringLiteral("sel_VM0_modo")));
        auto* tv1 = qobject_cast<QLineEdit*>(valves->control(QStringLiteral("Valvola_misc_7")));
        ASSERT_NE(mode, nullptr);
        ASSERT_NE(tv1, nullptr);
        const auto choose_mode = [&] {
            show_page_of(valves, mode);
            choose(mode, QStringLiteral("Giorno"));
            tab_away(mode);
        };
        const auto enter_tv1 = [&] {
            show_page_of(valves, tv1);
            type_into(tv1, QStringLiteral("9"));
            tab_away(tv1);
        };
        if (c.mode_first) {
            choose_mode();
            enter_tv1();
        } else {
            enter_tv1();
            choose_mode();
        }
        const QString mode_write = QStringLiteral("WRITE fc=6 addr=1100 value=514"); // 0x0202
        const QString tv1_write = QStringLiteral("WRITE fc=6 addr=1108 value=777");  // 0x0309
        const QStringList in_turn =
            c.mode_first ? QStringList{mode_write, tv1_write} : QStringList{tv1_write, mode_write};
        EXPECT_EQ(writes_of_next_poll(), in_turn);
        EXPECT_TRUE(sim.wait_exact_line(QStringLiteral("LATE fc=3 addr=%1").arg(first_reg)));
        // No refusal names the first field.
        const QString caption = field_caption(c.mode_first ? static_cast<QWidget*>(mode) : tv1);
        const QString panel = status.panels.value(kDropStatusPanel);
        EXPECT_FALSE(caption.isEmpty());
        EXPECT_FALSE(panel.startsWith(caption + QStringLiteral(": "))) << panel.toStdString();
    }
};

class ValvesLateRead : public LateValveWrites,
                       public ::testing::WithParamInterface<std::tuple<IdHabit, LateValveCase>> {};

TEST_P(ValvesLateRead, EachIsWrittenInItsTurnChangingOnlyItsOwnByte)
{
    const auto& [habit, c] = GetParam();
    const int first_reg = c.mode_first ? 1100 : 1108;
    run_case(late_request_options(QStringList{QStringLiteral("%1:1").arg(first_reg)}, habit), c, TCP_timeout);
}

// The same with a controller that answers id 0, the read answered later than
// the time-out and the wait after it put together (about 2.4 time-outs, as
// 3.5 s after a time-out of 1.6 s), at time-outs of 3 and 10 ticks.
struct VeryLateRead {
    const char* name;
    int timeout_ticks;
    int late_ms;
};

void PrintTo(const VeryLateRead& late, std::ostream* out)
{
    *out << late.name;
}

class ValvesVeryLateReadZeroIds : public LateValveWrites,
                                  public ::testing::WithParamInterface<std::tuple<VeryLateRead, LateValveCase>> {};

TEST_P(ValvesVeryLateReadZeroIds, EachIsWrittenInItsTurnChangingOnlyItsOwnByte)
{
    const auto& [late, c] = GetParam();
    const int first_reg = c.mode_first ? 1100 : 1108;
    QStringList options =
        late_request_options(QStringList{QStringLiteral("%1:1").arg(first_reg)}, IdHabit{"AnswersIdZero", true});
    options[options.indexOf(QStringLiteral("--late-ms")) + 1] = QString::number(late.late_ms);
    run_case(options, c, late.timeout_ticks);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ValvesVeryLateReadZeroIds,
    ::testing::Combine(::testing::Values(VeryLateRead{"TimeOut3", 3, 1000}, VeryLateRead{"TimeOut10", 10, 2600}),
                       ::testing::Values(LateValveCase{"ModeThenTv1", true}, LateValveCase{"Tv1ThenMode", false})),
    [](const ::testing::TestParamInfo<std::tuple<VeryLateRead, LateValveCase>>& p) {
        return std::string(std::get<0>(p.param).name) + std::get<1>(p.param).name;
    });

INSTANTIATE_TEST_SUITE_P(
    Orders, ValvesLateRead,
    ::testing::Combine(::testing::ValuesIn(id_habits()),
                       ::testing::Values(LateValveCase{"ModeThenTv1", true}, LateValveCase{"Tv1ThenMode", false})),
    [](const ::testing::TestParamInfo<std::tuple<IdHabit, LateValveCase>>& p) {
        return std::string(std::get<0>(p.param).name) + std::get<1>(p.param).name;
    });

} // namespace
