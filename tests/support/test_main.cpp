/*
 * Runs the tests under one toolkit::Application, created before any of them; a QT_QPA_PLATFORM
 * already set in the environment is kept.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>
#include <cstdlib>

#include "toolkit/window/application.h"

int main(int argc, char** argv) {
    // Widget tests run without a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    toolkit::Application application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
