"""Presses the real program's controls through AT-SPI's Action interface, as assistive
technology does, and checks that a hidden control, a control of a hidden window, Skip
during the computer's turn and Skip under the end-of-match box take no action, while
shown controls do, and that every action is answered at once.

With "tournament", it presses its way through a whole tournament instead: every action,
the one that opens the final box among them, must be answered at once.

Usage: atspi_gate.py GAME_PID [gate|tournament]
"""

import os
import re
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from game_process import Failure, alive, application, spoken, wait_until  # noqa: E402

# Generous, for a machine busy with a whole parallel suite.
WAIT_S = 30.0
# How long a gated action is given to show an effect it must not have. The action is a
# synchronous call, so any effect would already be there; this covers posted work.
SETTLE_S = 1.0
# An action is answered at once and carried out afterwards: assistive technology must
# never wait on the game, not even for a box that the action opens.
ANSWER_S = 1.0


# The result banner's names, one for each result.
RESULTS = ("Goal", "Caught", "Missed", "Skipped")




class Banner:
    """The match window's result banner, looked for afresh at each question: the game
    gives it a new element each time it shows, so that screen readers ask its state
    anew."""

    def __init__(self, match):
        self.match = match

    def _shown(self):
        for node in walk(self.match):
            try:
                if node.get_role() == Atspi.Role.LABEL and name(node) in RESULTS and showing(node):
                    return node
            except Exception:
                # An element given up since the window's children were listed.
                continue
        return None

    def shown(self):
        return self._shown() is not None

    def word(self):
        """The result it shows, or None while hidden."""
        node = self._shown()
        return name(node) if node is not None else None


def turns(score):
    """The turns played, the player's first, as the score line's name tells them."""
    m = re.search(r"turns (\d+) and (\d+)$", score)
    if not m:
        raise Failure("the score line reads %r, with no turns" % score)
    return int(m.group(1)), int(m.group(2))


def children(node):
    try:
        return [node.get_child_at_index(i) for i in range(node.get_child_count())]
    except Exception:
        return []


def walk(node):
    yield node
    for child in children(node):
        if child is not None:
            yield from walk(child)


def showing(node):
    try:
        return node.get_state_set().contains(Atspi.StateType.SHOWING)
    except Exception:
        return False


def name(node):
    try:
        return node.get_name() or ""
    except Exception:
        return ""


class Game:
    def __init__(self, pid):
        self.pid = pid

    def app(self):
        return application(self.pid)

    def until(self, what, test, timeout=WAIT_S):
        return wait_until(what, test, timeout, self.pid, poll=0.005)

    def window(self, prefix):
        """The shown window whose accessible name begins with its caption and ', '."""

        def find():
            app = self.app()
            for frame in children(app) if app else []:
                if frame is not None and name(frame).startswith(spoken(prefix) + ", ") and showing(frame):
                    return frame
            return None

        return self.until("the window %r" % prefix, find)

    def window_shown(self, prefix):
        app = self.app()
        return any(f is not None and name(f).startswith(spoken(prefix) + ", ") and showing(f)
                   for f in (children(app) if app else []))

    def control(self, window, control_name):
        for node in walk(window):
            if name(node) == control_name:
                return node
        raise Failure("no control named %r in %r" % (control_name, name(window)))


def act(node, action="Press"):
    iface = node.get_action_iface()
    if iface is None:
        raise Failure("%r has no Action interface" % name(node))
    names = [iface.get_action_name(i) for i in range(iface.get_n_actions())]
    lowered = [n.lower() for n in names]
    if action.lower() not in lowered:
        raise Failure("%r offers the actions %r, not %s" % (name(node), names, action))
    started = time.monotonic()
    try:
        iface.do_action(lowered.index(action.lower()))
    except Exception as error:
        raise Failure("the action %s on %r got no answer after %.1f s: %s"
                      % (action, name(node), time.monotonic() - started, error))
    took = time.monotonic() - started
    if took > ANSWER_S:
        raise Failure("the action %s on %r took %.1f s to answer" % (action, name(node), took))


def settle(game, what, changed):
    """Fails if changed() becomes true within the settling time."""
    deadline = time.monotonic() + SETTLE_S
    while time.monotonic() < deadline:
        if changed():
            raise Failure(what)
        time.sleep(0.05)


