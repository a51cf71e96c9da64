// The input/output and environment-sensor windows end to end: a socat pty
// pair, "COM 1" at one end and the RTU device simulator at the other; the
// scan finds the modules, a double-click in the connection window's device
// tree opens each module's window through the main window's wiring, the
// window's ticks fill its fields and an edit reaches the simulator.

#include "devices/envwindow.h"
#include "devices/iowindow.h"
#include "devices/lambdawindow.h"
#include "devices/moduleview.h"
#include "devices/zentawindow.h"
#include "linkui/connectrs485window.h"
#include "mainwin/quarvel_mdi.h"
#include "tests/datawindow/fieldinput.h"
#include "tests/devices/pty/modulesptyfixture.h"
#include "tests/devices/pty/rtusimpeer.h"
#include "tests/link/rtutestsupport.h"
#include "tests/support/ptypair.h"

#include "core/vocabulary.h"
#include "core/wait.h"
#include "datawindow/lamp.h"
#include "link/rs485dialog.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTreeWidget>

#include <functional>
#include <limits>
#include <memory>
#include <ostream>

namespace {

class IoModulesPty : public ModulesPty {};

TEST_F(IoModulesPty, ScannedModulesOpenFromTheTreeShowTheirValuesAndTakeEdits)
{
    start_simulator("device 5 type=6 fw=1.2 rev=1.0 io\n"
                    "device 7 type=1 io\n"
                    "device 9 type=13 io\n");
    scan_RS485(connect_.get(), QStringLiteral("1"), kSettings, kLastScannedId);
    const QString trace = connect_->findChild<QPlainTextEdit*>(QStringLiteral("LogTxTr_Hex"))->toPlainText();
    EXPECT_TRUE(trace.contains(QStringLiteral("5: Stelmar IO-M3 Fw:1.2"))) << trace.toStdString();
    EXPECT_TRUE(trace.contains(QStringLiteral("7: Stelmar IO-M1")));
    EXPECT_TRUE(trace.contains(QStringLiteral("9: Stelmar Environment Sensor")));
    connect_->tree_add_header();

    // The IO-M3.
    auto* io = dynamic_cast<MB_IO*>(open_from_tree(5, kIoWindow));
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(io->windowTitle(), "ID: 5 Stelmar IO-M3");
    two_ticks(io);
    EXPECT_EQ(io->box(QStringLiteral("TK_Hex"), 0)->text(), "FFFF");
    EXPECT_EQ(io->box(QStringLiteral("TK_Temp"), 0)->text(), QString::fromUtf8("350 \xC2\xB0" "C"));
    EXPECT_EQ(io->output(1)->box()->text(), "2500");
    EXPECT_EQ(io->lamp(QStringLiteral("Coils"), 1)->colour(), kModuleLampOn);
    EXPECT_EQ(io->lamp(QStringLiteral("Inp"), 9)->colour(), kModuleLampOn);
    retype(io->output(1)->box(), QStringLiteral("1234"));
    leave_field(io->output(1)->box());
    EXPECT_TRUE(logged("WRITE id=5 reg=1 value=1234"));
    io->coil_clicked(1); // on: switched off
    EXPECT_TRUE(logged("WRITE id=5 coil=1 value=OFF"));

    // The IO-M1 in the same window.
    ASSERT_EQ(open_from_tree(7, kIoWindow), io) << "one window, switched to the other slave";
    EXPECT_EQ(io->windowTitle(), "ID: 7 Stelmar IO-M1");
    ASSERT_TRUE(wait_until(line_idle, kWaitMs));
    two_ticks(io);
    EXPECT_EQ(io->box(QStringLiteral("RT_Temp"), 0)->text(), QString::fromUtf8("21.5 \xC2\xB0" "C"));
    EXPECT_EQ(io->box(QStringLiteral("ADC_mV"), 1)->text(), "1.5");
    EXPECT_EQ(io->lamp(QStringLiteral("Inp"), 7)->colour(), kModuleLampOn);
    EXPECT_EQ(io->lamp(QStringLiteral("Inp"), 8)->colour(), kModuleLampOff);
    io->test_clicked();
    EXPECT_TRUE(logged("WRITE id=7 reg=0 value=30"));
    EXPECT_TRUE(logged("WRITE id=7 reg=2 value=5000"));

    // The environment sensor.
    auto* env = dynamic_cast<MB_ENV_Sensor*>(open_from_tree(9, kEnvWindow));
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->windowTitle(), "ID: 9 Stelmar Environment Sensor");
    ASSERT_TRUE(wait_until(line_idle, kWaitMs));
    two_ticks(env);
    EXPECT_EQ(env->holding(0)->box()->text(), "40") << "the bus setting 0x40 (9600-8-E-1), in hex";
    EXPECT_EQ(env->box(QStringLiteral("IN_Hex"), 13)->text(), QString::fromUtf8("21.5 \xC2\xB0" "C"));
    EXPECT_EQ(env->box(QStringLiteral("IN_Hex"), 16)->text(), "612 ppm");
    EXPECT_EQ(env->lamp(2)->colour(), kModuleLampOn);
    retype(env->holding(5)->box(), QStringLiteral("-12"));
    leave_field(env->holding(5)->box());
    EXPECT_TRUE(logged("WRITE id=9 reg=5 value=-12"));
    EXPECT_TRUE(logged("REQ id=9 fc=3 addr=0 value=14"));
}

