// Every data window of the main window's registry on a controller that
// answers every request 500 ms late, at the designed size and in a main
// window smaller than designed. A few boxes of the window are typed into and
// left one after another with the user's real keys (XTEST), each after the
// first left while the last block the window reads is being read again, so
// the block with the box's register was read before the write went out. Each
// register is written once (the simulator's write log), and two poll cycles
// after the cycle of its write every box shows the value the controller
// holds.

#include "tests/app/orderedlinkwindow.h"
#include "tests/app/typableboxes.h"
#include "tests/editors/xvfb_sim/titlebarclick.h"

#include "core/wait.h"
#include "datawindow/datawindow.h"
#include "link/permissions.h"
#include "link/pollcycle.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace {

constexpr int kAnswerMs = 500;
constexpr int kBoxesPerWindow = 3;
constexpr int kCloseMs = 5000;
constexpr int kCycleGlanceMs = 10;
// The cycle of the write, then two whole cycles: the box is looked at as the
// third begins.
constexpr int kCyclesAfterWrite = 3;
constexpr std::uint32_t kKeyEnd = 0xff57;
constexpr std::uint32_t kKeyBackSpace = 0xff08;
constexpr std::uint32_t kKeyTab = 0xff09;
// Enough to empty any number box with its unit.
constexpr int kErasures = 16;

struct WindowSize {
    const char* name;
    bool small;
};
void PrintTo(const WindowSize& size, std::ostream* out) { *out << size.name; }

const WindowSize kSizes[] = {{"DesignedSize", false}, {"SmallMainWindow", true}};


