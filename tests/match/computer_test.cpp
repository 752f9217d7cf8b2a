// The computer's turns in the match window: when it kicks, and the guarantees its turn
// relies on: the approach never ends the turn nor costs a star, the kick at goal always
// ends it. Where it aims: computer_rules_test.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "match/computer_rules.h"
#include "match/form1.h"
#include "match/shot_rules.h"
#include "match_support.h"
#include "platform/numbers.h"
#include "state/module1.h"

namespace {

using match::Approach;
using match::PitchPoint;
using match_test::BallCentre;
using match_test::FloatFor;
using match_test::Join;
using match_test::OnAim;
using match_test::SpotAtRest;
using state::Module1;

using ComputerTurn = match_test::MatchTest;

TEST_F(ComputerTurn, WithoutStarsOneKickHalfASecondAfterTheTurnOpens) {
    rt.UseGenerator();
    Module1.SideTeam = {2, 1};
    Module1.SideBonus = {0, 0};
    ShowForMatch();
    match::Form1& form = Form();
    EXPECT_TRUE(form.State().ComputerTurn());
    EXPECT_FALSE(form.State().UseBonus());
    EXPECT_TRUE(form.Timer2.Enabled());
    EXPECT_FALSE(form.Timer3.Enabled());
    rt.Advance(499);
    EXPECT_EQ(form.State().ShotNumber(), 1);
    EXPECT_FALSE(form.Line2.Visible());
    rt.Advance(1);
    EXPECT_EQ(form.State().ShotNumber(), 2);
    EXPECT_TRUE(form.State().ResultShowing());
    EXPECT_FALSE(form.State().ComputerTurn());
    EXPECT_FALSE(form.Timer2.Enabled());
    EXPECT_EQ(form.Timer2.Interval(), 500);
    EXPECT_FALSE(form.Timer3.Enabled());
    EXPECT_TRUE(form.Timer1.Enabled());
}

TEST_F(ComputerTurn, WithAStarAnApproachThenTheKickAtGoal200msLater) {
    rt.UseGenerator();
    Module1.SideTeam = {1, 2};
    Module1.SideBonus = {0, 1};
    ShowForMatch();
    match::Form1& form = Form();
    form.Command1.Press();
    rt.Advance(1500);  // the computer's turn opens
    ASSERT_TRUE(form.State().ComputerTurn());
    EXPECT_TRUE(form.State().UseBonus());
    EXPECT_TRUE(form.Timer3.Enabled());
    EXPECT_FALSE(form.Timer2.Enabled());
    const PitchPoint spot = BallCentre(form);
    rt.Advance(499);
    EXPECT_EQ(BallCentre(form), spot);
    rt.Advance(1);
    // The approach: the ball moves, line and Skip button show, the turn stays open.
    EXPECT_NE(BallCentre(form), spot);
    EXPECT_TRUE(form.Line2.Visible());
    EXPECT_TRUE(form.Command1.Visible());
    EXPECT_TRUE(form.State().ComputerTurn());
    EXPECT_EQ(form.State().ShotNumber(), 2);
    EXPECT_EQ(Module1.SideBonus[1], 1);
    EXPECT_FALSE(form.Timer3.Enabled());
    EXPECT_TRUE(form.Timer2.Enabled());
    EXPECT_EQ(form.Timer2.Interval(), 200);
    // The Skip button ignores the player while the computer plays.
    form.Command1.Press();
    EXPECT_EQ(form.State().ShotNumber(), 2);
    rt.Advance(199);
    EXPECT_EQ(form.State().ShotNumber(), 2);
    rt.Advance(1);
    EXPECT_EQ(form.State().ShotNumber(), 3);
    EXPECT_EQ(Module1.SideBonus[1], 0);
    EXPECT_EQ(form.lbl3.Caption(), "");
    EXPECT_FALSE(form.State().ComputerTurn());
    EXPECT_FALSE(form.Timer2.Enabled());
    EXPECT_EQ(form.Timer2.Interval(), 500);

    // Its last star spent, the computer's next turn is a single kick after 500 ms.
    rt.Advance(1500);
    form.Command1.Press();
    rt.Advance(1500);
    ASSERT_TRUE(form.State().ComputerTurn());
    EXPECT_FALSE(form.State().UseBonus());
    EXPECT_FALSE(form.Timer3.Enabled());
    rt.Advance(499);
    EXPECT_EQ(form.State().ShotNumber(), 4);
    rt.Advance(1);
    EXPECT_EQ(form.State().ShotNumber(), 5);
}

// Picks a whole number for every draw a routine makes, from the draw's own range, and
// keeps the floats that give those numbers, to script them for the window.
class Chooser {
public:
    // pick(draw index, lowest, highest) gives the outcome of one draw.
    using Pick = std::function<std::int32_t(std::size_t, std::int32_t, std::int32_t)>;
    explicit Chooser(Pick pick) : m_pick(std::move(pick)) {}