// The USB adapter pulled out while the four module windows read, and put
// back: the port's end drops what waited for it, so once each module is
// opened again from the tree its window polls again and shows what the
// module holds now. Meanwhile every window shows it is not reading, and a
// coil pressed while the adapter was gone is said not sent and never goes out.
TEST_F(IoModulesPty, AdapterPulledOutDuringAReadCycleAndPutBackPollsAgain)
{
    const QByteArray seed = "device 3 type=7 lambda\n"
                            "device 5 type=6 io\n"
                            "device 7 type=11 dip=3 zenta\n"
                            "device 9 type=13 io\n";
    start_simulator(seed);
    scan_into_tree();
    // Each window and a box of it that shows an input register.
    struct Opened {
        int slave;
        const QString& name;
        const char* array;
        int index;
        QWidget* window = nullptr;
    };
    std::vector<Opened> windows{{3, kLambdaWindow, "IN_Hex", 0},
                                {5, kIoWindow, "TK_Hex", 0},
                                {7, kMBZentaWindow, "RT_Hex", 0},
                                {9, kEnvWindow, "IN_Hex", 16}};
    const auto asked = [&](int slave) { return peer_.seen_starting("REQ id=" + QByteArray::number(slave) + ' '); };
    const auto shown = [](const Opened& o) {
        QLineEdit* box = o.window->findChild<QLineEdit*>(QStringLiteral("%1_%2").arg(QLatin1String(o.array)).arg(o.index));
        return box ? box->text() : QStringLiteral("(no box)");
    };
    for (Opened& o : windows) {
        o.window = open_from_tree(o.slave, o.name);
        ASSERT_NE(o.window, nullptr) << o.name.toStdString();
        tick(o.window);
        ASSERT_TRUE(wait_until(line_idle, 3 * kWaitMs)) << o.name.toStdString();
        tick(o.window);
        ASSERT_FALSE(shown(o).isEmpty()) << o.name.toStdString();
    }

    // A read cycle of every window under way, and the adapter pulled out.
    for (Opened& o : windows)
        tick(o.window);
    ASSERT_GT(RS485_query_pendenti, 0);
    ptys_.pull_out();
    ASSERT_TRUE(wait_until([] { return !RS485_port_open(); }, kWaitMs));
    peer_.stop();
    // A coil pressed in each window that has coils while the adapter is
    // gone: the user is told it was not sent, and on which port.
    for (const Opened& o : windows) {
        auto* coil = o.window->findChild<QPushButton*>(QStringLiteral("EN_coils_0"));
        if (!coil)
            continue;
        coil->click();
        const QString said = mdi_->pannello(8);
        EXPECT_TRUE(said.startsWith(QLatin1String("Coil ")) &&
                    said.contains(QStringLiteral(" of ID %1 ").arg(o.slave)) && said.contains(ptys_.master_end()))
            << o.name.toStdString() << ": panel 8 says " << said.toStdString();
    }
    // Every window asked and has no answer coming: none shows a value of
    // before as if it were read now.
    for (Opened& o : windows)
        tick(o.window);
    for (const Opened& o : windows)
        EXPECT_EQ(shown(o), QString()) << o.name.toStdString() << " still shows a value read before the loss";
    auto* zenta = dynamic_cast<MB_Zenta*>(windows[2].window);
    EXPECT_FALSE(zenta->frame(QStringLiteral("Frame"))->isEnabled());
    EXPECT_TRUE(zenta->findChild<QWidget*>(QStringLiteral("Wait_msg"))->isVisibleTo(zenta));

    // Put back, the modules holding other values now; each opened again.
    ASSERT_TRUE(ptys_.start());
    start_simulator(seed + "ir 3 0 0x22B\n"
                           "ir 5 7 0x22B\n"
                           "ir 7 0 0x22B\n"
                           "ir 9 16 555\n");
    for (Opened& o : windows) {
        ASSERT_EQ(open_from_tree(o.slave, o.name), o.window) << o.name.toStdString();
        ASSERT_TRUE(RS485_port_open());
        tick(o.window);
        EXPECT_TRUE(asked(o.slave)) << o.name.toStdString() << ": nothing reached the module";
        EXPECT_TRUE(wait_until(line_idle, 3 * kWaitMs)) << o.name.toStdString();
        tick(o.window);
    }
    for (const Opened& o : windows) {
        EXPECT_TRUE(shown(o).contains(QLatin1String(o.slave == 9 ? "555" : "22B")))
            << o.name.toStdString() << " shows " << shown(o).toStdString();
    }
    peer_.seen += peer_.lines_until_change("hr 5 0 40");
    for (const QByteArray& line : peer_.seen)
        EXPECT_FALSE(line.contains("fc=5") || line.contains("coil=")) << line.toStdString();
}

