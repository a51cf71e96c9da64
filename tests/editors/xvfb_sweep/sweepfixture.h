#pragma once
// The program's main window on a real X server, with its registry, against
// the controller simulator (TCP) and the RS485 module simulator (a socat pty
// pair), for the tests that walk the registry's windows as a user drives
// them: the line of modules is the test's own; what a window wrote is read
// from the simulators' logs, behind a marker on each link.

#include "tests/devices/pty/rtusimpeer.h"
#include "tests/editors/xvfb_sim/editsession.h"
#include "tests/link/simlinkfixture.h"
#include "tests/support/ptypair.h"

#include "core/wait.h"
#include "datawindow/datawindow.h"
#include "datawindow/writepath.h"
#include "devices/modulewindow.h"
#include "devices/zentawindow.h"
#include "link/datamap_arrays.h"
#include "link/rs485ident.h"
#include "link/rtumaster.h"
#include "link/tcplink.h"
#include "mainwin/quarvel_mdi.h"

#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

constexpr int kWaitMs = 10000;
constexpr int kQuickTickMs = 250;

class SweepFixture : public SimulatorPollFixture {
public:
    // A module on the RS485 line: its slave address and its board type.
    struct Module {
        int slave;
        int type;
    };

    // The modules the simulator plays (its device lines) and what the
    // program knows of them; the main window's size, and its place when the
    // test needs one.
    SweepFixture(QByteArray modules, std::vector<Module> line, QSize size, std::optional<QPoint> at = std::nullopt)
        : modules_(std::move(modules)), line_(std::move(line)), size_(size), at_(at)
    {
    }

    void SetUp() override
    {
        SimulatorPollFixture::SetUp();
        prepare_edit_session(asked);
        // The program's main window: its registry, its wiring and its timers.
        main = std::make_unique<Quarvel_mdi>();
        // The main window's wiring asks its own password box: answered here.
        prepare_edit_session(asked);
        main->Timer_intro().stop();
        main->Timer_orologio().stop();
        // The splash's end, without what it opens.
        main->findChild<QWidget*>(QStringLiteral("Logo_intro"))->hide();
        main->setEnabled(true);
        ASSERT_TRUE(ptys.start()) << "socat pty pair";
        ASSERT_TRUE(rtu.start(ptys, modules_, kSettings));
        ASSERT_NO_FATAL_FAILURE(take_line());
        for (const Module& m : line_)
            schede_RS485[static_cast<size_t>(m.slave)].tipo_scheda = static_cast<qint16>(m.type);
        MB_Zenta_slave_id = 2;
        MB_Lambda_slave_id = 3;
        MB_IO_slave_id = 5;
        MB_ENV_Sensor_slave_id = 9;
        if (at_)
            main->setGeometry(QRect(*at_, size_));
        else
            main->resize(size_);
        main->show();
        // No window manager: the window asks for the focus itself.
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }
    void TearDown() override
    {
        if (main)
            main->mdi_area()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
        serial.close();
        attach_MSComm1(nullptr);
        rtu.stop();
        reset_rtu_master_state();
        reset_rs485_ident_state();
        security_password_hooks = {};
        SimulatorPollFixture::TearDown();
    }

    // The RS485 line is the pty's (a connection window may have closed it).
    void take_line()
    {
        attach_MSComm1(&serial);
        if (!serial.is_open()) {
            EXPECT_TRUE(serial.open(QStringLiteral("1"), kSettings).ok());
        }
    }
    // Everything written so far has reached the simulators: a marker behind
    // it on each link, which serves its queue in order.
    void settle()
    {
        take_line();
        if (connesso_TCP) {
            // A new marker: the ones of earlier calls are in the log already.
            const qsizetype marked_before = sim.lines().count(kControllerMarker);
            queue_write({}, 5, 99, 1);
            EXPECT_TRUE(
                wait_until([&] { return sim.lines().count(kControllerMarker) > marked_before; }, settle_ms))
                << "the controller marker";
        }
        RS485_put_queue_query(kMarkerSlave, 6, 999, 1);
        bool marked = false;
        wait_until(
            [&] {
                for (const QByteArray& line : rtu.read_lines()) {
                    const QString text = QString::fromLatin1(line);
                    marked = marked || text == kMarker;
                    if (!marked && written_to_module(text))
                        module_log.append(text);
                }
                return marked;
            },
            kWaitMs);
        EXPECT_TRUE(marked) << "the RS485 marker";
    }
    static bool written_to_module(const QString& line)
    {
        static const QRegularExpression write(QStringLiteral("^REQ id=\\d+ fc=(5|6|15|16) "));
        return write.match(line).hasMatch();
    }
    // The writes both simulators logged since the last call.
    QStringList new_writes()
    {
        settle();
        QStringList all = connesso_TCP ? sim.writes() : QStringList{};
        all.removeAll(kControllerMarker);
        QStringList out = all.mid(controller_seen);
        controller_seen = static_cast<int>(all.size());
        out += module_log;
        module_log.clear();
        return out;
    }

