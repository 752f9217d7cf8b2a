/*
 * Follows a form through its life: loading, activation, hiding, showing again and unloading, and
 * the end of the program. Probes write each event into a log, and the tests compare its order with
 * the steps taken inside Runtime::Dispatch. Loading happens within Show, but activation waits
 * until the handler that showed the form has returned. The last test leaves the log aside and
 * looks at where the window stands on the screen.
 */
#include "platform/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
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

// A form that logs its events under its own name. Several probes can share one log, which then
// shows the order between windows. The log is held by reference, so it must be declared before the
// probes and outlive them.
struct Probe : Form {
    explicit Probe(std::vector<std::string>& log, std::string name = "probe")
        : Form("Probe", 120, 80), m_log(log), m_name(std::move(name)) {}
    void Form_Load() override { m_log.push_back(m_name + ":load"); }
    void Form_Activate() override { m_log.push_back(m_name + ":activate"); }
    void Form_Unload() override {
        m_log.push_back(m_name + ":unload");
        // Ends the program from within the unload event, while the window is still being closed.
        if (endOnUnload) platform::End();
    }
    bool endOnUnload = false;
    std::vector<std::string>& m_log;
    std::string m_name;
};

// Sends the event that a click on the close box would cause. sendEvent delivers it directly, so
// the unload has run by the time this returns.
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
    // Load stands before the handler's own entry because Show runs it at once; activation comes
    // after that entry, and just once for two calls of Show.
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
    // The focus events are sent by hand, so the test does not depend on a desktop that really
    // moves the focus.
    QApplication::sendEvent(form.widget(), &deactivate);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(form.widget(), &activate);
    form.widget()->activateWindow();
    platform::MessageBox("focus goes to the box and back");
    // Gives an activation that was wrongly queued the time to run and appear in the log.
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
    // Hiding does not unload, so there are two activations but a single load.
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
    // The activation still waiting when Hide is called is dropped, while the load has already
    // happened.
    EXPECT_EQ(log, (std::vector<std::string>{"probe:load"}));
}

TEST(FormClosing, CloseBoxRunsUnloadAndEndStopsEverything) {
    VirtualRuntime rt;
    std::vector<std::string> log;
    Probe first(log, "first");
    Probe second(log, "second");
    // Only the first form ends the program, so the second can disappear only through End.
    first.endOnUnload = true;
    Runtime::Dispatch([&] {
        first.Show();
        second.Show();
    });
    CloseByCloseBox(first);
    EXPECT_TRUE(rt.Ended());
    EXPECT_FALSE(second.Visible());
    // Nothing is logged after this entry: End hides the second window without running its unload
    // event.
    EXPECT_EQ(log.back(), "first:unload");
}

TEST(FormClosing, ClosingTheLastWindowEndsTheProgram) {
    VirtualRuntime rt;
    std::vector<std::string> log;
    Probe only(log);
    // A form that was created but never shown does not count as an open window and cannot keep the
    // program running.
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
        // The next window is shown before the old one is unloaded, so there is no moment without a
        // window, which would end the program as in the test above.
        menu.Show();
        notice.Unload();
    });
    EXPECT_FALSE(rt.Ended());
    EXPECT_FALSE(notice.Visible());
    EXPECT_TRUE(menu.Visible());
}

// Show means visible: whatever the player or the desktop did to a hidden window, it
// comes back on screen, inside the screen's available area.
TEST(FormShowing, ComesBackNormalAndInsideTheScreen) {
    enum class Fate { Minimised, MovedOffScreen, MovedPartlyOff, Untouched };
    struct Row {
        const char* name;
        Fate fate;
        bool hideFirst;
    };
    const Row rows[] = {
        {"minimised, then hidden", Fate::Minimised, true},
        {"minimised while shown", Fate::Minimised, false},
        {"moved off screen", Fate::MovedOffScreen, true},
        {"moved partly off", Fate::MovedPartlyOff, true},
        {"left where it was", Fate::Untouched, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VirtualRuntime rt;
        std::vector<std::string> log;
        Probe probe(log);
        probe.Show();
        rt.Flush();
        QWidget* w = probe.widget();
        const QRect area = w->screen()->availableGeometry();
        const QPoint centred = w->pos();
        switch (row.fate) {
            case Fate::Minimised:
                // Adds the minimised flag and leaves the window's other state flags as they were.
                w->setWindowState(w->windowState() | Qt::WindowMinimized);
                break;
            case Fate::MovedOffScreen:
                w->move(area.right() + 500, area.bottom() + 500);
                break;
            case Fate::MovedPartlyOff:
                // Only the left edge is outside, by 30 pixels, so coming back should take a move
                // to the right and no change in height.
                w->move(area.left() - 30, area.top() + 10);
                break;
            case Fate::Untouched:
                break;
        }
        // Taken after the window was disturbed, so for the untouched and minimised rows it is the
        // place that has to be kept.
        const QPoint before = w->pos();
        // Without hiding, Show is called on a window that is already shown but minimised, and must
        // still restore it.
        if (row.hideFirst) probe.Hide();
        probe.Show();
        rt.Flush();
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(w->windowState() & Qt::WindowMinimized);
        EXPECT_TRUE(area.contains(w->frameGeometry())) << "at " << w->x() << ", " << w->y();
        if (row.fate == Fate::Untouched || row.fate == Fate::Minimised) {
            EXPECT_EQ(w->pos(), before);
        }
        if (row.fate == Fate::MovedPartlyOff) {
            // The window moves just as far as needed: x goes from left - 30 to left, and y stays
            // at top + 10.
            EXPECT_EQ(w->pos(), QPoint(area.left(), area.top() + 10));
        }
        // The place of the first showing, before anything was moved, must lie inside the available
        // area too.
        EXPECT_TRUE(area.contains(QRect(centred, w->frameGeometry().size())));
    }
}

}  // namespace
