// Every window the main window's registry opens, driven as a user drives it
// on a real X server, against the controller simulator (TCP) and the RS485
// module simulator (a socat pty pair): let its ticks pass, Tab through every
// control, turn the wheel over every list without the focus, close it by a
// real click on its title bar's close button with an edit typed and not left.
// Nothing of that may reach a simulator. Then one value typed and left is
// written, once. The registry is walked, so a window registered later is
// swept as it joins.

#include "tests/editors/xvfb_sim/titlebarclick.h"
#include "tests/editors/xvfb_sweep/sweepfixture.h"
#include "tests/editors/xvfb_sweep/sweeppeers.h"
#include "tests/support/tabchain.h"

#include "core/programsettings.h"
#include "core/valuedisplay.h"
#include "core/wait.h"
#include "datawindow/datawindow.h"
#include "datawindow/optionlist.h"
#include "datawindow/writepath.h"
#include "devices/modulewindow.h"
#include "devices/zentawindow.h"
#include "editors/pargen.h"
#include "editors/valvole.h"
#include "settings/rtc.h"
#include "link/datamap_arrays.h"
#include "link/importedsetup.h"
#include "link/rs485ident.h"
#include "link/rtumaster.h"
#include "link/tcplink.h"
#include "mainwin/quarvel_mdi.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QHostAddress>
#include <QTcpSocket>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QTabBar>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QTest>
#include <QWheelEvent>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <set>

namespace {

class WindowSweep : public SweepFixture {
public:
    using SimulatorLinkFixture::log_in;
    using SimulatorLinkFixture::sim;
    using SimulatorPollFixture::log_in_seed;

    // The line above (its modules as given); a main window of 1500 by 1100.
    explicit WindowSweep(QByteArray modules = kModules)
        : SweepFixture(std::move(modules), {std::begin(kLine), std::end(kLine)}, QSize(1500, 1100))
    {
    }

    // Tabs through every control of the window without typing.
    static void tab_through(QWidget* w)
    {
        const QList<QWidget*> chain = tab_chain(w);
        if (chain.isEmpty())
            return;
        chain.front()->setFocus(Qt::TabFocusReason);
        for (qsizetype i = 0; i < chain.size(); ++i) {
            QWidget* now = QApplication::focusWidget();
            if (!now || !w->isAncestorOf(now))
                break;
            QTest::keyClick(now, Qt::Key_Tab);
            // A control that keeps the Tab (a table moving between its cells)
            // is left as the next Tab out of it would.
            if (QApplication::focusWidget() == now && i + 1 < chain.size())
                chain.at(i + 1)->setFocus(Qt::TabFocusReason);
        }
    }
    // The wheel turned over every list that has not the focus.
    static void wheel_over_lists(QWidget* w)
    {
        for (QComboBox* list : w->findChildren<QComboBox*>()) {
            if (list->hasFocus() || !list->isVisibleTo(w))
                continue;
            for (const int delta : {120, -120, -120}) {
                QWheelEvent wheel(QPointF(5, 5), list->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(list, &wheel);
            }
        }
    }
    // A real click on the frame's close button.
    static void click_close(QMdiSubWindow* frame)
    {
        QPointer<QMdiSubWindow> alive(frame);
        click_title_bar_close(frame);
        // A window may refuse the user's close (the connection window while
        // the link is up); it stays as it was.
        wait_until([&alive] { return alive.isNull(); }, kWaitMs);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The first box of the window the user can type into, with its register.
    static QLineEdit* typed_box(QWidget* w)
    {
        for (QLineEdit* box : w->findChildren<QLineEdit*>()) {
            bool numbered = false;
            box->property("Tag").toString().toInt(&numbered);
            if (numbered && box->isVisibleTo(w) && box->isEnabled() && !box->isReadOnly())
                return box;
        }
        return nullptr;
    }
    // Clicks into the box and types over what it shows.
    static void type_into(QLineEdit* box, const QString& text)
    {
        QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_TRUE(wait_until([box] { return box->hasFocus(); }, kWaitMs));
        box->selectAll();
        QTest::keyClicks(box, text);
        ASSERT_EQ(box->text(), text);
    }

    // Each writing window of the registry in turn, each of its pages, each
    // box and list there once: the act runs on it. The window is then closed
    // by its title bar, which writes nothing. Only the windows
    // which names, when it is given.
    void sweep_fields(const std::function<void(QWidget*, QLineEdit*)>& box_act,
                      const std::function<void(QWidget*, OptionList*)>& list_act = {},
                      const std::function<bool(const QString&)>& which = {})
    {
        for (const QString& name : main->finestre().names()) {
            if (which && !which(name))
                continue;
            SCOPED_TRACE(name.toStdString());
            QPointer<QWidget> w = open_writing_window(name);
            if (!w)
                continue;
            auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
            std::set<QWidget*> swept;
            each_page(w, [&] {
                for (QLineEdit* box : writing_boxes(w)) {
                    if (!swept.insert(box).second)
                        continue;
                    SCOPED_TRACE(box->objectName().toStdString());
                    box_act(w, box);
                }
                for (OptionList* list : list_act ? writing_lists(w) : QList<OptionList*>{}) {
                    if (!swept.insert(list).second)
                        continue;
                    SCOPED_TRACE(list->objectName().toStdString());
                    list_act(w, list);
                }
            });
            click_close(frame);
            EXPECT_EQ(new_writes(), QStringList{});
        }
    }

    // A control that writes carries its register in its Tag.
    static bool has_register(const QWidget* c)
    {
        bool numbered = false;
        c->property("Tag").toString().toInt(&numbered);
        return numbered;
    }
    // The boxes of the window the user can type into and the lists he can
    // choose from, as the window shows them now.
    static QList<QLineEdit*> writing_boxes(QWidget* w)
    {
        QList<QLineEdit*> out;
        for (QLineEdit* box : w->findChildren<QLineEdit*>())
            if (has_register(box) && box->isVisibleTo(w) && box->isEnabled() && !box->isReadOnly())
                out.append(box);
        return out;
    }
    static QList<OptionList*> writing_lists(QWidget* w)
    {
        QList<OptionList*> out;
        for (OptionList* list : w->findChildren<OptionList*>())
            if (has_register(list) && list->isVisibleTo(w) && list->isEnabled() && list->count() > 1 &&
                list->currentIndex() >= 0)
                out.append(list);
        return out;
    }
    // Each page of the window in turn, chosen by a click on its tab; once
    // for a window without tabs.
    static void each_page(QWidget* w, const std::function<void()>& sweep)
    {
        QTabBar* tabs = nullptr;
        for (QTabBar* bar : w->findChildren<QTabBar*>())
            if (bar->isVisibleTo(w) && bar->count() > 1)
                tabs = bar;
        if (!tabs) {
            sweep();
            return;
        }
        for (int i = 0; i < tabs->count(); ++i) {
            SCOPED_TRACE(tabs->tabText(i).toStdString());
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
            EXPECT_EQ(tabs->currentIndex(), i);
            sweep();
        }
    }
    // The number at the start of a box's text.
    static std::optional<double> shown_number(const QString& text, bool hex)
    {
        static const QRegularExpression number(QStringLiteral("^\\s*(-?[0-9A-Fa-f]+(?:[.,][0-9]+)?)"));
        const QRegularExpressionMatch m = number.match(text);
        if (!m.hasMatch())
            return std::nullopt;
        bool ok = false;
        const double v = hex ? double(m.captured(1).toUInt(&ok, 16))
                             : QString(m.captured(1)).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        return ok ? std::optional<double>(v) : std::nullopt;
    }
    static bool hex_box(const QLineEdit* box)
    {
        // A box headed "(hex)" shows and reads hexadecimal.
        for (const QLabel* label : box->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (label->geometry().top() / 10 == box->geometry().top() / 10 &&
                label->text().contains(QStringLiteral("(hex)")))
                return true;
        return false;
    }
    // Clicks into the box, selects its whole text (shift+Home from its end),
    // erases it with Delete when asked, lets two ticks pass, types the value
    // and leaves by Tab.
    static void retype(QWidget* w, QLineEdit* box, const QString& value, bool erase)
    {
        QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_TRUE(wait_until([box] { return box->hasFocus(); }, kWaitMs));
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);
        if (erase)
            QTest::keyClick(box, Qt::Key_Delete);
        two_ticks(w);
        QTest::keyClicks(box, value);
        EXPECT_EQ(box->text(), value) << "what the user typed, as he sees it";
        QTest::keyClick(box, Qt::Key_Tab);
    }
    // Drops the list down by a click and waits for the popup.
    static void drop_down(OptionList* list)
    {
        QTest::mouseClick(list, Qt::LeftButton);
        ASSERT_TRUE(wait_until([list] { return list->view()->isVisible(); }, kWaitMs));
    }
    static void popup_key(OptionList* list, Qt::Key key)
    {
        QTest::keyClick(list->view(), key);
        if (key == Qt::Key_Return || key == Qt::Key_Escape) {
            ASSERT_TRUE(wait_until([list] { return !list->view()->isVisible(); }, kWaitMs));
        }
    }
    // Leaves the control that has the focus by Tab.
    static void leave_by_tab()
    {
        if (QWidget* now = QApplication::focusWidget())
            QTest::keyClick(now, Qt::Key_Tab);
    }
    // Clicks into the box, selects its whole text (shift+Home from its end)
    // and pastes text over it through the real clipboard (Ctrl+V).
    static void paste_into(QLineEdit* box, const QString& text)
    {
        QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_TRUE(wait_until([box] { return box->hasFocus(); }, kWaitMs));
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);
        QGuiApplication::clipboard()->setText(text);
        ASSERT_TRUE(wait_until([&text] { return QGuiApplication::clipboard()->text() == text; }, kWaitMs));
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    }
    // Another program (the boiler's own panel) writes a register of the
    // controller while the window is open: a Modbus TCP client of its own.
    void panel_write(int reg, int value)
    {
        QTcpSocket panel;
        panel.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(sim_port.toUInt()));
        ASSERT_TRUE(panel.waitForConnected(kWaitMs));
        const auto be = [](int v) {
            QByteArray two;
            two.append(char((v >> 8) & 0xFF));
            two.append(char(v & 0xFF));
            return two;
        };
        const QByteArray frame = be(7) + be(0) + be(6) + QByteArray(1, char(1)) + QByteArray(1, char(6)) + be(reg) +
                                 be(value);
        panel.write(frame);
        ASSERT_TRUE(panel.waitForBytesWritten(kWaitMs));
        QByteArray reply;
        while (reply.size() < frame.size() && panel.waitForReadyRead(kWaitMs))
            reply += panel.readAll();
        ASSERT_EQ(reply, frame) << "the panel's write echoed";
        // What the panel wrote is no write of the window's.
        const QString line = QStringLiteral("WRITE fc=6 addr=%1 value=%2").arg(reg).arg(qint16(value));
        ASSERT_TRUE(wait_until([this, &line] { return sim.writes().contains(line); }, kWaitMs));
        new_writes();
    }
    // One write, to the control's register.
    void expect_one_write_to(const QWidget* control)
    {
        const QStringList written = new_writes();
        ASSERT_EQ(written.size(), 1) << written.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(written.front().contains(QStringLiteral(" addr=%1 ").arg(control->property("Tag").toString())))
            << written.front().toStdString();
    }
};

TEST_F(WindowSweep, NoWindowWritesWhatTheUserDidNotEditAndEachWritesOneLeftEdit)
{
    log_in_seed(QStringLiteral("general_pid.txt"));
    const QStringList names = main->finestre().names();
    ASSERT_FALSE(names.isEmpty());
    int swept = 0;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QPointer<QWidget> w = open(name);
        if (!w)
            continue;
        auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        if (!frame) {
            // A window outside the frame has no MDI title bar to click.
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            continue;
        }
        ++swept;
        take_line();
        new_writes(); // what its opening asked for is behind us
        asked = 0;
        two_ticks(w);
        tab_through(w);
        wheel_over_lists(w);
        QLineEdit* box = typed_box(w);
        // A data window whose link is down (the compact controller's, over
        // RS485, is not connected here) writes nothing at all.
        const auto* data = dynamic_cast<const DataWindow*>(w.data());
        if (data && !write_link_up(data->setup().target))
            box = nullptr;
        if (box)
            type_into(box, QStringLiteral("3"));
        click_close(frame);
        EXPECT_EQ(new_writes(), QStringList{}) << "opened, ticked, tabbed through, wheeled, closed by its title bar";
        EXPECT_EQ(asked, 0) << "a password asked for an edit that was not left";
        if (!box)
            continue;

        // Opened again, one value typed and left: that write, once.
        SCOPED_TRACE("one value typed and left");
        w = open(name);
        ASSERT_FALSE(w.isNull());
        frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        two_ticks(w);
        box = typed_box(w);
        ASSERT_NE(box, nullptr);
        const QString reg = box->property("Tag").toString();
        type_into(box, QStringLiteral("3"));
        QTest::keyClick(box, Qt::Key_Tab);
        two_ticks(w);
        const QStringList written = new_writes();
        ASSERT_EQ(written.size(), 1) << written.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(written.front().contains(QStringLiteral(" addr=%1 ").arg(reg)))
            << written.front().toStdString() << " for " << box->objectName().toStdString();
        click_close(frame);
        EXPECT_EQ(new_writes(), QStringList{});
    }
    EXPECT_GT(swept, 10) << "the registry's framed windows";
}

