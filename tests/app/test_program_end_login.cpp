// The real program on an X server of the test's own, connected by the user
// (its Connect window's Open) to a controller that never answers log-ins,
// ended by the user while its log-in waits: by the Exit entry of its File menu (real clicks and keys) and
// by its main window's close box (the close request a window manager sends).
// No further log-in reaches the controller after the end is asked for, and
// the program has ended within half a second of it.

#include "core/wait.h"
#include "tests/app/menubar.h"
#include "tests/app/programfixture.h"
#include "tests/support/controllersim.h"
#include "tests/support/xserver.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>

#include <functional>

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

    // Looks at the screen again at each event of the X server until the
    // condition holds or the deadline has passed.
    bool screen_shows(const std::function<bool()>& done) { return x.wait_for(done, kWaitMs); }

    XServer x;
    ControllerSimProcess sim;
    quint16 port = 0;
    QProcess program;
};

TEST_P(EndDuringLogIn, SendsNoFurtherLogInAndEndsAtOnce)
{
    on_display(program, x.display());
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
    ASSERT_TRUE(screen_shows([&] { return menu_bar_enabled(x, main_window); }))
        << "the menu bar stays disabled";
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
        x.request_close(main_window);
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
