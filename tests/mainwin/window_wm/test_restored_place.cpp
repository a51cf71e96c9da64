// The real program ended maximised on a large screen under openbox, then
// started on a smaller one: it starts maximised, and restored by a
// double-click on the window manager's title bar its frame, title bar and
// status bar lie whole on the smaller screen.

#include "tests/app/menubar.h"
#include "tests/app/programfixture.h"
#include "tests/support/xserver.h"

#include <QFile>
#include <QProcess>

#include <memory>

namespace {

const QString kMainTitle = QStringLiteral("Stelmar - Quarvel 2.0");
constexpr int kWaitMs = 20000;

QString shown(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

class RestoredPlace : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        if (!XServer::window_manager_installed())
            GTEST_SKIP() << "openbox is not installed (scripts/deps.sh test installs it)";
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

    // A screen of that size with openbox on it.
    void screen(int width, int height)
    {
        x = std::make_unique<XServer>();
        ASSERT_TRUE(x->start(width, height)) << "Xvfb";
        ASSERT_TRUE(x->start_window_manager(data_path("wm"))) << "openbox did not take the screen";
    }
    // Starts the program and waits until its splash has gone.
    void start()
    {
        on_display(program, x->display());
        program.start(program_folder() + QStringLiteral("/quarvel"),
                      {QStringLiteral("-W"), QStringLiteral("http://127.0.0.1:9")});
        ASSERT_TRUE(program.waitForStarted(5000));
        main_window = x->wait_window(kMainTitle, kWaitMs);
        ASSERT_NE(main_window, 0u);
        ASSERT_TRUE(x->wait_for([this] { return menu_bar_enabled(*x, main_window); }, kWaitMs)) << "the splash stays";
    }
    void end()
    {
        x->request_close(main_window);
        EXPECT_TRUE(program.waitForFinished(kWaitMs));
        EXPECT_EQ(program.exitCode(), 0);
    }
    QRect frame() { return x->geometry(x->frame(main_window)); }
    QRect client() { return x->geometry(main_window); }

    std::unique_ptr<XServer> x;
    QProcess program;
    std::uint32_t main_window = 0;
};

class OnASmallerScreen : public RestoredPlace, public ::testing::WithParamInterface<QSize> {};

// Left normal with its frame at 400,200 and a 900x500 client area on a
// 1366x768 screen, maximised, ended; started on a smaller screen (maximised),
// then restored by a double-click on its title bar: the whole frame, borders
// and all, lies on the screen, the status bar along its foot with it. Ended
// so and started again, it stands where it stood.
TEST_P(OnASmallerScreen, AMaximisedStartRestoredFitsTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(screen(1366, 768));
    ASSERT_NO_FATAL_FAILURE(start());
    const QSize wanted(900, 500);
    x->request_resize(main_window, wanted);
    ASSERT_TRUE(x->wait_for([&] { return client().size() == wanted; }, kWaitMs)) << shown(client()).toStdString();
    const QPoint place(400, 200);
    x->move(x->frame(main_window), place);
    ASSERT_TRUE(x->wait_for([&] { return frame().topLeft() == place; }, kWaitMs)) << shown(frame()).toStdString();
    const QRect room = x->work_area();
    x->maximise(main_window, true);
    ASSERT_TRUE(x->wait_for([&] { return frame().size() == room.size(); }, kWaitMs)) << shown(frame()).toStdString();
    ASSERT_NO_FATAL_FAILURE(end());
    const QByteArray ini = [this] {
        QFile f(program_folder() + QStringLiteral("/quarvel.ini"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_EQ(settings_number(ini, "MDI_MODE"), 2);

    ASSERT_NO_FATAL_FAILURE(screen(GetParam().width(), GetParam().height()));
    ASSERT_NO_FATAL_FAILURE(start());
    const QRect small = x->work_area();
    ASSERT_TRUE(x->wait_for([&] { return frame().size() == small.size(); }, kWaitMs))
        << "the start is not maximised: " << shown(frame()).toStdString();
    // The title bar, double-clicked.
    const QPoint title(frame().center().x(), (frame().top() + client().top()) / 2);
    x->click(title);
    x->click(title);
    EXPECT_TRUE(x->wait_for([&] { return frame().size() != small.size(); }, kWaitMs)) << "not restored";
    // The window manager and the program settle the place.
    EXPECT_TRUE(x->wait_for(
        [&] { return small.contains(frame()) && small.contains(client()) && x->pointer_free(); }, kWaitMs))
        << "the frame stands at " << shown(frame()).toStdString() << ", the client area (the status bar at its foot) at "
        << shown(client()).toStdString() << ", on a screen whose room is " << shown(small).toStdString();
    const QRect restored = frame();
    ASSERT_NO_FATAL_FAILURE(end());
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(x->wait_for([&] { return frame() == restored; }, kWaitMs))
        << "restored at " << shown(restored).toStdString() << ", started again at " << shown(frame()).toStdString();
    end();
}

INSTANTIATE_TEST_SUITE_P(Screens, OnASmallerScreen, ::testing::Values(QSize(1024, 600), QSize(1280, 720)),
                         [](const ::testing::TestParamInfo<QSize>& p) {
                             return std::to_string(p.param.width()) + "x" + std::to_string(p.param.height());
                         });

} // namespace
