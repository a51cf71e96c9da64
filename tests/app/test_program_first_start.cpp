// The real program's main window on a screen of an X server of the test's
// own, without a window manager and under a simple one (openbox): its first
// start (no settings file in its folder) lies whole on the screen, frame and
// title bar and status bar included, so the link's panels and the refusals'
// foot line are in sight from the start; and moved once by the user, it
// comes back where the user left it at every start that follows.

#include "tests/app/menubar.h"
#include "tests/app/programfixture.h"
#include "tests/support/xserver.h"

#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

const QString kMainTitle = QStringLiteral("Stelmar - Quarvel 2.0");
constexpr int kWaitMs = 20000;
// The main window's designed client size, 14340 by 10695 twips.
constexpr QSize kDesigned(956, 713);
// Places and sizes in the settings file are twips, 15 to a pixel.
constexpr int kTwipsPerPixel = 15;

struct Desktop {
    const char* name;
    int width;
    int height;
    bool window_manager;
};

void PrintTo(const Desktop& d, std::ostream* out)
{
    *out << d.name;
}

QString shown(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

class OnScreen : public ProgramFixture, public ::testing::WithParamInterface<Desktop> {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        const Desktop& d = GetParam();
        if (d.window_manager && !XServer::window_manager_installed()) {
            GTEST_SKIP() << "openbox is not installed (scripts/deps.sh test installs it)";
        }
        ASSERT_TRUE(x.start(d.width, d.height)) << "Xvfb";
        if (d.window_manager) {
            ASSERT_TRUE(x.start_window_manager(data_path("wm"))) << "openbox did not take the screen";
        }
        install_program();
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

    // Starts the program and waits until its splash has gone: the window
    // takes input, and has long been placed.
    void start()
    {
        on_display(program, x.display());
        program.start(program_folder() + QStringLiteral("/quarvel"),
                      {QStringLiteral("-W"), QStringLiteral("http://127.0.0.1:9")});
        ASSERT_TRUE(program.waitForStarted(5000));
        main_window = x.wait_window(kMainTitle, kWaitMs);
        ASSERT_NE(main_window, 0u);
        ASSERT_TRUE(screen_shows([this] { return menu_bar_enabled(x, main_window); })) << "the splash stays";
    }

    // Ends the program as the close box does; the settings file it wrote.
    QByteArray end()
    {
        x.request_close(main_window);
        EXPECT_TRUE(program.waitForFinished(kWaitMs));
        EXPECT_EQ(program.exitCode(), 0);
        QFile ini(program_folder() + QStringLiteral("/quarvel.ini"));
        return ini.open(QIODevice::ReadOnly) ? ini.readAll() : QByteArray();
    }

    // The main window on the screen: its frame (title bar and borders, where
    // a window manager draws them) and its client area.
    QRect frame() { return x.geometry(x.frame(main_window)); }
    QRect client() { return x.geometry(main_window); }

    // The user moves the main window, by its title bar under a window
    // manager, its frame's top left corner to the place given.
    void move_to(QPoint place)
    {
        if (!GetParam().window_manager) {
            x.move(main_window, place);
        } else {
            const QRect at = frame();
            const QPoint title(at.center().x(), (at.top() + client().top()) / 2);
            const QPoint by = place - at.topLeft();
            x.point(title);
            x.press();
            // The window manager takes up the drag at a first move of the
            // pointer and follows it from then on: the pointer goes to the
            // end and back by a pixel until the frame stands there.
            constexpr int kSteps = 8;
            for (int i = 0; i < 400 && frame().topLeft() != place; ++i) {
                x.point(title + by * std::min(i + 1, kSteps) / kSteps + QPoint(i < kSteps ? 0 : i % 2, 0));
                x.wait_event(50);
            }
            if (frame().topLeft() != place) {
                x.point(title + by);
                screen_shows([&] { return frame().topLeft() == place; });
            }
            x.release();
            // The window manager has ended the move, and told the window where it is.
            EXPECT_TRUE(screen_shows([this] { return x.pointer_free(); })) << "the move never ended";
        }
        EXPECT_TRUE(screen_shows([&] { return frame().topLeft() == place; }))
            << "the main window's frame stands at " << shown(frame()).toStdString();
    }

    XServer x;
    QProcess program;
    std::uint32_t main_window = 0;
};

using FirstStart = OnScreen;

TEST_P(FirstStart, TheMainWindowLiesWholeOnTheScreen)
{
    ASSERT_FALSE(QFile::exists(program_folder() + QStringLiteral("/quarvel.ini"))) << "a first start";
    ASSERT_NO_FATAL_FAILURE(start());
    const QRect room = x.work_area();
    const QRect outer = frame();
    const QRect inner = client();
    EXPECT_TRUE(room.contains(outer)) << "the main window's frame stands at " << shown(outer).toStdString()
                                      << " on a screen whose room is " << shown(room).toStdString();
    // The status bar lies along the client area's foot.
    EXPECT_TRUE(room.contains(inner)) << "its client area stands at " << shown(inner).toStdString();
    // As large as designed where the screen has room for it.
    const QSize decoration = outer.size() - inner.size();
    EXPECT_EQ(inner.width(), qMin(kDesigned.width(), room.width() - decoration.width()));
    EXPECT_EQ(inner.height(), qMin(kDesigned.height(), room.height() - decoration.height()));
    EXPECT_FALSE(end().isEmpty());
}

using NextStarts = OnScreen;

// Moved once, then ended and started again five times without a move: each
// start shows the window where the first one was left, and the settings
// file holds that place in twips (the frame's top left corner, the client
// area's size).
TEST_P(NextStarts, ComeBackWhereTheUserLeftTheWindow)
{
    constexpr int kStarts = 5;
    ASSERT_NO_FATAL_FAILURE(start());
    // To 30,40 where the whole window stays on the screen there, else as
    // near to it as it does.
    const QRect room = x.work_area();
    const QPoint place(qMax(room.left(), qMin(room.left() + 30, room.right() + 1 - frame().width())),
                       qMax(room.top(), qMin(room.top() + 40, room.bottom() + 1 - frame().height())));
    ASSERT_NO_FATAL_FAILURE(move_to(place));
    const QRect left_at = frame();
    const QSize client_size = client().size();
    QByteArray ini = end();
    QStringList came_back;
    for (int i = 1; i <= kStarts; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(settings_number(ini, "MDI_LEFT"), place.x() * kTwipsPerPixel);
        EXPECT_EQ(settings_number(ini, "MDI_TOP"), place.y() * kTwipsPerPixel);
        EXPECT_EQ(settings_number(ini, "MDI_WIDTH"), client_size.width() * kTwipsPerPixel);
        EXPECT_EQ(settings_number(ini, "MDI_HEIGHT"), client_size.height() * kTwipsPerPixel);
        ASSERT_NO_FATAL_FAILURE(start());
        came_back << shown(frame());
        ini = end();
    }
    EXPECT_EQ(came_back, QStringList(kStarts, shown(left_at))) << "the frame after each start";
}

using MaximisedStart = OnScreen;

// Moved, then maximised and ended: the next start shows the window
// maximised, and restored it comes back to the place it had before it was
// maximised, not over the whole screen.
TEST_P(MaximisedStart, RestoredComesBackToThePlaceBefore)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QRect room = x.work_area();
    const QPoint place(room.left() + 30, room.top() + 40);
    const QSize designed = client().size();
    // Smaller than the screen, so the place before differs from the whole screen.
    x.request_resize(main_window, designed * 3 / 4);
    ASSERT_TRUE(screen_shows([&] { return client().size() == designed * 3 / 4; }))
        << "the main window stands at " << shown(client()).toStdString();
    ASSERT_NO_FATAL_FAILURE(move_to(place));
    const QRect before = frame();
    const auto maximised = [&] { return frame().size() == room.size(); };
    x.maximise(main_window, true);
    ASSERT_TRUE(screen_shows(maximised)) << "not maximised: " << shown(frame()).toStdString();
    const QByteArray ini = end();
    EXPECT_EQ(settings_number(ini, "MDI_MODE"), 2);

    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(screen_shows(maximised)) << "the start is not maximised: " << shown(frame()).toStdString();
    x.maximise(main_window, false);
    // The window manager may place the frame back one pixel off as it counts
    // its borders again.
    const auto near_before = [&] {
        const QRect now = frame();
        return std::abs(now.x() - before.x()) <= 1 && std::abs(now.y() - before.y()) <= 1 &&
               std::abs(now.width() - before.width()) <= 1 && std::abs(now.height() - before.height()) <= 1;
    };
    EXPECT_TRUE(screen_shows(near_before))
        << "restored to " << shown(frame()).toStdString() << ", before it was maximised "
        << shown(before).toStdString();
    end();
}

