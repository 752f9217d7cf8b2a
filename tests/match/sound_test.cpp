// What the match window asks to be heard: a kick with the frame that draws its line, a
// result with the frame that shows its banner, a star with the kick it paid for, and
// the end of the match from the player's side.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "match/form1.h"
#include "match_support.h"
#include "platform/sound.h"
#include "state/module1.h"

namespace {

using match_test::FloatFor;
using match_test::Join;
using match_test::OnAim;
using match_test::PlaceBallCentre;
using match_test::SpotAtRest;
using platform::Sound;
using state::Module1;

std::vector<Sound> SoundsOf(const std::vector<platform::SoundRecord>& records) {
    std::vector<Sound> sounds;
    for (const auto& record : records) sounds.push_back(record.sound);
    return sounds;
}

class MatchSounds : public match_test::MatchTest {
protected:
    void TearDown() override { platform::SetSoundOn(true); }

    // The player's kick from (x, 30) at (x, 23): a goal at x 105, a catch at x 115, a
    // miss at x 60, beside the goal.
    void PlayerKick(std::int32_t x) {
        PlaceBallCentre(Form(), x, 30);
        rt.ScriptRandom(OnAim(7));
        Form().Shoot(x, 23);
    }
    void NextTurn() {
        rt.ScriptRandom(SpotAtRest());
        rt.Advance(1500);
    }
};

TEST_F(MatchSounds, EachKickAndResultIsHeardWithWhatShowsIt) {
    struct Row {
        const char* name;
        std::int32_t stars;
        std::function<void()> play;
        std::vector<Sound> heard;
        bool bannerShows;
    };
    const Row rows[] = {
        {"a goal", 0, [this] { PlayerKick(105); }, {Sound::Kick, Sound::Goal}, true},
        {"a catch", 0, [this] { PlayerKick(115); }, {Sound::Kick, Sound::Catch}, true},
        {"a miss", 0, [this] { PlayerKick(60); }, {Sound::Kick, Sound::Miss}, true},
        {"a skip", 0, [this] { Form().Command1.Press(); }, {Sound::Skip}, true},
        {"a short kick",
         0,
         [this] {
             PlaceBallCentre(Form(), 115, 243);
             rt.ScriptRandom(OnAim(43));
             Form().Shoot(115, 200);
         },
         {Sound::Kick, Sound::Short},
         false},
        {"a kick paid with a star",
         3,
         [this] {
             PlaceBallCentre(Form(), 115, 243);
             rt.ScriptRandom(OnAim(43));
             Form().Shoot(115, 200);
             rt.ClearSounds();
             PlayerKick(60);
         },
         {Sound::Kick, Sound::StarSpent, Sound::Miss},
         true},
        {"the computer's kick",
         0,
         [this] {
             Form().Command1.Press();
             NextTurn();
             rt.ClearSounds();
             rt.ScriptRandom(Join({FloatFor(0, 15)}, OnAim(220)));
             rt.Advance(500);
         },
         {Sound::Kick, Sound::Goal},
         true},
        {"a key that no turn takes", 0, [] {}, {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        Module1.SideBonus = {row.stars, 0};
        ShowForMatch();
        rt.ClearSounds();
        row.play();
        EXPECT_EQ(SoundsOf(rt.Sounds()), row.heard);
        // All in the one handler that changed the picture, so all at the same momen
        for (const auto& record : rt.Sounds()) EXPECT_EQ(record.atMs, rt.NowMs());
        EXPECT_EQ(Form().Label1.Visible(), row.bannerShows);
        NextTurn();
        ResetForm();
    }
}

TEST_F(MatchSounds, TheEndIsHeardFromThePlayersSide) {
    struct Row {
        const char* name;
        std::vector<std::int32_t> playerKicks;  // 105 scores, 115 is caught
        bool computerScoresFirst;
        Sound heard;
    };
    const Row rows[] = {
        {"won", {105, 115, 115, 115, 115}, false, Sound::MatchWon},
        {"drawn", {115, 115, 115, 115, 115}, false, Sound::MatchDrawn},
        {"lost", {115, 115, 115, 115, 115}, true, Sound::MatchLost},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        const std::size_t before = rt.Messages().size();
        ShowForMatch();
        for (std::size_t turn = 0; turn < row.playerKicks.size(); ++turn) {
            PlayerKick(row.playerKicks[turn]);
            NextTurn();
            const std::int32_t aim = turn == 0 && row.computerScoresFirst ? 0 : 5;
            rt.ScriptRandom(Join({FloatFor(aim, 15)}, OnAim(220)));
            rt.Advance(500);
            rt.ClearSounds();
            NextTurn();
        }
        ASSERT_EQ(rt.Messages().size(), before + 1);
        EXPECT_EQ(SoundsOf(rt.Sounds()), std::vector<Sound>{row.heard});
        ResetForm();
    }
}

TEST_F(MatchSounds, NothingIsHeardWithSoundOff) {
    platform::SetSoundOn(false);
    ShowForMatch();
    PlayerKick(105);
    NextTurn();
    EXPECT_TRUE(rt.Sounds().empty());
}

}  // namespace