    // The window's own display timer.
    static QTimer* window_timer(QWidget* w)
    {
        if (auto* d = dynamic_cast<DataWindow*>(w))
            return d->display_timer();
        if (auto* m = dynamic_cast<ModuleWindow*>(w))
            return m->Timer1();
        if (auto* z = dynamic_cast<MB_Zenta*>(w))
            return z->Timer1();
        return w->findChild<QTimer*>();
    }
    // Two ticks of the window's timer pass.
    static void two_ticks(QWidget* w)
    {
        QTimer* timer = window_timer(w);
        if (!timer || !timer->isActive())
            return;
        int ticks = 0;
        QObject context;
        QObject::connect(timer, &QTimer::timeout, &context, [&ticks] { ++ticks; });
        EXPECT_TRUE(wait_until([&ticks] { return ticks >= 2; }, 2 * timer->interval() + kWaitMs))
            << w->objectName().toStdString();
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
    // Opens the registered window in its frame.
    QWidget* open(const QString& name)
    {
        QWidget* w = main->finestre().show(name);
        if (!w)
            return nullptr;
        if (QMdiSubWindow* frame = frame_of(w)) {
            main->mdi_area()->setActiveSubWindow(frame);
            EXPECT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        }
        return w;
    }

    // Opens the registered window for a sweep of its fields (its frame moved
    // to the given place of the area first, when one is given), ready for
    // input and with what its opening wrote behind us; nothing (the window
    // closed) for a window outside the frame or whose link is down.
    QPointer<QWidget> open_writing_window(const QString& name, std::optional<QPoint> frame_at = std::nullopt)
    {
        QPointer<QWidget> w = open(name);
        if (!w)
            return w;
        QMdiSubWindow* frame = frame_of(w);
        const auto* data = dynamic_cast<const DataWindow*>(w.data());
        if (!frame || (data && !write_link_up(data->setup().target))) {
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return nullptr;
        }
        if (frame_at)
            frame->move(*frame_at);
        take_line();
        // Every box waits two ticks: they come faster here, so the sweep of
        // every field stays short; each is still the window's own tick.
        if (QTimer* timer = window_timer(w))
            timer->setInterval(qMin(timer->interval(), kQuickTickMs));
        // A module window takes input once its module answered.
        wait_until(
            [&w] {
                const QList<QGroupBox*> frames = w->findChildren<QGroupBox*>();
                return std::all_of(frames.begin(), frames.end(), [](const QGroupBox* g) { return g->isEnabled(); });
            },
            kWaitMs);
        two_ticks(w);
        new_writes();
        return w;
    }

    std::unique_ptr<Quarvel_mdi> main;
    PtyPair ptys;
    RtuSimPeer rtu;
    QSerialLine serial{SerialPortNaming{ptys.path(), QStringLiteral("ttyS")}};
    QStringList module_log;
    int controller_seen = 0;
    int asked = 0;
    // How long the markers may take: longer on a link with late replies.
    int settle_ms = kWaitMs;

private:
    // The line's settings; a slave that is not on the line: its request only
    // marks the log; the controller's marker, a coil no window writes.
    static inline const QString kSettings = QStringLiteral("19200,E,8,1");
    static constexpr int kMarkerSlave = 77;
    static inline const QString kMarker = QStringLiteral("REQ id=77 fc=6 addr=999 value=1");
    static inline const QString kControllerMarker = QStringLiteral("WRITE fc=5 addr=99 value=1");

    QByteArray modules_;
    std::vector<Module> line_;
    QSize size_;
    std::optional<QPoint> at_;
};
