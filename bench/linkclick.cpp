// Clicks during the poll's reply waits: the time from a real click (XTEST on
// the display) to the menu it opens, and from a click on the connection
// window's Close button to the link closed, with the controller simulator
// answering after 0 ms, 500 ms, 2 s and never (it answers the log-in, then
// nothing). Every click goes out just after a request has reached the
// simulator, so it meets a reply wait. The reference is the same click with
// no link: the menu opened, and the Close button's release handled. Also
// counted from the simulator's own log: requests that reached it between the
// click on Close and the close of its connection (the link closes before the
// next request would go out when that is 0).
//
//   bench_linkclick [--runs 10]
//
// Needs an X server with XTEST (DISPLAY); scripts/bench-smoke.sh runs it
// under xvfb-run. A case it cannot measure on this machine (no log-in within
// its wait) is reported as not measured, and the others still run.

#include "bench/benchsupport.h"

#include "core/programsettings.h"
#include "core/wait.h"
#include "link/connection.h"
#include "link/richieste.h"
#include "link/tcplink.h"
#include "linkui/linkwindows.h"
#include "mainwin/quarvel_mdi.h"
#include "tests/support/xserver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <optional>

namespace {

constexpr std::uint32_t kKeyEscape = 0xff1b;
// Long enough for a program that holds the user's input for whole poll
// ticks on a silent controller to act in the end.
constexpr int kActMs = 120000;
constexpr int kAskEveryMs = 50;

struct Peer {
    const char* name;
    int answer_ms;
    bool mute;
};

const Peer kPeers[] = {
    {"answers at once", 0, false},
    {"answers after 500 ms", 500, false},
    {"answers after 2 s", 2000, false},
    {"never answers", 0, true},
};

// The simulator as a child process, its event lines counted.
class Sim {
public:
    bool start(const Peer& peer)
    {
        QStringList options{QStringLiteral("--seed"), QStringLiteral(CONTROLLER_SIM_SEEDS "/general_pid.txt"),
                            QStringLiteral("--log-reads"), QStringLiteral("--log-answers"),
                            QStringLiteral("--prompt-logins"), QStringLiteral("--delay-ms"),
                            QString::number(peer.answer_ms)};
        if (peer.mute)
            options << QStringLiteral("--mute-after-login");
        port_ = start_peer(process_, QStringLiteral(CONTROLLER_SIM), options, QStringLiteral("PORT "));
        return !port_.isEmpty();
    }
    void stop()
    {
        process_.kill();
        process_.waitForFinished(10000);
    }
    QString port() const { return port_; }
    QProcess& process() { return process_; }
    void read()
    {
        while (process_.canReadLine()) {
            const QString line = QString::fromUtf8(process_.readLine()).trimmed();
            if (line.startsWith(QLatin1String("READ ")) || line.startsWith(QLatin1String("WRITE ")))
                ++requests;
            else if (line.startsWith(QLatin1String("ANSWER ")) && line != QLatin1String("ANSWER fc=17"))
                ++answers;
            else if (line == QLatin1String("CLOSED"))
                requests_at_close = requests;
        }
    }
    int requests = 0;
    int answers = 0;
    int requests_at_close = -1;
    int requests_at_act = -1;

private:
    QProcess process_;
    QString port_;
};

// The time from the click to the first event the predicate accepts, seen
// through an event filter on the application.
class Stopwatch : public QObject {
public:
    explicit Stopwatch(std::function<bool(QObject*, QEvent*)> stop) : stop_(std::move(stop))
    {
        qApp->installEventFilter(this);
    }
    ~Stopwatch() override { qApp->removeEventFilter(this); }
    void start() { clock_.start(); }
    void mark()
    {
        if (ms < 0 && clock_.isValid())
            ms = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
    }
    double ms = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (stop_(watched, event))
            mark();
        return false;
    }

private:
    std::function<bool(QObject*, QEvent*)> stop_;
    QElapsedTimer clock_;
};

class Bench {
public:
    explicit Bench(XServer& x) : x_(x)
    {
        window_.show();
        window_.Timer_intro_Timer();
        wait_until([this] { return window_.isVisible(); }, 5000);
        // Something for every tick to ask, as the monitoring windows keep asking.
        QObject::connect(&asker_, &QTimer::timeout, [] { richieste_query[0][1] = 1; });
        asker_.start(kAskEveryMs);
    }

    bool log_in(Sim& sim)
    {
        connetti_TCP(sim.port(), QStringLiteral("127.0.0.1"));
        return wait_until([] { return connesso_TCP; }, 15000);
    }

    // Runs act once a new request has reached the simulator (at once
    // without one).
    void during_reply_wait(Sim* sim, const std::function<void()>& act)
    {
        if (!sim) {
            act();
            return;
        }
        bool done = false;
        sim->read();
        int last = sim->requests;
        QObject context;
        const auto look = [&] {
            sim->read();
            if (!done && sim->requests > last && sim->requests > sim->answers) {
                done = true;
                sim->requests_at_act = sim->requests;
                act();
            }
            last = sim->requests;
        };
        QObject::connect(&sim->process(), &QProcess::readyReadStandardOutput, &context, look);
        wait_until([&done] { return done; }, 30000);
    }

