// Start-up: from starting the program to its main window shown and idle,
// against a bare QMainWindow program of the same Qt, in alternating runs.
//
// "Shown and idle" is seen from outside, so the program needs no option of
// its own: the X server reports its main window mapped, and then either it
// answers two _NET_WM_PING messages (its event loop has handled the window's
// first events, painted it and come back for more) or, where pings go
// unanswered, its CPU time from /proc stops growing for 100 ms; the time is
// that of its last CPU use. Each run of the program starts in a
// fresh data folder, so it creates its database as a first start does.
//
//   bench_startup [--runs 20]

#include "bench/benchsupport.h"
#include "bench/programrun.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include <poll.h>
#include <unistd.h>

namespace {

constexpr int kRunTimeoutMs = 10000;
constexpr int kPings = 2;
// How long the window may leave a ping unanswered before the CPU time decides
// (Qt under Xvfb without a window manager does not answer them).
constexpr int kPingWaitMs = 0;
constexpr double kQuietMs = 100;

class XServer {
public:
    XServer() : c_(xcb_connect(nullptr, &screen_number_)) {}
    ~XServer() { xcb_disconnect(c_); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool open()
    {
        if (xcb_connection_has_error(c_))
            return false;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
        for (int i = 0; i < screen_number_ && it.rem; ++i)
            xcb_screen_next(&it);
        root_ = it.data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        net_wm_pid_ = atom("_NET_WM_PID");
        wm_client_leader_ = atom("WM_CLIENT_LEADER");
        wm_protocols_ = atom("WM_PROTOCOLS");
        net_wm_ping_ = atom("_NET_WM_PING");
        xcb_flush(c_);
        return true;
    }

    // Milliseconds from starting the process until its window is shown and
    // idle; negative on time-out.
    double time_to_idle(QProcess& process, const std::function<void()>& start)
    {
        drain();
        last_mapped_ms_ = -1;
        QElapsedTimer elapsed;
        elapsed.start();
        start();
        const auto pid = static_cast<uint32_t>(process.processId());
        xcb_window_t window = XCB_NONE;
        int answered = 0;
        qint64 mapped_ms = 0;
        while (!elapsed.hasExpired(kRunTimeoutMs)) {
            if (window != XCB_NONE && mapped_ms == 0) {
                mapped_ms = elapsed.elapsed();
                last_mapped_ms_ = static_cast<double>(mapped_ms);
            }
            if (window != XCB_NONE && answered == 0 && elapsed.hasExpired(mapped_ms + kPingWaitMs))
                return settled_ms(pid, elapsed);
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(next_event(10), &std::free);
            if (!event)
                continue;
            const uint8_t type = event->response_type & 0x7F;
            if (type == XCB_MAP_NOTIFY && window == XCB_NONE) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event.get());
                if (pid_of(map->window) == pid) {
                    window = map->window;
                    ping(window);
                }
            } else if (type == XCB_CLIENT_MESSAGE && window != XCB_NONE) {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event.get());
                if (message->data.data32[0] == net_wm_ping_ && message->data.data32[2] == window &&
                    ++answered == kPings)
                    return static_cast<double>(elapsed.nsecsElapsed()) / 1e6;
                if (answered < kPings)
                    ping(window);
            }
        }
        return -1;
    }

    // When the window of the last time_to_idle() was seen mapped (ms), or -1.
    double last_mapped_ms() const { return last_mapped_ms_; }

