#pragma once

#include <cstdint>
#include <functional>

#include "platform/controls.h"
#include "platform/form.h"

namespace menus {

// The single-match setup window: who plays whom, the bonus stars of both sides, who
// shoots first and the game mode. It is only ever hidden between matches, so the
// choices made here carry over to the next single match.
class Form2 : public platform::Form {
public:
    // showMatch shows the match window.
    explicit Form2(std::function<void()> showMatch);

    // Sets the bonus stars both sides get and shows the choice.
    void SetBonusChoice(std::int32_t n);

    // Label1: the match line, side 0's team first.
    platform::Label Label1{*this, platform::Rect{0, 8, 193, 17}, "", platform::Align::Center};
    // Label2: the chosen bonus stars.
    platform::Label Label2{*this, platform::Rect{8, 40, 73, 17}, "Use bonus: 2"};
    // Command2..Command5: choose 2..5 bonus stars.
    platform::Button Command2{*this, platform::Rect{88, 40, 17, 17}, "2"};
    platform::Button Command3{*this, platform::Rect{112, 40, 17, 17}, "3"};
    platform::Button Command4{*this, platform::Rect{136, 40, 17, 17}, "4"};
    platform::Button Command5{*this, platform::Rect{160, 40, 17, 17}, "5"};
    // Label4: a fixed legend.
    platform::Label Label4{*this, platform::Rect{8, 64, 169, 17}, "Your bonus: *"};
    // Check1: "Invert order", the computer team shoots first when ticked.
    platform::CheckBox Check1{*this, platform::Rect{96, 88, 89, 17}, "Invert order"};
    // Command1: "start".
    platform::Button Command1{*this, platform::Rect{8, 112, 65, 17}, "start"};
    // Label3: the game mode, a link that flips it.
    platform::Label Label3{*this, platform::Rect{80, 112, 105, 17}, "", platform::Align::Center};
    // Label5: a fixed line that shows the Cyrillic text comes through.
    platform::Label Label5{*this, platform::Rect{0, 152, 185, 17}, "* Тест русской кодировки! *"};

    // The bonus stars chosen for both sides.
    std::int32_t BonusChoice = 2;

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload() override;

private:
    void Check1_Click();
    void Label3_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    // A star button's choice, confirmed to a screen reader.
    void ChooseStars(std::int32_t n);
    void ShowMatchLine();
    void ShowMode();

    std::function<void()> m_showMatch;
};

}  // namespace menus
