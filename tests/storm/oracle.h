#pragma once

// The storm's oracle: the game's invariants, checked after every event, while every
// message box is open, around every press on the Skip button, after every key typed into
// the name box, and once the program has ended. Rules of the game come from the tests'
// own oracles (support/oracles.h), never from the game's code.

#include <QWidget>
#include <Qt>

#include <array>
#include <cstdint>
#include <map>
#include <utility>

#include "input.h"
#include "report.h"
#include "storm.h"
#include "support/game_driver.h"

namespace app {
class Game;
}
namespace platform {
struct MessageRecord;
}

namespace storm {

using support::Window;

// What the checks remember of an episode between events.
struct Track {
    Window previous = Window::None;
    bool launched = false;
    bool tournamentStarted = false;
    bool tournamentShown = false;
    // A close or the tournament's last message has been seen: the program may end.
    bool endExpected = false;
    bool closeSent = false;
    std::int64_t matchesStarted = 0;
    std::size_t messages = 0;

    // The running match, as seen after the last event.
    std::int32_t shotNumber = 0;
    std::int32_t goals1 = 0;
    std::int32_t goals2 = 0;
    std::array<std::int32_t, 2> bonus{};
    bool fiveShots = true;
    std::int64_t computerSince = -1;
    std::int32_t computerShot = 0;
    std::int64_t bannerSince = -1;
    std::int32_t bannerShot = 0;
    // The turn as the last event left it: open, its ball kicked, and where the ball was.
    struct Kicked {
        bool open = false;
        bool taken = false;
        std::int32_t shotNumber = 0;
        std::int32_t left = 0;
        std::int32_t top = 0;
    } kicked;

    // The last finished match, as the match window ended it.
    bool haveLastMatch = false;
    std::array<std::int32_t, 2> lastTeams{};
    std::array<std::int32_t, 2> lastGoals{};

    // Tournament: the tour whose results have been taken in, and every booked match's
    // goals (home, away) by its pair of teams.
    std::int32_t tourRecorded = 0;
    std::map<std::pair<std::int32_t, std::int32_t>, std::pair<std::int32_t, std::int32_t>> booked;
};

class Oracle : public PressChecks {
public:
    Oracle(Report& report, Summary& summary);

    // A new run of the program: nothing seen yet.
    void Watch(support::GameDriver* driver);
    // Before every event; a close box is pressed in it.
    void BeforeEvent() { m_track.closeSent = false; }
    void CloseSent() {
        m_track.endExpected = true;
        m_track.closeSent = true;
    }
    void CheckAfterEvent();
    // After the end nothing runs: no timer, no message, over `ms` more of the clock.
    void CheckNothingRunsAfterTheEnd(std::int64_t ms);

    void BeforePress(QWidget* hit, Qt::MouseButton button) override;
    void AfterPress() override;
    // The name box never holds more than eight characters, and never half of one.
    void CheckNameBox() override;

private:
    // A press that lands on the shown Skip button, with what it must leave alone: a click
    // skips, which leaves the ball where it is, and no press on the button kicks.
    struct SkipPress {
        bool on = false;
        Qt::MouseButton button = Qt::NoButton;
        std::int32_t left = 0;
        std::int32_t top = 0;
        std::array<std::int32_t, 2> stars{};
        std::int32_t shotNumber = 0;
        bool shotTaken = false;
    };

    app::Game& G() { return *m_driver->game; }
    void OnMessage(const platform::MessageRecord& record);
    void CheckRoad(Window from, Window to);
    void CheckNotice();
    void CheckSetup();
    void CheckMatchCounters();
    void CheckMatchStart();
    void CheckRunningMatch();
    void CheckMatchAtRest();
    void CheckTournament(Window shown);

    Report& m_report;
    Summary& m_summary;
    support::GameDriver* m_driver = nullptr;
    Track m_track;
    SkipPress m_skipPress;
};

}  // namespace storm
