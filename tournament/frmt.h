#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/controls.h"
#include "platform/form.h"

namespace tournament {

enum class Scores { Without, With };

// The tournament window: lists a tour's matches, simulates the two matches between
// computer teams, sends the player into the match window for the third, books the tour
// when the match window shows it again, and prints the standings table on its surface.
class frmT : public platform::Form {
public:
    // `showMatch` opens the match window for the player's match; it must not wait for
    // the match to end. The match window comes back by showing this window again.
    explicit frmT(std::function<void()> showMatch);

    platform::Label Label1;     // the tour number
    platform::Button Command1;  // "Begin tour" or "End tour"
    platform::Label Label2;     // the tour's heading and its list of matches

    // Read by tests only: the tour cycle's state as the window keeps it.
    const std::string& TourList() const { return m_tourList; }
    // 0 until the first "Begin tour", then the tour in play, 1..5.
    std::int32_t Tour() const { return m_tour; }
    // Goals of the current tour: index 2m the home team of match m, 2m+1 the away team.
    const std::array<std::int32_t, 6>& Result() const { return m_result; }
    // True while the tour's results are booked and the button reads "End tour".
    bool TourPlayed() const { return m_tourPlayed; }

    // Reseeds the generator from the clock, then draws one computer team's goals. The
    // tour's own draws; public so that tests draw with it as the tour does.
    std::int32_t ReseedAndSimulateGoals();
    // Ranks the teams into the standings, then prints the whole table again.
    void DrawStandings();

private:
    void BuildTourList(std::int32_t tour, Scores withScores);
    void Form_Activate() override;
    void Form_Unload() override;
    void Command1_Click();
    void FinishTour();
    void TellStandings();

    std::function<void()> m_showMatch;
    std::string m_tourList;
    std::int32_t m_tour = 0;
    std::array<std::int32_t, 6> m_result{};
    bool m_tourPlayed = false;
};

}  // namespace tournament
