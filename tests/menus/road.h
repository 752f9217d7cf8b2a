#pragma once

// The menus' windows wired to one another as the program wires them, with every exit
// that leaves them written to a log, for tests that walk the road between windows.

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "menus/form2.h"
#include "menus/frm0.h"
#include "menus/frm_spl.h"
#include "platform/runtime.h"
#include "platform/virtual_runtime.h"
#include "state/module1.h"

namespace menus_test {

// The runtime comes first: it must outlive every window.
struct Runtime {
    Runtime() {
        state::Module1 = {};
        rt.OnFault([](const std::string& fault) { ADD_FAILURE() << fault; });
    }
    platform::VirtualRuntime rt;
};

struct Road : Runtime {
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

    void Exit(const std::string& name) {
        log.push_back(name);
        if (onExit) onExit(name);
    }

    // The program's start and the press on the notice's button.
    void Launch() {
        platform::Runtime::Dispatch([this] { notice.Show(); });
        Click(notice.Command1);
    }

    // The match window's part after a single match: the menu comes back.
    void BackFromMatch() {
        platform::Runtime::Dispatch([this] { menu.Show(); });
    }

    // "Single Match" with its one random value scripted.
    void SingleMatch(float r) {
        rt.ScriptRandom({r});
        Click(menu.Command3);
        EXPECT_EQ(rt.RandomLeft(), 0u);
    }

    // Types a name into the menu's box over what it holds.
    void TypeName(const std::string& name) {
        auto* box = menu.Text1.widget();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        for (const QChar ch : QString::fromStdString(name)) {
            if (ch.unicode() < 0x80) {
                QTest::keyClicks(box, QString(ch));
            } else {
                // QTest knows only the keys of ASCII; a Cyrillic key sends its text.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(box, &press);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(box, &release);
            }
        }
    }

    static void Click(const platform::Control& control) {
        QTest::mouseClick(control.widget(), Qt::LeftButton);
    }
};

inline void CloseByCloseBox(platform::Form& form) {
    QCloseEvent event;
    QApplication::sendEvent(form.widget(), &event);
}

}  // namespace menus_test
