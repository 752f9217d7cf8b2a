#pragma once

// A fault storm: the whole game, driven in the virtual clock by long random sequences of
// real input (presses with any button anywhere, clicks, keys, typing and pasting into the
// name box, waits, closes), with the game's invariants checked after every event. A run
// is a pure function of its seed, so a failure names the seed and the event number and
// replays exactly.

#include <cstdint>
#include <string>

namespace storm {

struct Options {
    std::uint64_t seed = 1;
    std::int64_t events = 10000;
    // A progress line on stderr every so many events; 0 for none.
    std::int64_t progressEvery = 0;
};

struct Summary {
    std::uint64_t seed = 0;
    std::int64_t events = 0;
    std::int64_t episodes = 0;
    std::int64_t matchesFinished = 0;
    std::int64_t singleMatches = 0;
    std::int64_t toWinMatches = 0;
    std::int64_t tournamentsStarted = 0;
    std::int64_t tournamentsFinished = 0;
    std::int64_t closes = 0;
    std::int64_t closedAtNotice = 0;
    std::int64_t turns = 0;
    std::int64_t skips = 0;
    std::int64_t nameEdits = 0;
    std::int64_t presses = 0;
    std::int64_t waits = 0;
    std::int64_t keys = 0;
    std::int64_t lookAways = 0;
    // Events while the match window was the one shown.
    std::int64_t matchEvents = 0;
    std::int64_t virtualMs = 0;
    bool failed = false;

    Summary& operator+=(const Summary& other);
    std::string Describe() const;
};

// Runs the storm. Every broken invariant is a test failure naming the seed and the event;
// the run stops at the first event that breaks one.
Summary Run(const Options& options);

}  // namespace storm
