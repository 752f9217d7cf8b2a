/*
 * Shows the launch notice and, when its button is clicked, runs the callback given at construction
 * and then unloads the window.
 */
#include "menus/frm_spl.h"

#include <string>
#include <utility>

#include "menus/spoken.h"
#include "platform/runtime.h"

namespace menus {

// A view over a literal, so it stays valid for the whole run; Text1 gets its own string built from
// it.
const std::string_view kNoticeText =
    "Эта программа — перенос игры «Кикмур» (Kickmoor) с её версии\r\n"
    "для карманных компьютеров Pocket PC.\r\n"
    "\r\n"
    "Версия для Pocket PC находится в папке PocketPC.\r\n"
    "\r\n"
    "Правила игры для русской версии изложены в файле kickmoor_rules_ru.html.\r\n"
    "\r\n"
    "В версии для Pocket PC есть ряд улучшений по сравнению с этой.\r\n";

frmSpl::frmSpl(std::function<void()> showMainMenu)
    : Form("Pocket PC portable", 495, 217, platform::FormKind::Notice),
      m_showMainMenu(std::move(showMainMenu)) {
    // Tests the member, because the parameter has already been moved from.
    platform::Check(static_cast<bool>(m_showMainMenu), "the launch notice needs the main menu");
    Command1.OnClick([this] { Command1_Click(); });
    SetAccessiblePurpose(kSpokenNoticeWindow);
    Command1.SetAccessibleName(kSpokenLaunch);
    // The button precedes the text, matching the focus set below.
    platform::SetTabOrder({&Command1, &Text1});
    Command1.SetFocus();
}

void frmSpl::Command1_Click() {
    // The menu comes first, so the game is never left without a window.
    m_showMainMenu();
    Unload();
}

}  // namespace menus