// Every writing window of the registry, every box and list on every page:
// a box clicked, its whole text selected, two ticks, a new value typed and
// left writes exactly that value, once (the same after Delete); a list
// dropped down and closed by Escape or on the entry it showed writes nothing,
// another entry chosen writes that entry, once. What was written is read
// back from the device: the window shows it once the device's value came
// again.
TEST_F(WindowSweep, EachFieldWritesWhatTheUserTypedOverItsSelectionAndEachListOnlyANewChoice)
{
    log_in_seed(QStringLiteral("general_pid.txt"));
    int boxes = 0;
    int lists = 0;
    sweep_fields(
        [&](QWidget* w, QLineEdit* box) {
            ++boxes;
            const bool hex = hex_box(box);
            for (const bool erase : {false, true}) {
                SCOPED_TRACE(erase ? "Delete, then typed" : "typed over the selection");
                const std::optional<double> before = shown_number(box->text(), hex);
                const int typed = erase ? (before == 5.0 ? 6 : 5) : (before == 3.0 ? 4 : 3);
                retype(w, box, QString::number(typed), erase);
                expect_one_write_to(box);
                EXPECT_TRUE(wait_until(
                    [box, hex, typed] { return !box->hasFocus() && shown_number(box->text(), hex) == typed; },
                    kWaitMs))
                    << "the device's value shows " << box->text().toStdString();
            }
        },
        [&](QWidget*, OptionList* list) {
            ++lists;
            drop_down(list);
            popup_key(list, Qt::Key_Escape);
            leave_by_tab();
            drop_down(list);
            popup_key(list, Qt::Key_Return);
            leave_by_tab();
            EXPECT_EQ(new_writes(), QStringList{}) << "closed by Escape, and on the entry it showed";

            const int other = (list->currentIndex() + 1) % list->count();
            drop_down(list);
            popup_key(list, Qt::Key_Home);
            for (int i = 0; i < other; ++i)
                popup_key(list, Qt::Key_Down);
            popup_key(list, Qt::Key_Return);
            EXPECT_EQ(list->currentIndex(), other);
            leave_by_tab();
            expect_one_write_to(list);
            EXPECT_TRUE(wait_until([list, other] { return !list->hasFocus() && list->currentIndex() == other; },
                                   kWaitMs))
                << "the device's entry shows " << list->currentText().toStdString();
        });
    EXPECT_GT(boxes, 0);
    EXPECT_GT(lists, 0);
    std::cout << "swept " << boxes << " boxes and " << lists << " lists\n";
}

// A module window opened for slave A, then (double-click in the module list,
// the wiring's route) for slave B.
struct Reopening {
    const char* name;
    RS485DeviceWindow window;
    const char* registry_name;
    qint16* slave_id;
    int a;
    int b;
    const char* box;      // a box that shows B's value once B has answered
    const char* b_value;  // what it shows then; nullptr: any value
};

class ModuleReopened : public WindowSweep, public ::testing::WithParamInterface<Reopening> {};

