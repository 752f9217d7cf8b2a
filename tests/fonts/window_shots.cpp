// Saves a picture of every window of a played game, with the widest texts a player can
// give them, to see how the type the desktop resolves fits the layouts:
//   window_shots <folder>
// Run it with FONTCONFIG_FILE naming another font setup to see the game in that one.

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/game_driver.h"
#include "support/input.h"
#include "support/quiet.h"

namespace {

QDir g_folder;

void Save(const platform::Form& form, const char* name) {
    QApplication::processEvents();
    const QString path = g_folder.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(form.widget()->grab().save(path)) << path.toStdString();
}

// The widest name the box takes, in wide Cyrillic letters, through every window.
TEST(WindowShots, EveryWindowWithTheWidestName) {
    support::GameDriver run;
    auto& g = *run.game;
    Save(g.Notice(), "notice.png");
    run.Launch();
    Save(g.Menu(), "menu.png");
    QTest::keyClick(g.Menu().Text1.widget(), Qt::Key_A, Qt::ControlModifier);
    for (int i = 0; i < 8; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("Ж"));
        QApplication::sendEvent(g.Menu().Text1.widget(), &press);
    }
    Save(g.Menu(), "menu-widest-name.png");
    run.rt.ScriptRandom({0.99999994f});
    run.StartSingleMatchSetup();
    run.rt.UseGenerator();
    Save(g.Setup(), "setup.png");
    run.StartMatchFromSetup();
    ASSERT_TRUE(run.WaitForPlayersTurn());
    support::PressAt(g.Match(), 116, 100);
    Save(g.Match(), "match.png");
    run.SkipMatch();
    support::Click(g.Menu().Command1);
    Save(g.Tournament(), "tournament.png");
    support::Click(g.Tournament().Command1);
    run.SkipMatch();
    ASSERT_TRUE(g.Tournament().Visible());
    Save(g.Tournament(), "tournament-results.png");
    std::printf("face: %s\n",
                QFontInfo(g.Menu().Label2.widget()->font()).family().toUtf8().constData());
}

}  // namespace

int main(int argc, char** argv) {
    support::QuietOffscreen();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_shots <folder>\n");
        return 2;
    }
    QDir().mkpath(QString::fromLocal8Bit(argv[1]));
    g_folder = QDir(QString::fromLocal8Bit(argv[1]));
    return RUN_ALL_TESTS();
}
