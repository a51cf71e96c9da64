// The real program on an X server of the test's own, connected by the user
// (its Connect window's Open) to a controller that never answers log-ins,
// ended by the user while its log-in waits: by the Exit entry of its File menu (real clicks and keys) and
// by its main window's close box (the close request a window manager sends).
// No further log-in reaches the controller after the end is asked for, and
// the program has ended within half a second of it.

#include "core/wait.h"
#include "tests/app/programfixture.h"
#include "tests/support/controllersim.h"
#include "tests/support/xserver.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>

#include <functional>

#include <xcb/xcb.h>

#include <cstring>

namespace {

const QString kSeed = QStringLiteral(
    "login firmware=2.74 protocol=1.5.3 serial=0011223344AA maker=4 model=2 type=15 recipes=5 rtc=30 "
    "events=20 datalog=10 ain=4 aout=2 features=0x00 rs485=3 valves=2 devregs=6 ro=1234\n");
const QString kMainTitle = QStringLiteral("Stelmar - Quarvel 2.0");
constexpr int kEndMs = 500;
constexpr int kWaitMs = 20000;
constexpr std::uint32_t kKeyUp = 0xff52;
constexpr std::uint32_t kKeyReturn = 0xff0d;
constexpr std::uint32_t kKeyEnd = 0xff57;
constexpr std::uint32_t kKeyBackSpace = 0xff08;

// The close request a window manager sends for a click on the close box.
bool send_close_request(const QString& display, std::uint32_t window)
{
    xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (!c || xcb_connection_has_error(c))
        return false;
    const auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return a;
    };
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    // A round trip before the connection goes: a server that finds it closed
    // before it has read the request would drop the event unsent.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
    return true;
}

struct EndRoute {
    const char* name;
    bool exit_menu; // else the close box
};

void PrintTo(const EndRoute& route, std::ostream* out)
{
    *out << route.name;
}

class EndDuringLogIn : public ProgramFixture, public ::testing::WithParamInterface<EndRoute> {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        ASSERT_TRUE(x.start(1280, 800)) << "Xvfb with XTEST";
        port = sim.start(kSeed, {QStringLiteral("--silent-logins"), QStringLiteral("1000"),
                                 QStringLiteral("--log-answers")});
        ASSERT_NE(port, 0);
    }
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
        ProgramFixture::TearDown();
    }

    // Looks at the screen again at each event of the X server, at least every
    // 50 ms, until the condition holds or the deadline has passed.
    bool screen_shows(const std::function<bool()>& done)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done()) {
            if (waited.elapsed() > kWaitMs)
                return false;
            x.wait_event(50);
        }
        return true;
    }

    XServer x;
    ControllerSimProcess sim;
    quint16 port = 0;
    QProcess program;
};

TEST_P(EndDuringLogIn, SendsNoFurtherLogInAndEndsAtOnce)
{
    program.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), x.display());
    program.setProcessEnvironment(env);
    // The longest time-out: each log-in attempt waits 4.4 s.
    program.start(install_program(), {QStringLiteral("-W"), QStringLiteral("http://127.0.0.1:9"), QStringLiteral("-U"),
                                      QStringLiteral("10")});
    ASSERT_TRUE(program.waitForStarted(5000));
    const std::uint32_t main_window = x.wait_window(kMainTitle, kWaitMs);
    ASSERT_NE(main_window, 0u);
    // Places on the screen of the main window at its designed size, at the
    // screen's top left corner (no window manager moves it): the menu bar's
    // titles, the Connect window it opens and that window's fields.
    const QRect at = x.geometry(main_window);
    ASSERT_EQ(at.topLeft(), QPoint(0, 0));
    const QRect file_title(QPoint(2, 1), QSize(30, 16));
    // The main window takes input once its splash has gone: its menu titles
    // are drawn dark on the light bar (grey while it is disabled).
    const auto menu_bar_enabled = [this, file_title] {
        const QImage image = x.grab(file_title);
        bool dark = false;
        bool light = false;
        for (int py = 0; py < image.height(); ++py)
            for (int px = 0; px < image.width(); ++px) {
                dark = dark || qGray(image.pixel(px, py)) < 80;
                light = light || qGray(image.pixel(px, py)) > 200;
            }
        return dark && light;
    };
    ASSERT_TRUE(screen_shows(menu_bar_enabled)) << "the menu bar stays disabled";
    const QPoint connection_title(70, 9);
    const QPoint connection_entry(94, 50);
    const QPoint host_box(220, 96);
    const QPoint port_box(276, 120);
    const QPoint open_button(88, 419);
    const QImage under_connection = x.grab(QRect(host_box, QSize(20, 10)));
    x.click(connection_title);
    x.wait_event(500);
    x.click(connection_entry);
    ASSERT_TRUE(screen_shows([&] { return x.grab(QRect(host_box, QSize(20, 10))) != under_connection; }))
        << "the Connect window did not open";
    const auto type = [this](const QString& text) {
        for (const QChar c : text)
            x.key(c.unicode());
    };
    // Without a window manager the main window is given the keyboard as one
    // would give it.
    x.focus(main_window);
    x.click(host_box);
    type(QStringLiteral("127.0.0.1"));
    x.click(port_box);
    for (int i = 0; i < 6; ++i) {
        x.key(kKeyEnd);
        x.key(kKeyBackSpace);
    }
    type(QString::number(port));
    x.click(open_button);
    ASSERT_TRUE(sim.wait_line(QStringLiteral("LOGIN 1 silent"), kWaitMs)) << sim.lines().join('\n').toStdString();
    QElapsedTimer took;
    if (GetParam().exit_menu) {
        // File's last entry is Exit.
        const QImage under_file = x.grab(QRect(QPoint(4, 24), QSize(60, 30)));
        x.click(file_title.center());
        ASSERT_TRUE(screen_shows([&] { return x.grab(QRect(QPoint(4, 24), QSize(60, 30))) != under_file; }))
            << "the File menu did not open";
        ASSERT_TRUE(sim.lines_starting(QStringLiteral("LOGIN 2")).isEmpty()) << "the log-in was not waiting any more";
        x.key(kKeyUp);
        took.start();
        x.key(kKeyReturn);
    } else {
        took.start();
        ASSERT_TRUE(send_close_request(x.display(), main_window));
    }
    const QStringList log_ins_at_end = sim.lines_starting(QStringLiteral("LOGIN "));
    ASSERT_TRUE(program.waitForFinished(15000));
    const qint64 ended_ms = took.elapsed();
    EXPECT_EQ(program.exitCode(), 0);
    ASSERT_TRUE(sim.wait_exact_line(QStringLiteral("CLOSED"))) << sim.lines().join('\n').toStdString();
    QStringList up_to_close;
    for (const QString& line : sim.lines()) {
        if (line == QLatin1String("CLOSED"))
            break;
        if (line.startsWith(QLatin1String("LOGIN ")))
            up_to_close.append(line);
    }
    EXPECT_EQ(up_to_close, log_ins_at_end) << "log-ins after the end was asked for";
    EXPECT_LT(ended_ms, kEndMs) << "from the end asked for to the program's end";
}

INSTANTIATE_TEST_SUITE_P(Routes, EndDuringLogIn,
                         ::testing::Values(EndRoute{"ExitMenu", true}, EndRoute{"CloseBox", false}),
                         [](const ::testing::TestParamInfo<EndRoute>& p) { return std::string(p.param.name); });

} // namespace
