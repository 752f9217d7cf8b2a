/*
 * Plays tournaments through the window's single button and checks the labels, the printed table
 * and the shared state::Module1 after each step. A tour runs through BeginTour, which scripts the
 * random draws and clicks, then ReturnFromMatch, which hands in the player's score and shows the
 * window again, then Click, which ends the tour. The order matters, because the same button begins
 * or ends a tour depending on whether the match has been booked. In the expected standings a win
 * is worth 10 points plus the goals scored, a draw 5 plus the goals, and a defeat the goals alone.
 */
#include "tour_cycle_test.h"

#include <QCloseEvent>
#include <QLabel>

#include <functional>
#include <ostream>

#include "platform/numbers.h"
#include "platform/sound.h"
#include "platform/surface.h"

namespace {

using state::Module1;
using tournament_test::TourCycle;

// Teams 1-2, 3-4 and 5-6 of Module1.TeamName meet in the first tour. The heading is left out
// because TourList gives the bare lines while Label2 puts a heading before them.
const std::string kTour1 =
    "   Honduras VS Ko-7\r\n"
    "   Ko-0 VS Ko-12\r\n"
    "   Ko-3 VS Ko-9\r\n";

// The total printed in row r of the table.
std::string PrintedTotal(tournament::frmT& t, std::int32_t r) {
    // A total is found by its position: x is 210 and the rows lie 18 apart from y 48, so row 3 is
    // at 84. Rows follow team numbers, not places.
    for (const auto& item : t.Canvas().Printed()) {
        if (item.x == 210 && item.y == static_cast<float>(48 + 18 * (r - 1))) return item.text;
    }
    // No total reads like this, so a missing cell fails the caller's comparison with a readable
    // text.
    return "(none)";
}

// Builds a fresh runtime and window for each run and moves the clock before the first goal is
// simulated, so the seed is taken at `ms`.
std::vector<std::int32_t> GoalsAtClock(std::int64_t ms) {
    platform::VirtualRuntime rt;
    tournament::frmT t{[] {}};
    rt.Advance(ms);
    std::vector<std::int32_t> goals;
    for (std::int32_t i = 0; i < 40; ++i) goals.push_back(t.ReseedAndSimulateGoals());
    return goals;
}

TEST(TourWindow, SimulatedGoalsAreReseededFromTheClock) {
    EXPECT_EQ(GoalsAtClock(61000), GoalsAtClock(61000));
    // One goal count lies between 0 and 5 and would often agree by chance; forty in a row hardly
    // can.
    EXPECT_NE(GoalsAtClock(61000), GoalsAtClock(62000));
}

TEST_F(TourCycle, FirstActivationListsTourOneWithAnEmptyTable) {
    Open();
    EXPECT_TRUE(t.Visible());
    EXPECT_EQ(t.Caption(), "Kickmoor - Tournament");
    EXPECT_EQ(t.Label1.Caption(), "Tour #1");
    EXPECT_EQ(t.Label2.Caption(), "  Tour #1: \r\n\r\n" + kTour1);
    EXPECT_EQ(t.TourList(), kTour1);
    EXPECT_EQ(t.Command1.Caption(), "Begin tour");
    // Counts the tours begun, so it is still 0 while the label already announces tour 1.
    EXPECT_EQ(t.Tour(), 0);
    EXPECT_FALSE(t.TourPlayed());
    EXPECT_EQ(t.Canvas().Printed().size(), tournament_test::kStandingsTexts);
    EXPECT_EQ(Module1.Standings[0], (std::array<std::int32_t, 7>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(matches.empty());
    // Showing the window must leave the random source alone; goals are drawn when the tour begins.
    EXPECT_EQ(rt.Draws(), 0);
}

TEST_F(TourCycle, BeginTourSettlesTheSimulatedMatchesAndSendsThePlayerIn) {
    Module1.FiveShotsMode = false;  // a single match in "Game: To Win!" came before
    Open();
    BeginTour({4, 1, 2, 2});
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].sideTeam, (std::array<std::int32_t, 2>{1, 2}));
    EXPECT_EQ(matches[0].sideBonus, (std::array<std::int32_t, 2>{3, 3}));
    EXPECT_TRUE(matches[0].fiveShotsMode);
    // ReturnFromMatch does not set this flag, so the window has to raise it before it hands over
    // to the match.
    EXPECT_TRUE(matches[0].backFromMatch);
    EXPECT_FALSE(t.Visible());
    EXPECT_EQ(t.Tour(), 1);
    // Result shares its slots with Schedule: 0 and 1 are the player's match, 2-3 and 4-5 the
    // simulated ones. The scripted {4, 1, 2, 2} therefore lands in slots 2 to 5.
    EXPECT_EQ(t.Result()[2], 4);
    EXPECT_EQ(t.Result()[3], 1);
    EXPECT_EQ(t.Result()[4], 2);
    EXPECT_EQ(t.Result()[5], 2);
    // Nothing is booked or shown until the player's match is back.
    EXPECT_EQ(Module1.Standings[3][4], -1);
    // Column 0 is a team's total; the cell against an opponent holds -1 until that match is
    // booked.
    EXPECT_EQ(Module1.Standings[3][0], 0);
    EXPECT_EQ(t.Label1.Caption(), "Tour #1");
    EXPECT_EQ(t.Label2.Caption(), "  Tour #1: \r\n\r\n" + kTour1);
    EXPECT_EQ(t.Command1.Caption(), "Begin tour");
    EXPECT_FALSE(t.TourPlayed());
}

TEST_F(TourCycle, ReturnFromTheMatchBooksAllThreeMatchesOnce) {
    Open();
    BeginTour({4, 1, 2, 2});
    ReturnFromMatch(3, 2, 2, 1);
    EXPECT_TRUE(t.Visible());
    // A reference, so the checks after the clock has moved on read the live standings and not a
    // copy.
    const auto& s = Module1.Standings;
    // 3:2 books 10 + 3 = 13 against 2, 4:1 books 14 against 1, and 2:2 books 5 + 2 = 7 for both.
    EXPECT_EQ(s[1][2], 13);
    EXPECT_EQ(s[2][1], 2);
    EXPECT_EQ(s[3][4], 14);
    EXPECT_EQ(s[4][3], 1);
    EXPECT_EQ(s[5][6], 7);
    EXPECT_EQ(s[6][5], 7);
    EXPECT_EQ(Module1.TeamBonus[1], 2);
    EXPECT_EQ(Module1.TeamBonus[2], 1);
    EXPECT_EQ(t.Label1.Caption(), "Tour #1");
    EXPECT_EQ(t.Label2.Caption(),
              "  Tour #1 results:\r\n\r\n"
              "   Honduras VS Ko-7 (3:2)\r\n"
              "   Ko-0 VS Ko-12 (4:1)\r\n"
              "   Ko-3 VS Ko-9 (2:2)\r\n");
    EXPECT_EQ(t.Command1.Caption(), "End tour");
    EXPECT_TRUE(t.TourPlayed());
    // The table on screen shows the booked totals and the new places.
    EXPECT_EQ(PrintedTotal(t, 1), " 13 ");
    EXPECT_EQ(PrintedTotal(t, 3), " 14 ");
    // Row 0 maps a team number to its place: team 3 leads with 14 points and team 1 is second with
    // 13.
    EXPECT_EQ(Module1.Standings[0][3], 1);
    EXPECT_EQ(Module1.Standings[0][1], 2);

    // Time passing and focus coming back book nothing more.
    t.widget()->activateWindow();
    rt.Advance(5000);
    EXPECT_EQ(s[1][0], 13);
    EXPECT_EQ(s[3][0], 14);
}

TEST_F(TourCycle, EndTourListsTheNextTourWhileTheLabelKeepsTheTourJustBooked) {
    Open();
    BeginTour({0, 0, 0, 0});
    ReturnFromMatch(1, 0, 3, 3);
    Click();
    EXPECT_EQ(t.Label1.Caption(), "Tour #1");
    EXPECT_EQ(t.Label2.Caption(),
              "  Tour #2\r\n\r\n"
              "   Honduras VS Ko-0\r\n"
              "   Ko-12 VS Ko-9\r\n"
              "   Ko-7 VS Ko-3\r\n");
    EXPECT_EQ(t.Command1.Caption(), "Begin tour");
    EXPECT_FALSE(t.TourPlayed());
    // Ending a tour lists the next one but does not advance the counter; the next BeginTour does.
    EXPECT_EQ(t.Tour(), 1);
    EXPECT_TRUE(t.Visible());
    EXPECT_EQ(matches.size(), 1u);

    BeginTour({5, 0, 1, 3});
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[1].sideTeam, (std::array<std::int32_t, 2>{1, 3}));
    ReturnFromMatch(0, 0, 0, 0);
    EXPECT_EQ(t.Label1.Caption(), "Tour #2");
    EXPECT_EQ(t.Label2.Caption(),
              "  Tour #2 results:\r\n\r\n"
              "   Honduras VS Ko-0 (0:0)\r\n"
              "   Ko-12 VS Ko-9 (5:0)\r\n"
              "   Ko-7 VS Ko-3 (1:3)\r\n");
    Click();
    EXPECT_EQ(t.Label1.Caption(), "Tour #2");
    EXPECT_EQ(t.Label2.Caption(),
              "  Tour #3\r\n\r\n"
              "   Honduras VS Ko-12\r\n"
              "   Ko-7 VS Ko-9\r\n"
              "   Ko-0 VS Ko-3\r\n");
    // Tour 2 adds 10 + 5 for team 4's 5:0 and 10 + 3 for team 5's 3:1. The player has 11 from the
    // 1:0 and 5 from the 0:0, 16 in all.
    EXPECT_EQ(Module1.Standings[4][6], 15);
    EXPECT_EQ(Module1.Standings[5][2], 13);
    EXPECT_EQ(Module1.Standings[1][0], 11 + 5);
}

