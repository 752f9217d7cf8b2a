// What a screen reader is told, beyond the controls' names, as the game is played by
// keys: the setup window's choices, whose turn it is and every kick, where the aim is,
// and a tournament tour's results and standings.

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "access_support.h"
#include "app/game.h"
#include "match/shot_rules.h"
#include "platform/numbers.h"
#include "platform/speech.h"
#include "platform/virtual_runtime.h"
#include "state/module1.h"
#include "support/game_driver.h"

namespace {

using access_test::Key;
using state::Module1;
using support::GameDriver;

// Everything told since the last call, one announcement a string.
std::vector<std::string> Told(GameDriver& run) {
    run.rt.Flush();
    std::vector<std::string> told;
    for (const platform::SaidRecord& said : run.rt.Said()) told.push_back(said.words);
    run.rt.ClearSaid();
    return told;
}

bool AnyIs(const std::vector<std::string>& told, const std::string& words) {
    for (const std::string& t : told) {
        if (t == words) return true;
    }
    return false;
}

std::string Joined(const std::vector<std::string>& told) {
    std::string all;
    for (const std::string& t : told) all += "[" + t + "] ";
    return all;
}

// Launch notice, main menu, then the setup window by "Single Match".
void OpenSetup(GameDriver& run) {
    Key(Qt::Key_Return);
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    Key(Qt::Key_Return);
    ASSERT_TRUE(run.game->Setup().Visible());
}

TEST(SpokenGame, TheSetupWindowTellsTheOpponentAndConfirmsEachChoice) {
    GameDriver run;
    OpenSetup(run);
    auto& s = run.game->Setup();
    const std::string opponent = platform::SpokenWords(Module1.TeamName[2]);
    EXPECT_TRUE(AnyIs(Told(run), "Honduras versus " + opponent +
                                     ". 2 bonus stars each. Game mode 5 shoots, G changes it"));
    struct Step {
        Qt::Key key;
        std::string told;
    };
    // G flips the mode; the third Tab stop from "start" is the button of 4 stars.
    const std::vector<Step> steps = {
        {Qt::Key_G, "Game mode now To Win!"},
        {Qt::Key_G, "Game mode now 5 shoots"},
    };
    for (const Step& step : steps) {
        Key(step.key);
        const std::vector<std::string> told = Told(run);
        EXPECT_EQ(told, std::vector<std::string>{step.told});
    }
    for (int i = 0; i < 3; ++i) Key(Qt::Key_Tab);
    ASSERT_TRUE(s.Command4.HasFocus());
    Key(Qt::Key_Space);
    EXPECT_EQ(Told(run), std::vector<std::string>{"4 bonus stars each"});
    EXPECT_EQ(s.Label2.Caption(), "Use bonus: 4");
    // Invert order tells the order it makes.
    QTest::mouseClick(s.Check1.widget(), Qt::LeftButton);
    EXPECT_EQ(Told(run), std::vector<std::string>{opponent + " shoots first"});
    QTest::mouseClick(s.Check1.widget(), Qt::LeftButton);
    EXPECT_EQ(Told(run), std::vector<std::string>{"You shoot first"});
    // The mode link tells of its key.
    QAccessibleInterface* link = QAccessible::queryAccessibleInterface(s.Label3.widget());
    ASSERT_NE(link, nullptr);
    EXPECT_NE(link->text(QAccessible::Description).indexOf("G changes the game mode"), -1);
}

// A letter typed into the full name box is refused; the box shows nothing of it, so it
// is told. A letter that fits is not.
TEST(SpokenGame, TheFullNameBoxTellsItRefusesALetter) {
    GameDriver run;
    Key(Qt::Key_Return);
    auto& menu = run.game->Menu();
    ASSERT_TRUE(menu.Visible());
    menu.Text1.SetFocus();
    ASSERT_TRUE(menu.Text1.HasFocus());
    Key(Qt::Key_End);
    Told(run);
    Key(Qt::Key_X);
    EXPECT_EQ(Told(run), std::vector<std::string>{"8 letters at most"});
    EXPECT_EQ(menu.Text1.Text(), "Honduras");
    Key(Qt::Key_Backspace);
    Key(Qt::Key_X);
    EXPECT_EQ(Told(run), std::vector<std::string>{});
    EXPECT_EQ(menu.Text1.Text(), "Hondurax");
}

// The aim is told where it stops once the keys are quiet, not at every step; A reads it
// with the ball at any time; the first key of a match shows the aim and says where it is.
TEST(SpokenGame, TheAimIsToldWhereItStopsAndReadByA) {
    GameDriver run;
    OpenSetup(run);
    Key(Qt::Key_Return);
    ASSERT_TRUE(run.WaitForPlayersTurn());
    auto& m = run.game->Match();
    Told(run);
    Key(Qt::Key_Left);
    EXPECT_EQ(Told(run),
              std::vector<std::string>{"Aim at the centre, 12 up. Arrows move it, Space kicks"});
    for (int i = 0; i < 6; ++i) Key(Qt::Key_Left);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    // Still moving: nothing told yet, then once the keys are quiet, where it stopped.
    run.rt.Advance(100);
    EXPECT_TRUE(Told(run).empty());
    run.rt.Advance(1000);
    EXPECT_EQ(Told(run), std::vector<std::string>{"Aim 6 left, 8 down"});
    const std::int32_t ballX = platform::RoundHalfEven(m.Shape2.Left() + match::kBallOffset);
    const std::int32_t ballY = platform::RoundHalfEven(m.Shape2.Top() + match::kBallOffset);
    Key(Qt::Key_A);
    const std::vector<std::string> read = Told(run);
    ASSERT_EQ(read.size(), 1u);
    // The ball's spot in the same words, measured from where it is drawn.
    const std::int32_t across = ballX - (match::kLeftPostX + match::kRightPostX) / 2;
    EXPECT_EQ(read[0], "Aim 6 left, 8 down. Ball " +
                           (across == 0  ? std::string("at the centre")
                            : across < 0 ? std::to_string(-across) + " left"
                                         : std::to_string(across) + " right") +
                           ", " + std::to_string(ballY - match::kGoalLineY) + " down");
    // A kick makes an aim waiting to be told old news.
    Key(Qt::Key_Right);
    Key(Qt::Key_Space);
    run.rt.Advance(1000);
    for (const std::string& t : Told(run)) EXPECT_EQ(t.rfind("Aim ", 0), std::string::npos) << t;
}

// One whole match each way round: each turn's result is one utterance with who kicked,
// the star a kick cost and the score from the player's side; the player's turns open
// with the stars left, the computer's in silence; the player's short kick tells what can
// be done.
TEST(SpokenGame, EveryResultTellsWhoKickedAndTheScore) {
    for (const bool invert : {false, true}) {
        SCOPED_TRACE(invert ? "the computer first" : "the player first");
        GameDriver run;
        OpenSetup(run);
        if (invert) {
            // A click takes the focus to the box: "start" by the mouse too.
            QTest::mouseClick(run.game->Setup().Check1.widget(), Qt::LeftButton);
            QTest::mouseClick(run.game->Setup().Command1.widget(), Qt::LeftButton);
        } else {
            Key(Qt::Key_Return);
        }
        auto& m = run.game->Match();
        ASSERT_TRUE(m.Visible());
        const std::string opponent = platform::SpokenWords(Module1.TeamName[2]);
        std::vector<std::string> told;
        int turn = 0;
        while (run.WaitForPlayersTurn() && turn < 20) {
            // The player: a short kick, then on the next turn an approach and a kick.
            if (turn == 0) Key(Qt::Key_Up);
            for (int i = 0; i < 20; ++i) Key(Qt::Key_Down, Qt::ShiftModifier);
            Key(Qt::Key_Space);
            if (run.PlayersTurn()) {
                if (turn % 2 == 0) {
                    Key(Qt::Key_S);
                } else {
                    for (int i = 0; i < 30; ++i) Key(Qt::Key_Up, Qt::ShiftModifier);
                    Key(Qt::Key_Space);
                }
            }
            ++turn;
            for (const std::string& t : Told(run)) told.push_back(t);
        }
        for (const std::string& t : Told(run)) told.push_back(t);
        ASSERT_EQ(turn, 5) << Joined(told);

        const std::regex opening(R"(^Your kick(?:, (no stars|1 star|[2-5] stars))?$)");
        const std::regex player(
            R"(^(?:Star spent\. )?(You score|Caught|You miss|You skip)\. (.*)$)");
        const std::regex computer("^" + opponent + R"( (scores|is caught|misses|skips)\. (.*)$)");
        int openings = 0;
        std::vector<bool> results;  // whose, in the order told: true for the player's
        std::int32_t goals[2] = {0, 0};
        for (const std::string& t : told) {
            SCOPED_TRACE(t);
            std::smatch match;
            if (std::regex_match(t, opening)) {
                ++openings;
            } else if (std::regex_match(t, match, player) || std::regex_match(t, match, computer)) {
                const bool players = t.rfind(opponent + " ", 0) != 0;
                results.push_back(players);
                if (match[1] == "You score" || match[1] == "scores") ++goals[players ? 0 : 1];
                EXPECT_EQ(match[2].str(), match::SpokenScoreNow(goals[0], goals[1]));
            }
        }
        EXPECT_EQ(openings, 5) << Joined(told);
        // The stars are told when the player does not know the count: at the first turn
        // and after a star was spent; a turn after a short kick's "2 stars left", or after
        // no change, opens with "Your kick" alone.
        bool known = false;
        int withoutStars = 0;
        for (const std::string& t : told) {
            SCOPED_TRACE(t);
            if (std::regex_match(t, opening)) {
                if (t == "Your kick") {
                    EXPECT_TRUE(known) << Joined(told);
                    ++withoutStars;
                }
                known = true;
            } else if (t.rfind("Star spent. ", 0) == 0) {
                known = t.find(" left") != std::string::npos;
            }
        }
        EXPECT_GT(withoutStars, 0) << Joined(told);
        ASSERT_EQ(results.size(), 10u) << Joined(told);
        for (std::size_t i = 0; i < results.size(); ++i) {
            EXPECT_EQ(results[i], (i % 2 == 0) != invert) << "result " << i;
        }
        const std::string all = Joined(told);
        EXPECT_NE(all.find("[Short. Kick again for a star, or S to skip. 2 stars left]"),
                  std::string::npos)
            << all;
        EXPECT_NE(all.find("[Star spent. You "), std::string::npos) << all;
        // Nothing a screen reader would name as a symbol.
        for (const std::string& t : told) EXPECT_EQ(t, platform::SpokenWords(t));
    }
}

// A screen reader drops what it is saying at any key: a key while the computer plays or
// a result shows may have cut the result short, and the player's next turn tells it
// again first. R tells the last result, the score and the turns at any time.
TEST(SpokenGame, AResultAKeyMayHaveCutIsToldAgainAndRRepeatsIt) {
    GameDriver run;
    OpenSetup(run);
    Key(Qt::Key_Return);
    auto& m = run.game->Match();
    ASSERT_TRUE(run.WaitForPlayersTurn());
    Told(run);
    Key(Qt::Key_R);
    EXPECT_EQ(Told(run), std::vector<std::string>{"No kick yet. 0 all, turns 0 and 0"});
    const std::string opponent = platform::SpokenWords(Module1.TeamName[2]);

    // A patient turn: nothing pressed while the computer plays.
    Key(Qt::Key_Space);  // shows the aim
    Key(Qt::Key_Space);
    if (run.PlayersTurn()) Key(Qt::Key_S);
    ASSERT_TRUE(run.WaitForPlayersTurn());
    std::vector<std::string> told = Told(run);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().rfind("Your kick", 0), 0u) << Joined(told);
    std::string last;
    for (const std::string& t : told) {
        if (t.rfind(opponent + " ", 0) == 0) last = t;
    }
    ASSERT_FALSE(last.empty()) << Joined(told);

