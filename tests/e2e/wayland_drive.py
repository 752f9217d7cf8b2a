"""Plays three single matches of the game on a native Wayland compositor, reading the
game's windows from the accessibility bus: the compositor tells no client where any
window is, but the bus tells which window of the game is shown, which one is active (has
the keyboard) and how large it is. Keys are typed on the X server whose window holds the
nested compositor, as a player's keyboard would. Every window must be active as soon as it
shows, so that the keys work without a click, and keep its fixed size; each match must
end in a result box that takes Enter. Ends when the main menu is back after the third
match, with its size on the last line of the output: "menu WIDTH HEIGHT". With "menu" as
its last argument it only checks that the main menu shows with the keyboard at its fixed
size, as after a press of a button on its title bar, and says so on the same line.
Options: --shots FOLDER: the result box must leave the match window's score line in view,
judged from screenshots of the compositor's output, kept in FOLDER; --output WxH: the
size of that output, at the top left of the keyboard's X server (1024x768 unless
given); --stretched: a compositor that keeps every window maximised may make a window
larger than its fixed size, never smaller; --idle SECONDS: with the first result box
open, the game must use almost no CPU time over that many seconds.
Usage: wayland_drive.py [--shots FOLDER] [--output WxH] [--stretched] [--idle SECONDS]
                        KEYBOARD_DISPLAY GAME_PID [menu]"""
import argparse
import os
import re
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

parser = argparse.ArgumentParser()
parser.add_argument("--shots")
parser.add_argument("--output", default="1024x768")
parser.add_argument("--stretched", action="store_true")
parser.add_argument("--idle", type=float)
parser.add_argument("keyboard_display")
parser.add_argument("game_pid", type=int)
parser.add_argument("mode", nargs="?", choices=("menu",))
# The command line's, once the driver runs as a program; its judge of screenshots is
# also tested on pictures of its own, with none of these.
options = None
keyboard_display = None
game_pid = None
menu_only = False
# CPU time the game may use with a result box open and nobody at the keys, per second
# waited: the box has nothing that ticks, so anything above a few scheduler ticks is a
# loop (one against a compositor that insists on a state, say).
IDLE_CPU_PER_SECOND = 0.01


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
    if options.stretched:
        if size[0] < width or size[1] < height:
            raise Failure(f'"{name}" is {size[0]}x{size[1]}, smaller than its {width}x{height}')
    elif size != (width, height):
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


def screenshot(path):
    env = dict(os.environ, DISPLAY=keyboard_display)
    subprocess.run(["import", "-window", "root", "-crop", f"{options.output}+0+0", "+repage", path],
                   env=env, check=True)


def goal_line(path):
    """Where the goal line may be in a screenshot, as (x, y, width) of each candidate:
    the black line, one pixel high, across the match window under its score line, with
    the window's light colour above and below it but where the goal frame, the ball or
    the shot line cross it. Its width is the window's; the score line is in the rows
    just above it. A compositor's black background is no such line: it is black above
    and below too."""
    pgm = subprocess.run(["convert", path, "-colorspace", "gray", "-depth", "8", "pgm:-"],
                         capture_output=True, check=True).stdout
    header = re.match(rb"P5\s+(\d+)\s+(\d+)\s+\d+\s", pgm)
    width, height = int(header.group(1)), int(header.group(2))
    pixels = pgm[header.end():]
    rows = [pixels[y * width:(y + 1) * width] for y in range(height)]

    found = []
    for y in range(1, height - 1):
        above, row, below = rows[y - 1], rows[y], rows[y + 1]
        spans = []
        for run in re.finditer(rb"[\x00-\x10]{8,}", row):
            # Of a dark run, the pixels with light above and below: the line, and none of
            # a dark background beside it.
            for x in range(*run.span()):
                if above[x] <= 200 or below[x] <= 200:
                    continue
                # Where the goal frame, the ball or the shot line cross the line, it is
                # broken for a few pixels.
                if spans and x - spans[-1][1] <= 12:
                    spans[-1][1] = x + 1
                else:
                    spans.append([x, x + 1])
        found += [(start, y, end - start) for start, end in spans if end - start >= 8]
    return found


def changed_pixels(before, after, x, y, width, height):
    crops = []
    for path in (before, after):
        crop = f"{path[:-4]}-score.png"
        subprocess.run(["convert", path, "-crop", f"{width}x{height}+{x}+{y}", "+repage", crop],
                       check=True)
        crops.append(crop)
    # compare says how many pixels differ on its error output, and ends with 1 if any do.
    compared = subprocess.run(["compare", "-metric", "AE", *crops, "null:"],
                              capture_output=True, text=True)
    if compared.returncode > 1:
        raise Failure(f"compare failed: {compared.stderr.strip()}")
    return int(float(compared.stderr.split()[0]))


# The match window's top rows, from its top down to the goal line: the score on the left,
# the goal frame, the shooting side's name on the right. The goal line spans the window.
SCORE_ROWS = 24
MATCH_WIDTH = 240


