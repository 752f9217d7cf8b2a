#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "platform/surface.h"
#include "platform/virtual_runtime.h"
#include "state/module1.h"
#include "tournament/frmt.h"
#include "tournament/rules.h"
#include "tournament_setup.h"

namespace {

using platform::PrintedText;
using state::Module1;

// Books one match into the shared standings, as the window does at the end of a tour.
void Book(std::int32_t home, std::int32_t away, std::int32_t homeGoals, std::int32_t awayGoals) {
    // AwardPoints hands back the whole table, so the result must be stored again. Bookings in one
    // test therefore add up.
    Module1.Standings =
        tournament::AwardPoints(Module1.Standings, home, away, homeGoals, awayGoals);
}

// A number as the table prints it, worked out here rather than by the code under test: a
// blank where a minus sign would stand, the digits, and a blank after.
std::string TableNumber(std::int32_t n) {
    // Built by appending: GCC 12 warns falsely of an overlap in " " + a temporary.
    std::string text(1, ' ');
    text += std::to_string(n);
    text += ' ';
    return text;
}

// Rows count from 1 and are 18 apart: row 1 is at 48, row 3 at 48 + 18 * 2 = 84.
float RowY(std::int32_t r) {
    return static_cast<float>(48 + 18 * (r - 1));
}
// Column 1 is at 90 and column 6 at 190; the total follows at 210, where column 7 would be.
float CellX(std::int32_t c) {
    return static_cast<float>(70 + 20 * c);
}

class StandingsTable : public ::testing::Test {
protected:
    // The members, the window among them, are already built when this body runs, so Module1 is
    // filled after the window's construction but before a test draws.
    StandingsTable() {
        rt.OnFault([](const std::string& message) { ADD_FAILURE() << message; });
        tournament_test::NewTournament("Honduras");
    }

    const std::vector<PrintedText>& Printed() { return t.Canvas().Printed(); }

    // The one text printed at exactly (x, y).
    PrintedText At(float x, float y) {
        std::vector<PrintedText> found;
        for (const auto& item : Printed()) {
            // Exact comparison of floats works here because the expected positions are small whole
            // numbers, which a float holds without rounding.
            if (item.x == x && item.y == y) found.push_back(item);
        }
        EXPECT_EQ(found.size(), 1u) << "texts at (" << x << ", " << y << ")";
        // The expectation above does not stop the test, so an empty result must still return
        // something; with duplicates the first is used.
        return found.empty() ? PrintedText{} : found.front();
    }

    // The place of row r: the one bold, upright text of that row.
    PrintedText Place(std::int32_t r) {
        std::vector<PrintedText> found;
        for (const auto& item : Printed()) {
            // The total is bold too, but also italic, so the italic check is what keeps it out.
            if (item.y == RowY(r) && item.bold && !item.italic) found.push_back(item);
        }
        EXPECT_EQ(found.size(), 1u) << "places in row " << r;
        return found.empty() ? PrintedText{} : found.front();
    }

    // Where the place of a team's row belongs: one blank's worth past the name, measured
    // in the window's regular font by the toolkit itself, rounded half to even.
    float PlaceX(std::int32_t r) {
        QFont regular = t.widget()->font();
        regular.setBold(false);
        regular.setItalic(false);
        const double width = QFontMetricsF(regular).horizontalAdvance(
            QString::fromStdString(Module1.TeamName[r] + " - "));
        return static_cast<float>(std::nearbyint(width + 8));
    }

    void ExpectRow(std::int32_t r, std::int32_t place, const std::vector<std::string>& cells,
                   std::int32_t total) {
        SCOPED_TRACE("row " + std::to_string(r));
        const float y = RowY(r);
        const PrintedText name = At(8, y);
        EXPECT_EQ(name.text, Module1.TeamName[r] + " - ");
        EXPECT_FALSE(name.bold || name.italic);
        const PrintedText placeText = Place(r);
        EXPECT_EQ(placeText.x, PlaceX(r));
        EXPECT_EQ(placeText.text, TableNumber(place));
        for (std::int32_t c = 1; c <= 6; ++c) {
            const PrintedText cell = At(CellX(c), y);
            EXPECT_EQ(cell.text, cells[c - 1]) << "column " << c;
            EXPECT_FALSE(cell.bold || cell.italic) << "column " << c;
        }
        const PrintedText totalText = At(210, y);
        EXPECT_EQ(totalText.text, TableNumber(total));
        EXPECT_TRUE(totalText.bold && totalText.italic);
    }

