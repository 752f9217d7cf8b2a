#pragma once

// What the game does to its environment before the toolkit starts, and the one clear
// line a player reads when the toolkit cannot open a window.

namespace platform::detail::startup {

// Whether any display is named: X11's, Wayland's, or a platform chosen by name.
bool HasDisplay();

// The game ends without a trace: a runtime folder of its own where the session gives
// none, and no session bus launched for the accessibility bridge.
void PrepareSession();
// A runtime folder that PrepareSession made, removed.
void RemoveOwnRuntimeDir();

// A UTF-8 character type, chosen before the toolkit reads the environment.
void PrepareLocale();

// While the toolkit starts (true) and once it has (false): a missing or unreachable
// display ends in one clear line instead of a trace of toolkit messages.
void WatchToolkitStart(bool starting);

}  // namespace platform::detail::startup
