#include <QApplication>

#include <cstdlib>

#include <gtest/gtest.h>

#include "support/quiet.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // CTest lists the tests at build time; a listing needs no toolkit, whose start-up
    // would only warn about the build machine's session (no XDG_RUNTIME_DIR as root).
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    support::QuietOffscreen();
    // Real widgets, no display: tests read what a player would see.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