    // Declared before the window so that the runtime exists when the window is built and outlives
    // it.
    platform::VirtualRuntime rt;
    tournament::frmT t{[] { ADD_FAILURE() << "no match is played here"; }};
};

TEST_F(StandingsTable, BeforeAnyMatchPlacesInTeamOrderCrossesAndZeroTotals) {
    t.DrawStandings();
    EXPECT_EQ(Printed().size(), tournament_test::kStandingsTexts);
    for (std::int32_t r = 1; r <= 6; ++r) {
        std::vector<std::string> cells(6, "X");
        cells[r - 1] = "";
        ExpectRow(r, r, cells, 0);
    }
    EXPECT_FALSE(t.Canvas().FontBold());
    EXPECT_FALSE(t.Canvas().FontItalic());
}

TEST_F(StandingsTable, AfterTourOneRowsStayInTeamOrderWithNewPlacesAndPoints) {
    Book(1, 2, 3, 2);
    Book(3, 4, 5, 0);  // team 3 overtakes the player
    Book(5, 6, 1, 1);
    t.DrawStandings();
    EXPECT_EQ(Printed().size(), tournament_test::kStandingsTexts);
    ExpectRow(1, 2, {"", "13", "X", "X", "X", "X"}, 13);
    ExpectRow(2, 5, {"2", "", "X", "X", "X", "X"}, 2);
    ExpectRow(3, 1, {"X", "X", "", "15", "X", "X"}, 15);
    ExpectRow(4, 6, {"X", "X", "0", "", "X", "X"}, 0);
    ExpectRow(5, 3, {"X", "X", "X", "X", "", "6"}, 6);
    ExpectRow(6, 4, {"X", "X", "X", "X", "6", ""}, 6);
}

TEST_F(StandingsTable, ALongNamePushesThePlaceRightAndNothingElse) {
    Module1.TeamName[1] = "Honduras";
    Module1.TeamName[3] = "Ko-0";
    Module1.TeamName[4] = "WWWWWWWW";
    t.DrawStandings();
    EXPECT_GT(Place(1).x, Place(3).x);
    EXPECT_GT(Place(4).x, Place(1).x);
    // Nothing holds the place back: a name this wide brings it past the first column.
    EXPECT_GT(Place(4).x, CellX(1));
    for (std::int32_t r : {1, 3, 4}) {
        SCOPED_TRACE("row " + std::to_string(r));
        EXPECT_EQ(Place(r).x, PlaceX(r));
        EXPECT_EQ(Place(r).text, TableNumber(r));
        EXPECT_EQ(At(CellX(1), RowY(r)).text, r == 1 ? "" : "X");
    }
}

TEST_F(StandingsTable, ASecondCallPrintsTheSameTableOnce) {
    Book(1, 2, 0, 4);
    t.DrawStandings();
    // This has to be a copy: Printed returns a reference, and comparing that with itself after the
    // second call would prove nothing.
    const std::vector<PrintedText> first = Printed();
    t.DrawStandings();
    EXPECT_EQ(Printed(), first);
}

// Has the widget paint itself into an image, so the comparison covers its pixels and not just the
// list of printed texts.
QImage Render(tournament::frmT& form) {
    return form.widget()->grab().toImage();
}

TEST_F(StandingsTable, WhatIsPrintedStaysOnScreenWhenTheWindowIsCoveredAndUncovered) {
    platform::Runtime::Dispatch([&] { t.Show(); });
    Book(1, 2, 3, 2);
    t.DrawStandings();
    const QImage drawn = Render(t);
    // Hidden and shown by the window system, not by the game: no handler runs.
    t.widget()->hide();
    t.widget()->show();
    t.widget()->repaint();
    EXPECT_EQ(Render(t), drawn);

    // The table is really in the picture: a cleared surface looks different.
    const std::vector<PrintedText> table = Printed();
    t.Canvas().Cls();
    EXPECT_NE(Render(t), drawn);
    t.DrawStandings();
    EXPECT_EQ(Printed(), table);
    EXPECT_EQ(Render(t), drawn);
}

}  // namespace