    std::int32_t operator()(std::int32_t n) {
        const std::int32_t lowest = n < 0 ? n : 0;
        const std::int32_t highest = n > 0 ? n - 1 : 0;
        const std::int32_t k = m_pick(m_floats.size(), lowest, highest);
        m_floats.push_back(FloatFor(k, n));
        return k;
    }
    const std::vector<float>& Floats() const { return m_floats; }

private:
    Pick m_pick;
    std::vector<float> m_floats;
};

// Walks through every outcome of a range over successive cases: each draw moves on by
// one every so many cases, its own number, so that a long run meets every value of every
// draw in many combinations.
std::int32_t Cycle(std::int64_t caseNumber, std::size_t index, std::int32_t lowest,
                   std::int32_t highest) {
    static constexpr std::int64_t kEvery[] = {1, 3, 5, 7, 11, 13};
    const std::int64_t span = highest - lowest + 1;
    const std::int64_t step = caseNumber / kEvery[index % 6] + static_cast<std::int64_t>(index);
    return lowest + static_cast<std::int32_t>(step % span);
}

// Every spot a turn can start from: the fresh spots (Left 8..232, Top 198..248) contain
// the rest spots of the first and of every later match (Left 112 and 111, Top 240).
constexpr std::int32_t kLeftFirst = 8, kLeftLast = 232;
constexpr std::int32_t kTopFirst = 198, kTopLast = 248;
static_assert(kLeftFirst <= 111 && 112 <= kLeftLast && kTopFirst <= 240 && 240 <= kTopLast);

// Computer turns on the window, both sides played by computer team 2 so that every turn
// is the computer's. Each case opens the next turn as the game does (the end of a banner,
// or the window's showing once a match is over), moves the ball to a chosen spot and
// scripts the draws from chosen whole numbers.
class ComputerGuarantees : public match_test::MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        Module1.SideTeam = {2, 2};
    }

    void OpenTurn(std::int32_t left, std::int32_t top, std::int32_t teamNumber,
                  std::int32_t stars) {
        match::Form1& form = Form();
        // A case that made only the approach leaves its turn open: end it.
        if (form.State().ComputerTurn()) {
            rt.ScriptRandom(Join({0.0f}, OnAim(BallCentre(form).y - 23)));
            form.Timer2_Timer();
            ASSERT_TRUE(form.State().ResultShowing());
        }
        if (form.State().ResultShowing()) {
            Module1.SideBonus[static_cast<std::size_t>(form.State().Side())] = stars;
            rt.ScriptRandom(SpotAtRest());
            form.Timer1_Timer();
        }
        if (!form.Visible()) {
            Module1.SideBonus[0] = stars;
            ShowForMatch();
        }
        ASSERT_TRUE(form.State().ComputerTurn());
        m_side = static_cast<std::size_t>(form.State().Side());
        m_shotNumber = form.State().ShotNumber();
        match::Form1TestPeer::PlaceBall(form, {left, top});
        Module1.TeamNumber[2] = teamNumber;
    }

    // The approach kick, its draws chosen by `pick`. Returns the ball's centre afterwards.
    PitchPoint Approach(const Chooser::Pick& pick) {
        match::Form1& form = Form();
        const PitchPoint from = BallCentre(form);
        Chooser chooser(pick);
        const PitchPoint aim = match::ApproachAim(Module1.TeamNumber[2], std::ref(chooser));
        const PitchPoint end = match::ScatterKick(from, aim, std::ref(chooser));
        rt.ScriptRandom(chooser.Floats());
        form.Timer3_Timer();
        // Short, so the turn stays open; the turn's first kick, so no star is spent; the
        // kick at goal follows in 200 ms.
        const bool ok = rt.RandomLeft() == 0 && BallCentre(form) == end && end.y >= 24 &&
                        form.State().ComputerTurn() && !form.State().ResultShowing() &&
                        form.State().ShotNumber() == m_shotNumber && form.State().ShotTaken() &&
                        Module1.SideBonus[m_side] == 1 && form.Command1.Visible() &&
                        !form.Timer3.Enabled() && form.Timer2.Enabled() &&
                        form.Timer2.Interval() == 200;
        EXPECT_TRUE(ok) << "approach from (" << from.x << ", " << from.y << ") at (" << aim.x
                        << ", " << aim.y << ") for team number " << Module1.TeamNumber[2]
                        << " ended at (" << BallCentre(form).x << ", " << BallCentre(form).y << ")";
        return end;
    }

    // The kick at goal, its draws chosen by `pick`: it must end the turn.
    void KickAtGoal(const Chooser::Pick& pick) {
        match::Form1& form = Form();
        const PitchPoint from = BallCentre(form);
        const std::int32_t starsBefore = Module1.SideBonus[m_side];
        Chooser chooser(pick);
        const PitchPoint aim =
            match::GoalAim(form.State().UseBonus() ? match::Approach::Made : match::Approach::None,
                           form.Shape2.Left(), std::ref(chooser));
        match::ScatterKick(from, aim, std::ref(chooser));
        rt.ScriptRandom(chooser.Floats());
        form.Timer2_Timer();
        const std::int32_t cost = form.State().UseBonus() ? 1 : 0;
        const bool ok =
            rt.RandomLeft() == 0 && form.State().ResultShowing() && !form.State().ComputerTurn() &&
            form.State().ShotNumber() == m_shotNumber + 1 &&
            Module1.SideBonus[m_side] == starsBefore - cost && form.Timer1.Enabled() &&
            !form.Timer2.Enabled() && form.Timer2.Interval() == 500 && !form.Timer3.Enabled();
        EXPECT_TRUE(ok) << "kick at goal from (" << from.x << ", " << from.y << ") at (" << aim.x
                        << ", " << aim.y << ") did not end the turn";
    }

    // A kick at goal judged by the rules alone, for the cases too many to play on the
    // window: it must reach the goal line.
    static bool KickAtGoalReachesTheLine(PitchPoint from, match::Approach approach,
                                         const Chooser::Pick& pick) {
        Chooser chooser(pick);
        const PitchPoint aim =
            match::GoalAim(approach, from.x - match::kBallOffset, std::ref(chooser));
        const PitchPoint end = match::ScatterKick(from, aim, std::ref(chooser));
        return match::ResolveKick(from, end).outcome != match::KickOutcome::Short;
    }

    // The side whose turn the case opened, and its turn number.
    std::size_t m_side = 0;
    std::int32_t m_shotNumber = 0;
};

