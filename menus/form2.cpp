/*
 * Runs the window that sets up a single match and puts the choices into the shared Module1 state.
 * The shooting order and the game mode are written there as soon as they change; the bonus stars
 * wait in BonusChoice until Command1_Click copies them to both sides and shows the match.
 * Form_Activate refreshes the captions first, then speaks a summary built from them.
 */
#include "menus/form2.h"

#include <utility>

#include "menus/spoken.h"
#include "platform/numbers.h"
#include "platform/runtime.h"
#include "platform/speech.h"
#include "platform/types.h"
#include "state/module1.h"

namespace menus {

using state::Module1;

Form2::Form2(std::function<void()> showMatch)
    : Form("Kickmoor - match", 191, 171), m_showMatch(std::move(showMatch)) {
    // The member is tested because showMatch has already been moved from.
    platform::Check(static_cast<bool>(m_showMatch), "the setup window needs the match window");
    Check1.OnClick([this] {
        Check1_Click();
        // Team 1 is the player's. The order is spoken here and not in Check1_Click because
        // Form_Activate calls that method too and speaks its own summary.
        const bool playerFirst = Module1.SideTeam[0] == 1;
        const std::int32_t other = Module1.SideTeam[playerFirst ? 1 : 0];
        platform::Say(*this, SpokenOrderNow(playerFirst, Module1.TeamName[other]));
    });
    Label3.OnClick([this] { Label3_Click(); });
    // The mode link takes no focus, so that Tab keeps to the controls it always had: G
    // (for "Game"), alone or with Alt, flips the mode from the keyboard instead, wherever
    // the focus is.
    OnKeyDown([this](const platform::KeyDown& key) {
        if (key.key != platform::Key::Letter || key.letter != 'G' ||
            (key.modifiers & platform::kCtrl) != 0) {
            return false;
        }
        // A held key's repeats are still taken but do not flip the mode, which would otherwise
        // switch back and forth until the key is released.
        if (!key.repeat) Label3_Click();
        return true;
    });
    Command1.OnClick([this] { Command1_Click(); });
    Command2.OnClick([this] { Command2_Click(); });
    Command3.OnClick([this] { Command3_Click(); });
    Command4.OnClick([this] { Command4_Click(); });
    Command5.OnClick([this] { Command5_Click(); });
    platform::SetTabOrder({&Command1, &Command2, &Command3, &Command4, &Command5, &Check1});
    Command1.SetFocus();
    Label1.SpeakAs(SpokenMatchLine);
    Label3.SpeakAs(SpokenModeLink);
    Label3.SetAccessibleDescription(kSpokenModeKey);
    SetAccessiblePurpose(kSpokenSetupWindow);
    Label4.SetAccessibleName("Your bonus is shown as stars");
    Label5.SetAccessibleName(kSpokenRussianTest);
    Command1.SetAccessibleName("Start the match");
    for (platform::Button* bonus : {&Command2, &Command3, &Command4, &Command5}) {
        bonus->SetAccessibleName("Use " + bonus->Caption() + " bonus stars");
    }
    Check1.SetAccessibleDescription("The computer's team shoots first");
}

void Form2::SetBonusChoice(std::int32_t n) {
    Label2.SetCaption("Use bonus: " + platform::Str(n));
    BonusChoice = n;
}

void Form2::Form_Load() {
    // Label2 is left alone because its starting caption already reads "Use bonus: 2"; the two
    // defaults must change together.
    BonusChoice = 2;
}

void Form2::Form_Activate() {
    ShowMatchLine();
    ShowMode();
    Label3.SetForeColor(platform::kBlue);
    Label3.SetUnderline(true);
    // The main menu has just put the player first again; a tick left from the last
    // visit must turn the order round once more.
    if (Check1.Value() == 1) Check1_Click();
    platform::Say(*this, SpokenSetup(Label1.Caption(), BonusChoice, Label3.Caption()));
}

void Form2::Form_Unload() {
    platform::End();
}

void Form2::Check1_Click() {
    // Both branches set the sides outright instead of swapping them, so Form_Activate can run this
    // again without undoing an order that is already inverted.
    if (Check1.Value() == 1) {
        Module1.SideTeam[0] = 2;
        Module1.SideTeam[1] = 1;
    } else {
        Module1.SideTeam[0] = 1;
        Module1.SideTeam[1] = 2;
    }
    ShowMatchLine();
}

void Form2::Label3_Click() {
    Module1.FiveShotsMode = !Module1.FiveShotsMode;
    ShowMode();
    platform::Say(*this, SpokenModeNow(Label3.Caption()));
}

// "start".
void Form2::Command1_Click() {
    // Stored before m_showMatch runs, so the match window opens with the stars in place. The
    // window is then hidden, not closed, as Form_Unload calls platform::End.
    Module1.SideBonus[0] = BonusChoice;
    Module1.SideBonus[1] = BonusChoice;
    Hide();
    m_showMatch();
}

void Form2::Command2_Click() {
    ChooseStars(2);
}
void Form2::Command3_Click() {
    ChooseStars(3);
}
void Form2::Command4_Click() {
    ChooseStars(4);
}
void Form2::Command5_Click() {
    ChooseStars(5);
}

void Form2::ChooseStars(std::int32_t n) {
    SetBonusChoice(n);
    platform::Say(*this, SpokenStarsChosen(n));
}

void Form2::ShowMatchLine() {
    // SideTeam holds indexes into TeamName: {2, 1} with "Honduras" at 1 and "Enemy-5" at 2 reads
    // "Enemy-5 VS Honduras".
    Label1.SetCaption(Module1.TeamName[Module1.SideTeam[0]] + " VS " +
                      Module1.TeamName[Module1.SideTeam[1]]);
}

void Form2::ShowMode() {
    // SpokenModeNow and SpokenSetup are given this caption, so a new wording has to suit them too.
    Label3.SetCaption(Module1.FiveShotsMode ? "Game: 5 shoots" : "Game: To Win!");
}

}  // namespace menus
