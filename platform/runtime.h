#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// The services every window relies on: the order in which handlers run, the end of
// the program, message boxes, the random generator and the clock. There are two
// clocks behind them: the real one (the toolkit's event loop, wall-clock time, real
// message boxes) and the virtual one of VirtualRuntime, for tests.
class Runtime {
public:
    // Creates the toolkit, runs `start` (which makes the windows and shows the first one)
    // and then the event loop until End. What `start` returns is kept alive until the
    // loop has ended and is released before the toolkit goes. Returns the program's exit
    // code. When no window can be opened it prints one line naming the cause (no
    // display to reach, or a platform plugin that would not load) and exits with 1.
    using Keep = std::shared_ptr<void>;
    static int Run(int& argc, char** argv, const std::function<Keep()>& start);

    // Runs a handler: never after End, never with an exception leaking out.
    static void Dispatch(const std::function<void()>& handler);

    // Runs `action` after the handler now running has returned.
    static void Post(std::function<void()> action);

    static bool Ended();
    static bool IsVirtual();
};

// Ends the program at once: every window goes away and no handler runs after it.
void End();

// A modal message box with an OK button only; returns when the player has pressed OK.
// `spoken`, when given, is what a screen reader says for the prompt; the box shows the
// prompt.
void MessageBox(const std::string& prompt, const std::string& title = "Kickmoor",
                const std::string& spoken = {});

// The one random generator of the game.
namespace Random {
// A single-precision value r with 0 <= r < 1.
float Next();
// Mixes `seed` into the generator's state: reseeding twice with the same value still
// gives new values, so several draws within one clock reading differ.
void Reseed(float seed);
}  // namespace Random

namespace Clock {
// Seconds since midnight, with a fraction.
float Seconds();
}  // namespace Clock

// A broken invariant: a programming error. Stops the program with the message.
[[noreturn]] void Fatal(const std::string& message);

// Stops the program with `message` when `condition` is false; always on.
inline void Check(bool condition, const char* message) {
    if (!condition) Fatal(message);
}

}  // namespace platform
