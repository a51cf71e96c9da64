// The module windows after an interruption: their module silent for a while
// and then late, and the USB adapter pulled out and put back (or the link
// closed and opened again). Each window reads its module again by itself,
// without being opened again, or says on its foot line why it cannot; and no
// read, tick, close or reopen writes anything to a module.

#include "tests/devices/pty/modulesptyfixture.h"

#include "datawindow/heatingcurve.h"
#include "datawindow/optionlist.h"
#include "link/connection.h"
#include "link/rs485ident.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <vector>

namespace {

// Timer3 at the program's own pace: the line's time-out and the marker's
// wait are those a user has.
constexpr int kProgramTimer3Ms = 200;
// The module's interruption: silent this long, then its first answer this late.
constexpr int kSilentMs = 4000;
constexpr int kLateAnswerMs = 2000;
// What a loaded machine may add to a wait on top of what the program takes.
constexpr int kSlackMs = 5000;

const QByteArray kCompactSeed = "device 1 type=4 fw=1.4 rev=1.3 maker=1 boiler=1 recipes=5 options=0x40 ml\n";

// The number a field shows: a box's leading number (hexadecimal for a box
// that shows hex, with or without "0x"), a list's chosen entry.
std::optional<int> shown_value(QWidget* window, const QString& field, bool hex)
{
    if (auto* list = window->findChild<QComboBox*>(field))
        return list->currentIndex() >= 0 ? std::optional<int>(list->currentIndex()) : std::nullopt;
    auto* box = window->findChild<QLineEdit*>(field);
    if (!box)
        return std::nullopt;
    static const QRegularExpression dec(QStringLiteral("^\\s*(-?\\d+)"));
    static const QRegularExpression hexa(QStringLiteral("^\\s*(?:0x)?([0-9A-F]+)\\b"));
    const QRegularExpressionMatch m = (hex ? hexa : dec).match(box->text());
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const int v = m.captured(1).toInt(&ok, hex ? 16 : 10);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// A field and the value of the module's register (or of its byte) it shows.
struct Shown {
    QString field;
    int value;
    bool hex = false;
};

// The fields that do not show what the module holds, with what they show.
QString mismatches(QWidget* window, const std::vector<Shown>& shows)
{
    QString out;
    for (const Shown& s : shows) {
        const std::optional<int> v = shown_value(window, s.field, s.hex);
        if (v != s.value)
            out += QStringLiteral(" %1=%2 (module %3)")
                       .arg(s.field, v ? QString::number(*v) : QStringLiteral("none"))
                       .arg(s.value);
    }
    return out;
}

// The boxes that show a value.
std::set<QString> filled_boxes(QWidget* window)
{
    std::set<QString> names;
    for (QLineEdit* box : window->findChildren<QLineEdit*>())
        if (!box->text().isEmpty())
            names.insert(box->objectName());
    return names;
}

// What the window's foot line says; empty for a window without one.
QString foot_line(QWidget* window)
{
    const auto* foot = window->findChild<QLabel*>(QStringLiteral("Foot_line"));
    return foot ? foot->text() : QString();
}

// One module of the line and its window: the registers it is made to hold
// (seed statements, set at the module as its panel would) and the fields of
// its window that show them.
struct LineModule {
    const char* name;
    int slave;
    int type;
    const char* flags;
    const QString& window;
    std::vector<QByteArray> holds;
    std::vector<Shown> shows;
};

QByteArray device_line(const LineModule& m, int late_ms)
{
    QByteArray line =
        "device " + QByteArray::number(m.slave) + " type=" + QByteArray::number(m.type) + ' ' + m.flags;
    if (late_ms > 0)
        line += " late=" + QByteArray::number(late_ms);
    return line + '\n';
}

std::vector<Shown> numbered(const QString& array, int first_index, std::initializer_list<int> values,
                            bool hex = false)
{
    std::vector<Shown> out;
    int i = first_index;
    for (int v : values)
        out.push_back({QStringLiteral("%1_%2").arg(array).arg(i++), v, hex});
    return out;
}

std::vector<Shown> joined(std::initializer_list<std::vector<Shown>> parts)
{
    std::vector<Shown> out;
    for (const std::vector<Shown>& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// One module of every kind a module window serves, each holding values
// other than its simulator's defaults once told to. Every block its window
// reads is among them: the holding registers that the climate and
// environment windows read only on demand, and a block read on every tick.
std::vector<LineModule> line_modules()
{
    return {
        {"Lambda-M3",
         3,
         7,
         "lambda",
         kLambdaWindow,
         {"hr 3 5 205", "hr 3 8 208 209 210 211 212 213 214 215 216", "ir 3 0 0x511 0x512 0x513 0x514 0x515"},
         joined({numbered(QStringLiteral("Lambda_4x"), 5, {205}),
                 numbered(QStringLiteral("Lambda_4x"), 8, {208, 209}),
                 {{QStringLiteral("Triac_out_0"), 210}},
                 numbered(QStringLiteral("DAC_out"), 0, {211, 212}),
                 numbered(QStringLiteral("Deb"), 0, {213, 214, 215, 216}),
                 numbered(QStringLiteral("IN_Hex"), 0, {0x511, 0x512, 0x513, 0x514, 0x515}, true)})},
        {"IO-M3",
         5,
         6,
         "io",
         kIoWindow,
         {"hr 5 0 41 2501 4001", "ir 5 0 0x124 0x457 0x111 0x112 0x113 0x114 0x115 0x7FF"},
         joined({{{QStringLiteral("Triac_out_0"), 41}},
                 numbered(QStringLiteral("DAC_out"), 0, {2501, 4001}),
                 numbered(QStringLiteral("RT_Hex"), 0, {0x124, 0x457}, true),
                 numbered(QStringLiteral("IN_Hex"), 0, {0x111, 0x112, 0x113, 0x114, 0x115}, true),
                 {{QStringLiteral("TK_Hex_0"), 0x7FF, true}}})},
        {"Zenta M4",
         7,
         11,
         "dip=3 zenta",
         kMBZentaWindow,
         {"hr 7 0 6 0x0302 26 81 16 1 -4 51 11 0x0D06 0x0204 21 61 13 3 -2 41 9 0x0905", "ir 7 0 0x22B"},
         joined({{{QStringLiteral("Outside_temp"), 6},
                  {QStringLiteral("sel_VM0_modo"), 2},
                  {QStringLiteral("sel_P12_modo"), 3},
                  {QStringLiteral("sel_VM1_modo"), 4},
                  {QStringLiteral("sel_P34_modo"), 2}},
                 numbered(QStringLiteral("Valvola_misc"), 0, {26, 81, 16, 1, -4, 51, 11, 6, 13}),
                 numbered(QStringLiteral("Valvola_misc2"), 0, {21, 61, 13, 3, -2, 41, 9, 5, 9}),
                 {{QStringLiteral("RT_Hex_0"), 0x22B, true}}})},
        {"Environment sensor",
         9,
         13,
         "io",
         kEnvWindow,
         {"hr 9 0 0x41 10 1 4 -1 6 1 2 3 11 21 31 101 4001", "ir 9 16 613"},
         joined({{{QStringLiteral("Reg4x_data_0"), 0x41, true}},
                 numbered(QStringLiteral("Reg4x_data"), 1, {10, 1, 4, -1, 6, 1, 2, 3, 11, 21, 31, 101, 4001}),
                 {{QStringLiteral("IN_Hex_16"), 613}}})},
    };
}

class ModuleReadingPty : public ModulesPty {
protected:
    void SetUp() override
    {
        ModulesPty::SetUp();
        timer3_.setInterval(kProgramTimer3Ms);
    }
    // A statement applied at the module; every request the simulator took
    // before it is kept in log_.
    void at_module(const QByteArray& statement)
    {
        const QList<QByteArray> lines = peer_.lines_until_change(statement);
        ASSERT_TRUE(!lines.isEmpty() && lines.back() == "SET " + statement) << statement.toStdString();
        log_ += lines;
    }
    // What reached the modules that writes: nothing but what the user
    // wrote may (and here he writes nothing). slave: a device of the line.
    QList<QByteArray> writes(int slave)
    {
        at_module("hr " + QByteArray::number(slave) + " 200 0");
        QList<QByteArray> found;
        for (const QByteArray& line : log_)
            if (line.startsWith("WRITE") || line.contains(" fc=5 ") || line.contains(" fc=6 "))
                found.append(line);
        return found;
    }
    // The functions among 1 to 4 and 17 that no request to the slave the
    // simulator took so far used, each after a blank.
    QByteArray unread_functions(int slave) const
    {
        QByteArray out;
        const QByteArray asked = "REQ id=" + QByteArray::number(slave) + " fc=";
        for (const int fc : {1, 2, 3, 4, 17}) {
            const QByteArray request = asked + QByteArray::number(fc);
            const bool used = std::any_of(log_.cbegin(), log_.cend(), [&request](const QByteArray& line) {
                return line == request || line.startsWith(request + ' ');
            });
            if (!used)
                out += ' ' + QByteArray::number(fc);
        }
        return out;
    }
    void show_main_window(const QSize& size)
    {
        mdi_->show();
        ASSERT_TRUE(wait_until([this] { return mdi_->isVisible(); }, kWaitMs));
        if (size.isValid())
            mdi_->resize(size);
    }
    // Starts the line, scans it and opens the window of every module; a
    // window that did not open is missing from the list.
    std::vector<QWidget*> open_windows(const std::vector<LineModule>& modules, const QByteArray& seed,
                                       const QSize& main)
    {
        start_simulator(seed);
        show_main_window(main);
        scan_into_tree();
        std::vector<QWidget*> windows;
        for (const LineModule& m : modules)
            if (QWidget* w = open_from_tree(m.slave, m.window))
                windows.push_back(w);
        return windows;
    }
    // Presses the connection window's open/close button for the slave.
    void press_open(int slave)
    {
        connect_->findChild<QLineEdit*>(QStringLiteral("RS485_ID"))->setText(QString::number(slave));
        connect_->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    }
    // Waits until the window's fields show what the module holds; the
    // fields that do not, otherwise.
    static QString shows_within(QWidget* w, const std::vector<Shown>& shows, int wait_ms)
    {
        wait_until([&] { return mismatches(w, shows).isEmpty(); }, wait_ms);
        return mismatches(w, shows);
    }

    QList<QByteArray> log_;
};

// ---- a module silent, then late -------------------------------------------

struct SweepPace {
    const char* name;
    int late_ms; // every answer of every module this late, within the line's time-out
    QSize main;  // the main window's size; invalid: as designed
    // From its silence on, the module sends nothing for the functions its
    // window did not read (identifications included), as a module that
    // ignores what it lacks.
    bool ignores_what_it_lacks = false;
};
void PrintTo(const SweepPace& p, std::ostream* out)
{
    *out << p.name;
}

class ModuleSilentThenLate : public ModuleReadingPty, public ::testing::WithParamInterface<SweepPace> {};

// Every module window open and filled, on its own timer; then, window by
// window, its module silent for 4 s and its first answer after that 2 s late,
// the module holding other values meanwhile. Within the window's read period
// and the marker's wait after that answer, every field holds the module's
// values again (those the test set), every box that showed a value shows one
// again, and nothing was written to any module.
TEST_P(ModuleSilentThenLate, EveryModuleWindowHoldsItsModulesValuesAgain)
{
    const std::vector<LineModule> modules = line_modules();
    std::set<RS485DeviceWindow> kinds;
    QByteArray seed;
    for (const LineModule& m : modules) {
        kinds.insert(device_window_of(m.type));
        seed += device_line(m, GetParam().late_ms);
    }
    ASSERT_EQ(kinds,
              (std::set<RS485DeviceWindow>{RS485DeviceWindow::MB_IO, RS485DeviceWindow::MB_Lambda,
                                           RS485DeviceWindow::MB_Zenta, RS485DeviceWindow::MB_ENV_Sensor}))
        << "a module window the sweep does not reach";
    const std::vector<QWidget*> windows = open_windows(modules, seed, GetParam().main);
    ASSERT_EQ(windows.size(), modules.size()) << "a module window did not open";
    const auto filled = [&] {
        for (size_t i = 0; i < modules.size(); ++i)
            for (const Shown& s : modules[i].shows)
                if (!shown_value(windows[i], s.field, s.hex))
                    return false;
        return true;
    };
    ASSERT_TRUE(wait_until(filled, 6 * kWaitMs)) << "the windows never filled";

    for (size_t i = 0; i < modules.size(); ++i) {
        const LineModule& m = modules[i];
        QWidget* w = windows[i];
        SCOPED_TRACE(m.name);
        const std::set<QString> before = filled_boxes(w);
        const QByteArray id = QByteArray::number(m.slave);
        int wait_ms = kSilentMs + kLateAnswerMs + kModuleTickMs + RS485_marker_wait_ms + kSlackMs;
        if (GetParam().ignores_what_it_lacks) {
            at_module("ignore " + id);
            at_module("ignore " + id + unread_functions(m.slave));
            // Its marker goes unanswered before the read that brings it back.
            wait_ms += RS485_marker_wait_ms;
        }
        at_module("mute " + id + ' ' + QByteArray::number(kSilentMs));
        at_module("late " + id + ' ' + QByteArray::number(kLateAnswerMs));
        for (const QByteArray& statement : m.holds)
            at_module(statement);
        QElapsedTimer since_silence;
        since_silence.start();
        EXPECT_EQ(shows_within(w, m.shows, wait_ms), QString())
            << "fields that do not hold the module's values " << wait_ms << " ms after its silence began";
        RecordProperty("refilled_ms_id" + std::to_string(m.slave), static_cast<int>(since_silence.elapsed()));
        std::set<QString> empty;
        for (const QString& name : before)
            if (w->findChild<QLineEdit*>(name)->text().isEmpty())
                empty.insert(name);
        EXPECT_TRUE(empty.empty()) << "boxes left empty, the first " << empty.begin()->toStdString();
        EXPECT_EQ(foot_line(w), QString()) << "the window still says it does not read its module";
    }
    for (QWidget* w : windows)
        w->close();
    EXPECT_EQ(writes(modules.front().slave), QList<QByteArray>{});
}

INSTANTIATE_TEST_SUITE_P(Paces, ModuleSilentThenLate,
                         ::testing::Values(SweepPace{"AtOnce", 0, {}},
                                           SweepPace{"LateWithinTheTimeOut", 120, {}},
                                           SweepPace{"SmallMainWindow", 0, {800, 600}},
                                           SweepPace{"IgnoresWhatItLacks", 0, {}, true}),
                         [](const ::testing::TestParamInfo<SweepPace>& p) {
                             return std::string(p.param.name);
                         });

// ---- a module answering after the line's time-out ------------------------

// Every module window open and filled; then every module answers 900 ms
// late, past the line's time-out: each window says its module answers after
// the time-out, not that it is not on the line. Then the modules answer at
// once again, all but their input registers for a while, which the foot
// line then names: until each window holds its module's values again,
// every box that showed a value and is empty says why, at every look, or
// the foot line names its block; and then the foot lines say nothing.
TEST_F(ModuleReadingPty, ALateModuleIsSaidLateAndItsEmptiedBoxesSayWhyUntilTheyRefill)
{
    const std::vector<LineModule> modules = line_modules();
    QByteArray seed;
    for (const LineModule& m : modules)
        seed += device_line(m, 0);
    const std::vector<QWidget*> windows = open_windows(modules, seed, {});
    ASSERT_EQ(windows.size(), modules.size()) << "a module window did not open";
    for (const LineModule& m : modules)
        for (const QByteArray& statement : m.holds)
            at_module(statement);
    for (size_t i = 0; i < modules.size(); ++i)
        ASSERT_EQ(shows_within(windows[i], modules[i].shows, 6 * kWaitMs), QString()) << modules[i].name;
    std::vector<std::set<QString>> shown;
    for (QWidget* w : windows)
        shown.push_back(filled_boxes(w));

    for (const LineModule& m : modules)
        at_module("late " + QByteArray::number(m.slave) + " 900 100000");
    const int late_wait_ms = 4 * kModuleTickMs + kSlackMs;
    for (size_t i = 0; i < modules.size(); ++i) {
        const QString late = QStringLiteral("ID %1 answers after the time-out: its answers are not taken")
                                 .arg(modules[i].slave);
        QWidget* w = windows[i];
        EXPECT_TRUE(wait_until([w, &late] { return foot_line(w) == late; }, late_wait_ms))
            << modules[i].name << " says " << foot_line(w).toStdString();
    }

    QStringList mute;
    const auto look = [&] {
        bool refilled = true;
        for (size_t i = 0; i < modules.size(); ++i) {
            const bool named = foot_line(windows[i]).contains(QLatin1String("function 4"));
            for (const QString& name : shown[i]) {
                const auto* box = windows[i]->findChild<QLineEdit*>(name);
                if (box->isVisible() && box->text().isEmpty() && box->placeholderText().isEmpty() && !named &&
                    mute.size() < 20)
                    mute << QStringLiteral("%1 %2").arg(QLatin1String(modules[i].name), name);
            }
            refilled = refilled && mismatches(windows[i], modules[i].shows).isEmpty();
        }
        return refilled;
    };
    for (const LineModule& m : modules) {
        at_module("ignore " + QByteArray::number(m.slave) + " 4");
        at_module("late " + QByteArray::number(m.slave) + " 0 0");
    }
    const auto answering = [&] {
        look();
        for (size_t i = 0; i < modules.size(); ++i)
            if (!foot_line(windows[i]).startsWith(
                    QStringLiteral("ID %1 does not answer function 4: input registers ").arg(modules[i].slave)))
                return false;
        return true;
    };
    const int refill_wait_ms = 3 * kModuleTickMs + RS485_marker_wait_ms + 7500 + kSlackMs;
    EXPECT_TRUE(wait_until(answering, refill_wait_ms))
        << "the windows do not name the block their modules leave empty: " << foot_line(windows.front()).toStdString();
    QElapsedTimer two_ticks;
    two_ticks.start();
    wait_until([&] { return look() && two_ticks.elapsed() > 2 * kModuleTickMs; }, 2 * kModuleTickMs);
    for (const LineModule& m : modules)
        at_module("ignore " + QByteArray::number(m.slave));
    EXPECT_TRUE(wait_until(look, refill_wait_ms)) << "the windows did not refill";
    EXPECT_TRUE(mute.isEmpty()) << "empty boxes without a word: " << mute.join(QStringLiteral(", ")).toStdString();
    for (size_t i = 0; i < modules.size(); ++i)
        EXPECT_TRUE(wait_until([w = windows[i]] { return foot_line(w).isEmpty(); }, 2 * kModuleTickMs))
            << modules[i].name << " says " << foot_line(windows[i]).toStdString();
    for (QWidget* w : windows)
        w->close();
    EXPECT_EQ(writes(modules.front().slave), QList<QByteArray>{});
}

// The climate window's valve form after its module was silent 4 s: the
// boxes and lists of both valves and the heating curves are drawn again from
// what the module holds now.
TEST_F(ModuleReadingPty, ClimateValveFormHoldsTheModulesValuesAfterItWasSilent)
{
    const LineModule zenta = line_modules()[2];
    start_simulator(device_line(zenta, 0));
    show_main_window({});
    scan_into_tree();
    auto* w = dynamic_cast<MB_Zenta*>(open_from_tree(zenta.slave, kMBZentaWindow));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(wait_until([w] { return !w->valve_box(0, 0)->text().isEmpty(); }, 3 * kWaitMs));

    at_module("mute 7 " + QByteArray::number(kSilentMs));
    for (const QByteArray& statement : zenta.holds)
        at_module(statement);
    const int wait_ms = kSilentMs + kModuleTickMs + RS485_marker_wait_ms + kSlackMs;
    EXPECT_EQ(shows_within(w, zenta.shows, wait_ms), QString());
    // The day and night curves of the first valve (THM 26, THX 81, KP1 16,
    // KG 1, KN -4) at 0 degrees outside: 20 + 20 * 1.6 + 1 and + (-4).
    ASSERT_EQ(w->chart(0)->day_series()->count(), 12);
    EXPECT_DOUBLE_EQ(w->chart(0)->day_series()->at(5).y(), 53.0);
    EXPECT_DOUBLE_EQ(w->chart(0)->night_series()->at(5).y(), 48.0);
    w->close();
    EXPECT_EQ(writes(zenta.slave), QList<QByteArray>{});
}

// ---- the port gone and back ------------------------------------------------

struct PortBack {
    const char* name;
    bool connected; // the controller connected before the port goes
    bool pulled;    // the adapter pulled out and put back; else the link closed
    bool io_back;   // the input/output module is on the line again
};
void PrintTo(const PortBack& p, std::ostream* out)
{
    *out << p.name;
}

class ModuleWindowsAfterThePort : public ModuleReadingPty, public ::testing::WithParamInterface<PortBack> {};

// A line of the compact controller (ID 1) with a climate and an input/output
// module, scanned; the two module windows opened from the device tree and
// filled; the controller connected or not. Then the port goes (the adapter
// pulled out; or the link closed) and comes back with "Open connection" for
// the controller: each window reads its module again without being opened
// again, or, for a module no longer on the line, says so on its foot line.
// The device tree still lists both modules, and nothing was written to them.
TEST_P(ModuleWindowsAfterThePort, EachWindowReadsItsModuleAgainOrSaysItIsNotOnTheLine)
{
    const PortBack how = GetParam();
    const std::vector<LineModule> all = line_modules();
    const LineModule& io = all[1];
    const LineModule& zenta = all[2];
    start_simulator(kCompactSeed + device_line(io, 0) + device_line(zenta, 0));
    show_main_window({});
    scan_into_tree();
    auto* io_window = open_from_tree(io.slave, kIoWindow);
    auto* zenta_window = open_from_tree(zenta.slave, kMBZentaWindow);
    ASSERT_NE(io_window, nullptr);
    ASSERT_NE(zenta_window, nullptr);
    const auto has = [](QWidget* w, const char* field) {
        return [w, field] { return shown_value(w, QLatin1String(field), false).has_value(); };
    };
    ASSERT_TRUE(wait_until(has(io_window, "Triac_out_0"), 3 * kWaitMs));
    ASSERT_TRUE(wait_until(has(zenta_window, "Valvola_misc_0"), 3 * kWaitMs));

    if (how.connected) {
        // The port the scan left open closes at the first press; the
        // second connects the controller, and the windows read on.
        press_open(1);
        ASSERT_FALSE(RS485_port_open());
        press_open(1);
        ASSERT_TRUE(connesso_RS485);
        ASSERT_TRUE(wait_until(has(io_window, "Triac_out_0"), 3 * kWaitMs)) << foot_line(io_window).toStdString();
        ASSERT_TRUE(wait_until(has(zenta_window, "Valvola_misc_0"), 3 * kWaitMs))
            << foot_line(zenta_window).toStdString();
    }
    if (how.pulled) {
        ptys_.pull_out();
        ASSERT_TRUE(wait_until([] { return !RS485_port_open(); }, kWaitMs));
        log_ += peer_.read_lines();
        peer_.stop();
        for (QWidget* w : {io_window, zenta_window})
            EXPECT_TRUE(
                wait_until([w] { return foot_line(w).contains(QLatin1String("closed")); }, 2 * kModuleTickMs))
                << w->objectName().toStdString() << " says " << foot_line(w).toStdString();
        ASSERT_TRUE(ptys_.start());
        start_simulator(kCompactSeed + (how.io_back ? device_line(io, 0) : QByteArray()) +
                        device_line(zenta, 0));
    } else {
        press_open(1);
        ASSERT_FALSE(RS485_port_open()) << "the link was not closed";
    }
    for (const LineModule* m : {&io, &zenta})
        if (m != &io || how.io_back)
            for (const QByteArray& statement : m->holds)
                at_module(statement);

    press_open(1);
    ASSERT_TRUE(connesso_RS485) << "the controller did not connect";
    const int wait_ms = 2 * kModuleTickMs + RS485_marker_wait_ms + kSlackMs;
    EXPECT_EQ(shows_within(zenta_window, zenta.shows, wait_ms), QString()) << "climate window";
    if (how.io_back) {
        EXPECT_EQ(shows_within(io_window, io.shows, wait_ms), QString()) << "input/output window";
    } else {
        EXPECT_TRUE(wait_until(
            [io_window] { return foot_line(io_window).contains(QLatin1String("ID 5 is not on the line")); },
            wait_ms))
            << "the input/output window says " << foot_line(io_window).toStdString();
    }
    EXPECT_EQ(foot_line(zenta_window), QString());
    auto* tree = connect_->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
    for (const int slave : {1, 5, 7})
        EXPECT_EQ(tree->findItems(QStringLiteral("ID %1: ").arg(slave), Qt::MatchStartsWith).size(), 1)
            << "ID " << slave << " is no longer listed";
    io_window->close();
    zenta_window->close();
    EXPECT_EQ(writes(zenta.slave), QList<QByteArray>{});
}

INSTANTIATE_TEST_SUITE_P(Routes, ModuleWindowsAfterThePort,
                         ::testing::Values(PortBack{"AdapterPutBack", false, true, true},
                                           PortBack{"AdapterPutBackWhileConnected", true, true, true},
                                           PortBack{"LinkClosedAndOpened", true, false, true},
                                           PortBack{"InputOutputModuleGone", false, true, false}),
                         [](const ::testing::TestParamInfo<PortBack>& p) {
                             return std::string(p.param.name);
                         });

} // namespace
