// The black-box storm's input: random X events through XTEST and the requests a desktop
// sends, one step at a time, each step's choices drawn from a generator of its own. The
// kinds of event are a table of name, weight and action.

#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "actions.h"
#include "checks.h"
#include "report.h"
#include "support/random.h"
#include "x_session.h"

namespace xstorm {

using Rng = support::Random;

// Cyrillic, Latin-1, CJK, outside the basic plane, right-to-left, a direction override,
// a zero-width space, a combining accent, the replacement character.
extern const std::vector<std::uint32_t> kWideChars;

// Picks an index by weight.
int Pick(Rng& r, const std::vector<double>& weights);

// What a player does when nothing shows: let go of the buttons, Escape out of a menu.
void Unstick(XSession& x);

// What the input needs of the storm: a wait that keeps its checks going, and a failure
// of the program (which does not return).
struct StormHooks {
    std::function<void(double)> wait;
    std::function<void(const std::string&)> fail;
    std::function<pid_t()> program;
};

class Input {
public:
    // `actions`, when given, presses the program's controls through AT-SPI.
    Input(XSession& x, Report& report, const Checks& checks, StormHooks hooks,
          ActionHelper* actions)
        : m_x(x),
          m_report(report),
          m_checks(checks),
          m_hooks(std::move(hooks)),
          m_actions(actions) {}

    // One step: now and then a close (with chance `closeChance`), else one to four
    // events with no wait between them; then a wait.
    void Step(Rng& r, double closeChance);

    // When this run last had a close request, if it had one.
    bool ClosedThisRun() const { return m_closedThisRun; }
    Clock::time_point LastClose() const { return m_lastClose; }
    void NewRun() { m_closedThisRun = false; }

    // Where an event goes: the window it aims at (none when nothing shows) and a point
    // on it, in its client area, its title bar, around its frame, or anywhere.
    struct Aim {
        const Win* target = nullptr;
        std::int32_t x = 0, y = 0;
        std::string on;  // " on \"title\"" for the log
        std::string at;  // " at x,y"
    };

private:
    struct Kind {
        const char* name;
        double weight;
        void (Input::*act)(Rng& r, const Aim& aim);
    };
    static const Kind kKinds[];

    void Act(Rng& r, const Kind& kind);
    void CloseSomehow(Rng& r);
    const Win* Target(Rng& r);
    const Win* AnyViewable(Rng& r);
    void PointFor(Rng& r, const Win* t, std::int32_t& x, std::int32_t& y);
    std::int32_t RandomButton(Rng& r);
    void Wait(double ms) { m_hooks.wait(ms); }

    void MoveAround(Rng& r, const Aim& aim);
    void Click(Rng& r, const Aim& aim);
    void DoubleClick(Rng& r, const Aim& aim);
    void Drag(Rng& r, const Aim& aim);
    void Hold(Rng& r, const Aim& aim);
    void Release(Rng& r, const Aim& aim);
    void Wheel(Rng& r, const Aim& aim);
    void Key(Rng& r, const Aim& aim);
    void WideChars(Rng& r, const Aim& aim);
    void AltTab(Rng& r, const Aim& aim);
    void AltSpace(Rng& r, const Aim& aim);
    void AltEscape(Rng& r, const Aim& aim);
    void Activate(Rng& r, const Aim& aim);
    void Pause(Rng& r, const Aim& aim);
    void ClickThenKey(Rng& r, const Aim& aim);
    void AccessibleAction(Rng& r, const Aim& aim);

    XSession& m_x;
    Report& m_report;
    const Checks& m_checks;
    StormHooks m_hooks;
    ActionHelper* m_actions;
    std::vector<double> m_weights;
    bool m_closedThisRun = false;
    Clock::time_point m_lastClose;
};

}  // namespace xstorm