// A value typed into a box of each module window and left, on modules that
// answer at once and on modules that answer late, within the line's
// time-out. The module takes another value than the one sent (as one that
// bounds it would): two ticks after the write the box shows what the module
// holds, not what was typed.
struct ModulePace {
    const char* name;
    int late_ms;
};
void PrintTo(const ModulePace& pace, std::ostream* out) { *out << pace.name; }

class WrittenModuleValue : public IoModulesPty, public ::testing::WithParamInterface<ModulePace> {};

TEST_P(WrittenModuleValue, ShowsWhatTheModuleHoldsTwoTicksAfterTheWrite)
{
    const QByteArray late = " late=" + QByteArray::number(GetParam().late_ms) + '\n';
    start_simulator("device 3 type=7 lambda" + late + "device 5 type=6 io" + late + "device 7 type=11 dip=3 zenta" +
                    late + "device 9 type=13 io" + late);
    // The windows open in the main window on screen, as the user has them.
    mdi_->show();
    ASSERT_TRUE(wait_until([this] { return mdi_->isVisible(); }, kWaitMs));
    scan_into_tree();
    struct Box {
        int slave;
        const QString& window;
        std::function<QLineEdit*(QWidget*)> box;
    };
    const std::vector<Box> boxes{
        {3, kLambdaWindow, [](QWidget* w) { return dynamic_cast<MB_Lambda*>(w)->output_box(1); }},
        {5, kIoWindow, [](QWidget* w) { return dynamic_cast<MB_IO*>(w)->output(1)->box(); }},
        {7, kMBZentaWindow, [](QWidget* w) { return dynamic_cast<MB_Zenta*>(w)->valve_box(0, 0); }},
        {9, kEnvWindow, [](QWidget* w) { return dynamic_cast<MB_ENV_Sensor*>(w)->holding(5)->box(); }},
    };
    const auto served_tick = [](QWidget* w) {
        tick(w);
        return wait_until(line_idle, 3 * kWaitMs);
    };
    const auto number = [](const QString& text) {
        static const QRegularExpression leading(QStringLiteral("^\\s*(-?\\d+)"));
        const QRegularExpressionMatch m = leading.match(text);
        return m.hasMatch() ? m.captured(1).toInt() : std::numeric_limits<int>::min();
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.window.toStdString());
        QWidget* w = open_from_tree(b.slave, b.window);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(wait_until(line_idle, 3 * kWaitMs));
        ASSERT_TRUE(served_tick(w));
        ASSERT_TRUE(served_tick(w));
        QLineEdit* box = b.box(w);
        ASSERT_NE(box, nullptr);
        const int typed = number(box->text()) == 17 ? 18 : 17;
        // Into the box, typed, and on with Tab, as the user does.
        w->activateWindow();
        box->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(wait_until([box] { return box->hasFocus(); }, kWaitMs));
        retype(box, QString::number(typed));
        box->nextInFocusChain()->setFocus(Qt::TabFocusReason);
        const QByteArray write = peer_.first_line_starting("REQ id=" + QByteArray::number(b.slave) + " fc=6 ");
        static const QRegularExpression written(QStringLiteral("^REQ id=\\d+ fc=6 addr=(\\d+) value=(\\d+)$"));
        const QRegularExpressionMatch m = written.match(QString::fromLatin1(write));
        ASSERT_TRUE(m.hasMatch()) << "no write reached the module: " << write.toStdString();
        ASSERT_EQ(m.captured(2).toInt(), typed);
        const int held = typed + 3;
        ASSERT_TRUE(peer_.change(QStringLiteral("hr %1 %2 %3").arg(b.slave).arg(m.captured(1)).arg(held).toLatin1()));
        ASSERT_TRUE(wait_until(line_idle, 3 * kWaitMs));
        ASSERT_TRUE(served_tick(w));
        ASSERT_TRUE(served_tick(w));
        EXPECT_EQ(number(box->text()), held) << "the module holds " << held << " in register "
                                             << m.captured(1).toStdString() << ", the box shows "
                                             << box->text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Paces, WrittenModuleValue,
                         ::testing::Values(ModulePace{"AtOnce", 0}, ModulePace{"Late", 120}),
                         [](const ::testing::TestParamInfo<ModulePace>& p) { return std::string(p.param.name); });

