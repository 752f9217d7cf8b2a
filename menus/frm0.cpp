#include "menus/frm0.h"

#include <cstdint>
#include <utility>

#include "menus/spoken.h"
#include "platform/numbers.h"
#include "platform/runtime.h"
#include "platform/speech.h"
#include "state/draws.h"
#include "state/module1.h"

namespace menus {

using state::Module1;

Enemy PickEnemy(const state::WholeDraw& draw) {
    const std::int32_t n = state::DrawTeamNumber(draw);
    return Enemy{n, "Enemy-" + platform::Str(n)};
}

frm0::frm0(MenuExits exits) : Form("Kickmoor - Main", 232, 258), m_exits(std::move(exits)) {
    platform::Check(m_exits.FillSchedule && m_exits.ResetStandings && m_exits.ShowTournament &&
                        m_exits.ShowSetup,
                    "the main menu needs every one of its exits");
    Label1.SetFont(platform::Font{14.25, platform::FontWeight::Bold});
    Label5.SetBackColor(platform::Rgb{255, 192, 192});
    Command1.OnClick([this] { Command1_Click(); });
    Command3.OnClick([this] { Command3_Click(); });
    platform::SetTabOrder({&Command1, &Text1, &Command3});
    Command1.SetFocus();
    Label1.SetAccessibleName("Kickmoor");
    SetAccessiblePurpose(kSpokenMenuWindow);
    Text1.SetAccessibleName("Name of your team");
    Text1.OnRefused([this] { platform::Say(*this, kSpokenNameFull); });
}

void frm0::Form_Load() {
    // Only here: a mode the setup window chose later survives the menu's return.
    Module1.FiveShotsMode = true;
    m_exits.FillSchedule();
}

void frm0::Form_Activate() {
    Label5.SetCaption("Your record rating: none");
}

void frm0::Form_Unload() {
    platform::End();
}

// New tournament.
void frm0::Command1_Click() {
    Module1.TeamName[1] = Text1.Text();
    Module1.TournamentMode = 1;
    // The menu owns the generator: the draws of the opponents only take whole numbers
    // from it.
    state::ReseedFromClock();
    state::PickOpponents(state::Draw);
    m_exits.ResetStandings();
    Hide();
    m_exits.ShowTournament();
}

// Single Match, against one computer team drawn here.
void frm0::Command3_Click() {
    Module1.TournamentMode = 0;
    state::ReseedFromClock();
    const Enemy enemy = PickEnemy(state::Draw);
    Module1.TeamName[1] = Text1.Text();
    Module1.TeamNumber[1] = -1;
    Module1.TeamNumber[2] = enemy.number;
    Module1.TeamName[2] = enemy.name;
    // The player shoots first unless the setup window's "Invert order" says otherwise.
    Module1.SideTeam[0] = 1;
    Module1.SideTeam[1] = 2;
    Hide();
    m_exits.ShowSetup();
}

}  // namespace menus
