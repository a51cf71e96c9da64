#include "coreui/windowfonts.h"
#include "tests/support/loopbackonly.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Windows are measured with the faces the program itself uses, whatever
    // other fonts the machine happens to have.
    use_window_fonts();
    keep_tests_on_loopback();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