    Key(Qt::Key_R);
    EXPECT_EQ(Told(run), std::vector<std::string>{last + ", turns 1 and 1"});

    // An impatient one: a key while the computer's result shows.
    Key(Qt::Key_Space);
    if (run.PlayersTurn()) Key(Qt::Key_S);
    for (int step = 0; step < 1000 && !m.State().ComputerTurn(); ++step) run.rt.Advance(50);
    for (int step = 0; step < 1000 && !m.State().ResultShowing(); ++step) run.rt.Advance(50);
    ASSERT_TRUE(m.State().ResultShowing());
    Key(Qt::Key_Left);
    ASSERT_TRUE(run.WaitForPlayersTurn());
    told = Told(run);
    ASSERT_FALSE(told.empty());
    last.clear();
    for (const std::string& t : told) {
        if (t.rfind(opponent + " ", 0) == 0 && t.find("Your kick") == std::string::npos) last = t;
    }
    ASSERT_FALSE(last.empty()) << Joined(told);
    EXPECT_EQ(told.back().rfind(last + ". Your kick", 0), 0u) << Joined(told);
}

// After a tour the tournament window tells its results, the player's place and points
// and the button's new caption; its standings are one row per team, in the drawn order,
// each with its place and points.
TEST(SpokenGame, ATourTellsItsResultsThePlayersPlaceAndTheStandingsRows) {
    GameDriver run;
    auto& g = *run.game;
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);  // New tournament
    auto& t = g.Tournament();
    ASSERT_TRUE(t.Visible());
    Key(Qt::Key_Return);  // Begin tour
    while (run.WaitForPlayersTurn()) {
        Key(Qt::Key_Up);
        Key(Qt::Key_Space);
        Key(Qt::Key_Space);
        if (run.PlayersTurn()) Key(Qt::Key_S);
    }
    ASSERT_TRUE(t.Visible());
    const std::vector<std::string> told = Told(run);
    const std::string place = "Honduras place " + std::to_string(Module1.Standings[0][1]) +
                              " of 6, " + std::to_string(Module1.Standings[1][0]) +
                              (Module1.Standings[1][0] == 1 ? " point" : " points");
    const std::string all = Joined(told);
    EXPECT_NE(
        all.find("[Tour 1 results. Honduras versus " + platform::SpokenWords(Module1.TeamName[2]) +
                 ", " + std::to_string(Module1.LastScore[0]) + " to " +
                 std::to_string(Module1.LastScore[1]) + ". "),
        std::string::npos)
        << all;
    EXPECT_NE(all.find(place), std::string::npos) << all;
    EXPECT_NE(all.find("Button now reads End tour"), std::string::npos) << all;

    // The rows, after the window's controls.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(t.widget());
    ASSERT_NE(window, nullptr);
    std::vector<std::string> rows;
    for (int i = 0; i < window->childCount(); ++i) {
        QAccessibleInterface* child = window->child(i);
        if (child && !child->object()) rows.push_back(child->text(QAccessible::Name).toStdString());
    }
    ASSERT_EQ(rows.size(), 6u);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::size_t team = r + 1;
        SCOPED_TRACE(rows[r]);
        EXPECT_EQ(rows[r].rfind(platform::SpokenWords(Module1.TeamName[team]) + ", place " +
                                    std::to_string(Module1.Standings[0][team]) + ", total " +
                                    std::to_string(Module1.Standings[team][0]) + " point",
                                0),
                  0u);
    }
    EXPECT_NE(rows[0].find(std::to_string(Module1.Standings[1][2]) + " against " +
                           platform::SpokenWords(Module1.TeamName[2])),
              std::string::npos);
    EXPECT_NE(rows[0].find("not played against " + platform::SpokenWords(Module1.TeamName[3])),
              std::string::npos);

    Key(Qt::Key_Space);  // End tour
    const std::string next = Joined(Told(run));
    EXPECT_NE(next.find("[Tour 2. Honduras versus "), std::string::npos) << next;
    EXPECT_NE(next.find("Button now reads Begin tour"), std::string::npos) << next;
}

}  // namespace