// The same boxes on modules that answer past the line's time-out: just
// past it, and long after (several time-outs, past any wait for a late
// answer). No answer is in time, so no box shows a value: each is empty and
// marked as not answered, and a value typed and left reaches the module as
// typed, into the box's register, or is refused and said.
class LateModuleWindows : public IoModulesPty, public ::testing::WithParamInterface<ModulePace> {};

TEST_P(LateModuleWindows, ShowNoValueAndWriteOnlyWhatWasTyped)
{
    const QByteArray late = " late=" + QByteArray::number(GetParam().late_ms) + '\n';
    start_simulator("device 3 type=7 lambda\ndevice 5 type=6 io\ndevice 7 type=11 dip=3 zenta\n"
                    "device 9 type=13 io\n");
    mdi_->show();
    ASSERT_TRUE(wait_until([this] { return mdi_->isVisible(); }, kWaitMs));
    scan_into_tree();
    struct Box {
        int slave;
        const QString& window;
        std::function<QLineEdit*(QWidget*)> box;
    };
    const std::vector<Box> boxes{
        {3, kLambdaWindow, [](QWidget* w) { return dynamic_cast<MB_Lambda*>(w)->output_box(1); }},
        {5, kIoWindow, [](QWidget* w) { return dynamic_cast<MB_IO*>(w)->output(1)->box(); }},
        {7, kMBZentaWindow, [](QWidget* w) { return dynamic_cast<MB_Zenta*>(w)->valve_box(0, 0); }},
        {9, kEnvWindow, [](QWidget* w) { return dynamic_cast<MB_ENV_Sensor*>(w)->holding(5)->box(); }},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.window.toStdString());
        // The module turns late once the scan has found it.
        ASSERT_TRUE(peer_.change(QStringLiteral("device %1 type=%2 %3 %4")
                                     .arg(b.slave)
                                     .arg(b.slave == 3 ? 7 : b.slave == 5 ? 6 : b.slave == 7 ? 11 : 13)
                                     .arg(b.slave == 3 ? "lambda" : b.slave == 7 ? "dip=3 zenta" : "io")
                                     .arg(QString::fromLatin1(late.trimmed()))
                                     .toLatin1()));
        QWidget* w = open_from_tree(b.slave, b.window);
        ASSERT_NE(w, nullptr);
        for (int t = 0; t < 3; ++t) {
            tick(w);
            ASSERT_TRUE(wait_until(line_idle, 3 * kWaitMs));
        }
        tick(w);
        for (QLineEdit* shown : w->findChildren<QLineEdit*>()) {
            EXPECT_EQ(shown->text(), QString()) << shown->objectName().toStdString() << " shows a value";
            EXPECT_EQ(shown->placeholderText(), "not answered") << shown->objectName().toStdString();
        }
        QLineEdit* box = b.box(w);
        ASSERT_NE(box, nullptr);
        // A window that takes no edit before its module has answered (the
        // climate module's) leaves nothing to type into.
        const bool typed = box->isEnabled();
        if (typed) {
            w->activateWindow();
            box->setFocus(Qt::MouseFocusReason);
            ASSERT_TRUE(wait_until([box] { return box->hasFocus(); }, kWaitMs));
            retype(box, QStringLiteral("17"));
            box->nextInFocusChain()->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(wait_until(line_idle, 3 * kWaitMs));
            tick(w);
            ASSERT_TRUE(wait_until(line_idle, 3 * kWaitMs));
        }
        const QByteArray tag = box->property("Tag").toString().toLatin1();
        const QList<QByteArray> lines = peer_.lines_until_change("hr 3 100 0");
        int written = 0;
        for (const QByteArray& line : lines) {
            if (!line.startsWith("REQ id=" + QByteArray::number(b.slave) + " fc=6 ") &&
                !line.startsWith("REQ id=" + QByteArray::number(b.slave) + " fc=5 "))
                continue;
            ++written;
            EXPECT_EQ(line, "REQ id=" + QByteArray::number(b.slave) + " fc=6 addr=" + tag + " value=17");
        }
        if (typed && written == 0) {
            EXPECT_FALSE(mdi_->pannello(8).isEmpty()) << "nothing written and nothing said";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paces, LateModuleWindows,
                         ::testing::Values(ModulePace{"PastItsTimeOut", 400}, ModulePace{"LongAfter", 2000}),
                         [](const ::testing::TestParamInfo<ModulePace>& p) { return std::string(p.param.name); });

} // namespace
