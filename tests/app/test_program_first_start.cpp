// The real program's first start (no settings file in its folder) on a
// small screen, an X server of the test's own without a window manager: the
// main window lies whole on the screen, so its status bar (the link's panels
// and the refusals' foot line) is in sight from the start.

#include "tests/app/programfixture.h"
#include "tests/support/xserver.h"

#include <QFile>
#include <QProcess>

namespace {

const QString kMainTitle = QStringLiteral("Stelmar - Quarvel 2.0");
constexpr int kWaitMs = 20000;
// The main window's designed client size, 14340 by 10695 twips.
constexpr QSize kDesigned(956, 713);

struct Screen {
    const char* name;
    int width;
    int height;
};

void PrintTo(const Screen& s, std::ostream* out)
{
    *out << s.name;
}

class FirstStart : public ProgramFixture, public ::testing::WithParamInterface<Screen> {
protected:
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
        ProgramFixture::TearDown();
    }

    XServer x;
    QProcess program;
};

TEST_P(FirstStart, TheMainWindowLiesWholeOnTheScreen)
{
    const Screen& s = GetParam();
    ASSERT_TRUE(x.start(s.width, s.height)) << "Xvfb";
    const QString exe = install_program();
    ASSERT_FALSE(QFile::exists(program_folder() + QStringLiteral("/quarvel.ini"))) << "a first start";
    program.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), x.display());
    program.setProcessEnvironment(env);
    program.start(exe, {QStringLiteral("-W"), QStringLiteral("http://127.0.0.1:9")});
    ASSERT_TRUE(program.waitForStarted(5000));
    const std::uint32_t main_window = x.wait_window(kMainTitle, kWaitMs);
    ASSERT_NE(main_window, 0u);
    const QRect screen(0, 0, s.width, s.height);
    const QRect at = x.geometry(main_window);
    EXPECT_TRUE(screen.contains(at)) << "the main window stands at " << at.x() << "," << at.y() << " "
                                     << at.width() << "x" << at.height() << " on a " << s.width << "x"
                                     << s.height << " screen";
    // As large as designed where the screen has room for it.
    EXPECT_EQ(at.width(), qMin(kDesigned.width(), s.width));
    EXPECT_EQ(at.height(), qMin(kDesigned.height(), s.height));
}

INSTANTIATE_TEST_SUITE_P(Screens, FirstStart,
                         ::testing::Values(Screen{"Small1024x600", 1024, 600}, Screen{"Wide1366x768", 1366, 768}),
                         [](const ::testing::TestParamInfo<Screen>& p) { return std::string(p.param.name); });

} // namespace
