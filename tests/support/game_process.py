"""What the Python drivers of the real program share: whether the game still runs, a
caption as the game's accessible names say it, a wait for a condition that gives up when
the game ends, and the game's application on the accessibility bus. Imported by the
drivers in tests/access and tests/e2e, each of which puts this folder on its path."""
import os
import re
import time


class Failure(Exception):
    pass


# The symbols that a screen reader names from its default level up: the game says each
# as a space in the accessible names it gives.
NAMED_SYMBOLS = r"[\"()\-_:;<>\[\]\\|`~{}#$%&*+/=@^]"


def spoken(caption):
    """A caption as the game's accessible names say it: as words."""
    return " ".join(re.sub(NAMED_SYMBOLS, " ", caption).split())


def alive(pid):
    """Whether the process runs: a child that has ended but not been waited for is not
    playing any more."""
    try:
        os.kill(pid, 0)
    except OSError:
        return False
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().split(")")[-1].split()[0] != "Z"
    except OSError:
        return False


def wait_until(what, probe, seconds, pid, poll=0.1, seen=None):
    """Polls probe() until it returns something true, and returns that; fails when the
    game ends first or after `seconds`, saying what was waited for and, if given, what
    seen() reports of the screen then."""
    deadline = time.monotonic() + seconds
    while True:
        found = probe()
        if found:
            return found
        if not alive(pid):
            raise Failure("the game ended while waiting for %s" % what)
        if time.monotonic() > deadline:
            tail = "; %s" % seen() if seen else ""
            raise Failure("no %s within %.0f s%s" % (what, seconds, tail))
        time.sleep(poll)


def application(pid, fresh=False):
    """The game's application on the accessibility bus, or None. Fresh, it is read anew
    rather than from what the library kept of an earlier look: windows and boxes come
    and go."""
    from gi.repository import Atspi

    desktop = Atspi.get_desktop(0)
    if fresh:
        desktop.clear_cache()
    for i in range(desktop.get_child_count()):
        try:
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == pid:
                if fresh:
                    app.clear_cache()
                return app
        except Exception:
            continue
    return None