    // Milliseconds from a click on the boiler menu to its popup shown.
    double menu_click(Sim* sim)
    {
        QMenuBar* bar = window_.menuBar();
        const QPoint at = bar->mapToGlobal(bar->actionGeometry(window_.menu(QStringLiteral("MNU_Caldaia"))).center());
        Stopwatch watch([](QObject* o, QEvent* e) { return e->type() == QEvent::Show && qobject_cast<QMenu*>(o); });
        during_reply_wait(sim, [&] {
            watch.start();
            x_.click(at);
        });
        wait_until([&watch] { return watch.ms >= 0; }, kActMs);
        x_.key(kKeyEscape);
        wait_until([] { return !QApplication::activePopupWidget(); }, kActMs);
        // A second Escape takes the menu bar out of its keyboard mode, so the
        // next click on the entry opens its menu again.
        x_.key(kKeyEscape);
        process_pending_events();
        return watch.ms;
    }

    // Milliseconds from a click on the connection window's button to the
    // link closed (with no link: to the button's release handled).
    double close_click(Sim* sim)
    {
        QWidget* connect_window = window_.apri_finestra(kConnectWindow);
        auto* button = connect_window ? connect_window->findChild<QPushButton*>(QStringLiteral("Command1")) : nullptr;
        if (!button)
            return -1;
        process_pending_events();
        const QPoint at = button->mapToGlobal(button->rect().center());
        QObject* const target = button;
        Stopwatch watch([target, sim](QObject* o, QEvent* e) {
            return !sim && o == target && e->type() == QEvent::MouseButtonRelease;
        });
        QObject context;
        if (sim)
            QObject::connect(&window_.Winsock1(), &QAbstractSocket::stateChanged, &context,
                             [&watch](QAbstractSocket::SocketState s) {
                                 if (s == QAbstractSocket::UnconnectedState)
                                     watch.mark();
                             });
        during_reply_wait(sim, [&] {
            watch.start();
            x_.click(at);
        });
        wait_until([&watch] { return watch.ms >= 0; }, kActMs);
        if (!sim) {
            // The click opened a connection attempt to nowhere: let it end.
            wait_until([] { return !connesso_TCP && !connessione_aperta; }, kActMs);
        }
        window_.finestre().unload(kConnectWindow);
        process_pending_events();
        return watch.ms;
    }

    void close_link()
    {
        if (connesso_TCP)
            closed_connection();
    }

private:
    XServer& x_;
    Quarvel_mdi window_;
    QTimer asker_;
};

void report_case(const QString& what, const std::vector<double>& samples, const Figures& reference)
{
    for (const double s : samples)
        if (s < 0) {
            std::printf("%s: an act never took effect\n", qPrintable(what));
            return;
        }
    const Figures f = figures_of(samples);
    report(what + QStringLiteral(" median"), f.median, reference.median, QStringLiteral("ms"));
    report(what + QStringLiteral(" p99"), f.p99, reference.p99, QStringLiteral("ms"));
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_linkclick: needs an X server (DISPLAY)\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    const int runs = std::max(1, int_option(QApplication::arguments(), QStringLiteral("--runs"), 10));
    QTemporaryDir data;
    program_settings.app_path = data.path() + QLatin1Char('/');
    XServer x;
    if (!x.attach(QString::fromLocal8Bit(qgetenv("DISPLAY")))) {
        std::fprintf(stderr, "bench_linkclick: no XTEST on the display\n");
        return 2;
    }
    Bench bench(x);
    std::printf("clicks during reply waits: %d of each, platform %s\n", runs,
                qPrintable(QGuiApplication::platformName()));

    // The first of each builds what later clicks find made (the menu, the window).
    bench.menu_click(nullptr);
    bench.close_click(nullptr);
    std::vector<double> menu_reference;
    std::vector<double> close_reference;
    for (int i = 0; i < runs; ++i) {
        menu_reference.push_back(bench.menu_click(nullptr));
        close_reference.push_back(bench.close_click(nullptr));
    }
    const Figures menu_ref = figures_of(menu_reference);
    const Figures close_ref = figures_of(close_reference);

    for (const Peer& peer : kPeers) {
        Sim sim;
        if (!sim.start(peer)) {
            std::fprintf(stderr, "bench_linkclick: the controller simulator did not start\n");
            return 2;
        }
        std::vector<double> menu;
        std::vector<double> close;
        int late_requests = 0;
        bool logged_in = true;
        for (int i = 0; i < runs && logged_in; ++i) {
            logged_in = connesso_TCP || bench.log_in(sim);
            if (!logged_in)
                break;
            menu.push_back(bench.menu_click(&sim));
            sim.requests_at_close = -1;
            close.push_back(bench.close_click(&sim));
            wait_until(
                [&sim] {
                    sim.read();
                    return sim.requests_at_close >= 0;
                },
                kActMs);
            if (sim.requests_at_close > sim.requests_at_act)
                late_requests += sim.requests_at_close - sim.requests_at_act;
        }
        bench.close_link();
        if (!logged_in) {
            // A machine too slow for this controller's case measures nothing
            // here; the other cases still run.
            std::printf("controller %s: not measured (no log-in)\n", peer.name);
            sim.stop();
            continue;
        }
        const QString name = QString::fromLatin1(peer.name);
        report_case(QStringLiteral("menu click, controller %1").arg(name), menu, menu_ref);
        report_case(QStringLiteral("Close click, controller %1").arg(name), close, close_ref);
        // Meaningful where a reply wait lasts longer than the click takes to
        // arrive: with answers at once the cycle moves on meanwhile.
        std::printf("Close click, controller %s: %d request(s) reached it after the click\n", peer.name,
                    late_requests);
        sim.stop();
    }
    return 0;
}