def play(game):
    notice = game.window("Pocket PC portable")
    # A shown control takes the action: the launch notice's button opens the menu.
    act(game.control(notice, "Zapustit Kickmoor"))
    menu = game.window("Kickmoor - Main")
    tournament_button = game.control(menu, "New tournament")
    act(game.control(menu, "Single Match"))
    setup = game.window("Kickmoor - match")
    game.until("the main menu hidden", lambda: not showing(menu))

    # The main menu is hidden now: its button takes no action.
    act(tournament_button)
    settle(game, "a button of the hidden main menu opened the tournament",
           lambda: game.window_shown("Kickmoor - Tournament"))
    if not game.window_shown("Kickmoor - match"):
        raise Failure("a button of the hidden main menu closed the setup window")

    # The computer shoots first: its turn comes while the Skip button is there.
    invert = game.control(setup, "Invert order")
    act(invert, "Toggle")
    game.until("Invert order ticked",
               lambda: invert.get_state_set().contains(Atspi.StateType.CHECKED))
    act(game.control(setup, "Start the match"))
    match = game.window("Kickmoor")
    skip = game.control(match, "Skip")
    banner = Banner(match)
    score = next(n for n in walk(match) if n.get_role() == Atspi.Role.STATUS_BAR)
    if showing(skip):
        raise Failure("Skip shows before any kick")

    # Hidden, Skip takes no action. The computer kicks on its own soon after: only a
    # skip is a change here, and its first result below must not be one either.
    act(skip)
    settle(game, "the hidden Skip button ended the computer's turn",
           lambda: banner.shown() and banner.word() == "Skipped")

    # The computer's approach kick stops short and shows Skip for a moment, but the turn
    # is the computer's: Skip's action is ignored as a press would be. The moment is
    # short; a machine too busy to catch it gets the computer's next approach.
    caught = None
    checked_players_skip = False
    for attempt in range(2):
        game.until("Skip shown by the computer's approach kick, or its result",
                   lambda: showing(skip) or banner.shown(), )
        if showing(skip):
            act(skip)
            caught = attempt + 1
        game.until("the computer's result", lambda: banner.shown())
        result = banner.word()
        if result == "Skipped":
            raise Failure("Skip's action during the computer's turn skipped it: %r" % result)
        # The computer shoots first: after its turn it is one turn ahead.
        played = turns(name(score))
        if played[1] != played[0] + 1:
            raise Failure("the result in the computer's turn is the player's: the score line "
                          "reads %r" % name(score))
        # The player's turn: Skip is hidden until a kick stops short, and takes no action.
        game.until("the banner gone", lambda: not banner.shown())
        game.until("the player's turn",
                   lambda: any(name(n) == "Honduras to shoot" for n in walk(match)))
        if not checked_players_skip:
            if showing(skip):
                raise Failure("Skip shows at the start of the player's turn")
            before = name(score)
            act(skip)
            settle(game, "the hidden Skip button ended the player's turn",
                   lambda: banner.shown() or name(score) != before)
            checked_players_skip = True
        if caught:
            break
        # A kick at the goal, which never stops short, ends the player's turn.
        click_on_window("Kickmoor", 134, 23)
        game.until("the player's result", lambda: banner.shown())
        game.until("the banner gone", lambda: not banner.shown())
    if not caught:
        raise Failure("Skip never seen shown in the computer's turn")
    skip_under_the_final_box(game, match, skip, banner, score)
    return ("a hidden window's button, the hidden Skip, Skip in the computer's turn "
            "(approach %d) and Skip under the end-of-match box took no action; shown "
            "controls did, each call answered within %.1f s" % (caught, ANSWER_S))


def final_box(game):
    app = game.app()
    for frame in children(app) if app else []:
        try:
            if frame is not None and frame.get_role() == Atspi.Role.ALERT and showing(frame):
                return frame
        except Exception:
            continue
    return None


