// Runs the tests without an application object, under the test watchdog.
#include "support/TestWatchdog.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    installTestWatchdog(argc, argv);
    return RUN_ALL_TESTS();
}
