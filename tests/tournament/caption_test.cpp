/*
 * Checks that the captions of the tournament window fit their widgets in the fonts those widgets
 * use. Two fixtures differ only in the player's name, one Latin and one Cyrillic, and each test
 * measures the captions after opening and again after the return from a match.
 */
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

#include "tour_cycle_test.h"

namespace {

using tournament_test::TourCycle;

// The widest lines the tour list shows: the player's name of eight wide letters beside
// the longest computer name, with scores.
class TournamentCaptions : public TourCycle {
protected:
    explicit TournamentCaptions(const std::string& name) : TourCycle(name) {}

    void ExpectEveryLineFits() {
        const QWidget* controls[] = {t.Label1.widget(), t.Command1.widget(), t.Label2.widget()};
        for (const QWidget* widget : controls) {
            const QFontMetricsF metrics(widget->font());
            QString text;
            // Each cast yields null for the other widget type, so only the matching one sets the
            // text. A control of a third type would leave it empty and pass unmeasured.
            if (auto* label = qobject_cast<const QLabel*>(widget)) text = label->text();
            if (auto* button = qobject_cast<const QPushButton*>(widget)) text = button->text();
            const QStringList lines = text.split(QLatin1Char('\n'));
            for (const QString& line : lines) {
                SCOPED_TRACE(line.toStdString());
                EXPECT_LE(metrics.horizontalAdvance(line), widget->width());
            }
            // Line spacing times line count is the height of the whole block of text.
            EXPECT_LE(metrics.lineSpacing() * lines.size(), widget->height());
        }
    }
};

struct Latin : TournamentCaptions {
    Latin() : TournamentCaptions("WWWWWWWW") {}
};
struct Cyrillic : TournamentCaptions {
    Cyrillic() : TournamentCaptions("ЖЖЖЖЖЖЖЖ") {}
};

TEST_F(Latin, EveryCaptionFitsWithTheWidestName) {
    Open();
    ExpectEveryLineFits();
    BeginTour({5, 5, 5, 5});
    ReturnFromMatch(5, 4, 0, 0);
    ExpectEveryLineFits();
}

TEST_F(Cyrillic, EveryCaptionFitsWithTheWidestName) {
    Open();
    ExpectEveryLineFits();
    BeginTour({5, 5, 5, 5});
    ReturnFromMatch(5, 4, 0, 0);
    ExpectEveryLineFits();
}

}  // namespace
