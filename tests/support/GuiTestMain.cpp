// Runs the tests inside a QApplication. Windows go to the offscreen platform unless the caller
// chose another (QT_QPA_PLATFORM=xcb to watch them).
#include "support/TestWatchdog.h"

#include <QApplication>

#include <gtest/gtest.h>


int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    installTestWatchdog(argc, argv);
    return RUN_ALL_TESTS();
}
