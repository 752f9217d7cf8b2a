#pragma once

// Shared by the match window's tests: a virtual clock, a fresh shared state, the window
// with exits that count how often they were taken, and scripted random values.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "match/form1.h"
#include "match/shot_rules.h"
#include "platform/numbers.h"
#include "platform/runtime.h"
#include "platform/virtual_runtime.h"
#include "state/module1.h"

namespace match_test {

// The largest single-precision value below 1: floor(kHighest * n) is n - 1 for every
// n the game scales by.
inline constexpr float kHighest = 0.99999994f;

// A random value r that the game turns into `k` by floor(r * n): k in 0..n-1 for n > 0,
// in n..0 for n < 0, and 0 for n = 0.
inline float FloatFor(std::int32_t k, std::int32_t n) {
    if (k == 0) return 0.0f;
    const float r = (static_cast<float>(k) + 0.5f) / static_cast<float>(n);
    EXPECT_EQ(platform::ScaleDraw(r, n), k) << "no float found for " << k << " of " << n;
    return r;
}

// Draws that land a kick exactly on its aim: no extra spread, the end x at the far end
// of its range (the aim itself), the end y on the aim's row. `rise` decides how many
// spread draws come first.
inline std::vector<float> OnAim(std::int32_t rise) {
    std::vector<float> draws;
    if (rise > 30) draws.push_back(0.0f);
    if (rise > 70) draws.push_back(0.0f);
    draws.push_back(kHighest);
    draws.push_back(0.0f);
    return draws;
}

// Draws that put a fresh turn's ball at Left 112, Top 240, its centre at (115, 243).
inline std::vector<float> SpotAtRest() {
    return {FloatFor(104, 225), FloatFor(42, 51)};
}

}  // namespace match_test

namespace match {

// Reaches into the window for what only tests do: putting the ball somewhere the game
// would not, as the model's own ball, shown where the model says.
class Form1TestPeer {
public:
    static void PlaceBall(Form1& form, PitchPoint topLeft) {
        form.m_model.PlaceBall(topLeft);
        form.ShowBall();
    }
    // From now on a press keeps its aim in `aims` instead of kicking; null restores the
    // kick.
    static void RedirectPresses(Form1& form, std::vector<PitchPoint>* aims) {
        if (aims == nullptr) {
            form.m_pressAim = nullptr;
            return;
        }
        form.m_pressAim = [aims](PitchPoint aim) { aims->push_back(aim); };
    }
};

}  // namespace match

namespace match_test {

inline void PlaceBallCentre(match::Form1& form, std::int32_t x, std::int32_t y) {
    match::Form1TestPeer::PlaceBall(form, {x - match::kBallOffset, y - match::kBallOffset});
}

inline match::PitchPoint BallCentre(const match::Form1& form) {
    return {form.Shape2.Left() + match::kBallOffset, form.Shape2.Top() + match::kBallOffset};
}

inline std::vector<float> Join(std::vector<float> a, const std::vector<float>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct ExitCounts {
    int tournament = 0;
    int mainMenu = 0;
};

// A fresh state: the player's team 1 against computer team 2, no stars, five shots.
class MatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt.OnFault([](const std::string& fault) { ADD_FAILURE() << fault; });
        state::Module1 = {};
        state::Module1.TeamName[1] = "<b>A</b>";
        state::Module1.TeamName[2] = "Enemy-7";
        state::Module1.TeamNumber[1] = -1;
        state::Module1.TeamNumber[2] = 7;
        state::Module1.SideTeam = {1, 2};
        state::Module1.FiveShotsMode = true;
    }

    // The window is made on first use, after the test has set the shared state.
    match::Form1& Form() {
        if (!m_form) m_form = std::make_unique<match::Form1>(Exits());
        return *m_form;
    }

    match::MatchExits Exits() {
        return match::MatchExits{[this] { ++exits.tournament; }, [this] { ++exits.mainMenu; }};
    }

    // Shows the window for a match, as the setup window or the tournament does.
    void ShowForMatch() {
        platform::Runtime::Dispatch([this] { Form().Show(); });
    }

    // The next use makes the window anew.
    void ResetForm() { m_form.reset(); }

    platform::VirtualRuntime rt;
    ExitCounts exits;

private:
    std::unique_ptr<match::Form1> m_form;
};

// The match window, keeping the aim of every kick a press or a tap asks for instead of
// kicking.
struct AimRecorder : match::Form1 {
    explicit AimRecorder(match::MatchExits exits) : Form1(std::move(exits)) {
        match::Form1TestPeer::RedirectPresses(*this, &aims);
    }
    std::vector<match::PitchPoint> aims;
};

// The match window shown, its presses and taps recorded where they aim.
class AimTest : public MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        form = std::make_unique<AimRecorder>(Exits());
        platform::Runtime::Dispatch([this] { form->Show(); });
        rt.Flush();
    }
    void TearDown() override { form.reset(); }
    std::unique_ptr<AimRecorder> form;
};

}  // namespace match_test