TEST_P(ModuleReopened, ShowsNothingOfTheFirstSlaveAndWritesNothingUntyped)
{
    const Reopening& c = GetParam();
    *c.slave_id = static_cast<qint16>(c.a);
    rs485_hooks.show_device_window(c.window, QStringLiteral("ID: %1").arg(c.a));
    QPointer<QWidget> w = main->finestre().loaded(QLatin1String(c.registry_name));
    ASSERT_FALSE(w.isNull());
    auto* shown = w->findChild<QLineEdit*>(QLatin1String(c.box));
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(wait_until([shown] { return !shown->text().isEmpty(); }, kWaitMs)) << "slave A answered";
    new_writes();

    *c.slave_id = static_cast<qint16>(c.b);
    rs485_hooks.show_device_window(c.window, QStringLiteral("ID: %1").arg(c.b));
    for (QLineEdit* box : w->findChildren<QLineEdit*>())
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString() << " shows slave A's "
                                           << box->text().toStdString();
    for (QComboBox* list : w->findChildren<QComboBox*>())
        EXPECT_EQ(list->currentIndex(), -1) << list->objectName().toStdString();
    tab_through(w);
    EXPECT_TRUE(wait_until(
        [shown, &c] { return c.b_value ? shown->text() == QString::fromUtf8(c.b_value) : !shown->text().isEmpty(); },
        kWaitMs))
        << "slave B's value: " << shown->text().toStdString();
    two_ticks(w);
    tab_through(w);
    EXPECT_EQ(new_writes(), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(
    Modules, ModuleReopened,
    ::testing::Values(
        // Register 3 of the climate module, its first valve's maximum.
        Reopening{"ClimateSameModel", RS485DeviceWindow::MB_Zenta, "MB_Zenta", &MB_Zenta_slave_id, 2, 4,
                  "Valvola_misc_1", "81\u00B0C"},
        // The triac output of the lambda module (register 10 on the M3).
        Reopening{"LambdaSameModel", RS485DeviceWindow::MB_Lambda, "MB_Lambda", &MB_Lambda_slave_id, 3, 6,
                  "Triac_out_0", "7"},
        Reopening{"ClimateOtherModel", RS485DeviceWindow::MB_Zenta, "MB_Zenta", &MB_Zenta_slave_id, 2, 11,
                  "Valvola_misc_1", nullptr},
        Reopening{"LambdaOtherModel", RS485DeviceWindow::MB_Lambda, "MB_Lambda", &MB_Lambda_slave_id, 3, 10,
                  "Triac_out_0", nullptr}),
    [](const ::testing::TestParamInfo<Reopening>& p) { return std::string(p.param.name); });

// One edit the window must not pass on as it stands.
struct Refusal {
    const char* name;
    std::function<void(WindowSweep&)> run;
};

class RefusedEdit : public WindowSweep, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedEdit, WritesNothing)
{
    GetParam().run(*this);
}

// The climate-valves seed with the first valve's shared register 1108 (TP
// high byte, TV1 low byte) holding no data.
QString seed_without_valve_times(const QString& folder)
{
    QFile in(ControllerSimProcess::seed_path(QStringLiteral("climate_valves.txt")));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray text = in.readAll();
    text.replace("hr 1100 = 0x0201 25 60 13 2 -3 45 10 0x0305", "hr 1100 = 0x0201 25 60 13 2 -3 45 10 -32000");
    const QString path = folder + QStringLiteral("/climate_valves_nodata.txt");
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    return path;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedEdit,
    ::testing::Values(
        // A zone outside -12..12 is refused; the Tabs through the clock after
        // it write nothing either.
        Refusal{"ClockZoneOutOfRange",
                [](WindowSweep& f) {
                    f.log_in_seed(QStringLiteral("clock_network.txt"));
                    QWidget* w = f.open(QStringLiteral("RTC"));
                    ASSERT_NE(w, nullptr);
                    WindowSweep::two_ticks(w);
                    f.new_writes();
                    auto* zone = w->findChild<QLineEdit*>(QStringLiteral("Tx_TZone"));
                    ASSERT_NE(zone, nullptr);
                    WindowSweep::type_into(zone, QStringLiteral("13"));
                    QTest::keyClick(zone, Qt::Key_Tab);
                    WindowSweep::tab_through(w);
                    WindowSweep::two_ticks(w);
                    WindowSweep::tab_through(w);
                    EXPECT_EQ(f.new_writes(), QStringList{});
                }},
        // TV1 and TP share 1108; with no data there, TP has no byte to write
        // beside a typed TV1.
        Refusal{"ValveByteBesideNoData",
                [](WindowSweep& f) {
                    f.log_in(f.sim.start_file(seed_without_valve_times(f.ptys.path())));
                    QWidget* w = f.open(QStringLiteral("Valvole_miscelatrici"));
                    ASSERT_NE(w, nullptr);
                    WindowSweep::two_ticks(w);
                    f.new_writes();
                    auto* tv1 = w->findChild<QLineEdit*>(QStringLiteral("Valvola_misc_7"));
                    auto* tp = w->findChild<QLineEdit*>(QStringLiteral("Valvola_misc_8"));
                    ASSERT_TRUE(tv1 && tp);
                    EXPECT_EQ(tp->text(), kNotData);
                    EXPECT_EQ(tv1->text(), kNotData);
                    WindowSweep::type_into(tv1, QStringLiteral("5"));
                    QTest::keyClick(tv1, Qt::Key_Tab);
                    EXPECT_EQ(f.new_writes(), QStringList{});
                }},
        // "Temp.Fissa" chosen in the climate module's mode list: the holding
        // read the drop-down asked for comes while the list is not left yet,
        // and leaves the choice alone.
        Refusal{"ModeListReReadWhileChoosing",
                [](WindowSweep& f) {
                    QWidget* w = f.open(QStringLiteral("MB_Zenta"));
                    ASSERT_NE(w, nullptr);
                    auto* list = w->findChild<OptionList*>(QStringLiteral("sel_VM0_modo"));
                    ASSERT_NE(list, nullptr);
                    ASSERT_TRUE(wait_until([list] { return list->isEnabled() && list->currentIndex() >= 0; },
                                           kWaitMs));
                    WindowSweep::two_ticks(w);
                    f.new_writes();
                    const int row = list->findText(QStringLiteral("Temp.Fissa"));
                    ASSERT_GE(row, 0);
                    QTest::mouseClick(list, Qt::LeftButton);
                    ASSERT_TRUE(wait_until([list] { return list->view()->isVisible(); }, kWaitMs));
                    QTest::keyClick(list->view(), Qt::Key_Home);
                    for (int i = 0; i < row; ++i)
                        QTest::keyClick(list->view(), Qt::Key_Down);
                    QTest::keyClick(list->view(), Qt::Key_Return);
                    ASSERT_TRUE(wait_until([list] { return !list->view()->isVisible(); }, kWaitMs));
                    f.main->activateWindow();
                    ASSERT_TRUE(wait_until([list] { return list->hasFocus(); }, kWaitMs));
                    // The holding registers are read again meanwhile.
                    WindowSweep::two_ticks(w);
                    WindowSweep::two_ticks(w);
                    EXPECT_EQ(list->currentText(), QStringLiteral("Temp.Fissa"));
                    EXPECT_EQ(f.new_writes(), QStringList{}) << "not left yet";
                    QTest::keyClick(list, Qt::Key_Tab);
                    const QStringList written = f.new_writes();
                    ASSERT_EQ(written.size(), 1) << written.join(QLatin1Char('\n')).toStdString();
                    EXPECT_TRUE(written.front().startsWith(QStringLiteral("REQ id=2 fc=6 addr=1 ")))
                        << written.front().toStdString();
                }}),
    [](const ::testing::TestParamInfo<Refusal>& p) { return std::string(p.param.name); });

// One act of the user and what the device must hold after it.
struct TableCase {
    const char* name;
    std::function<void(WindowSweep&)> run;
};

class EditCase : public WindowSweep, public ::testing::WithParamInterface<TableCase> {};

TEST_P(EditCase, WritesWhatTheUserChoseOnly)
{
    GetParam().run(*this);
}

// The climate-valves seed with valve 1's register 1108 holding TV1 = 1,
// TP = 0.
QString seed_with_valve_times(const QString& folder)
{
    QFile in(ControllerSimProcess::seed_path(QStringLiteral("climate_valves.txt")));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray text = in.readAll();
    text.replace("hr 1100 = 0x0201 25 60 13 2 -3 45 10 0x0305", "hr 1100 = 0x0201 25 60 13 2 -3 45 10 0x0001");
    const QString path = folder + QStringLiteral("/climate_valves_tv1.txt");
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    return path;
}

// An imported setup whose valve 1 holds TV1 = 84, TP = 4 (0x0454 in 1108).
void import_valves()
{
    file_RS485_Valvole_Miscelatrici[0] = {0x0201, 25, 60, 13, 2, -3, 45, 10, 0x0454};
    file_header_parm.VALV_MISCEL_SUPPORTED = -1;
    file_header_parm.MAX_VALV_MISCEL = 1;
    file_parti_importate.valvole = {1};
    file_header_parm.CUST_ID = 1;
    file_header_parm.BOIL_ID = 1;
    file_setup_caricato = true;
}

// TV1 of the file's valve 1 (84, TP 4) dragged onto the controller picture
// of a controller whose valve 1 holds TV1 1, TP 0, after the boiler's panel
// wrote `panel` into 1108 (when given): the one write that reaches 1108.
void drop_file_tv1(WindowSweep& f, std::optional<int> panel, int written)
{
    f.log_in(f.sim.start_file(seed_with_valve_times(f.ptys.path())));
    import_valves();
    QWidget* w = f.open(QStringLiteral("Valvole_miscelatrici"));
    ASSERT_NE(w, nullptr);
    auto* window = dynamic_cast<DataWindow*>(w);
    ASSERT_NE(window, nullptr);
    auto* tv1 = w->findChild<QLineEdit*>(QStringLiteral("Valvola_misc_7"));
    auto* tp = w->findChild<QLineEdit*>(QStringLiteral("Valvola_misc_8"));
    ASSERT_TRUE(tv1 && tp);
    ASSERT_TRUE(wait_until([tv1] { return tv1->text() == QStringLiteral("1"); }, kWaitMs)) << tv1->text().toStdString();
    f.new_writes();
    if (panel)
        f.panel_write(1108, *panel);
    QComboBox* selector = window->sel_ricetta();
    const int file_item = selector->findText(QStringLiteral("File n.1"));
    ASSERT_GE(file_item, 0);
    selector->setCurrentIndex(file_item);
    emit selector->activated(file_item);
    ASSERT_TRUE(wait_until([tv1] { return tv1->text() == QStringLiteral("84"); }, kWaitMs));
    EXPECT_EQ(tp->text(), QStringLiteral("4"));
    // What the controller picture's drop runs with the dragged field.
    EXPECT_TRUE(window->drop_from(tv1));
    EXPECT_EQ(f.new_writes(), QStringList{QStringLiteral("WRITE fc=6 addr=1108 value=%1").arg(written)});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditCase,
    ::testing::Values(
        // F16 typed 189 and the window minimised by its title bar: the edit is
        // dropped, and restored the box shows the controller's 180 again.
        TableCase{"MinimisedEditShowsTheControllersValue",
                  [](WindowSweep& f) {
                      f.log_in_seed(QStringLiteral("general_pid.txt"));
                      QWidget* w = f.open(kPargenWindow);
                      ASSERT_NE(w, nullptr);
                      auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
                      ASSERT_NE(frame, nullptr);
                      auto* f16 = w->findChild<QLineEdit*>(QStringLiteral("Temp_SET_0"));
                      ASSERT_NE(f16, nullptr);
                      ASSERT_TRUE(wait_until([f16] { return WindowSweep::shown_number(f16->text(), false) == 180.0; },
                                             kWaitMs));
                      f.new_writes();
                      WindowSweep::type_into(f16, QStringLiteral("189"));
                      click_title_bar_button(frame, QStyle::SC_TitleBarMinButton);
                      ASSERT_TRUE(wait_until([frame] { return frame->isMinimized(); }, kWaitMs));
                      WindowSweep::two_ticks(w);
                      click_title_bar_button(frame, QStyle::SC_TitleBarNormalButton);
                      ASSERT_TRUE(wait_until([frame] { return !frame->isMinimized(); }, kWaitMs));
                      f16->setFocus(Qt::MouseFocusReason);
                      WindowSweep::leave_by_tab();
                      EXPECT_EQ(f.new_writes(), QStringList{});
                      EXPECT_EQ(WindowSweep::shown_number(f16->text(), false), 180.0) << f16->text().toStdString();
                  }},
        // TV1 of the file's valve 1 (84, TP 4) dropped onto a controller whose
        // valve 1 holds TV1 1, TP 0: TV1 goes over, TP stays 0 (1108 = 84).
        TableCase{"ValveByteDropKeepsTheControllersOtherByte",
                  [](WindowSweep& f) { drop_file_tv1(f, std::nullopt, 84); }},
        // Valve 1 shows TP 3 and TV1 5 (1108 = 0x0305); the boiler's panel
        // sets TP to 5 (0x0501) while the window is open; TV1 typed 8 goes
        // beside the TP the controller holds now: 0x0508.
        TableCase{"ValveByteTypedBesideTheOtherByteChangedAtThePanel",
                  [](WindowSweep& f) {
                      f.log_in_seed(QStringLiteral("climate_valves.txt"));
                      QWidget* w = f.open(QStringLiteral("Valvole_miscelatrici"));
                      ASSERT_NE(w, nullptr);
                      auto* tv1 = w->findChild<QLineEdit*>(QStringLiteral("Valvola_misc_7"));
                      ASSERT_NE(tv1, nullptr);
                      ASSERT_TRUE(wait_until([tv1] { return tv1->text() == QStringLiteral("5"); }, kWaitMs))
                          << tv1->text().toStdString();
                      f.new_writes();
                      f.panel_write(1108, 0x0501);
                      WindowSweep::type_into(tv1, QStringLiteral("8"));
                      QTest::keyClick(tv1, Qt::Key_Tab);
                      EXPECT_EQ(f.new_writes(), QStringList{QStringLiteral("WRITE fc=6 addr=1108 value=1288")});
                  }},
        // The pump's mode changed at the panel (1100 = 0x0201 to 0x0101), then
        // the valve's mode chosen in its list: the pump's byte stays 1.
        TableCase{"ValveModeChosenBesideThePumpModeChangedAtThePanel",
                  [](WindowSweep& f) {
                      f.log_in_seed(QStringLiteral("climate_valves.txt"));
                      QWidget* w = f.open(QStringLiteral("Valvole_miscelatrici"));
                      ASSERT_NE(w, nullptr);
                      auto* mode = w->findChild<OptionList*>(QStringLiteral("sel_VM0_modo"));
                      ASSERT_NE(mode, nullptr);
                      ASSERT_TRUE(wait_until([mode] { return mode->currentIndex() == 1; }, kWaitMs));
                      ASSERT_GT(mode->count(), 2);
                      f.new_writes();
                      f.panel_write(1100, 0x0101);
                      WindowSweep::drop_down(mode);
                      WindowSweep::popup_key(mode, Qt::Key_Home);
                      WindowSweep::popup_key(mode, Qt::Key_Down);
                      WindowSweep::popup_key(mode, Qt::Key_Down);
                      WindowSweep::popup_key(mode, Qt::Key_Return);
                      ASSERT_EQ(mode->currentIndex(), 2);
                      WindowSweep::leave_by_tab();
                      EXPECT_EQ(f.new_writes(), QStringList{QStringLiteral("WRITE fc=6 addr=1100 value=258")});
                  }},
        // The same after the panel set TP to 7 (1108 = 0x0701): 0x0754.
        TableCase{"ValveByteDropBesideTheOtherByteChangedAtThePanel",
                  [](WindowSweep& f) { drop_file_tv1(f, 0x0701, 0x0754); }},
        // A number too large for a register, typed into the lambda module's
        // DAC and the general parameters' F16: nothing is written, the status
        // bar says why, and the box shows the device's value again.
        TableCase{"TooLargeForARegisterIsRefusedWithAWord",
                  [](WindowSweep& f) {
                      f.log_in_seed(QStringLiteral("general_pid.txt"));
                      for (const auto& [window, name] : {std::pair{"MB_Lambda", "DAC_out_1"},
                                                         std::pair{"Pargen", "Temp_SET_0"}}) {
                          SCOPED_TRACE(window);
                          QWidget* w = f.open(QLatin1String(window));
                          ASSERT_NE(w, nullptr);
                          auto* box = w->findChild<QLineEdit*>(QLatin1String(name));
                          ASSERT_NE(box, nullptr);
                          ASSERT_TRUE(wait_until([box] { return !box->text().isEmpty(); }, kWaitMs));
                          WindowSweep::two_ticks(w);
                          const QString shown = box->text();
                          f.main->set_pannello(kDropStatusPanel, QString());
                          f.new_writes();
                          WindowSweep::type_into(box, QStringLiteral("70000"));
                          QTest::keyClick(box, Qt::Key_Tab);
                          // Said as the box is left: the simulators' markers
                          // are writes that go out, and end the word.
                          EXPECT_TRUE(f.main->pannello(kDropStatusPanel).contains(QStringLiteral("70000")))
                              << f.main->pannello(kDropStatusPanel).toStdString();
                          EXPECT_EQ(f.new_writes(), QStringList{});
                          EXPECT_EQ(box->text(), shown);
                      }
                  }},
        // The environment sensor's bus setting is shown and typed in hex, as
        // the codes beside it (41 = 19200-8-E-1).
        TableCase{"EnvironmentBusSettingInHex",
                  [](WindowSweep& f) {
                      QWidget* w = f.open(QStringLiteral("MB_ENV_Sensor"));
                      ASSERT_NE(w, nullptr);
                      auto* um = w->findChild<QLineEdit*>(QStringLiteral("Reg4x_data_0"));
                      ASSERT_NE(um, nullptr);
                      ASSERT_TRUE(wait_until([um] { return !um->text().isEmpty(); }, kWaitMs));
                      EXPECT_EQ(um->text(), QStringLiteral("40"));
                      f.new_writes();
                      WindowSweep::type_into(um, QStringLiteral("41"));
                      QTest::keyClick(um, Qt::Key_Tab);
                      EXPECT_EQ(f.new_writes(), QStringList{QStringLiteral("REQ id=9 fc=6 addr=0 value=65")});
                      EXPECT_TRUE(wait_until([um] { return !um->hasFocus() && um->text() == QStringLiteral("41"); },
                                             kWaitMs))
                          << um->text().toStdString();
                  }}),
    [](const ::testing::TestParamInfo<TableCase>& p) { return std::string(p.param.name); });

// A clock event's time that no clock has, typed into the clock-events
// window: refused with a word that names the register on the status bar,
// nothing written, the controller's value shown again; a good time typed
// next is written and ends the word.
struct ClockEntry {
    const char* name;
    const char* box;
    int reg;
    const char* typed;
};

class ClockEventEntry : public WindowSweep, public ::testing::WithParamInterface<ClockEntry> {};

TEST_P(ClockEventEntry, ImpossibleTimeIsRefusedWithAWord)
{
    const ClockEntry& c = GetParam();
    log_in_seed(QStringLiteral("clock_network.txt"));
    QWidget* w = open(QStringLiteral("RTC"));
    ASSERT_NE(w, nullptr);
    auto* box = w->findChild<QLineEdit*>(QLatin1String(c.box));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(wait_until([box] { return shown_number(box->text(), false).has_value(); }, kWaitMs));
    two_ticks(w);
    const QString shown = box->text();
    main->set_pannello(kDropStatusPanel, QString());
    new_writes();
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_TRUE(wait_until([box] { return box->hasFocus(); }, kWaitMs));
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, QLatin1String(c.typed));
    QTest::keyClick(box, Qt::Key_Tab);
    // Said as the box is left (the simulators' markers are writes that end it).
    const QString word = main->pannello(kDropStatusPanel);
    EXPECT_EQ(new_writes(), QStringList{});
    EXPECT_TRUE(word.contains(QString::number(c.reg))) << word.toStdString();
    // The controller's value shows again (the zone once it is read again).
    EXPECT_TRUE(wait_until([box, &shown] { return box->text() == shown; }, kWaitMs)) << box->text().toStdString();

    const QString good = shown_number(shown, false) == 7.0 ? QStringLiteral("8") : QStringLiteral("7");
    type_into(box, good);
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(main->pannello(kDropStatusPanel), QString()) << "a write that went out ends the word";
    EXPECT_EQ(new_writes(), QStringList{QStringLiteral("WRITE fc=6 addr=%1 value=%2").arg(c.reg).arg(good)});
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClockEventEntry,
    ::testing::Values(ClockEntry{"Hour24", "RTC_evento_0", 8000, "24"}, ClockEntry{"Hour25", "RTC_evento_0", 8000, "25"},
                      ClockEntry{"HourEmpty", "RTC_evento_0", 8000, ""},
                      ClockEntry{"Minute60", "RTC_evento_1", 8001, "60"},
                      ClockEntry{"Minute75", "RTC_evento_1", 8001, "75"},
                      ClockEntry{"MinuteEmpty", "RTC_evento_1", 8001, ""},
                      ClockEntry{"Zone13", "Tx_TZone", kTimeZoneRegister, "13"},
                      ClockEntry{"ZoneMinus13", "Tx_TZone", kTimeZoneRegister, "-13"}),
    [](const ::testing::TestParamInfo<ClockEntry>& p) { return std::string(p.param.name); });

