"""The black-box storm's hand on the accessibility bus: it presses the game's controls
through AT-SPI's Action interface, as a screen reader or a voice-control program does,
when the storm asks, and says how long each call took to be answered.

It reads one command a line on standard input and answers each with one line that
begins with the command's ID:

  ID press PID NUMBER  Lists every action of every control of the program PID, in all
                       of its windows, shown or hidden, and does the one NUMBER picks
                       (NUMBER modulo their count). Answers
                         ID done MS WHAT          the call returned after MS milliseconds
                         ID refused MS WHAT: WHY  it returned an error after MS ms
                         ID none                  the program has no control on the bus
  quit                 Ends it.

It prints "ready" once it is on the bus. The storm judges the answers, and keeps its
own time-out on them, so that a call that never returns is found too.

Usage: actions.py CALL_TIMEOUT_MS
"""

import os
import re
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from game_process import application  # noqa: E402


# The library's Action calls are deprecated in favour of names this Debian's does not
# have yet.
warnings.filterwarnings("ignore", category=DeprecationWarning)


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def one_line(text, most=60):
    """A name for the storm's log: one line, and a long label's text cut short."""
    text = re.sub(r"\s+", " ", text or "").strip()
    return text if len(text) <= most else text[:most - 3] + "..."


def children(node):
    try:
        count = node.get_child_count()
    except GLib.Error:
        return []
    found = []
    for i in range(count):
        try:
            child = node.get_child_at_index(i)
        except GLib.Error:
            continue
        if child is not None:
            found.append(child)
    return found


def the_program(pid):
    return application(pid, fresh=True)


def actions_of(app):
    """(control, action index, window name, control name, action name, role, shown) for
    every action of every control, in tree order."""
    found = []

    def walk(node, window):
        for child in children(node):
            try:
                if "Action" in child.get_interfaces():
                    role = child.get_role_name()
                    name = one_line(child.get_name())
                    shown = child.get_state_set().contains(Atspi.StateType.SHOWING)
                    for i in range(child.get_n_actions()):
                        found.append((child, i, window, name, child.get_action_name(i), role,
                                      shown))
            except GLib.Error:
                continue  # given up since its parent was read
            walk(child, window)

    for window in children(app):
        try:
            walk(window, one_line(window.get_name()))
        except GLib.Error:
            continue
    return found


def press(pid, number):
    app = the_program(pid)
    found = actions_of(app) if app is not None else []
    if not found:
        return "none"
    control, index, window, name, action, role, shown = found[number % len(found)]
    what = '%s on %s "%s" in "%s"%s (%d of %d)' % (
        action, role, name, window, "" if shown else ", not showing", number % len(found) + 1,
        len(found))
    started = time.monotonic()
    try:
        control.do_action(index)
    except GLib.Error as error:
        took = (time.monotonic() - started) * 1000
        return "refused %.1f %s: %s" % (took, what, one_line(error.message))
    took = (time.monotonic() - started) * 1000
    return "done %.1f %s" % (took, what)


def main():
    # The library's own time-out for a call is short (and absent while an application
    # starts): a call the game holds would then look refused at once, or hang for
    # the bus's 25 s. One time-out, always, which the storm's own is longer than.
    Atspi.set_timeout(int(sys.argv[1]), -1)
    Atspi.get_desktop(0)
    say("ready")
    for line in sys.stdin:
        words = line.split()
        if words == ["quit"]:
            break
        if len(words) == 4 and words[1] == "press":
            say(words[0] + " " + press(int(words[2]), int(words[3])))
        else:
            say("unknown command %r" % line.strip())
    return 0


if __name__ == "__main__":
    sys.exit(main())
