#pragma once

// Drives the tournament window through real clicks on the virtual clock. The match
// window is played by the test: the window's callback records what it was sent into
// the match with, and ReturnFromMatch does what the match window does at its end.

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "platform/virtual_runtime.h"
#include "state/module1.h"
#include "tournament/frmt.h"
#include "tournament_setup.h"

namespace tournament_test {

struct MatchStart {
    std::array<std::int32_t, 2> sideTeam{};
    std::array<std::int32_t, 2> sideBonus{};
    bool fiveShotsMode = false;
    bool backFromMatch = false;
};

class TourCycle : public ::testing::Test {
protected:
    explicit TourCycle(const std::string& playerName = "Honduras") {
        rt.OnFault([](const std::string& message) { ADD_FAILURE() << message; });
        NewTournament(playerName);
    }

    void Open() {
        platform::Runtime::Dispatch([&] { t.Show(); });
    }

    void Click() { QTest::mouseClick(t.Command1.widget(), Qt::LeftButton); }

    // "Begin tour" with the goals of the four simulated teams, in the order they play.
    void BeginTour(const std::vector<std::int32_t>& simulated) {
        rt.ScriptRandom(DrawsForTour(simulated));
        Click();
        EXPECT_EQ(rt.RandomLeft(), 0u) << "every scripted draw is used";
    }

    void ReturnFromMatch(std::int32_t goals0, std::int32_t goals1, std::int32_t stars0,
                         std::int32_t stars1) {
        state::Module1.LastScore = {goals0, goals1};
        state::Module1.SideBonus = {stars0, stars1};
        platform::Runtime::Dispatch([&] { t.Show(); });
    }

    platform::VirtualRuntime rt;
    std::vector<MatchStart> matches;
    tournament::frmT t{[this] {
        const auto& m = state::Module1;
        matches.push_back(MatchStart{m.SideTeam, m.SideBonus, m.FiveShotsMode, m.BackFromMatch});
    }};
};

}  // namespace tournament_test
