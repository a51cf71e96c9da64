#include "coreui/windowfonts.h"
#include "tests/support/helperprocess.h"
#include "tests/support/loopbackonly.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    keep_orphans();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Windows are measured with the faces the program itself uses, whatever
    // other fonts the machine happens to have.
    use_window_fonts();
    keep_tests_on_loopback();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    end_leftover_processes();
    return result;
}
