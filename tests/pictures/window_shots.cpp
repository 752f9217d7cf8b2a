// Saves a picture of every window of a played game, with the widest texts a player can
// give them, to see how the type the desktop resolves fits the layouts:
//   window_shots <folder>
// Run it with FONTCONFIG_FILE naming another font setup to see the game in that one.
// Exits with 1 when a picture could not be written or the game did not go as played.

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QKeyEvent>
#include <QPixmap>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/game_driver.h"
#include "support/input.h"
#include "support/quiet.h"

namespace {

bool g_ok = true;

void Fault(const std::string& message) {
    std::fprintf(stderr, "window_shots: %s\n", message.c_str());
    g_ok = false;
}

void Save(const QDir& folder, const platform::Form& form, const char* name) {
    QApplication::processEvents();
    const QString path = folder.filePath(QString::fromLatin1(name));
    if (!form.widget()->grab().save(path)) Fault("cannot write " + path.toStdString());
}

// The widest name the box takes, in wide Cyrillic letters, through every window.
void EveryWindowWithTheWidestName(const QDir& folder) {
    support::DriverOptions options;
    options.onFault = Fault;
    support::GameDriver run(options);
    auto& g = *run.game;
    Save(folder, g.Notice(), "notice.png");
    run.Launch();
    Save(folder, g.Menu(), "menu.png");
    QTest::keyClick(g.Menu().Text1.widget(), Qt::Key_A, Qt::ControlModifier);
    for (int i = 0; i < 8; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("Ж"));
        QApplication::sendEvent(g.Menu().Text1.widget(), &press);
    }
    Save(folder, g.Menu(), "menu-widest-name.png");
    run.rt.ScriptRandom({0.99999994f});
    run.StartSingleMatchSetup();
    run.rt.UseGenerator();
    Save(folder, g.Setup(), "setup.png");
    run.StartMatchFromSetup();
    if (!run.WaitForPlayersTurn()) return Fault("the player's turn never came");
    support::PressAt(g.Match(), 116, 100);
    Save(folder, g.Match(), "match.png");
    run.SkipMatch();
    support::Click(g.Menu().Command1);
    Save(folder, g.Tournament(), "tournament.png");
    support::Click(g.Tournament().Command1);
    run.SkipMatch();
    if (!g.Tournament().Visible()) return Fault("the tournament window did not come back");
    Save(folder, g.Tournament(), "tournament-results.png");
    std::printf("face: %s\n",
                QFontInfo(g.Menu().Label2.widget()->font()).family().toUtf8().constData());
}

}  // namespace

int main(int argc, char** argv) {
    support::QuietOffscreen();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_shots <folder>\n");
        return 2;
    }
    QDir().mkpath(QString::fromLocal8Bit(argv[1]));
    EveryWindowWithTheWidestName(QDir(QString::fromLocal8Bit(argv[1])));
    return g_ok ? 0 : 1;
}