def check_score_in_view(before, box, round_number):
    """The box, in the screenshot named box, must leave the score line as it was in the
    screenshot named before, taken with the match's last banner up and no box yet. From
    the last banner to the box nothing in those rows changes: the score is written with
    the banner, and the ball and the shot line stay until the box is closed."""
    found = goal_line(before)
    # The line's last pixel is past the window's fixed width: only a stretched window
    # shows it.
    lines = [line for line in found if line[2] in (MATCH_WIDTH, MATCH_WIDTH + 1)]
    if len(lines) != 1 or lines[0][1] < SCORE_ROWS:
        raise Failure(f"match {round_number}: not one goal line {MATCH_WIDTH} px wide (or "
                      f"one more) in {before}: (x, y, width) {found}")
    x, y, width = lines[0]
    changed = changed_pixels(before, box, x, y - SCORE_ROWS, width, SCORE_ROWS + 1)
    if changed:
        raise Failure(f"match {round_number}: the result box covers the score line: {changed} "
                      f"of its pixels changed between {before} and {box}")
    print(f"match {round_number} box: score line in view at {x},{y - SCORE_ROWS}")


def settled_screenshot(path, seconds=10):
    """A screenshot once two in a row 0.3 s apart are the same: the compositor has drawn
    what the game shows. After seconds, whatever the screen shows then."""
    deadline = time.monotonic() + seconds
    previous = f"{path[:-4]}-previous.png"
    screenshot(previous)
    while True:
        time.sleep(0.3)
        screenshot(path)
        same = subprocess.run(["compare", "-metric", "AE", previous, path, "null:"],
                              capture_output=True).returncode == 0
        if same or time.monotonic() > deadline:
            os.remove(previous)
            return
        os.replace(path, previous)


def cpu_seconds():
    with open(f"/proc/{game_pid}/stat") as stat:
        # utime and stime, the 14th and 15th fields: after the name in parentheses, which
        # may hold spaces, they are the 12th and 13th.
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def play(match, round_number):
    """Kicks until the result box shows. A key goes out only while no turn's banner
    shows: the box comes 1.5 s after a banner, so no key meant for the pitch can reach
    a box that opened meanwhile, and the box is found with nothing typed into it. The
    banner is looked for before the box: the game hides the banner as it opens the box,
    so no banner seen, then no box seen after it, means that no box is coming before the
    next kick's banner has shown for its 1.5 s. Looked for the other way round, a slow
    look could miss both, the box not yet open and the banner already gone (seen on two
    loaded cores), and a key meant for the pitch would close the box.
    With screenshots asked for, each banner is looked at once, with no box up yet: the
    last such look is the match window just before its box. Returns the box and that
    look."""
    deadline = time.monotonic() + 120
    before = None
    looked = False
    while True:
        # The result banner, named by the result it shows.
        banner = find_role(match, Atspi.Role.LABEL, names=("Goal", "Caught", "Missed", "Skipped"))
        box = the_box(match)
        if box is not None:
            return box, before
        if not alive():
            raise Failure(f"match {round_number}: the game ended during the match")
        if time.monotonic() > deadline:
            raise Failure(f"match {round_number}: no result box within 120 s")
        if banner is None and states(match).contains(Atspi.StateType.ACTIVE):
            looked = False
            # Enter kicks at the aim; S skips what is left of a turn whose ball fell short.
            key("Return", "s")
        elif banner is not None and options.shots and not looked:
            looked = True
            # The banner's frame drawn; a look taken once the box showed is no look before it.
            time.sleep(0.3)
            path = os.path.join(options.shots, f"match{round_number}-before-box.png")
            screenshot(path)
            before = path if the_box(match) is None else None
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
        box, before = play(match, round_number)
        wait_for(f"the keyboard in the result box of match {round_number}",
                 lambda: states(box).contains(Atspi.StateType.ACTIVE), seconds=15)
        if options.shots:
            if before is None:
                raise Failure(f"match {round_number}: no look at the match window between "
                              "its last banner and its result box")
            time.sleep(1)
            shown = os.path.join(options.shots, f"match{round_number}-box.png")
            settled_screenshot(shown)
            check_score_in_view(before, shown, round_number)
        if options.idle and round_number == 1:
            # Nothing is asked of the game meanwhile: a look at the accessibility bus
            # would have it work to answer.
            used = cpu_seconds()
            time.sleep(options.idle)
            used = cpu_seconds() - used
            bound = IDLE_CPU_PER_SECOND * options.idle
            print(f"match {round_number} box: {used:.2f} s of CPU in {options.idle:g} s "
                  f"with the result box open (at most {bound:.2f})")
            if used > bound:
                raise Failure(f"match {round_number}: the game used {used:.2f} s of CPU in "
                              f"{options.idle:g} s with the result box open, more than {bound:.2f}")
        label = find_role(box, Atspi.Role.LABEL)
        print(f"match {round_number}: {label.get_name() if label else '(no text)'}")
        # The box is destroyed once Enter closes it. The wait counts the game's windows
        # and asks nothing of the box itself: a question that reaches it while it is
        # being destroyed has Qt print that it knows no such object.
        windows = the_game().get_child_count()
        key("Return")
        wait_for(f"the result box of match {round_number} to close",
                 lambda: the_game().get_child_count() < windows)
    menu = check_window("Kickmoor - Main", 232, 258)
    width, height = size_of(menu)
    return f"menu {width} {height}"


def say_asked():
    for path in sorted(asked):
        print(f"asked {path}")
    sys.stdout.flush()


if __name__ == "__main__":
    options = parser.parse_args()
    keyboard_display = options.keyboard_display
    game_pid = options.game_pid
    menu_only = options.mode == "menu"
    try:
        last = main()
    except Failure as failure:
        say_asked()
        print(f"FAIL: {failure}", file=sys.stderr)
        sys.exit(1)
    say_asked()
    print(last)
