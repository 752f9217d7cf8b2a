#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/controls.h"
#include "platform/form.h"
#include "state/draws.h"

namespace menus {

// The computer team of a single match.
struct Enemy {
    std::int32_t number = 0;  // its handicap, 0..12
    std::string name;         // "Enemy-n"
};

// One draw: the single match's computer team.
Enemy PickEnemy(const state::WholeDraw& draw);

// Where the main menu hands over to the rest of the game.
struct MenuExits {
    // Fills the tournament schedule; run once, at the menu's first load.
    std::function<void()> FillSchedule;
    // Clears the standings for a new tournament.
    std::function<void()> ResetStandings;
    // Shows the tournament window.
    std::function<void()> ShowTournament;
    // Shows the single-match setup window.
    std::function<void()> ShowSetup;
};

// The main menu: the player names the team and starts a tournament or a single match.
class frm0 : public platform::Form {
public:
    // Every exit must be given.
    explicit frm0(MenuExits exits);

    // Label1: the title.
    platform::Label Label1{*this, platform::Rect{8, 8, 169, 25}, "KICKMOOR"};
    // Label2: the subtitle.
    platform::Label Label2{*this, platform::Rect{16, 40, 145, 17}, "Strategic soccer-liked game"};
    // Command1: "New tournament".
    platform::Button Command1{*this, platform::Rect{64, 88, 105, 25}, "New tournament"};
    // Command3: "Single Match".
    platform::Button Command3{*this, platform::Rect{64, 136, 105, 25}, "Single Match"};
    // Label3: the name box's legend.
    platform::Label Label3{*this, platform::Rect{8, 209, 113, 17}, "Name of your team:"};
    // Text1: the name box, the player's team name.
    platform::TextBox Text1{*this, platform::Rect{112, 208, 113, 17}, "Honduras", 8};
    // Label5: the rating line.
    platform::Label Label5{*this, platform::Rect{8, 240, 217, 17}, "", platform::Align::Center};

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload() override;

private:
    void Command1_Click();
    void Command3_Click();

    MenuExits m_exits;
};

}  // namespace menus
