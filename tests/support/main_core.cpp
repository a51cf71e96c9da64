/*
 * Runs the core tests under a QCoreApplication, ends leftover helper processes afterwards and
 * returns the test result as exit code.
 */
#include "tests/support/helperprocess.h"
#include "tests/support/loopbackonly.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    keep_orphans();
    QCoreApplication app(argc, argv);
    keep_tests_on_loopback();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    end_leftover_processes();
    return result;
}
