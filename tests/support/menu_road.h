#pragma once

// The menus' windows wired to one another as the program wires them, without the match
// and tournament windows: every exit that leaves them is written to a log, for tests that
// walk the road between the menus.

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "menus/form2.h"
#include "menus/frm0.h"
#include "menus/frm_spl.h"
#include "platform/runtime.h"
#include "state/module1.h"
#include "support/input.h"
#include "support/menu_driver.h"

namespace support {

class Road : public MenuDriver {
public:
    explicit Road(DriverOptions options = {});

    // Every exit taken, in order.
    std::vector<std::string> log;
    // Runs at every exit, after it is logged, to look at the state the exit finds.
    std::function<void(const std::string&)> onExit;

    menus::Form2 setup{[this] { Exit("ShowMatch"); }};
    menus::frm0 menu{menus::MenuExits{
        [this] { Exit("FillSchedule"); },
        [this] { Exit("ResetStandings"); },
        [this] { Exit("ShowTournament"); },
        [this] {
            Exit("ShowSetup");
            setup.Show();
        },
    }};
    menus::frmSpl notice{[this] {
        Exit("ShowMainMenu");
        menu.Show();
    }};

    menus::frmSpl& Notice() override { return notice; }
    menus::frm0& Menu() override { return menu; }
    menus::Form2& Setup() override { return setup; }
    void Start() override;

    // The match window's part after a single match: the menu comes back.
    void BackFromMatch();

private:
    void Exit(const std::string& name);
};

}  // namespace support