def skip_under_the_final_box(game, match, skip, banner, score):
    """Plays the match out with every turn of the player's a short kick and Skip. The
    player shoots second, so the tenth turn, the last, is skipped, and Skip still shows
    under the end-of-match box: pressed there it must count no eleventh turn, and leave
    the hidden match window nothing to play, so the next match opens at 0:0 (0:0)."""

    def players_turn():
        return not banner.shown() and any(name(n) == "Honduras to shoot" for n in walk(match))

    # The states this client reads come from the game's events, which a loaded machine
    # may deliver late: a turn read as the player's may be the computer's still, whose
    # approach kick shows Skip, and then the kick and the press rightly do nothing. So
    # every step is looked at again until the turn is seen skipped.
    deadline = time.monotonic() + 10 * WAIT_S
    while True:
        box = final_box(game)
        if box:
            break
        if not alive(game.pid):
            raise Failure("the game ended before the end-of-match box")
        if time.monotonic() > deadline:
            raise Failure("no end-of-match box within %.0f s" % (10 * WAIT_S))
        if players_turn():
            # Below the ball's centre, a kick always stops short and shows Skip.
            click_on_window("Kickmoor", 20, 251)
            try:
                game.until("Skip shown by the player's short kick", lambda: showing(skip), 3)
                act(skip)
                game.until("the player's skipped turn",
                           lambda: banner.shown() and banner.word() == "Skipped", 3)
            except Failure:
                pass
        time.sleep(0.05)
    if not showing(skip):
        raise Failure("Skip is not shown under the end-of-match box after a skipped last turn")
    before = name(score)
    if not before.endswith("turns 5 and 5"):
        raise Failure("the match ended at %r, not after five turns each" % before)
    act(skip)
    settle(game, "Skip under the end-of-match box counted another turn",
           lambda: name(score) != before)
    act(game.control(box, "OK"))
    menu = game.window("Kickmoor - Main")
    act(game.control(menu, "Single Match"))
    setup = game.window("Kickmoor - match")
    act(game.control(setup, "Start the match"))
    game.window("Kickmoor")
    opened = name(score)
    if not opened.endswith("turns 0 and 0"):
        raise Failure("the next match opened at %r, not at no turns played" % opened)


def click_on_window(title, x, y):
    window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title],
                            capture_output=True, text=True, check=True).stdout.split()[0]
    info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True,
                          check=True).stdout
    origin = {}
    for line in info.splitlines():
        line = line.strip()
        for axis in ("X", "Y"):
            if line.startswith("Absolute upper-left %s:" % axis):
                origin[axis] = int(line.split(":")[1])
    subprocess.run(["xdotool", "mousemove", str(origin["X"] + x), str(origin["Y"] + y),
                    "sleep", "0.05", "click", "1"], check=True)


def named_control(game, window, control_name):
    """The control of that name, once this client has seen the name: a caption that has
    just changed may reach it a moment later."""

    def find():
        return next((n for n in walk(window) if name(n) == control_name), None)

    return game.until("the control %r" % control_name, find)


def kicks_at_the_goal_until_the_box(game, match):
    """Every turn of the player's a press at the goal, which never stops short; the
    computer plays its own. A turn read as the player's may still be the computer's
    (see skip_under_the_final_box): the press is ignored then, and made again."""
    banner = Banner(match)
    deadline = time.monotonic() + 10 * WAIT_S
    while True:
        box = final_box(game)
        if box:
            return box
        if not alive(game.pid):
            raise Failure("the game ended before the end-of-match box")
        if time.monotonic() > deadline:
            raise Failure("no end-of-match box within %.0f s" % (10 * WAIT_S))
        if not banner.shown() and any(name(n) == "Honduras to shoot" for n in walk(match)):
            click_on_window("Kickmoor", 134, 23)
            try:
                game.until("the player's result", lambda: banner.shown(), 3)
            except Failure:
                pass
        time.sleep(0.05)


def tournament(game):
    """A whole tournament with every button pressed through its action: each call must
    be answered at once, also the last End tour, whose press opens the final box, and
    OK there ends the game."""
    notice = game.window("Pocket PC portable")
    act(game.control(notice, "Zapustit Kickmoor"))
    menu = game.window("Kickmoor - Main")
    act(game.control(menu, "New tournament"))
    for tour in range(1, 6):
        window = game.window("Kickmoor - Tournament")
        act(named_control(game, window, "Begin tour"))
        match = game.window("Kickmoor")
        box = kicks_at_the_goal_until_the_box(game, match)
        act(game.control(box, "OK"))
        window = game.window("Kickmoor - Tournament")
        act(named_control(game, window, "End tour"))
    box = game.until("the final box of the tournament", lambda: final_box(game))
    act(game.control(box, "OK"))
    deadline = time.monotonic() + WAIT_S
    while alive(game.pid):
        if time.monotonic() > deadline:
            raise Failure("the game did not end within %.0f s of the final box's OK" % WAIT_S)
        time.sleep(0.05)
    return ("a whole tournament of five tours pressed through actions, each answered "
            "within %.1f s; OK on the final box ended the game" % ANSWER_S)


def main():
    game = Game(int(sys.argv[1]))
    mode = sys.argv[2] if len(sys.argv) > 2 else "gate"
    try:
        print("atspi gate: " + (tournament(game) if mode == "tournament" else play(game)))
    except Failure as failure:
        print("atspi gate: FAIL: %s" % failure, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
