/*
 * Plays the game from launch to its end through clicks and key presses on its windows, and
 * compares what the windows show with the scores, stars and standings kept in the shared Module1.
 * Each test drives its own GameDriver, and the steps have a fixed order: the launch notice has to
 * be confirmed before the menu can be used, and the setup or tournament window leads on to the
 * match. The tournament helper replays five tours and checks the booking after each against the
 * oracles, which work out points, totals and the final message separately. The closing test
 * instead stops at many points along these paths and ends the program there.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

#include "support/game_driver.h"
#include "support/input.h"
#include "support/oracles.h"

namespace {

using state::Module1;
using support::Click;
using support::CloseBox;
using support::GameDriver;
using support::VisibleForms;

// Counts only the asterisks, so the spaces between them do not matter: " * * * * *" gives 5.
int Stars(const std::string& caption) {
    int stars = 0;
    for (char c : caption) stars += c == '*' ? 1 : 0;
    return stars;
}

TEST(Launch, OnlyTheNoticeAtStartThenTheMainMenu) {
    GameDriver run;
    EXPECT_TRUE(run.game->Notice().Visible());
    EXPECT_FALSE(run.game->HasMenu());
    EXPECT_EQ(VisibleForms(), 1);
    // A widget reports focus only while its window is active, so the focus check has to wait for
    // the activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(run.game->Notice().widget()));
    EXPECT_TRUE(run.game->Notice().Command1.HasFocus());

    run.Launch();
    auto& menu = run.game->Menu();
    EXPECT_TRUE(menu.Visible());
    EXPECT_FALSE(run.game->Notice().Visible());
    EXPECT_FALSE(run.game->Notice().Loaded());
    EXPECT_EQ(menu.Text1.Text(), "Honduras");
    EXPECT_EQ(menu.Label5.Caption(), "Your record rating: none");
    EXPECT_TRUE(Module1.FiveShotsMode);
    EXPECT_EQ(Module1.Schedule[3][1], 4);  // the schedule is filled at the menu's first load
    EXPECT_EQ(VisibleForms(), 1);
}

// Changes all three setup choices before the first match, then opens the setup again to see that
// they were kept while the score and the ball start afresh.
TEST(SingleMatches, TwoInARowCarryTheSetupChoices) {
    GameDriver run;
    run.Launch();
    run.StartSingleMatchSetup();
    auto& setup = run.game->Setup();
    ASSERT_TRUE(setup.Visible());
    const std::string enemy = Module1.TeamName[2];
    EXPECT_EQ(setup.Label1.Caption(), "Honduras VS " + enemy);
    Click(setup.Command4);
    Click(setup.Check1);
    QTest::mouseClick(setup.Label3.widget(), Qt::LeftButton);
    EXPECT_EQ(setup.Label2.Caption(), "Use bonus: 4");
    EXPECT_EQ(setup.Label3.Caption(), "Game: To Win!");
    EXPECT_EQ(setup.Label1.Caption(), enemy + " VS Honduras");
    run.StartMatchFromSetup();

    auto& match = run.game->Match();
    ASSERT_TRUE(match.Visible());
    // Side 0 shoots first. With the box ticked it belongs to team 2, the computer, so the player
    // is side 1 and the four stars chosen in the setup must appear in SideBonus[1].
    EXPECT_EQ(Module1.SideTeam[0], 2);
    EXPECT_EQ(Module1.SideBonus[1], 4);
    EXPECT_TRUE(match.State().ComputerTurn());  // the computer shoots first, at once
    run.PlayMatch([](int) { return 0; });
    ASSERT_EQ(run.rt.Messages().size(), 1u);
    const auto& first = run.rt.Messages()[0].prompt;
    EXPECT_TRUE(first == enemy + " win!" || first == "Honduras win!") << first;
    EXPECT_TRUE(run.game->Menu().Visible());
    EXPECT_FALSE(match.Visible());
    EXPECT_EQ(VisibleForms(), 1);
    // "Game: To Win!" never ends level.
    EXPECT_NE(Module1.LastScore[0], Module1.LastScore[1]);

    run.StartSingleMatchSetup();
    ASSERT_TRUE(setup.Visible());
    // The opponent's name is read again because the second setup may bring another team; the
    // expected captions must not reuse the first one.
    const std::string enemy2 = Module1.TeamName[2];
    EXPECT_EQ(setup.Label2.Caption(), "Use bonus: 4");
    EXPECT_EQ(setup.Check1.Value(), 1);
    EXPECT_EQ(setup.Label3.Caption(), "Game: To Win!");
    EXPECT_EQ(setup.Label1.Caption(), enemy2 + " VS Honduras");
    EXPECT_EQ(Module1.SideTeam[0], 2);
    EXPECT_EQ(Module1.SideTeam[1], 1);
    run.StartMatchFromSetup();
    EXPECT_EQ(match.lbl.Caption(), "0:0 (0:0)");
    EXPECT_EQ(match.Shape2.Left(), 111);
    EXPECT_EQ(match.Shape2.Top(), 240);
    run.PlayMatch([](int) { return 1; });
    ASSERT_EQ(run.rt.Messages().size(), 2u);
    EXPECT_TRUE(run.game->Menu().Visible());
    // The stars used in single matches must not leak into the totals that a tournament carries
    // from tour to tour, so all seven entries are still zero.
    EXPECT_EQ(Module1.TeamBonus, (std::array<std::int32_t, 7>{}));
}

using support::oracle::Points;

// Cell 0 of a team's row holds its running total, which is compared with a sum made from the rest
// of that row. Row 0 is left out because it belongs to no team: its cell 1 holds the player's
// final place.
void ExpectTotalsAreTheirBookedCells() {
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(Module1.Standings[i][0], support::oracle::BookedTotal(Module1.Standings[i], i))
            << "team " << i;
    }
}

// One way for the player to get through a tournament. When skipAll is set, starsPerTurn is not
// called at all.
struct TournamentPlan {
    const char* name;
    // Stars the player spends in each turn of tour t (1..5).
    int (*starsPerTurn)(int tour, int turn);
    bool skipAll;
};

// Plays all five tours and makes the last click that brings up the final message. It needs a run
// still at the launch notice. A failed ASSERT leaves only this helper, so the caller has to check
// HasFatalFailure before it goes on.
void PlayTournament(GameDriver& run, const TournamentPlan& plan, const std::string& teamName) {
    run.Launch();
    auto& menu = run.game->Menu();
    if (teamName != "Honduras") {
        auto* edit = static_cast<QLineEdit*>(menu.Text1.widget());
        edit->setFocus();
        // Selecting the old name first makes the typed text replace it instead of being added to
        // it.
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromStdString(teamName));
        ASSERT_EQ(menu.Text1.Text(), teamName);
    }
    Click(menu.Command1);
    auto& t = run.game->Tournament();
    ASSERT_TRUE(t.Visible());
    EXPECT_FALSE(menu.Visible());
    EXPECT_EQ(t.Label1.Caption(), "Tour #1");
    // With a start position of 0, rfind can match only at the beginning, so this asks whether the
    // caption starts with the heading and the player's own match; the other matches follow
    // unchecked.
    EXPECT_EQ(t.Label2.Caption().rfind(
                  "  Tour #1: \r\n\r\n   " + teamName + " VS " + Module1.TeamName[2], 0),
              0u);
    EXPECT_EQ(t.Command1.Caption(), "Begin tour");

    auto& match = run.game->Match();
    for (int tour = 1; tour <= 5; ++tour) {
        SCOPED_TRACE("tour " + std::to_string(tour));
        // Has to be read before the match starts, since the stars left at its end are written back
        // to the same entry.
        const std::int32_t carried = Module1.TeamBonus[1];
        Click(t.Command1);
        ASSERT_TRUE(match.Visible());
        EXPECT_FALSE(t.Visible());
        EXPECT_EQ(t.Tour(), tour);
        EXPECT_TRUE(Module1.FiveShotsMode);
        EXPECT_EQ(Module1.SideTeam[0], 1);
        // The stars carried over, plus three; the match window shows at most five.
        EXPECT_EQ(Module1.SideBonus[0], std::min(carried + 3, 5));
        EXPECT_EQ(Stars(match.lbl3.Caption()), std::min(carried + 3, 5));
        EXPECT_EQ(match.lbl2.Caption(), teamName);
        if (plan.skipAll) {
            run.SkipMatch();
        } else {
            run.PlayMatch([&](int turn) { return plan.starsPerTurn(tour, turn); });
        }
        ASSERT_TRUE(t.Visible());
        EXPECT_FALSE(match.Visible());
        EXPECT_EQ(VisibleForms(), 1);

        // The tour is booked: the player's match from the match window's score, the others
        // from their simulated goals.
        const auto& result = t.Result();
        EXPECT_EQ(result[0], Module1.LastScore[0]);
        EXPECT_EQ(result[1], Module1.LastScore[1]);
        // Match m takes slots 2m and 2m+1 in both the schedule and the result, so the third match,
        // m = 2, uses slots 4 and 5. Each match is booked twice, once from either team's view,
        // with the goals swapped for the second.
        for (int m = 0; m < 3; ++m) {
            const int home = Module1.Schedule[tour][2 * m],
                      away = Module1.Schedule[tour][2 * m + 1];
            EXPECT_EQ(Module1.Standings[home][away], Points(result[2 * m], result[2 * m + 1]));
            EXPECT_EQ(Module1.Standings[away][home], Points(result[2 * m + 1], result[2 * m]));
        }
        ExpectTotalsAreTheirBookedCells();
        EXPECT_EQ(t.Label1.Caption(), "Tour #" + std::to_string(tour));
        const std::string heading = "  Tour #" + std::to_string(tour) + " results:\r\n\r\n";
        EXPECT_EQ(t.Label2.Caption(), heading + t.TourList());
        // The player's team stands first in its pair, so slot 1 of the tour's schedule names the
        // opponent, and the first two results are the player's goals and the opponent's.
        EXPECT_NE(t.TourList().find(
                      "   " + teamName + " VS " + Module1.TeamName[Module1.Schedule[tour][1]] +
                      " (" + std::to_string(result[0]) + ":" + std::to_string(result[1]) + ")\r\n"),
                  std::string::npos);
        EXPECT_EQ(t.Command1.Caption(), "End tour");
        EXPECT_EQ(Module1.TeamBonus[1], Module1.SideBonus[0]);

        // After tour 5 there is no next list to show, so that click is left until after the loop.
        if (tour < 5) {
            Click(t.Command1);
            EXPECT_EQ(t.Label1.Caption(), "Tour #" + std::to_string(tour));
            EXPECT_EQ(t.Label2.Caption(),
                      "  Tour #" + std::to_string(tour + 1) + "\r\n\r\n" + t.TourList());
            // Scores are written in brackets, so a list without any bracket shows the coming
            // matches and not the results just booked.
            EXPECT_EQ(t.TourList().find('('), std::string::npos);
            EXPECT_EQ(t.Command1.Caption(), "Begin tour");
        }
    }
    // One message per match makes five; the click below adds the sixth, which announces the place.
    EXPECT_TRUE(run.rt.Messages().size() == 5u);
    Click(t.Command1);
}

TEST(Tournament, FiveToursToTheFinalPlaceAndTheEnd) {
    // A player who skips every turn ends last; one who approaches and then shoots for the
    // gap beside the keeper whenever a star is left usually wins. Runs differ by the clock
    // reading at the start, which seeds every draw.
    const TournamentPlan plans[] = {
        {"sharp shooter", [](int, int) { return Module1.SideBonus[0] > 0 ? 1 : 0; }, false},
        {"always skips", [](int, int) { return 0; }, true},
    };
    for (const auto& plan : plans) {
        SCOPED_TRACE(plan.name);
        bool sawWin = false, sawPlace = false;
        // Chance decides the result, so a plan gets up to eight tournaments and stops at the first
        // that ends as wanted: first place for the shooter, any other place for the skipper.
        for (int attempt = 0; attempt < 8 && !(plan.skipAll ? sawPlace : sawWin); ++attempt) {
            GameDriver run;
            // Moves the clock before the game draws anything, so attempts 0, 1 and 2 begin at 0,
            // 1237 and 2474 and get different draws.
            run.rt.Advance(attempt * 1237);
            PlayTournament(run, plan, plan.skipAll ? "Honduras" : "<b>A</b>");
            if (::testing::Test::HasFatalFailure()) return;
            ASSERT_EQ(run.rt.Messages().size(), 6u);
            const auto& final = run.rt.Messages().back();
            EXPECT_EQ(final.title, "Kickmoor");
            const std::int32_t place = Module1.Standings[0][1];
            (place == 1 ? sawWin : sawPlace) = true;
            EXPECT_EQ(final.prompt, support::oracle::TournamentMessage(place));
            EXPECT_TRUE(run.rt.Ended());
            EXPECT_EQ(VisibleForms(), 0);
        }
        EXPECT_TRUE(plan.skipAll ? sawPlace : sawWin);
    }
}

// Follows the stars by number: 0 carried plus 3 less 1 spent leaves 2, then 2 plus 3 less 1 leaves
// 4.
TEST(Tournament, StarsCarryBetweenTheTours) {
    GameDriver run;
    run.Launch();
    Click(run.game->Menu().Command1);
    auto& t = run.game->Tournament();
    auto& match = run.game->Match();
    // Each row: stars spent in the first turn of that tour, and the stars carried into it.
    const struct {
        int spend;
        int carriedIn;
    } rows[] = {{1, 0}, {1, 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.carriedIn);
        EXPECT_EQ(Module1.TeamBonus[1], row.carriedIn);
        Click(t.Command1);
        run.PlayMatch([&](int turn) { return turn == 0 ? row.spend : 0; });
        ASSERT_TRUE(t.Visible());
        // Ends the tour, which turns the button back into "Begin tour" for the next row's first
        // click.
        Click(t.Command1);
    }
    // 4 left gives 7 for the next match, which the match window cuts to 5 when it shows them.
    EXPECT_EQ(Module1.TeamBonus[1], 4);
    Click(t.Command1);
    EXPECT_EQ(Module1.SideBonus[0], 5);
    EXPECT_EQ(match.lbl3.Caption(), " * * * * *");
}

TEST(Closing, AnyWindowEndsTheProgramInEveryState) {
    struct Row {
        const char* name;
        // Takes a new run to the wanted state and returns the window to close. The window belongs
        // to that run's game, so the reference must not outlive the run.
        std::function<platform::Form&(GameDriver&)> reach;
    };
    const Row rows[] = {
        {"notice before the menu",
         [](GameDriver& r) -> platform::Form& { return r.game->Notice(); }},
        {"main menu",
         [](GameDriver& r) -> platform::Form& {
             r.Launch();
             return r.game->Menu();
         }},
        {"setup window",
         [](GameDriver& r) -> platform::Form& {
             r.Launch();
             r.StartSingleMatchSetup();
             return r.game->Setup();
         }},
        {"match, player's turn",
         [](GameDriver& r) -> platform::Form& {
             r.Launch();
             r.StartSingleMatchSetup();
             r.StartMatchFromSetup();
             return r.game->Match();
         }},
        {"match, banner showing",
         [](GameDriver& r) -> platform::Form& {
             r.Launch();
             r.StartSingleMatchSetup();
             r.StartMatchFromSetup();
             // This kick has to end the shot at once, leaving the banner up; the next row makes
             // the same kick and then lets 1500 pass for the computer's turn to begin.
             support::PressAt(r.game->Match(), 110, 23);
             EXPECT_TRUE(r.game->Match().State().ResultShowing());
             return r.game->Match();
         }},
        {"match, computer's turn",
         [](GameDriver& r) -> platform::Form& {
             r.Launch();
             r.StartSingleMatchSetup();
             r.StartMatchFromSetup();
             support::PressAt(r.game->Match(), 110, 23);
             r.rt.Advance(1500);
             EXPECT_TRUE(r.game->Match().State().ComputerTurn());
             return r.game->Match();
         }},
        {"tournament, ready for tour 1",
         [](GameDriver& r) -> platform::Form& {
             r.Launch();
             Click(r.game->Menu().Command1);
             return r.game->Tournament();
         }},
        {"tournament match",
         [](GameDriver& r) -> platform::Form& {
             r.Launch();
             Click(r.game->Menu().Command1);
             Click(r.game->Tournament().Command1);
             return r.game->Match();
         }},
        {"tournament, tour 1 booked",
         [](GameDriver& r) -> platform::Form& {
             r.Launch();
             Click(r.game->Menu().Command1);
             Click(r.game->Tournament().Command1);
             r.SkipMatch();
             EXPECT_EQ(r.game->Tournament().Command1.Caption(), "End tour");
             return r.game->Tournament();
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameDriver run;
        platform::Form& form = row.reach(run);
        ASSERT_TRUE(form.Visible());
        // Counted before closing, because a state reached through a finished match already has a
        // message; closing must add none.
        const auto messages = run.rt.Messages().size();
        CloseBox(form);
        EXPECT_TRUE(run.rt.Ended());
        EXPECT_EQ(VisibleForms(), 0);
        EXPECT_EQ(run.rt.Messages().size(), messages);
        // Closing the notice must end the program without going on to create the menu, as
        // confirming it would.
        if (std::string(row.name) == "notice before the menu") {
            EXPECT_FALSE(run.game->HasMenu());
        }
        run.rt.Advance(5000);  // nothing runs after the end
        EXPECT_EQ(run.rt.Messages().size(), messages);
    }
}

TEST(PlainText, MarkupInATeamNameShowsAsTyped) {
    GameDriver run;
    run.Launch();
    auto& menu = run.game->Menu();
    auto* edit = static_cast<QLineEdit*>(menu.Text1.widget());
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "<b>A</b>");
    run.StartSingleMatchSetup();
    EXPECT_EQ(run.game->Setup().Label1.Caption(), "<b>A</b> VS " + Module1.TeamName[2]);
    run.StartMatchFromSetup();
    EXPECT_EQ(run.game->Match().lbl2.Caption(), "<b>A</b>");
    // The caption reads the same whether or not the tags are interpreted, and a QLabel by default
    // detects rich text by itself, so only the format proves that the name is drawn as typed.
    EXPECT_EQ(static_cast<QLabel*>(run.game->Match().lbl2.widget())->textFormat(), Qt::PlainText);
}

}  // namespace