// Every box of every writing window of the registry, on every page: a text
// with a sign, a decimal point and trailing letters pasted through the real
// clipboard gives what typing the same characters gives; left, exactly the
// value the box shows is written once (the device's value, read again, shows
// that number), or nothing is written and the status bar names the register,
// and a good value typed next ends that word.
TEST_F(WindowSweep, PastedTextGivesWhatTypingGivesAndWritesWhatTheBoxShows)
{
    const QString pasted = QStringLiteral("-7.5ab");
    log_in_seed(QStringLiteral("general_pid.txt"));
    int boxes = 0;
    int refused = 0;
    sweep_fields([&](QWidget* w, QLineEdit* box) {
        ++boxes;
        const bool hex = hex_box(box);
        const QString before = box->text();
        // What typing the text over the whole of it gives.
        QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_TRUE(wait_until([box] { return box->hasFocus(); }, kWaitMs));
        box->selectAll();
        QTest::keyClicks(box, pasted);
        const QString typed = box->text();
        paste_into(box, pasted);
        EXPECT_EQ(box->text(), typed) << "pasted \"" << pasted.toStdString() << "\" over \""
                                      << before.toStdString() << "\"";
        const QString left = box->text();
        main->set_pannello(kDropStatusPanel, QString());
        QTest::keyClick(box, Qt::Key_Tab);
        // Said as the box is left (the simulators' markers are writes that end it).
        const QString word = main->pannello(kDropStatusPanel);
        const QStringList written = new_writes();
        const QString tag = box->property("Tag").toString();
        // Nothing of the text could be typed: the box was not edited.
        if (written.isEmpty() && left == before && word.isEmpty())
            return;
        if (written.isEmpty()) {
            ++refused;
            EXPECT_TRUE(word.contains(tag)) << "nothing written for \"" << left.toStdString() << "\" and panel 8 says \""
                                            << word.toStdString() << "\"";
            const QString good = shown_number(before, hex) == 3.0 ? QStringLiteral("4") : QStringLiteral("3");
            retype(w, box, good, false);
            EXPECT_EQ(main->pannello(kDropStatusPanel), QString()) << "a write that went out ends the word";
            expect_one_write_to(box);
            return;
        }
        ASSERT_EQ(written.size(), 1) << written.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(written.front().contains(QStringLiteral(" addr=%1 ").arg(tag))) << written.front().toStdString();
        const std::optional<double> meant = shown_number(left, hex);
        ASSERT_TRUE(meant.has_value()) << left.toStdString();
        // Read again from the device, the box shows the number it was
        // left with (to the register's own step).
        EXPECT_TRUE(wait_until(
            [box, hex, meant] {
                const std::optional<double> now = shown_number(box->text(), hex);
                return !box->hasFocus() && now && std::abs(*now - *meant) <= 0.5;
            },
            kWaitMs))
            << "left with " << left.toStdString() << ", the device's value shows "
            << box->text().toStdString();
    });
    EXPECT_GT(boxes, 0);
    std::cout << "pasted into " << boxes << " boxes, " << refused << " refused\n";
}

