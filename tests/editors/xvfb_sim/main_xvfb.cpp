// Test main for windows that need a real X server: an Xvfb of the test's own,
// on the display number it picks itself (-displayfd), so tests running side
// by side never share a display; the xcb platform on it. Listing the tests
// needs no display and runs offscreen.

#include "coreui/windowfonts.h"
#include "tests/support/helperprocess.h"
#include "tests/support/loopbackonly.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

bool listing_only(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            return true;
    return false;
}

// Starts Xvfb and returns it with DISPLAY set, or nothing when it did not
// report a display.
std::unique_ptr<QProcess> start_xvfb()
{
    auto xvfb = std::make_unique<QProcess>();
    xvfb->setProgram(QStringLiteral("Xvfb"));
    xvfb->setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1600x1200x24")});
    xvfb->setProcessChannelMode(QProcess::SeparateChannels);
    own_helper(*xvfb);
    xvfb->start();
    if (!xvfb->waitForStarted(kHelperReadyMs))
        return nullptr;
    const QDeadlineTimer ready(kHelperReadyMs);
    QByteArray number;
    while (!number.contains('\n') && !ready.hasExpired() &&
           xvfb->waitForReadyRead(static_cast<int>(ready.remainingTime())))
        number += xvfb->readAllStandardOutput();
    number = number.trimmed();
    if (number.isEmpty())
        return nullptr;
    qputenv("DISPLAY", ":" + number);
    return xvfb;
}

} // namespace

int main(int argc, char** argv)
{
    keep_orphans();
    std::unique_ptr<QProcess> xvfb;
    if (listing_only(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        xvfb = start_xvfb();
        if (!xvfb) {
            std::fprintf(stderr, "Xvfb did not start\n");
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        use_window_fonts();
        keep_tests_on_loopback();
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    if (xvfb) {
        xvfb->terminate();
        xvfb->waitForFinished(kHelperReadyMs);
        end_helper(*xvfb);
    }
    end_leftover_processes();
    return result;
}