const Desktop kBare[] = {{"Bare800x600", 800, 600, false},
                         {"Bare1024x600", 1024, 600, false},
                         {"Bare1280x720", 1280, 720, false},
                         {"Bare1366x768", 1366, 768, false}};
const Desktop kOpenbox[] = {{"Openbox800x600", 800, 600, true},
                            {"Openbox1024x600", 1024, 600, true},
                            {"Openbox1280x720", 1280, 720, true},
                            {"Openbox1366x768", 1366, 768, true}};

std::string desktop_name(const ::testing::TestParamInfo<Desktop>& p)
{
    return p.param.name;
}

INSTANTIATE_TEST_SUITE_P(NoWindowManager, FirstStart, ::testing::ValuesIn(kBare), desktop_name);
INSTANTIATE_TEST_SUITE_P(WindowManager, FirstStart, ::testing::ValuesIn(kOpenbox), desktop_name);
INSTANTIATE_TEST_SUITE_P(NoWindowManager, NextStarts,
                         ::testing::Values(kBare[1], Desktop{"Bare1600x1200", 1600, 1200, false}),
                         desktop_name);
INSTANTIATE_TEST_SUITE_P(WindowManager, MaximisedStart,
                         ::testing::Values(kOpenbox[1], kOpenbox[2], Desktop{"Openbox1600x1200", 1600, 1200, true}),
                         desktop_name);
INSTANTIATE_TEST_SUITE_P(WindowManager, NextStarts,
                         ::testing::Values(kOpenbox[1], Desktop{"Openbox1600x1200", 1600, 1200, true}),
                         desktop_name);

} // namespace
