#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/controls.h"
#include "platform/form.h"

namespace menus {

// The notice's text: four paragraphs, every line ending in a carriage return and a
// line feed, as the notice box is given it.
extern const std::string_view kNoticeText;

// The launch notice: the one window the program opens at start. Its button opens the
// main menu and takes the notice away for good.
class frmSpl : public platform::Form {
public:
    // showMainMenu shows the main menu (its first showing loads it).
    explicit frmSpl(std::function<void()> showMainMenu);

    // Text1: the notice itself.
    platform::NoteBox Text1{*this, platform::Rect{8, 8, 473, 145}, std::string(kNoticeText)};
    // Command1: the launch button.
    platform::Button Command1{*this, platform::Rect{8, 160, 473, 49}, "Запустить Kickmoor"};

private:
    void Command1_Click();

    std::function<void()> m_showMainMenu;
};

}  // namespace menus