// Stars left after the first match, for the player and for team 2. The two differ in each row used
// below, so swapping the sides would fail.
struct StarsRow {
    const char* name;
    std::int32_t leftAfterFirst;
    std::int32_t opponentLeft;
};

// GoogleTest finds this by argument-dependent lookup; without it a failure would print the row as
// raw bytes.
void PrintTo(const StarsRow& row, std::ostream* os) {
    *os << row.name;
}

class StarsCarried : public TourCycle, public ::testing::WithParamInterface<StarsRow> {};

TEST_P(StarsCarried, ThePlayerStartsTheNextMatchWithTheStarsLeftPlusThree) {
    const StarsRow& row = GetParam();
    Open();
    BeginTour({1, 1, 1, 1});
    ReturnFromMatch(2, 2, row.leftAfterFirst, row.opponentLeft);
    EXPECT_EQ(Module1.TeamBonus[2], row.opponentLeft);
    Click();
    BeginTour({1, 1, 1, 1});
    ASSERT_EQ(matches.size(), 2u);
    // Team 3 has never played the player: it starts with 3 whatever team 2 kept.
    EXPECT_EQ(matches[1].sideBonus, (std::array<std::int32_t, 2>{row.leftAfterFirst + 3, 3}));
}

// The names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Tournament, StarsCarried,
                         ::testing::Values(StarsRow{"TwoLeftGiveFive", 2, 0},
                                           StarsRow{"NoneLeftGiveThree", 0, 5},
                                           StarsRow{"FourLeftGiveSeven", 4, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// One whole tournament: the player's score in every match, the simulated goals of a
// match from its two teams, and the message at the end.
struct FinalRow {
    const char* name;
    const char* playerName;
    std::array<std::int32_t, 2> playerScore;
    // Gets team numbers, not slots, so a result can depend on who plays wherever the schedule puts
    // them.
    std::function<std::array<std::int32_t, 2>(std::int32_t home, std::int32_t away)> simulated;
    std::int32_t place;
    const char* message;
};

void PrintTo(const FinalRow& row, std::ostream* os) {
    *os << row.name;
}

class FinalPlace : public TourCycle, public ::testing::WithParamInterface<FinalRow> {
protected:
    // The base constructor already sets up the tournament, so the name must be passed here.
    // GetParam is static and can be called before the parameter base is constructed.
    FinalPlace() : TourCycle(GetParam().playerName) {}
};

TEST_P(FinalPlace, FiveToursEndWithOneMessageAndTheEndOfTheProgram) {
    const FinalRow& row = GetParam();
    Open();
    for (std::int32_t tour = 1; tour <= 5; ++tour) {
        SCOPED_TRACE("tour " + std::to_string(tour));
        // Slot 1 is the player's opponent, slots 2 to 5 the home and away teams of the two
        // simulated matches.
        const auto& tourSlots = Module1.Schedule[tour];
        const auto match1 = row.simulated(tourSlots[2], tourSlots[3]);
        const auto match2 = row.simulated(tourSlots[4], tourSlots[5]);
        BeginTour({match1[0], match1[1], match2[0], match2[1]});
        ASSERT_EQ(matches.size(), static_cast<std::size_t>(tour));
        EXPECT_EQ(matches.back().sideTeam[0], 1);
        ReturnFromMatch(row.playerScore[0], row.playerScore[1], 1, 1);
        const std::string playerLine =
            "   " + std::string(row.playerName) + " VS " + Module1.TeamName[tourSlots[1]] + " (" +
            platform::Str(row.playerScore[0]) + ":" + platform::Str(row.playerScore[1]) + ")\r\n";
        const std::string heading = "  Tour #" + platform::Str(tour) + " results:\r\n\r\n";
        // rfind from position 0 tests for a prefix, so the simulated results that follow are not
        // compared.
        EXPECT_EQ(t.Label2.Caption().rfind(heading + playerLine, 0), 0u) << t.Label2.Caption();
        // Even in tour 5 the message has to wait for the click that ends the tour.
        EXPECT_TRUE(rt.Messages().empty());
        Click();
        if (tour < 5) {
            EXPECT_EQ(t.Command1.Caption(), "Begin tour");
        }
    }
    EXPECT_EQ(Module1.Standings[0][1], row.place);
    ASSERT_EQ(rt.Messages().size(), 1u);
    EXPECT_EQ(rt.Messages()[0].prompt, row.message);
    EXPECT_EQ(rt.Messages()[0].title, "Kickmoor");
    // Heard once, with the box that tells the place.
    ASSERT_EQ(rt.Sounds().size(), 1u);
    EXPECT_EQ(rt.Sounds()[0].sound, platform::Sound::TournamentEnd);
    EXPECT_TRUE(rt.Ended());
    EXPECT_FALSE(t.Visible());
    // No sixth tour is listed.
    EXPECT_EQ(t.Label2.Caption().rfind("  Tour #5 results:", 0), 0u);
    // A further click and more time must not bring up the message a second time.
    Click();
    rt.Advance(1000);
    EXPECT_EQ(rt.Messages().size(), 1u);
}

std::array<std::int32_t, 2> Goalless(std::int32_t, std::int32_t) {
    return {0, 0};
}

// Teams 2 and 3 beat everyone but each other, 1:0, and draw between themselves; the
// others draw among themselves.
std::array<std::int32_t, 2> TwoStrongTeams(std::int32_t home, std::int32_t away) {
    const bool homeStrong = home == 2 || home == 3;
    const bool awayStrong = away == 2 || away == 3;
    // Covers both strong and both weak. A strong team gets three wins at 11 and two draws at 5,
    // its draw with the player included: 43. A weak one gets three draws: 15.
    if (homeStrong == awayStrong) return {0, 0};
    return homeStrong ? std::array<std::int32_t, 2>{1, 0} : std::array<std::int32_t, 2>{0, 1};
}

// Winning 5:0 five times gives 75 points. Losing 0:5 five times gives 0, while each other team has
// 15 from the player and 20 from four draws.
INSTANTIATE_TEST_SUITE_P(
    Tournament, FinalPlace,
    ::testing::Values(FinalRow{"WinningEveryMatch",
                               "Honduras",
                               {5, 0},
                               Goalless,
                               1,
                               "Congratulations! You win the tournament! Your rating points: XX"},
                      // Everyone ends on 25 points; the player's team wins the tie.
                      FinalRow{"TiedForFirst",
                               "Honduras",
                               {0, 0},
                               Goalless,
                               1,
                               "Congratulations! You win the tournament! Your rating points: XX"},
                      // 25 points against 43, 43, 15, 15 and 15.
                      FinalRow{"ThirdWithAMarkupName",
                               "<b>A</b>",
                               {0, 0},
                               TwoStrongTeams,
                               3,
                               "Tournament is over! Your result: 3 place"},
                      FinalRow{"LastAfterLosingEveryMatch",
                               "Honduras",
                               {0, 5},
                               Goalless,
                               6,
                               "Tournament is over! Your result: 6 place"}),
    [](const auto& info) { return std::string(info.param.name); });

// The parameter is the number of steps taken before closing: none, tour 1 booked, or tour 1 also
// ended.
class CloseBox : public TourCycle, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(CloseBox, ClosingTheWindowEndsTheProgramAtOnceWithoutAMessage) {
    Open();
    const std::int32_t steps = GetParam();
    if (steps >= 1) {
        BeginTour({1, 1, 1, 1});
        ReturnFromMatch(1, 1, 0, 0);
    }
    if (steps >= 2) Click();
    // Closing a window that is already hidden would prove nothing.
    ASSERT_TRUE(t.Visible());
    QCloseEvent close;
    QApplication::sendEvent(t.widget(), &close);
    EXPECT_TRUE(rt.Ended());
    EXPECT_FALSE(t.Visible());
    EXPECT_TRUE(rt.Messages().empty());
}

std::string CloseBoxName(const ::testing::TestParamInfo<std::int32_t>& info) {
    static const char* const kNames[] = {"ReadyForTourOne", "TourOneBooked", "ReadyForTourTwo"};
    // The parameter is used as an index, so a new value in the suite needs a name here too.
    return kNames[info.param];
}

INSTANTIATE_TEST_SUITE_P(Tournament, CloseBox, ::testing::Values(0, 1, 2), CloseBoxName);

class MarkupName : public TourCycle {
protected:
    MarkupName() : TourCycle("<b>A</b>") {}
};

TEST_F(MarkupName, TheTeamNameIsShownAsTyped) {
    Open();
    EXPECT_EQ(t.Label2.Caption(),
              "  Tour #1: \r\n\r\n   <b>A</b> VS Ko-7\r\n   Ko-0 VS Ko-12\r\n   Ko-3 VS Ko-9\r\n");
    auto* label = static_cast<QLabel*>(t.Label2.widget());
    // text() returns the markup either way; the plain format is what keeps Qt from rendering "<b>"
    // as bold.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_TRUE(label->text().contains(QStringLiteral("<b>A</b> VS Ko-7")));
    EXPECT_EQ(t.Canvas().Printed().front().text, "<b>A</b> - ");
    BeginTour({1, 1, 1, 1});
    ReturnFromMatch(2, 0, 0, 0);
    EXPECT_TRUE(label->text().contains(QStringLiteral("<b>A</b> VS Ko-7 (2:0)")));
}

}  // namespace