private:
    // Where no ping is answered: the moment after which the process used no
    // more CPU for kQuietMs, seen from /proc.
    static double settled_ms(qint64 pid, const QElapsedTimer& elapsed)
    {
        double last_cpu = cpu_seconds(pid);
        double last_change_ms = static_cast<double>(elapsed.nsecsElapsed()) / 1e6;
        while (!elapsed.hasExpired(kRunTimeoutMs)) {
            ::usleep(2000);
            const double cpu = cpu_seconds(pid);
            const double now_ms = static_cast<double>(elapsed.nsecsElapsed()) / 1e6;
            if (cpu != last_cpu) {
                last_cpu = cpu;
                last_change_ms = now_ms;
            } else if (now_ms - last_change_ms >= kQuietMs) {
                return last_change_ms;
            }
        }
        return -1;
    }

    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return a;
    }

    uint32_t property_of(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
    {
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, name, type, 0, 1), nullptr);
        uint32_t value = 0;
        if (reply && xcb_get_property_value_length(reply) >= 4)
            value = *static_cast<uint32_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return value;
    }

    // Qt puts the process id on its client leader window and names that
    // window on each of its top-level windows.
    uint32_t pid_of(xcb_window_t window)
    {
        if (const uint32_t pid = property_of(window, net_wm_pid_, XCB_ATOM_CARDINAL))
            return pid;
        const xcb_window_t leader = property_of(window, wm_client_leader_, XCB_ATOM_WINDOW);
        return leader ? property_of(leader, net_wm_pid_, XCB_ATOM_CARDINAL) : 0;
    }

    void ping(xcb_window_t window)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = wm_protocols_;
        message.data.data32[0] = net_wm_ping_;
        message.data.data32[1] = XCB_CURRENT_TIME;
        message.data.data32[2] = window;
        xcb_send_event(c_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(c_);
    }

    xcb_generic_event_t* next_event(int timeout_ms)
    {
        if (xcb_generic_event_t* e = xcb_poll_for_event(c_))
            return e;
        pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
        ::poll(&fd, 1, timeout_ms);
        return xcb_poll_for_event(c_);
    }

    void drain()
    {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_))
            std::free(e);
    }

    xcb_connection_t* c_;
    int screen_number_ = 0;
    xcb_window_t root_ = XCB_NONE;
    xcb_atom_t net_wm_pid_ = XCB_NONE;
    xcb_atom_t wm_client_leader_ = XCB_NONE;
    xcb_atom_t wm_protocols_ = XCB_NONE;
    xcb_atom_t net_wm_ping_ = XCB_NONE;
    double last_mapped_ms_ = -1;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = std::max(1, int_option(QCoreApplication::arguments(), QStringLiteral("--runs"), 20));
    XServer x;
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !x.open()) {
        std::fprintf(stderr, "bench_startup: needs an X display (run it under xvfb-run)\n");
        return 2;
    }
    ProgramRun run;
    if (!run.valid()) {
        std::fprintf(stderr, "bench_startup: cannot copy the program\n");
        return 2;
    }
    std::printf("start-up: %d runs each, to the main window shown and idle\n", runs);
    std::vector<double> program;
    std::vector<double> reference;
    const auto time_program = [&](int i) {
        QProcess process;
        const QString folder = run.data_folder(QStringLiteral("data%1").arg(i));
        const double ms = x.time_to_idle(
            process, [&] { ProgramRun::start(process, run.program(), ProgramRun::arguments(), folder); });
        ProgramRun::stop(process);
        return ms;
    };
    const auto time_reference = [&](int i) {
        QProcess process;
        const QString folder = run.data_folder(QStringLiteral("ref%1").arg(i));
        const double ms =
            x.time_to_idle(process, [&] { ProgramRun::start(process, QStringLiteral(MINIMAL_WINDOW), {}, folder); });
        ProgramRun::stop(process);
        return ms;
    };
    int failed = 0;
    for (int i = 0; i < runs; ++i) {
        const bool program_first = i % 2 == 0;
        const double a = program_first ? time_program(i) : time_reference(i);
        const double a_mapped = x.last_mapped_ms();
        const double b = program_first ? time_reference(i) : time_program(i);
        const double p = program_first ? a : b;
        const double r = program_first ? b : a;
        const double p_mapped = program_first ? a_mapped : x.last_mapped_ms();
        const double r_mapped = program_first ? x.last_mapped_ms() : a_mapped;
        std::printf("run %d: program %.1f ms (mapped %.0f), reference %.1f ms (mapped %.0f)\n", i + 1, p, p_mapped, r,
                    r_mapped);
        if (p < 0 || r < 0) {
            ++failed;
            continue;
        }
        program.push_back(p);
        reference.push_back(r);
    }
    if (failed)
        std::printf("runs that never became idle: %d\n", failed);
    report(QStringLiteral("start-up median"), figures_of(program).median, figures_of(reference).median,
           QStringLiteral("ms"));
    return program.empty() ? 1 : 0;
}
