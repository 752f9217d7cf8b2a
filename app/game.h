#pragma once

#include <memory>

namespace match {
class Form1;
}
namespace tournament {
class frmT;
}

namespace menus {
class frmSpl;
class frm0;
class Form2;
}  // namespace menus

namespace app {

using menus::Form2;
using menus::frm0;
using menus::frmSpl;

// The five windows of the game and the roads between them, wired in this one place.
// Each window is made at its first use and then only hidden and shown again, so its
// controls and variables keep their state for the whole run.
class Game {
public:
    Game();
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Opens the launch notice, and nothing else.
    void Start();

    frmSpl& Notice();
    frm0& Menu();
    Form2& Setup();
    match::Form1& Match();
    tournament::frmT& Tournament();

    // Whether a window has been made yet, for the checks that no window appears early.
    bool HasMenu() const { return m_menu != nullptr; }
    bool HasSetup() const { return m_setup != nullptr; }
    bool HasMatch() const { return m_match != nullptr; }
    bool HasTournament() const { return m_tournament != nullptr; }

private:
    std::unique_ptr<frmSpl> m_notice;
    std::unique_ptr<frm0> m_menu;
    std::unique_ptr<Form2> m_setup;
    std::unique_ptr<match::Form1> m_match;
    std::unique_ptr<tournament::frmT> m_tournament;
};

}  // namespace app
