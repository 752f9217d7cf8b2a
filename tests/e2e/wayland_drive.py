"""Plays three single matches of the game on a native Wayland compositor, reading the
game's windows from the accessibility bus: the compositor tells no client where any
window is, but the bus tells which window of the game is shown, which one is active (has
the keyboard) and how large it is. Keys are typed on the X server whose window holds the
nested compositor, as a player's keyboard would. Every window must be active as soon as it
shows, so that the keys work without a click, and keep its fixed size; each match must
end in a result box that takes Enter. Ends when the main menu is back after the third
match, with its size on the last line of the output: "menu WIDTH HEIGHT". With "menu" as
its third argument it only checks that the main menu shows with the keyboard at its fixed
size, as after a press of a button on its title bar, and says so on the same line.
Usage: wayland_drive.py KEYBOARD_DISPLAY GAME_PID [menu]"""
import os
import re
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

keyboard_display = sys.argv[1]
game_pid = int(sys.argv[2])
menu_only = sys.argv[3:] == ["menu"]


class Failure(Exception):
    pass


# The path of every object of the game's that the driver asked about. The game drops a
# line's object when the line goes (a banner, at the end of its turn), and a question
# already on its way then finds nothing: the toolkit (Qt 6.8) says so on the game's
# output, once for each call. Those lines are the driver's own doing, and it names the
# objects it asked about ("asked PATH") just before its last line, so that those lines,
# for those objects alone, are left out of what the game printed.
asked = set()


def ask(accessible):
    asked.add(accessible.path)
    return accessible


def key(*names):
    env = dict(os.environ, DISPLAY=keyboard_display)
    for name in names:
        subprocess.run(["xdotool", "key", name], env=env, check=True)
        time.sleep(0.2)


def fresh(accessible):
    # The library keeps what it read before; each look must see the game as it is now.
    accessible.clear_cache()
    return accessible


def the_game():
    desktop = fresh(Atspi.get_desktop(0))
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == game_pid:
                return fresh(app)
        except gi.repository.GLib.Error:
            continue
    return None


def states(accessible):
    return fresh(accessible).get_state_set()


def shown_windows():
    """The game's windows on screen: (name, accessible) pairs."""
    app = the_game()
    if app is None:
        return []
    shown = []
    for i in range(app.get_child_count()):
        window = app.get_child_at_index(i)
        try:
            if window is not None:
                ask(window)
            if window is not None and states(window).contains(Atspi.StateType.SHOWING):
                shown.append((window.get_name(), window))
        except gi.repository.GLib.Error:
            continue  # gone while it was read
    return shown


def alive():
    try:
        os.kill(game_pid, 0)
        return True
    except OSError:
        return False


def wait_for(what, probe, seconds=30):
    """Polls probe() until it returns something true, for a loaded machine's seconds."""
    deadline = time.monotonic() + seconds
    while True:
        found = probe()
        if found:
            return found
        if not alive():
            raise Failure(f"the game ended while waiting for {what}")
        if time.monotonic() > deadline:
            names = [name for name, _ in shown_windows()]
            raise Failure(f"no {what} within {seconds} s; shown: {names}")
        time.sleep(0.1)


def titled(shown, title):
    """Whether a window's accessible name is its title, or its title and what it is."""
    words = " ".join(re.sub(r"[\"()\-_:;<>\[\]\\|`~{}#$%&*+/=@^]", " ", title).split())
    return shown == words or shown.startswith(words + ", ")


def window_named(name, other=None):
    def probe():
        for shown, window in shown_windows():
            if titled(shown, name) and window != other:
                return window
        return None

    return probe


def size_of(window):
    size = fresh(window).get_size()
    return size.x, size.y


def check_window(name, width, height, other=None):
    """Waits for the window, then for it to be active; checks its size."""
    window = wait_for(f'window "{name}"', window_named(name, other))
    wait_for(f'the keyboard in "{name}"',
             lambda: states(window).contains(Atspi.StateType.ACTIVE), seconds=15)
    size = size_of(window)
    if size != (width, height):
        raise Failure(f'"{name}" is {size[0]}x{size[1]}, not its fixed {width}x{height}')
    return window


