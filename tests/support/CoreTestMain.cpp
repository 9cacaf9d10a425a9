// Runs the tests inside a QCoreApplication, for code that hands work to the main thread's event loop.
#include "support/TestWatchdog.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    installTestWatchdog(argc, argv);
    return RUN_ALL_TESTS();
}
