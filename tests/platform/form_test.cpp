#include "platform/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime.h"
#include "platform/virtual_runtime.h"

namespace {

using platform::Form;
using platform::Runtime;
using platform::VirtualRuntime;

struct Probe : Form {
    explicit Probe(std::vector<std::string>& log, std::string name = "probe")
        : Form("Probe", 120, 80), m_log(log), m_name(std::move(name)) {}
    void Form_Load() override { m_log.push_back(m_name + ":load"); }
    void Form_Activate() override { m_log.push_back(m_name + ":activate"); }
    void Form_Unload() override {
        m_log.push_back(m_name + ":unload");
        if (endOnUnload) platform::End();
    }
    bool endOnUnload = false;
    std::vector<std::string>& m_log;
    std::string m_name;
};

void CloseByCloseBox(Form& form) {
    QCloseEvent event;
    QApplication::sendEvent(form.widget(), &event);
}

TEST(FormActivation, RunsOnceAfterTheShowingHandlerReturns) {
    VirtualRuntime rt;
    std::vector<std::string> log;
    Probe form(log);
    Runtime::Dispatch([&] {
        form.Show();
        log.push_back("handler goes on");
        form.Show();  // already shown: no second activation
    });
    EXPECT_EQ(log, (std::vector<std::string>{"probe:load", "handler goes on", "probe:activate"}));
    EXPECT_TRUE(form.Visible());
    EXPECT_EQ(form.widget()->size(), QSize(120, 80));
}

TEST(FormActivation, FocusComingBackDoesNotActivateAgain) {
    VirtualRuntime rt;
    std::vector<std::string> log;
    Probe form(log);
    Probe other(log, "other");
    Runtime::Dispatch([&] { form.Show(); });
    Runtime::Dispatch([&] { other.Show(); });
    // Focus leaves for another window and comes back, as after a message box.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(form.widget(), &deactivate);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(form.widget(), &activate);
    form.widget()->activateWindow();
    platform::MessageBox("focus goes to the box and back");
    rt.Advance(1000);
    EXPECT_EQ(log, (std::vector<std::string>{"probe:load", "probe:activate", "other:load",
                                             "other:activate"}));
}

TEST(FormActivation, HiddenWindowShownAgainActivatesWithoutLoading) {
    VirtualRuntime rt;
    std::vector<std::string> log;
    Probe form(log);
    Runtime::Dispatch([&] { form.Show(); });
    Runtime::Dispatch([&] { form.Hide(); });
    EXPECT_FALSE(form.Visible());
    Runtime::Dispatch([&] { form.Show(); });
    EXPECT_EQ(log, (std::vector<std::string>{"probe:load", "probe:activate", "probe:activate"}));
}

TEST(FormActivation, ShownThenHiddenInOneHandlerIsNotActivated) {
    VirtualRuntime rt;
    std::vector<std::string> log;
    Probe form(log);
    Runtime::Dispatch([&] {
        form.Show();
        form.Hide();
    });
    EXPECT_EQ(log, (std::vector<std::string>{"probe:load"}));
}

TEST(FormClosing, CloseBoxRunsUnloadAndEndStopsEverything) {
    VirtualRuntime rt;
    std::vector<std::string> log;
    Probe first(log, "first");
    Probe second(log, "second");
    first.endOnUnload = true;
    Runtime::Dispatch([&] {
        first.Show();
        second.Show();
    });
    CloseByCloseBox(first);
    EXPECT_TRUE(rt.Ended());
    EXPECT_FALSE(second.Visible());
    EXPECT_EQ(log.back(), "first:unload");
}

TEST(FormClosing, ClosingTheLastWindowEndsTheProgram) {
    VirtualRuntime rt;
    std::vector<std::string> log;
    Probe only(log);
    Probe neverShown(log, "never");
    Runtime::Dispatch([&] { only.Show(); });
    CloseByCloseBox(only);
    EXPECT_TRUE(rt.Ended());
    EXPECT_FALSE(only.Loaded());
}

TEST(FormClosing, UnloadedWindowLeavesTheOthersRunning) {
    VirtualRuntime rt;
    std::vector<std::string> log;
    Probe notice(log, "notice");
    Probe menu(log, "menu");
    Runtime::Dispatch([&] { notice.Show(); });
    Runtime::Dispatch([&] {
        menu.Show();
        notice.Unload();
    });
    EXPECT_FALSE(rt.Ended());
    EXPECT_FALSE(notice.Visible());
    EXPECT_TRUE(menu.Visible());
}

}  // namespace