TEST_F(ComputerGuarantees, ApproachFromEverySpotForEveryTeamNumber) {
    std::int64_t caseNumber = 0;
    for (std::int32_t left = kLeftFirst; left <= kLeftLast; ++left) {
        for (std::int32_t top = kTopFirst; top <= kTopLast; ++top) {
            for (std::int32_t n = 0; n <= 12; ++n) {
                ++caseNumber;
                std::size_t draws = 0;
                // Carried as far up the pitch as the approach goes; the rest cycles.
                auto farthest = [&](std::size_t index, std::int32_t lo, std::int32_t hi) {
                    draws = index + 1;
                    return index == 4 ? hi : Cycle(caseNumber, index, lo, hi);
                };
                OpenTurn(left, top, n, 1);
                const PitchPoint end = Approach(farthest);
                ASSERT_EQ(draws, 5u) << "an approach always rises above 70 pixels";
                if (HasFailure()) return;
                // And from there, with the kick at goal carried as little as it goes.
                const bool reaches = KickAtGoalReachesTheLine(
                    end, match::Approach::Made,
                    [&](std::size_t index, std::int32_t lo, std::int32_t hi) {
                        return index == 0 ? Cycle(caseNumber, 0, lo, hi) : lo;
                    });
                ASSERT_TRUE(reaches) << "from (" << end.x << ", " << end.y << ")";
            }
        }
    }
}

