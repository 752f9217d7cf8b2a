// press_latency's measurement: the programs it starts, the game's kicks and the
// anchors' presses, each timed from the input event to the frame that shows the ball in
// its new place.

#pragma once

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "basics.h"
#include "child.h"
#include "options.h"
#include "x_session.h"

namespace press_latency {

// One program under test, in a process group of its own so that ending it ends whatever
// it started too.
class Child {
public:
    Child(std::string name, const std::string& path) : m_name(std::move(name)) {
        char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
        switch (m_child.Start(argv, tools::GroupChild::Lookup::Path)) {
            case tools::GroupChild::Started::Yes:
                return;
            case tools::GroupChild::Started::NoPipe:
                Fail(ExitCode::NotStarted, "pipe2 failed");
            case tools::GroupChild::Started::NoFork:
                Fail(ExitCode::NotStarted, "fork failed");
            case tools::GroupChild::Started::NoExec:
                Fail(ExitCode::NotStarted,
                     "cannot start " + path + ": " + std::strerror(m_child.ExecError()));
        }
    }
    ~Child() { m_child.Terminate(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Fails the run when the program has ended.
    void CheckAlive() {
        if (m_child.Reap(tools::GroupChild::Wait::Poll))
            Fail(ExitCode::EndedEarly, m_name + " ended during the run");
    }

private:
    std::string m_name;
    tools::GroupChild m_child;
};

// One timed event.
struct Sample {
    double ms = 0;               // to the arrival of the damage report of the frame
    double boundMs = 0;          // to the reply of the read-back that showed it
    std::int32_t reports = 0;    // damage reports read back until then, the frame's included
    bool lineAndBanner = false;  // the game's frame also showed the shot line and banner
    bool crossShown = false;     // the timed frame still showed some of the aim cross
};

// What is measured of one program: its window, its damage, its samples.
struct Target {
    std::string name;
    std::string title;  // of its window
    Child* child = nullptr;
    xcb_window_t window = 0;
    Display::Geometry geometry;
    xcb_damage_damage_t damage = 0;
    std::vector<Sample> samples;
    std::int32_t discarded = 0;
    std::int32_t dumped = 0;
    bool flip = false;  // an anchor's next press goes to its second point
};

// A program the game is measured against, and the title of its window.
struct Anchor {
    std::string name;
    std::string title;
    Child* child = nullptr;
};

// What a run measured.
struct Measured {
    Target game;
    std::vector<Target> anchors;
    std::int32_t matches = 0;
};

// Walks the game to a single match and times its kicks, each followed by one press on
// every anchor; with no game (null), times the anchors alone.
Measured MeasureRun(const Options& options, Display& display, Child* game,
                    const std::vector<Anchor>& anchors);

}  // namespace press_latency
