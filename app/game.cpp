/*
 * Each accessor builds its window on demand and hands it callbacks that show the next one. Those
 * callbacks look up their target only when they run, so Match and Tournament can lead to each
 * other without endless construction. They capture this, so the Game must outlive any callback
 * still to run.
 */
#include "app/game.h"

#include "match/form1.h"
#include "menus/form2.h"
#include "menus/frm0.h"
#include "menus/frm_spl.h"
#include "state/module1.h"
#include "tournament/frmt.h"
#include "tournament/rules.h"

namespace app {

using menus::MenuExits;

// Defaulted here because unique_ptr needs the complete window types to delete them.
Game::Game() = default;
Game::~Game() = default;

void Game::Start() {
    Notice().Show();
}

frmSpl& Game::Notice() {
    if (!m_notice) m_notice = std::make_unique<frmSpl>([this] { Menu().Show(); });
    return *m_notice;
}

frm0& Game::Menu() {
    if (!m_menu) {
        // Exits are matched by position, so their order must follow MenuExits.
        m_menu = std::make_unique<frm0>(MenuExits{
            [] { state::Module1.Schedule = tournament::FillSchedule(state::Module1.Schedule); },
            [] { state::Module1.Standings = tournament::ResetStandings(state::Module1.Standings); },
            [this] { Tournament().Show(); },
            [this] { Setup().Show(); },
        });
    }
    return *m_menu;
}

Form2& Game::Setup() {
    if (!m_setup) m_setup = std::make_unique<Form2>([this] { Match().Show(); });
    return *m_setup;
}

match::Form1& Game::Match() {
    if (!m_match) {
        m_match = std::make_unique<match::Form1>(match::MatchExits{
            [this] { Tournament().Show(); },
            [this] { Menu().Show(); },
        });
    }
    return *m_match;
}

tournament::frmT& Game::Tournament() {
    if (!m_tournament)
        m_tournament = std::make_unique<tournament::frmT>([this] { Match().Show(); });
    return *m_tournament;
}

}  // namespace app