TEST_F(ComputerGuarantees, ApproachOverEveryOutcomeOfItsLastDraw) {
    // The start row, the team number and the last draw set where an approach stops; here
    // every outcome of that draw, from every start row, for every team number, with the
    // start column and the other draws walking through their ranges.
    std::int64_t caseNumber = 0;
    std::int32_t nearestRow = 1000;
    for (std::int32_t top = kTopFirst; top <= kTopLast; ++top) {
        for (std::int32_t n = 0; n <= 12; ++n) {
            const std::int32_t rise = top + match::kBallOffset - (2 * n + 100);
            for (std::int32_t carry = 0; carry < rise / 2; ++carry) {
                ++caseNumber;
                const std::int32_t left =
                    kLeftFirst +
                    static_cast<std::int32_t>(caseNumber % (kLeftLast - kLeftFirst + 1));
                OpenTurn(left, top, n, 1);
                const PitchPoint end =
                    Approach([&](std::size_t index, std::int32_t lo, std::int32_t hi) {
                        if (index != 4) return Cycle(caseNumber, index, lo, hi);
                        EXPECT_EQ(hi, rise / 2 - 1);
                        return carry;
                    });
                if (HasFailure()) return;
                nearestRow = std::min(nearestRow, end.y);
            }
        }
    }
    // The approach stops two rows short of the goal line at the closest.
    EXPECT_EQ(nearestRow, 26);
}

TEST_F(ComputerGuarantees, KickAtGoalEndsTheTurnFromEverySpotAndAfterEveryApproach) {
    std::int64_t caseNumber = 0;
    // Without stars: straight from every spot, carried as little as the kick goes.
    for (std::int32_t left = kLeftFirst; left <= kLeftLast; ++left) {
        for (std::int32_t top = kTopFirst; top <= kTopLast; ++top) {
            ++caseNumber;
            OpenTurn(left, top, 0, 0);
            ASSERT_FALSE(Form().State().UseBonus());
            KickAtGoal([&](std::size_t index, std::int32_t lo, std::int32_t hi) {
                return index == 0 ? Cycle(caseNumber, 0, lo, hi) : lo;
            });
            if (HasFailure()) return;
        }
    }
    // After an approach: from every start row, for every team number, with every outcome
    // of the kick at goal's aim, the approach's and the kick's draws walking through
    // their ranges.
    for (std::int32_t top = kTopFirst; top <= kTopLast; ++top) {
        for (std::int32_t n = 0; n <= 12; ++n) {
            for (std::int32_t aim = 0; aim < 15; ++aim) {
                ++caseNumber;
                const std::int32_t left =
                    kLeftFirst +
                    static_cast<std::int32_t>(caseNumber % (kLeftLast - kLeftFirst + 1));
                OpenTurn(left, top, n, 1);
                auto walk = [&](std::size_t index, std::int32_t lo, std::int32_t hi) {
                    return Cycle(caseNumber, index, lo, hi);
                };
                Approach(walk);
                KickAtGoal([&](std::size_t index, std::int32_t lo, std::int32_t hi) {
                    return index == 0 ? aim : Cycle(caseNumber, index, lo, hi);
                });
                if (HasFailure()) return;
            }
        }
    }
}

}  // namespace