// The general parameters in a main window smaller than their designed size
// (the window sits in a scroll area inside its frame): on every page a value
// typed into the page's last box and Tabbed out of is written at once, and
// nothing goes out late, also when the window is closed next.
TEST_F(WindowSweep, TabFromTheLastBoxOfEveryPageWritesAtOnceInASmallMainWindow)
{
    log_in_seed(QStringLiteral("general_pid.txt"));
    main->resize(760, 560);
    QPointer<QWidget> w = open(kPargenWindow);
    ASSERT_FALSE(w.isNull());
    auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    if (!frame && w->parentWidget())
        frame = qobject_cast<QMdiSubWindow*>(w->parentWidget()->parentWidget()->parentWidget());
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->widget(), w.data()) << "the window sits in a scroll area of its frame";
    two_ticks(w);
    new_writes();
    int pages = 0;
    each_page(w, [&] {
        QList<QLineEdit*> boxes;
        for (QWidget* c : tab_chain(w))
            if (auto* box = qobject_cast<QLineEdit*>(c); box && writing_boxes(w).contains(box))
                boxes.append(box);
        if (boxes.isEmpty())
            return;
        ++pages;
        QLineEdit* last = boxes.back();
        SCOPED_TRACE(last->objectName().toStdString());
        const QString good = shown_number(last->text(), false) == 3.0 ? QStringLiteral("4") : QStringLiteral("3");
        retype(w, last, good, false);
        expect_one_write_to(last);
    });
    EXPECT_GT(pages, 1);
    click_close(frame);
    EXPECT_EQ(new_writes(), QStringList{}) << "nothing written late";
}

// A clipboard holding a long text (a log, a page) pasted by mistake into a
// box of each kind: the box keeps what typing the text gives as far as it
// has room, which is no more than a register's value or an address needs.
struct LongPaste {
    const char* name;
    const char* window;
    const char* seed;
    const char* box;
    int tab;              // the page the box is on
    bool service_mode;    // the addresses take keys in service mode only
    const char* takes;    // the characters typing puts into the box
};

void PrintTo(const LongPaste& c, std::ostream* out) { *out << c.name; }

