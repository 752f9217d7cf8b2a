// Saves the picture of the tournament window that the documentation shows, taken from
// the real widget after three tours:
//   tournament_shot <folder>
// writes tournament.png there. The documented one is taken at a device-pixel ratio of
// 2, for sharp type: QT_SCALE_FACTOR=2 tournament_shot docs/screenshots.
// Exits with 1 when the tours did not go as scripted or the picture was not written.

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tournament/tournament_setup.h"
#include "platform/runtime.h"
#include "platform/virtual_runtime.h"
#include "state/module1.h"
#include "tournament/frmt.h"

namespace {

bool g_ok = true;

void Fault(const std::string& message) {
    std::fprintf(stderr, "tournament_shot: %s\n", message.c_str());
    g_ok = false;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tournament_shot <folder>\n");
        return 2;
    }
    platform::VirtualRuntime rt;
    rt.OnFault(Fault);
    tournament_test::NewTournament("Honduras");
    tournament::frmT t{[] {}};
    auto click = [&] { QTest::mouseClick(t.Command1.widget(), Qt::LeftButton); };
    // "Begin tour" with the goals of the four simulated teams, then the player's match
    // as it ends: its score and the stars left.
    auto tour = [&](const std::vector<std::int32_t>& simulated, std::int32_t goals0,
                    std::int32_t goals1, std::int32_t stars0, std::int32_t stars1) {
        rt.ScriptRandom(tournament_test::DrawsForTour(simulated));
        click();
        if (rt.RandomLeft() != 0) Fault("a scripted draw was not used");
        state::Module1.LastScore = {goals0, goals1};
        state::Module1.SideBonus = {stars0, stars1};
        platform::Runtime::Dispatch([&] { t.Show(); });
    };
    platform::Runtime::Dispatch([&] { t.Show(); });
    tour({4, 1, 2, 2}, 3, 2, 2, 1);
    click();
    tour({5, 0, 1, 3}, 1, 1, 3, 2);
    click();
    tour({2, 3, 0, 1}, 4, 2, 1, 0);
    if (!t.Visible() || t.Command1.Caption() != "End tour")
        Fault("the window does not show the third tour's end");

    const QImage image = t.widget()->grab().toImage();
    if (image.deviceIndependentSize().toSize() != QSize(240, 275))
        Fault("the picture is not the window's 240 x 275");
    QDir().mkpath(QString::fromLocal8Bit(argv[1]));
    const QString path =
        QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("tournament.png"));
    if (!image.save(path)) Fault("cannot write " + path.toStdString());
    return g_ok ? 0 : 1;
}
