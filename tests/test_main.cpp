#include <QApplication>

#include <cstdlib>

#include <gtest/gtest.h>

#include "support/quiet.h"

int main(int argc, char** argv) {
    support::QuietOffscreen();
    // Real widgets, no display: tests read what a player would see.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