class LongPasteInto : public WindowSweep, public ::testing::WithParamInterface<LongPaste> {
protected:
    void TearDown() override
    {
        program_settings.modo_E = false;
        WindowSweep::TearDown();
    }
};

TEST_P(LongPasteInto, KeepsWhatTheBoxCanTake)
{
    constexpr int kPastedLength = 20000;
    // No box of a 16-bit register (with its unit) or of a dotted address
    // needs more, and each takes at least a whole address.
    constexpr int kLongestValueText = 32;
    constexpr int kAddressText = 15;
    const LongPaste& c = GetParam();
    program_settings.modo_E = c.service_mode;
    log_in_seed(QLatin1String(c.seed));
    QWidget* w = open(QLatin1String(c.window));
    ASSERT_NE(w, nullptr);
    if (c.tab > 0) {
        auto* tabs = w->findChild<QTabBar*>(QStringLiteral("TabStrip1"));
        ASSERT_NE(tabs, nullptr);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(c.tab).center());
    }
    auto* box = w->findChild<QLineEdit*>(QLatin1String(c.box));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(wait_until([box] { return !box->text().isEmpty(); }, kWaitMs));
    two_ticks(w);
    QString pasted;
    const QString piece = QStringLiteral("12.-ab 3\t4x5,6");
    while (pasted.size() < kPastedLength)
        pasted += piece;
    pasted.truncate(kPastedLength);
    paste_into(box, pasted);
    QString typed;
    for (const QChar ch : pasted)
        if (QLatin1String(c.takes).contains(ch))
            typed += ch;
    EXPECT_LE(box->text().size(), kLongestValueText) << "the box holds " << box->text().size() << " characters";
    EXPECT_GE(box->text().size(), kAddressText) << box->text().toStdString();
    EXPECT_EQ(box->text(), typed.left(box->text().size())) << "what typing the text gives";
    EXPECT_TRUE(box->hasFocus());
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, LongPasteInto,
    ::testing::Values(LongPaste{"NumberWithUnit", "Pargen", "general_pid.txt", "Temp_SET_0", 0, false, "0123456789"},
                      LongPaste{"WholeNumber", "Pargen", "general_pid.txt", "TRicetta_inuso", 0, false, "0123456789"},
                      LongPaste{"Address", "Network_config", "clock_network.txt", "TX_NTP", 1, true,
                                "0123456789."}),
    [](const ::testing::TestParamInfo<LongPaste>& p) { return std::string(p.param.name); });

// The caption the user sees for a box: the label on its row to its left,
// nearest to it, else the one right above it; empty when it has none.
QString caption_seen(const QWidget* box)
{
    const QRect at = box->geometry();
    const QLabel* beside = nullptr;
    const QLabel* above = nullptr;
    for (const QLabel* label : box->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        const QRect l = label->geometry();
        if (label->isHidden() || label->text().remove(QLatin1Char(':')).trimmed().isEmpty())
            continue;
        if (l.center().y() >= at.top() && l.center().y() <= at.bottom() && l.right() <= at.left() + 4) {
            if (!beside || l.right() > beside->geometry().right())
                beside = label;
        } else if (l.bottom() <= at.top() + 4 && l.left() < at.right() && l.right() > at.left()) {
            if (!above || l.bottom() > above->geometry().bottom())
                above = label;
        }
    }
    const QLabel* caption = beside ? beside : above;
    return caption ? caption->text().remove(QLatin1Char(':')).trimmed() : QString();
}

// What the status bar lets the user read of panel 8's text: the panel's text
// as far as its width goes or, where the main window shows it, the panel's
// text whole on a line across its foot, as far as that line's lines go.
QString panel_eight_read(Quarvel_mdi& main)
{
    QLabel* panel = main.pannello_label(kDropStatusPanel);
    const QString said = panel->text();
    const auto* line = main.findChild<QLabel*>(QStringLiteral("StatusBar1_8_line"));
    if (line && line->isVisibleTo(&main) && line->text() == said) {
        const QRect room = line->contentsRect();
        const QRect needed = line->fontMetrics().boundingRect(room, Qt::TextWordWrap, said);
        if (needed.height() <= room.height() && needed.width() <= room.width())
            return said;
    }
    return panel->fontMetrics().elidedText(said, Qt::ElideRight, panel->contentsRect().width());
}

// An entry refused in the smallest main window the program allows, in every
// window of the registry with a box that refuses a number beyond 16 bits:
// the status bar lets the user read the whole reason, which names the field
// by the caption he sees beside it and says what was refused; it stays
// through many ticks of the window and cycles of the poll, longer than a
// look away takes, until the next write goes out.
TEST_F(WindowSweep, ARefusalNamesTheFieldOnPanelEightInASmallMainWindow)
{
    constexpr int kTicksLeftStanding = 24; // six seconds of the window's quick ticks at least
    log_in_seed(QStringLiteral("climate_valves.txt"));
    // The smallest the main window can be made.
    main->resize(1, 1);
    process_pending_events();
    const QSize smallest = main->size();
    SCOPED_TRACE(
        QStringLiteral("main window %1x%2").arg(smallest.width()).arg(smallest.height()).toStdString());
    int refused = 0;
    for (const QString& name : main->finestre().names()) {
        SCOPED_TRACE(name.toStdString());
        QPointer<QWidget> w = open_writing_window(name);
        if (!w)
            continue;
        // Up to three boxes of each page: the first whose entry is refused.
        bool done = false;
        each_page(w, [&] {
            for (QLineEdit* box : writing_boxes(w).mid(0, 3)) {
                if (done)
                    return;
                SCOPED_TRACE(box->objectName().toStdString());
                main->set_pannello(kDropStatusPanel, QString());
                QTest::mouseClick(box, Qt::LeftButton);
                ASSERT_TRUE(wait_until([box] { return box->hasFocus(); }, kWaitMs));
                box->selectAll();
                QTest::keyClicks(box, QStringLiteral("70000"));
                const QString typed = box->text();
                QTest::keyClick(box, Qt::Key_Tab);
                QLabel* panel = main->pannello_label(kDropStatusPanel);
                // Said as the box is left; the simulators' markers are writes that end it.
                if (!wait_until([panel] { return !panel->text().isEmpty(); },
                                typed == QStringLiteral("70000") ? kWaitMs : 0)) {
                    new_writes();
                    continue;
                }
                ++refused;
                process_pending_events();
                const QString said = panel->text();
                const QString read = panel_eight_read(*main);
                const QString field = caption_seen(box);
                if (!field.isEmpty()) {
                    EXPECT_TRUE(said.startsWith(field))
                        << "panel 8 says \"" << said.toStdString() << "\"; the field is \""
                        << field.toStdString() << "\"";
                }
                EXPECT_TRUE(said.contains(box->property("Tag").toString())) << said.toStdString();
                EXPECT_TRUE(said.contains(typed)) << said.toStdString();
                EXPECT_EQ(read, said)
                    << "the status bar shows \"" << read.toStdString() << "\" of \"" << said.toStdString()
                    << "\" (panel 8 is " << panel->contentsRect().width() << " pixels wide)";
                // Many ticks later, with nothing written, it is still said.
                int ticks = 0;
                QObject context;
                if (QTimer* timer = window_timer(w))
                    QObject::connect(timer, &QTimer::timeout, &context, [&ticks] { ++ticks; });
                wait_until([&] { return ticks >= kTicksLeftStanding || panel->text() != said; },
                           kTicksLeftStanding * kQuickTickMs + kWaitMs);
                EXPECT_EQ(panel->text(), said) << "after " << ticks << " ticks of the window";
                EXPECT_EQ(panel_eight_read(*main), said);
                EXPECT_EQ(new_writes(), QStringList{});
                EXPECT_EQ(main->pannello(kDropStatusPanel), said)
                    << "the simulators' markers are writes of other registers: the word stays";
                std::cout << name.toStdString() << ": " << said.toStdString() << "\n";
                done = true;
            }
        });
        main->finestre().unload(name);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_GT(refused, 5) << "windows whose entry was refused";
}

// A one-byte write refused by the link once it is sent (the controller holds
// no data in the register whose other byte it keeps) names the field the
// user left by its caption, as every refusal does.
TEST_F(WindowSweep, AByteWriteRefusedAfterItWentOutNamesTheField)
{
    constexpr int kRegisterNoData = -32000;
    log_in_seed(QStringLiteral("climate_valves.txt"));
    QPointer<QWidget> w = open_writing_window(kValvoleWindow);
    ASSERT_FALSE(w.isNull());
    auto* box = w->findChild<QLineEdit*>(QStringLiteral("Valvola_misc_7"));
    ASSERT_NE(box, nullptr);
    const QString reg = box->property("Tag").toString();
    ASSERT_EQ(reg, QString::number(kValveTimeRegister));
    // Another program leaves the register without data behind the window's back.
    panel_write(kValveTimeRegister, kRegisterNoData);
    main->set_pannello(kDropStatusPanel, QString());
    retype(w, box, QStringLiteral("6"), true);
    ASSERT_TRUE(wait_until([this] { return !main->pannello(kDropStatusPanel).isEmpty(); }, kWaitMs))
        << "nothing said";
    const QString said = main->pannello(kDropStatusPanel);
    const QString field = caption_seen(box);
    ASSERT_FALSE(field.isEmpty());
    EXPECT_TRUE(said.startsWith(field + QStringLiteral(": ")))
        << "panel 8 says \"" << said.toStdString() << "\"; the field is \"" << field.toStdString() << "\"";
    EXPECT_TRUE(said.contains(reg)) << said.toStdString();
    EXPECT_EQ(new_writes(), QStringList{});
}

} // namespace