int read_address(const QString& line)
{
    static const QRegularExpression read(QStringLiteral("^READ fc=\\d+ addr=(\\d+) "));
    const QRegularExpressionMatch m = read.match(line);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// One box typed into: its register, the number typed, the poll cycle in
// which its write reached the controller and what the box showed once two
// more cycles had passed.
struct Typed {
    QPointer<QLineEdit> box;
    QString reg;
    int value = 0;
    int write_cycle = -1;
    std::optional<QString> shown_after;
};

class WrittenValueShows : public OrderedLinkWindow, public ::testing::WithParamInterface<WindowSize> {
protected:
    void SetUp() override
    {
        OrderedLinkWindow::SetUp();
        ASSERT_TRUE(x.attach(QString::fromLocal8Bit(qgetenv("DISPLAY")))) << "XTEST on the test's display";
        abilita_RW = true;
        start_on_slow_link(kAnswerMs, {QStringLiteral("--log-reads"), QStringLiteral("--log-answers"),
                                       QStringLiteral("--prompt-logins")},
                           QStringLiteral("climate_valves.txt"));
        if (GetParam().small)
            shrink_main_window();
        // Each poll cycle waits for at least two late answers (the runtime
        // block is always asked): a glance every few milliseconds sees each
        // one begin.
        QObject::connect(&cycle_watch, &QTimer::timeout, [this] { glance(); });
        cycle_watch.start(kCycleGlanceMs);
        // The addresses the poll reads with no data window open.
        const int from = cycles;
        ASSERT_TRUE(wait_until([&] { return cycles >= from + 3; }, kLateActMs));
        for (const QString& line : sim.lines())
            if (const int a = read_address(line); a >= 0)
                background.insert(a);
    }
    void TearDown() override
    {
        cycle_watch.stop();
        window->mdi_area()->closeAllSubWindows();
        OrderedLinkWindow::TearDown();
    }

    // Counts a cycle that has begun since the last glance, and notes what a
    // box shows once its write's cycle and two whole cycles after it have
    // passed.
    void glance()
    {
        const bool running = poll_cycle_running();
        cycles += running && !cycle_seen ? 1 : 0;
        cycle_seen = running;
        for (Typed& t : typed)
            if (t.write_cycle >= 0 && !t.shown_after && t.box && cycles >= t.write_cycle + kCyclesAfterWrite)
                t.shown_after = t.box->text();
    }

    // The addresses of the blocks the window asked for, in the order of the
    // reads of its opening, until it drew them.
    std::vector<int> blocks_read_for(DataWindow* w, qsizetype mark)
    {
        std::vector<int> out;
        if (!wait_until([w] { return w->Wait_msg()->isHidden() && w->last_view() == DataSource::Controller; },
                        kLateActMs))
            return out;
        const QStringList lines = sim.lines().mid(mark);
        for (const QString& line : lines)
            if (const int a = read_address(line); a >= 0 && !background.contains(a))
                out.push_back(a);
        return out;
    }
    // The box in sight on screen; where to click it, or nothing.
    static std::optional<QPoint> on_screen(QLineEdit* box)
    {
        for (QWidget* p = box->parentWidget(); p; p = p->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(p))
                area->ensureWidgetVisible(box);
        process_pending_events();
        const QPoint at = box->mapToGlobal(box->rect().center());
        if (QApplication::widgetAt(at) != box)
            return std::nullopt;
        return at;
    }
    // Runs act while the simulator holds a read of that address unanswered;
    // when none comes within a few cycles' time, then. Whether it waited for
    // that read.
    bool while_reading(int address, const std::function<void()>& act, int cycles_to_wait)
    {
        bool done = false;
        const auto look = [&] {
            if (done)
                return;
            const SimMoment m = sim_moment(sim);
            const QStringList lines = sim.lines();
            if (m.requests > m.answers && !lines.isEmpty() && read_address(lines.back()) == address) {
                done = true;
                act();
            }
        };
        QObject context;
        QObject::connect(&sim.process(), &QProcess::readyReadStandardOutput, &context, look);
        look();
        if (wait_until([&done] { return done; }, cycles_to_wait * few_ticks_ms(kAnswerMs)))
            return true;
        act();
        return false;
    }
    // Clicks into the box, empties it and types the value with real keys.
    void type_into(QLineEdit* box, const QPoint& at, int value)
    {
        x.focus(static_cast<std::uint32_t>(window->winId()));
        x.click(at);
        ASSERT_TRUE(wait_until([box] { return box->hasFocus(); }, kLateActMs)) << "the box never took the focus";
        x.key(kKeyEnd);
        for (int i = 0; i < kErasures; ++i)
            x.key(kKeyBackSpace);
        for (const QChar c : QString::number(value))
            x.key(c.unicode());
        ASSERT_TRUE(wait_until([box, value] { return box->text() == QString::number(value); }, kLateActMs))
            << "typed " << value << ", the box shows " << box->text().toStdString();
    }
    // The window's frame in the main window, also when the window sits in a
    // scroll area of it (a main window smaller than the window).
    static QMdiSubWindow* frame_of(QWidget* w)
    {
        for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
            if (auto* frame = qobject_cast<QMdiSubWindow*>(p))
                return frame;
        return nullptr;
    }
    // Closed by its title bar when it has one, else by the registry.
    void close_window(const QString& name, QWidget* w)
    {
        QPointer<QWidget> alive(w);
        if (QMdiSubWindow* frame = frame_of(w))
            click_title_bar_close(frame);
        if (alive && !wait_until([&alive] { return alive.isNull() || alive->isHidden(); }, kCloseMs))
            window->finestre().unload(name);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    int writes_to(const QString& reg)
    {
        const QString prefix = QStringLiteral("WRITE fc=6 addr=%1 ").arg(reg);
        return static_cast<int>(sim.lines_starting(prefix).size());
    }

    std::vector<Typed> typed;
    QTimer cycle_watch;
    bool cycle_seen = false;
    int cycles = 0;
    std::set<int> background;
};

TEST_P(WrittenValueShows, WithinTwoCyclesOfItsWriteInEveryDataWindow)
{
    int swept = 0;
    for (const QString& name : window->finestre().names()) {
        SCOPED_TRACE(name.toStdString());
        const qsizetype mark = sim.lines().size();
        QPointer<QWidget> opened = window->finestre().show(name);
        auto* w = dynamic_cast<DataWindow*>(opened.data());
        if (!w || !frame_of(w) || w->setup().target.link != WriteTarget::Link::Tcp) {
            if (opened)
                close_window(name, opened);
            continue;
        }
        const std::vector<int> blocks = blocks_read_for(w, mark);
        const QList<QLineEdit*> boxes = blocks.empty() ? QList<QLineEdit*>{} : typable_boxes(w, kBoxesPerWindow);
        if (boxes.isEmpty()) {
            close_window(name, w);
            continue;
        }
        ++swept;
        const int last_block = blocks.back();
        typed.clear();
        for (QLineEdit* box : boxes) {
            SCOPED_TRACE(box->objectName().toStdString());
            const std::optional<QPoint> at = on_screen(box);
            if (!at)
                continue;
            const int value = shown_number(box->text()) == 3.0 ? 4 : 3;
            ASSERT_NO_FATAL_FAILURE(type_into(box, *at, value));
            const bool first = typed.empty();
            typed.push_back({box, box->property("Tag").toString(), value, -1, std::nullopt});
            // Left while the window's last block is read: the block with the
            // box's register was read before this write goes out. The first
            // box's write asks for the block that the next box waits for.
            const bool in_read = while_reading(last_block, [this] { x.key(kKeyTab); }, first ? 1 : 4);
            EXPECT_TRUE(first || in_read) << "the window's block " << last_block
                                          << " was not read again after the write before";
            ASSERT_TRUE(sim.wait_line(QStringLiteral("WRITE fc=6 addr=%1 ").arg(typed.back().reg), kLateActMs))
                << "the value typed never reached the controller";
            // The write may have gone out as a cycle began, between two
            // glances: that cycle is its cycle.
            glance();
            typed.back().write_cycle = cycles;
        }
        ASSERT_TRUE(wait_until(
            [this] { return std::all_of(typed.begin(), typed.end(), [](const Typed& t) { return t.shown_after; }); },
            12 * few_ticks_ms(kAnswerMs)));
        for (const Typed& t : typed) {
            ASSERT_FALSE(t.box.isNull());
            SCOPED_TRACE(t.box->objectName().toStdString());
            EXPECT_EQ(writes_to(t.reg), 1) << "register " << t.reg.toStdString();
            // The first box opens the series: it is left whenever the test
            // gets to it, so its write is not placed after its block's read.
            if (&t == &typed.front())
                continue;
            const std::optional<double> shows = shown_number(*t.shown_after);
            EXPECT_TRUE(shows && std::abs(*shows - t.value) <= 0.5)
                << "the controller holds " << t.value << " in register " << t.reg.toStdString()
                << "; two cycles after the write the box shows " << t.shown_after->toStdString();
        }
        typed.clear();
        close_window(name, w);
    }
    EXPECT_GT(swept, 2) << "the registry's data windows";
}

INSTANTIATE_TEST_SUITE_P(SlowController, WrittenValueShows, ::testing::ValuesIn(kSizes),
                         [](const ::testing::TestParamInfo<WindowSize>& size) { return std::string(size.param.name); });

} // namespace
