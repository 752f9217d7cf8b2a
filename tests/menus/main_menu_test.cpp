/*
 * Clicks through the main menu and checks what each choice writes into the shared Module1 state
 * and which exits it then calls. A Road supplies the windows, feeds scripted random values and
 * logs the exits in order. A single match takes one draw and leads to the setup window; a new
 * tournament draws until it has five different teams, then resets the standings and shows the
 * tournament. Since Module1 is global, the tests also check that a choice leaves alone the values
 * that are not its own.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/numbers.h"
#include "support/menu_road.h"

namespace {

using state::Module1;
using support::CloseBox;
using support::Road;

TEST(SingleMatch, DrawsOneOpponentFromOneRandomValue) {
    struct Row {
        const char* name;
        float r;
        std::int32_t n;
    };
    // The value is scaled to thirteen outcomes and cut down: 0.0769 * 13 is 0.9997, giving 0, and
    // 0.5 * 13 is 6.5, giving 6.
    const Row rows[] = {
        {"lowest draw", 0.0f, 0},
        {"just below one thirteenth", 0.0769f, 0},
        {"middle", 0.5f, 6},
        {"highest draw the generator gives", 0.99999994f, 12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Road road;
        road.Launch();
        // Left from an earlier tournament set-up or match, as far as this click cares.
        Module1.TournamentMode = 1;
        Module1.SideTeam = {2, 1};
        Module1.TeamName[3] = "Ko-3";
        Module1.SideBonus = {4, 1};
        Module1.FiveShotsMode = false;
        road.SingleMatch(row.r);

        const std::string name = "Enemy-" + platform::Str(row.n);
        EXPECT_EQ(Module1.TeamNumber[2], row.n);
        EXPECT_EQ(Module1.TeamName[2], name);
        EXPECT_EQ(Module1.TeamNumber[1], -1);
        EXPECT_EQ(Module1.TeamName[1], "Honduras");
        EXPECT_EQ(Module1.SideTeam, (std::array<std::int32_t, 2>{1, 2}));
        EXPECT_EQ(Module1.TournamentMode, 0);
        // From here to the mode, the values planted before the click must survive it, unlike the
        // sides and the tournament flag, which it overwrites.
        EXPECT_EQ(Module1.TeamName[3], "Ko-3");
        EXPECT_EQ(Module1.SideBonus, (std::array<std::int32_t, 2>{4, 1}));
        EXPECT_FALSE(Module1.FiveShotsMode);
        EXPECT_EQ(road.log.back(), "ShowSetup");
        EXPECT_FALSE(road.menu.Visible());
        EXPECT_TRUE(road.setup.Visible());
        EXPECT_EQ(road.setup.Label1.Caption(), "Honduras VS " + name);
    }
}

TEST(SingleMatch, EveryClickDrawsAgainAndReadsTheNameAtThatMoment) {
    Road road;
    road.Launch();
    road.TypeName("Lions");
    road.SingleMatch(0.3f);
    EXPECT_EQ(Module1.TeamName[1], "Lions");
    EXPECT_EQ(Module1.TeamName[2], "Enemy-3");
    Road::Click(road.setup.Command1);
    road.BackFromMatch();
    // Editing the box changes nothing until the next click.
    road.TypeName("Tigers");
    EXPECT_EQ(Module1.TeamName[1], "Lions");
    road.SingleMatch(0.3f);
    EXPECT_EQ(Module1.TeamName[1], "Tigers");
    // 0.3 * 13 is 3.9, so the same opponent comes up twice running. A single match accepts the
    // repeat, while a tournament would draw again.
    EXPECT_EQ(Module1.TeamName[2], "Enemy-3");
    Road::Click(road.setup.Command1);
    road.BackFromMatch();
    road.SingleMatch(0.9f);
    EXPECT_EQ(Module1.TeamName[2], "Enemy-11");
    // One draw for each of the three clicks: typing a name, passing through setup and coming back
    // use none.
    EXPECT_EQ(road.rt.Draws(), 3);
}

TEST(NameBox, TakesAtMostEightTypedCharacters) {
    struct Row {
        const char* name;
        std::string typed;
        std::string kept;
    };
    // The limit counts characters, not bytes: the eight Cyrillic letters kept here take sixteen
    // bytes in UTF-8.
    const Row rows[] = {
        {"a ninth latin letter", "ABCDEFGHI", "ABCDEFGH"},
        {"cyrillic", "Тестовая команда", "Тестовая"},
        {"exactly eight", "Tigers12", "Tigers12"},
        {"short", "Ko", "Ko"},
    };
    Road road;
    road.Launch();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        road.TypeName(row.typed);
        EXPECT_EQ(road.menu.Text1.Text(), row.kept);
    }
    road.TypeName("ABCDEFGH");
    // A further key in a full box is refused and does not push out an earlier letter, so the name
    // read by the click is unchanged.
    QTest::keyClicks(road.menu.Text1.widget(), "Z");
    road.SingleMatch(0.0f);
    EXPECT_EQ(Module1.TeamName[1], "ABCDEFGH");
}

TEST(NewTournament, NamesFiveComputerTeamsThenResetsThenShowsTheTournament) {
    Road road;
    road.Launch();
    road.TypeName("Lions");
    std::vector<std::string> seenAtReset;
    bool menuHiddenAtShow = false;
    // The order of the steps can be seen only from inside the exits: the names must be complete
    // when the standings are reset, and the menu hidden when the tournament is shown. Looking
    // after the click would show just the final state.
    road.onExit = [&](const std::string& exit) {
        if (exit == "ResetStandings")
            seenAtReset.assign(Module1.TeamName.begin(), Module1.TeamName.end());
        if (exit == "ShowTournament") menuHiddenAtShow = !road.menu.Visible();
    };
    // The second draw repeats the first and is drawn again.
    road.rt.ScriptRandom({0.0f, 0.0f, 0.99999994f, 0.5f, 0.1f, 0.3f});
    Road::Click(road.menu.Command1);
    // Six values make five teams: 0, 0 again and dropped, 12, 6, 1 and 3. A value left over would
    // mean that the repeat had been accepted.
    EXPECT_EQ(road.rt.RandomLeft(), 0u);

    const std::vector<std::string> names{"", "Lions", "Ko-0", "Ko-12", "Ko-6", "Ko-1", "Ko-3"};
    EXPECT_EQ(std::vector<std::string>(Module1.TeamName.begin(), Module1.TeamName.end()), names);
    EXPECT_EQ(seenAtReset, names);
    EXPECT_EQ(Module1.TeamNumber[1], -1);
    EXPECT_EQ(Module1.TournamentMode, 1);
    EXPECT_EQ(road.log, (std::vector<std::string>{"ShowMainMenu", "FillSchedule", "ResetStandings",
                                                  "ShowTournament"}));
    EXPECT_TRUE(menuHiddenAtShow);
    EXPECT_FALSE(road.setup.Loaded());
}

TEST(MainMenu, LoadsOnceAndActivatesAtEveryReturn) {
    Road road;
    road.Launch();
    // Blanking the label makes the return visible: its text can come back only if activation fills
    // it again.
    road.menu.Label5.SetCaption("");
    road.SingleMatch(0.0f);
    // A mode chosen in the setup window holds when the menu comes back.
    Road::Click(road.setup.Label3);
    ASSERT_FALSE(Module1.FiveShotsMode);
    Road::Click(road.setup.Command1);
    road.BackFromMatch();
    // The first load switches this mode on, so finding it still off shows that the return did not
    // run the load again. The single FillSchedule in the log says the same.
    EXPECT_FALSE(Module1.FiveShotsMode);
    EXPECT_EQ(road.menu.Label5.Caption(), "Your record rating: none");
    EXPECT_EQ(road.log,
              (std::vector<std::string>{"ShowMainMenu", "FillSchedule", "ShowSetup", "ShowMatch"}));
}

TEST(Closing, MainMenuOrSetupWindowEndsTheProgramWhateverElseIsLoaded) {
    struct Row {
        const char* name;
        bool closeMenu;
    };
    for (const Row& row : {Row{"main menu, setup window hidden", true},
                           Row{"setup window, main menu hidden", false}}) {
        SCOPED_TRACE(row.name);
        Road road;
        road.Launch();
        road.SingleMatch(0.0f);
        if (row.closeMenu) {
            // Going to the match and back leaves the setup window loaded but hidden, the state in
            // which closing the menu must still end the program.
            Road::Click(road.setup.Command1);
            road.BackFromMatch();
            ASSERT_TRUE(road.setup.Loaded());
            CloseBox(road.menu);
        } else {
            ASSERT_TRUE(road.menu.Loaded());
            CloseBox(road.setup);
        }
        EXPECT_TRUE(road.rt.Ended());
        EXPECT_FALSE(road.menu.Visible());
        EXPECT_FALSE(road.setup.Visible());
    }
}

}  // namespace