def find_role(accessible, role, depth=0, names=None):
    """The first descendant with the role, and one of the names if given, that is on
    screen."""
    if depth > 8:
        return None
    for i in range(fresh(accessible).get_child_count()):
        child = accessible.get_child_at_index(i)
        if child is None:
            continue
        try:
            ask(child)
            if (child.get_role() == role and (names is None or child.get_name() in names)
                    and states(child).contains(Atspi.StateType.SHOWING)):
                return child
        except gi.repository.GLib.Error:
            continue
        found = find_role(child, role, depth + 1, names)
        if found is not None:
            return found
    return None


def the_box(match):
    for name, window in shown_windows():
        if titled(name, "Kickmoor") and window != match:
            return window
    return None


def play(match, round_number):
    """Kicks until the result box shows. A key goes out only while no turn's banner
    shows: the box comes 1.5 s after a banner, so no key meant for the pitch can reach
    a box that opened meanwhile, and the box is found with nothing typed into it. The
    banner is looked for before the box: the game hides the banner as it opens the box,
    so no banner seen, then no box seen after it, means that no box is coming before the
    next kick's banner has shown for its 1.5 s. Looked for the other way round, a slow
    look could miss both, the box not yet open and the banner already gone (seen on two
    loaded cores), and a key meant for the pitch would close the box."""
    deadline = time.monotonic() + 120
    while True:
        # The result banner, named by the result it shows.
        banner = find_role(match, Atspi.Role.LABEL, names=("Goal", "Caught", "Missed", "Skipped"))
        box = the_box(match)
        if box is not None:
            return box
        if not alive():
            raise Failure(f"match {round_number}: the game ended during the match")
        if time.monotonic() > deadline:
            raise Failure(f"match {round_number}: no result box within 120 s")
        if banner is None and states(match).contains(Atspi.StateType.ACTIVE):
            # Enter kicks at the aim; S skips what is left of a turn whose ball fell short.
            key("Return", "s")
        else:
            time.sleep(0.1)


def main():
    if menu_only:
        wait_for("the game on the accessibility bus", the_game)
        menu = check_window("Kickmoor - Main", 232, 258)
        width, height = size_of(menu)
        return f"menu {width} {height}"
    wait_for("the game on the accessibility bus", the_game)
    notice = check_window("Pocket PC portable", 495, 217)
    key("Return")
    wait_for("the notice to close", lambda: notice not in [w for _, w in shown_windows()])
    match = None
    for round_number in (1, 2, 3):
        check_window("Kickmoor - Main", 232, 258)
        # From "New tournament", which has the focus when the menu first opens, past
        # the name box to "Single Match", which keeps the focus after a match.
        if round_number == 1:
            key("Tab", "Tab", "Return")
        else:
            key("Return")
        check_window("Kickmoor - match", 191, 171)
        key("Return")
        shown = check_window("Kickmoor", 240, 252)
        if match is not None and shown != match:
            raise Failure(f"match {round_number}: another window shows as the match window")
        match = shown
        box = play(match, round_number)
        wait_for(f"the keyboard in the result box of match {round_number}",
                 lambda: states(box).contains(Atspi.StateType.ACTIVE), seconds=15)
        label = find_role(box, Atspi.Role.LABEL)
        print(f"match {round_number}: {label.get_name() if label else '(no text)'}")
        key("Return")
        wait_for(f"the result box of match {round_number} to close",
                 lambda: the_box(match) is None)
    menu = check_window("Kickmoor - Main", 232, 258)
    width, height = size_of(menu)
    return f"menu {width} {height}"


def say_asked():
    for path in sorted(asked):
        print(f"asked {path}")
    sys.stdout.flush()


if __name__ == "__main__":
    try:
        last = main()
    except Failure as failure:
        say_asked()
        print(f"FAIL: {failure}", file=sys.stderr)
        sys.exit(1)
    say_asked()
    print(last)