namespace {

// How the user closes the active child window.
enum class CloseRoute { CloseBox, CtrlF4, CtrlW };
struct Closing {
    const char* name;
    CloseRoute route;
};
void PrintTo(const Closing& c, std::ostream* out) { *out << c.name; }

// A child window of the program besides the swept ones, and the closing of
// the active one by a route.
class CloseSweep : public WindowSweep {
protected:
    using WindowSweep::WindowSweep;

    // Another child window of the program, with a box of its own, at the
    // area's bottom right: the active one, with the focus in its box.
    void activate_other_child()
    {
        if (!other) {
            other_box = new QLineEdit;
            other_box->setObjectName(QStringLiteral("other_box"));
            other = main->mdi_area()->addSubWindow(other_box);
            other->setWindowTitle(QStringLiteral("other"));
            other->show();
        }
        const QSize area = main->mdi_area()->viewport()->size();
        other->setGeometry(area.width() - 260, area.height() - 120, 250, 110);
        main->mdi_area()->setActiveSubWindow(other);
        other_box->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(wait_until([this] { return other_box->hasFocus(); }, kWaitMs));
    }
    // The frame closed by the route, as the user closes it.
    void close_by(QMdiSubWindow* frame, CloseRoute route)
    {
        QPointer<QMdiSubWindow> alive(frame);
        switch (route) {
        case CloseRoute::CloseBox:
            click_title_bar_close(frame);
            break;
        case CloseRoute::CtrlF4:
        case CloseRoute::CtrlW: {
            ASSERT_EQ(main->mdi_area()->activeSubWindow(), frame) << "the window is the active one";
            QWidget* now = QApplication::focusWidget();
            ASSERT_NE(now, nullptr);
            QTest::keyClick(now, route == CloseRoute::CtrlF4 ? Qt::Key_F4 : Qt::Key_W, Qt::ControlModifier);
            break;
        }
        }
        wait_until([&alive] { return alive.isNull(); }, kWaitMs);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QPointer<QMdiSubWindow> other;
    QPointer<QLineEdit> other_box;
};

class ClosedBy : public CloseSweep, public ::testing::WithParamInterface<Closing> {};

// Every window of the registry in a frame: closed by the route while it is
// the active child window, it goes, as by its close box (a window that
// refuses the close box's close, the connection window while its link is
// up, refuses the keys' as well).
TEST_P(ClosedBy, EveryWindowClosesByTheRouteAsByItsCloseBox)
{
    log_in_seed(QStringLiteral("climate_valves.txt"));
    int closed = 0;
    for (const QString& name : main->finestre().names()) {
        SCOPED_TRACE(name.toStdString());
        QPointer<QWidget> w = open(name);
        if (!w)
            continue;
        QPointer<QMdiSubWindow> frame = frame_of(w);
        if (!frame) {
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            continue;
        }
        process_pending_events();
        // The keyboard in the window, as after a click into it.
        if (QWidget* first = tab_chain(w).value(0))
            first->setFocus(Qt::MouseFocusReason);
        else
            w->setFocus(Qt::MouseFocusReason);
        close_by(frame, GetParam().route);
        if (frame) {
            // It stays: the close box keeps it too.
            click_close(frame);
            EXPECT_FALSE(frame.isNull()) << "the close box closes it, the route did not";
            main->finestre().unload(name);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            continue;
        }
        ++closed;
        EXPECT_TRUE(w.isNull()) << "the window went with its frame";
    }
    EXPECT_GT(closed, 10) << "the registry's framed windows";
}

class PasteThenClose : public CloseSweep, public ::testing::WithParamInterface<Peers> {
protected:
    PasteThenClose() : CloseSweep(modules_late(GetParam().module_late_ms))
    {
        // A write waits behind the reads of a slow controller's cycle, and
        // behind the markers of a line out of step.
        if (GetParam().zero_ids_late)
            settle_ms = 6 * kWaitMs;
        else if (GetParam().answer_ms > 0)
            settle_ms = 4 * kWaitMs;
    }
};

// Every writing window of the registry, against each kind of peer: text
// pasted with the middle button into its first box in sight while another
// child window is the active one, then the window closed without leaving the
// box, by its close box, and opened again and closed by Ctrl+F4 (against a
// slow peer one route a window, in turn): nothing reaches a simulator. The text goes in as typed (the box shows it), so the
// close alone keeps it from going out.
TEST_P(PasteThenClose, AMiddleButtonPasteLeftOpenIsNotWritten)
{
    ASSERT_TRUE(QGuiApplication::clipboard()->supportsSelection());
    const Peers& peers = GetParam();
    log_in_seed(QStringLiteral("climate_valves.txt"), controller_options(peers));
    ASSERT_TRUE(connesso_TCP) << "logged in";
    if (peers.small_window) {
        main->resize(760, 560);
        process_pending_events();
    }
    // Against a slow peer, where each window takes long, the windows take
    // the two routes in turn.
    const bool both_routes = peers.answer_ms == 0 && !peers.zero_ids_late && peers.module_late_ms == 0;
    int swept = 0;
    int turn = 0;
    for (const QString& name : main->finestre().names()) {
        std::vector<CloseRoute> routes{CloseRoute::CloseBox, CloseRoute::CtrlF4};
        if (!both_routes)
            routes = {routes.at(static_cast<size_t>(turn++ % 2))};
        for (const CloseRoute route : routes) {
            SCOPED_TRACE(name.toStdString() + (route == CloseRoute::CloseBox ? " close box" : " Ctrl+F4"));
            QPointer<QWidget> w = open_writing_window(name, QPoint(0, 0));
            if (!w)
                break;
            QLineEdit* box = nullptr;
            for (QLineEdit* b : writing_boxes(w))
                if (QApplication::widgetAt(b->mapToGlobal(b->rect().center())) == b) {
                    box = b;
                    break;
                }
            QPointer<QMdiSubWindow> frame = frame_of(w);
            // The controller's pace and habit touch the controller's windows
            // alone; the module windows are swept against late modules.
            const bool controller_peer = peers.answer_ms > 0 || peers.zero_ids_late;
            if (!box || !frame || (controller_peer && dynamic_cast<DataWindow*>(w.data()) == nullptr)) {
                main->finestre().unload(name);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                break;
            }
            SCOPED_TRACE(box->objectName().toStdString());
            ASSERT_NO_FATAL_FAILURE(activate_other_child());
            const QString before = box->text();
            QGuiApplication::clipboard()->setText(QStringLiteral("44"), QClipboard::Selection);
            ASSERT_TRUE(wait_until(
                [] { return QGuiApplication::clipboard()->text(QClipboard::Selection) == QStringLiteral("44"); },
                kWaitMs));
            QTest::mouseClick(box, Qt::MiddleButton, {}, box->rect().center());
            if (box->text() == before) {
                // The box takes no digit: nothing was typed.
                main->finestre().unload(name);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                break;
            }
            ++swept;
            ASSERT_TRUE(wait_until([box] { return box->hasFocus(); }, kWaitMs))
                << "the box is the one the user is in";
            ASSERT_NO_FATAL_FAILURE(close_by(frame, route));
            EXPECT_TRUE(frame.isNull()) << "closed";
            EXPECT_EQ(new_writes(), QStringList{}) << "pasted \"44\" into \"" << before.toStdString() << "\", closed";
            if (frame) {
                main->finestre().unload(name);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        }
    }
    EXPECT_GT(swept, both_routes ? 10 : 3) << "the registry's windows with a box in sight";
}

INSTANTIATE_TEST_SUITE_P(Peers, PasteThenClose, ::testing::ValuesIn(kSweepPeers),
                         [](const ::testing::TestParamInfo<Peers>& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(Routes, ClosedBy,
                         ::testing::Values(Closing{"CtrlF4", CloseRoute::CtrlF4},
                                           Closing{"CtrlW", CloseRoute::CtrlW}),
                         [](const ::testing::TestParamInfo<Closing>& p) { return std::string(p.param.name); });

} // namespace

namespace {

// Types the text over the box's whole text and leaves it by Tab; what panel
// 8 says then (empty when nothing was refused).
QString refused_word(Quarvel_mdi& main, QLineEdit* box, const QString& text)
{
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(wait_until([box] { return box->hasFocus(); }, kWaitMs));
    box->selectAll();
    const QString before = main.pannello(kDropStatusPanel);
    QTest::keyClicks(box, text);
    const bool typed = box->text() == text;
    QTest::keyClick(box, Qt::Key_Tab);
    QLabel* panel = main.pannello_label(kDropStatusPanel);
    if (!wait_until([panel, &before] { return panel->text() != before; }, typed ? kWaitMs : 0))
        return {};
    const QString now = panel->text();
    return now.startsWith(before) ? now.mid(before.size()).trimmed() : now;
}

// Every writing window of the registry in the smallest main window the
// program allows: an entry refused in one box, then a good value typed into
// another box of the window and left: that value is written, and the refusal
// still reads whole. A second box refused next: both refusals read whole,
// each on its line. The window closed, its refusals go.
TEST_F(WindowSweep, ARefusalStaysThroughAnotherFieldsWriteUntilItsWindowCloses)
{
    log_in_seed(QStringLiteral("climate_valves.txt"));
    main->resize(1, 1);
    process_pending_events();
    SCOPED_TRACE(QStringLiteral("main window %1x%2").arg(main->width()).arg(main->height()).toStdString());
    int swept = 0;
    for (const QString& name : main->finestre().names()) {
        SCOPED_TRACE(name.toStdString());
        QPointer<QWidget> w = open_writing_window(name);
        if (!w)
            continue;
        main->set_pannello(kDropStatusPanel, QString());
        QList<QLineEdit*> boxes = writing_boxes(w);
        QStringList said;
        QList<QLineEdit*> refused_boxes;
        QLineEdit* good = nullptr;
        for (QLineEdit* box : boxes.mid(0, 8)) {
            if (said.size() == 2 && good)
                break;
            if (said.size() < 2) {
                const QString word = refused_word(*main, box, QStringLiteral("70000"));
                if (!word.isEmpty()) {
                    said.append(word);
                    refused_boxes.append(box);
                    new_writes();
                    continue;
                }
                new_writes();
            }
            if (!good && !refused_boxes.isEmpty() && !refused_boxes.contains(box))
                good = box;
        }
        if (refused_boxes.isEmpty() || !good) {
            main->finestre().unload(name);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            continue;
        }
        ++swept;
        SCOPED_TRACE(refused_boxes.front()->objectName().toStdString() + " refused, " +
                     good->objectName().toStdString() + " written");
        // The refusals said, each whole, one a line.
        const QString both = said.join(QLatin1Char('\n'));
        EXPECT_EQ(main->pannello(kDropStatusPanel), both);
        EXPECT_EQ(panel_eight_read(*main), both) << "the status bar shows \""
                                                  << panel_eight_read(*main).toStdString() << "\"";
        // Another field written at once.
        const QString value = shown_number(good->text(), false) == 3.0 ? QStringLiteral("4") : QStringLiteral("3");
        retype(w, good, value, false);
        expect_one_write_to(good);
        EXPECT_EQ(main->pannello(kDropStatusPanel), both) << "after another field's write";
        EXPECT_EQ(panel_eight_read(*main), both);
        // Closed, the window takes its refusals with it.
        click_close(frame_of(w));
        EXPECT_TRUE(w.isNull());
        EXPECT_TRUE(wait_until([this] { return main->pannello(kDropStatusPanel).isEmpty(); }, kWaitMs))
            << "panel 8 says \"" << main->pannello(kDropStatusPanel).toStdString() << "\" after the close";
        EXPECT_EQ(new_writes(), QStringList{});
        if (w) {
            main->finestre().unload(name);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    EXPECT_GT(swept, 5) << "windows with a refused box and another box";
}

// Every box of every writing window of the registry, on every page, under a
// locale whose decimal separator is "." (C) and one whose separator is ","
// (Italian): a number typed over the box's selection with the decimal point
// the locale does not show (a comma under C, a point under Italian) and left
// by Tab. A box that takes decimals writes the number meant, once: read
// again from the device it shows 7.5 (or 8, where its register counts whole
// units). A box of whole numbers writes nothing, says why on the status bar
// naming its register, and shows the device's value again; the point never
// reaches its text. The registry's windows are shared out among a few runs.
struct PointSweep {
    const char* name;
    const char* locale;
    const char* typed;
    int share;
};
void PrintTo(const PointSweep& p, std::ostream* out) { *out << p.name; }
constexpr int kPointSweepShares = 3;

class DecimalPointSweep : public WindowSweep, public ::testing::WithParamInterface<PointSweep> {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLatin1String(GetParam().locale)));
        WindowSweep::SetUp();
    }
    void TearDown() override
    {
        WindowSweep::TearDown();
        QLocale::setDefault(saved_locale_);
    }

    // Clicks into the box, selects its whole text (shift+Home from its end),
    // types text and leaves by Tab; what the box held as it was left.
    static QString type_and_leave(QLineEdit* box, const QString& text)
    {
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_TRUE(wait_until([box] { return box->hasFocus(); }, kWaitMs));
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(box, text);
        const QString left = box->text();
        QTest::keyClick(box, Qt::Key_Tab);
        return left;
    }

private:
    QLocale saved_locale_;
};

TEST_P(DecimalPointSweep, EveryBoxWritesTheNumberMeantOrSaysItTakesWholeNumbers)
{
    const PointSweep& p = GetParam();
    const QString typed = QLatin1String(p.typed);
    log_in_seed(QStringLiteral("general_pid.txt"));
    const QStringList names = main->finestre().names();
    int decimal = 0;
    int whole = 0;
    const auto act = [&](QWidget*, QLineEdit* box) {
        if (hex_box(box))
            return;
        const QString tag = box->property("Tag").toString();
        const std::optional<double> before = shown_number(box->text(), false);
        main->set_pannello(kDropStatusPanel, QString());
        const QString left = type_and_leave(box, typed);
        // Said as the box is left (the simulators' markers are writes that end it).
        const QString word = main->pannello(kDropStatusPanel);
        const QStringList written = new_writes();
        if (written.isEmpty()) {
            ++whole;
            EXPECT_FALSE(left.contains(QLatin1Char(',')) || left.contains(QLatin1Char('.')))
                << "the box took the point: " << left.toStdString();
            EXPECT_TRUE(word.contains(QStringLiteral("whole numbers")) && word.contains(tag))
                << "nothing written for \"" << p.typed << "\" and panel 8 says \"" << word.toStdString() << "\"";
            // The device's value shows again (a module's may have moved on
            // meanwhile), not the digits the box was left with.
            const std::optional<double> kept = shown_number(left, false);
            EXPECT_TRUE(wait_until(
                [box, before, kept] {
                    return !box->hasFocus() && (shown_number(box->text(), false) != kept || before == kept);
                },
                kWaitMs))
                << "left with " << left.toStdString() << ", the box shows " << box->text().toStdString();
            return;
        }
        ++decimal;
        ASSERT_EQ(written.size(), 1) << written.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(written.front().contains(QStringLiteral(" addr=%1 ").arg(tag))) << written.front().toStdString();
        EXPECT_TRUE(wait_until(
            [box] {
                const std::optional<double> now = shown_number(box->text(), false);
                return !box->hasFocus() && (now == 7.5 || now == 8.0);
            },
            kWaitMs))
            << "typed " << p.typed << ", written " << written.front().toStdString()
            << ", the device's value shows " << box->text().toStdString();
    };
    sweep_fields(act, {}, [&](const QString& name) { return names.indexOf(name) % kPointSweepShares == p.share; });
    EXPECT_GT(decimal + whole, 0);
    std::cout << "under " << p.locale << ": " << decimal << " boxes take decimals, " << whole << " whole numbers\n";
}

INSTANTIATE_TEST_SUITE_P(Locales, DecimalPointSweep,
                         ::testing::Values(PointSweep{"CommaUnderC1", "C", "7,5", 0},
                                           PointSweep{"CommaUnderC2", "C", "7,5", 1},
                                           PointSweep{"CommaUnderC3", "C", "7,5", 2},
                                           PointSweep{"PointUnderItalian1", "it_IT", "7.5", 0},
                                           PointSweep{"PointUnderItalian2", "it_IT", "7.5", 1},
                                           PointSweep{"PointUnderItalian3", "it_IT", "7.5", 2}),
                         [](const ::testing::TestParamInfo<PointSweep>& p) { return std::string(p.param.name); });

} // namespace
