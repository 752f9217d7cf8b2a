"""Plays Kickmoor by keys alone, as a blind player would, listening to Orca.

Usage: orca_play.py ORCA_DEBUG_LOG TRANSCRIPT_OUT GAME_PID

Every key goes to the focused window through the X server; every step waits for what
Orca said, read from the "SPEECH OUTPUT" lines of Orca's own debug log, and every check
is made on those words. It plays one whole single match and one tournament tour, reads
the score line with Orca's flat review after the first kick of each match, and the
standings after the tour. The words heard are written to TRANSCRIPT_OUT as the run goes.
"""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from game_process import Failure, alive, spoken  # noqa: E402,F401

PLAYER = "Honduras"
TURNS = 10  # "Game: 5 shoots": five turns each
# A turn's result, one utterance with the score it brought, from the player's side.
PLAYERS_RESULT = r"(?:Star spent\. )?(You score|Caught|You miss|You skip)\. (.+?)\.?$"
COMPUTERS_RESULT = r"^(.+?) (scores|is caught|misses|skips)\. (.+?)\.?$"
OPENING = r"Your kick(?:, (no stars|1 star|[2-5] stars))?\.?$"
# Generous, for a machine busy with a whole parallel suite; a step that passes comes
# back as soon as Orca has said it.
WAIT_S = 30.0

# Orca 43 says "push button"; later ones "button".
BUTTON = r"(?:push )?button"

# Orca's own queue of the toolkit's events, as its debug log tells it. Orca 43 takes
# them in order; Orca 48 by priority, so that a window's focus is said before the
# name and text changes sent while the window was being built, which wait behind it.
# A key that moves the focus while those still wait races them: Orca may reach the new
# focus while reading one of them, say it without its role, and then say nothing for
# the focus event itself.
QUEUEING = "EVENT MANAGER: Queueing "
DEQUEUED = "EVENT MANAGER: Dequeued "
PRUNED = re.compile(r"EVENT MANAGER: \d+ events pruned\. New size: (\d+)")  # Orca 43
CLEARED = "Clear queue: True"  # Orca 48
# Orca is done with what the game sent once its queue has stayed empty this long.
QUIET_S = 0.5
# A key waits no longer than this for that: a window that keeps sending (the ball
# rolling) may never leave Orca idle, and the checks are made on the words anyway.
SETTLE_S = 5.0

STAMP = re.compile(r"^\d\d:\d\d:\d\d\.\d+ - ")
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)'(?: voice=\w+)?\s*(?:\[?\{.*)?$", re.S)


class GrowingFile:
    """A log another program writes as it goes: each call gives the whole lines added
    since the one before, keeping a line still being written for the next."""

    def __init__(self, path, errors="strict"):
        self.path, self.errors = path, errors
        self.offset = 0
        self.partial = ""

    def new_lines(self):
        try:
            with open(self.path, encoding="utf-8", errors=self.errors) as f:
                f.seek(self.offset)
                chunk = f.read()
                self.offset = f.tell()
        except FileNotFoundError:
            return []
        lines = (self.partial + chunk).split("\n")
        self.partial = lines.pop()
        return lines


def score_words(player, other):
    """The score from the player's side, as the game says it."""
    if player == other:
        return "%d all" % player
    return "You %s %d to %d" % ("lead" if player > other else "trail", player, other)


class Transcript:
    """What Orca said, in order, read from its line-buffered debug log as it grows."""

    def __init__(self, log, out, game):
        self.game = game
        self.out = open(out, "w", encoding="utf-8", buffering=1)
        self.said = []
        self.file = GrowingFile(log, errors="replace")
        self.pending = None  # a SPEECH OUTPUT record that may go on in the next lines
        self.queued = 0  # events Orca has queued and not yet taken
        self.changed = time.monotonic()  # when that last changed
        self.settled = []  # how long each key waited, and whether Orca was idle then

    def _finish(self):
        if self.pending is not None:
            m = SPOKEN.search(self.pending)
            if m:
                self.said.append(m.group(1))
                self.out.write(m.group(1).replace("\n", " / ") + "\n")
            self.pending = None

    def poll(self):
        for line in self.file.new_lines():
            self._count(line)
            # A message of several lines goes on with lines indented under its stamp.
            if self.pending is not None and line.startswith(" " * 18):
                self.pending += "\n" + line[18:]
                if self.pending.endswith(("}", "]")):
                    self._finish()
                continue
            self._finish()
            if STAMP.match(line) and "SPEECH OUTPUT: '" in line:
                self.pending = line
            # The voice's settings close the record: no need to wait for the next one,
            # which may come only with the next event.
            if self.pending is not None and self.pending.endswith(("}", "]")):
                self._finish()

    def _count(self, line):
        before = self.queued
        if QUEUEING in line:
            self.queued += 1
        elif DEQUEUED in line:
            self.queued = max(0, self.queued - 1)
        elif CLEARED in line:
            self.queued = 0
        else:
            m = PRUNED.search(line)
            if m:
                self.queued = int(m.group(1))
        if self.queued != before or QUEUEING in line:
            self.changed = time.monotonic()

    def settle(self):
        """Waits until Orca has taken every event the game sent, as a listener waits
        for the screen reader to be done before the next key."""
        start = time.monotonic()
        while True:
            self.poll()
            idle = self.queued == 0 and time.monotonic() - self.changed >= QUIET_S
            if idle or time.monotonic() - start > SETTLE_S:
                self.settled.append((time.monotonic() - start, idle))
                return
            time.sleep(0.05)

    def wait(self, pattern, since, what, timeout=WAIT_S):
        """Waits for words matching pattern, said at or after the position since, which
        is (utterance, character); returns the match and the position after it."""
        regex = re.compile(pattern)
        deadline = time.monotonic() + timeout
        while True:
            self.poll()
            index, start = since
            for i in range(index, len(self.said)):
                m = regex.search(self.said[i], start if i == index else 0)
                if m:
                    return m, (i, m.end())
            if time.monotonic() > deadline:
                raise Failure("Orca never said %s (looked for /%s/ for %.0f s)" % (what, pattern, timeout))
            if not alive(self.game):
                raise Failure("the game ended while waiting for Orca to say %s" % what)
            time.sleep(0.05)

    def end(self):
        self.poll()
        return (len(self.said), 0)

    def tail(self, n=40):
        self.poll()
        return "\n".join("  | " + s.replace("\n", " / ") for s in self.said[-n:])


def send(name):
    subprocess.run(["xdotool", "key", "--delay", "20", name], check=True)


class Player:
    def __init__(self, transcript):
        self.t = transcript
        self.at = (0, 0)
        self.opened = None  # the caption of a window just named, and where it was said

    def key(self, name, settle=True, listen=False):
        """Presses a key once Orca is done with what came before, or at once; with
        listen, what Orca says from then on is heard from the start."""
        if settle:
            self.t.settle()
        self.named_once()
        if listen:
            self.at = self.t.end()
        send(name)

    def named_once(self):
        """Once Orca has said the focused control of a window just opened, it does not
        name that window again: a name said twice sends the listener back to the top."""
        if self.opened is None:
            return
        caption, (index, _) = self.opened
        self.opened = None
        self.t.poll()
        focused = re.compile(r"^(.+?) (%s|text)\.?$" % BUTTON)
        title = re.compile(r"^%s(?:,| frame|\.?$)" % re.escape(spoken(caption)))
        later = self.t.said[index + 1:]
        for i, words in enumerate(later):
            if focused.search(words):
                again = [w for w in later[i + 1:] if title.search(w)]
                if again:
                    raise Failure("Orca named the window %r again after its focused control %r: %r"
                                  % (caption, words, again[0]))
                return

    def hear(self, pattern, what, stay=False, **kw):
        """Waits for the words and goes on after them, or, with stay, before them."""
        m, at = self.t.wait(pattern, self.at, what, **kw)
        self.at = (at[0], m.start()) if stay else at
        return m

    def press(self, name, pattern, what):
        """Presses a key once Orca has said what came before, and waits for its answer."""
        self.key(name, listen=True)
        return self.hear(pattern, what)

    def focus(self, control):
        """Tabs on until Orca says that control (a button's caption) has the focus."""
        focused = r"^(.+?) (%s|text)\.?$" % BUTTON
        m = self.hear(focused, "the focused control")
        for _ in range(4):
            if m.group(1) == control:
                return
            m = self.press("Tab", focused, "the next control")
        raise Failure("Tab never brought the focus to the %s" % control)

    def window(self, caption, what):
        """The window opens and Orca names it: its caption first, then what it is."""
        # Orca 43 always adds the role, "frame"; later ones not for a window coming back.
        m = self.hear(r"^(%s, [^.]+?)(?: frame)?\.?$" % re.escape(spoken(caption)), "the name of the %s" % what)
        self.opened = (caption, self.at)
        return m.group(1)

    def play_match(self, opponent_first=False, aim_check=False):
        """One match of five turns each, the player's side first. Returns the opponent's
        name, as said, and the final goals as (player, opponent)."""
        goals = [0, 0]
        opponent = None
        banner_read = False
        for turn in range(1, TURNS + 1):
            players_turn = turn % 2 == 1
            if players_turn:
                self.hear(OPENING, "the player's turn %d with the stars left" % turn)
                m = self.kick(turn, aim_check and turn == 1)
                result, score = m.group(1), m.group(2)
                if result == "You score":
                    goals[0] += 1
                if turn == 1:
                    self.review_score_line(goals)
                elif not banner_read:
                    banner_read = self.review_banner()
            else:
                m = self.hear(COMPUTERS_RESULT, "the computer's result in turn %d" % turn)
                kicker, result, score = m.group(1), m.group(2), m.group(3)
                if kicker == PLAYER:
                    raise Failure("turn %d: heard the player's side kick twice in a row" % turn)
                if opponent is None:
                    opponent = kicker
                elif kicker != opponent:
                    raise Failure("turn %d: heard %r kick, expected %s" % (turn, kicker, opponent))
                if result == "scores":
                    goals[1] += 1
            if score != score_words(*goals):
                raise Failure("turn %d: heard the score %r, the results heard make %r"
                              % (turn, score, score_words(*goals)))
        if not banner_read:
            raise Failure("flat review never read the result banner while it showed")
        return opponent, tuple(goals)

    def kick(self, turn, aim_check):
        """Kicks, skipping a kick that stops short; returns the result heard."""
        # The first key of a match shows the aim cross at the goal's centre and says so.
        if turn == 1:
            self.press("space", r"Aim at the centre", "the aim shown at the first key")
        if aim_check:
            # A few steps to the left, then quiet: the aim is said once, where it stopped.
            for step in range(3):
                self.key("Left", settle=step == 0, listen=step == 0)
            self.hear(r"Aim 3 left, 12 up", "the aim after three steps left")
            self.press("a", r"Aim 3 left, 12 up\. Ball ", "the aim and the ball read by A")
        self.key("space", listen=True)
        m = self.hear(r"^(?:%s|(?:Star spent\. )?Short\.)" % PLAYERS_RESULT, "the player's kick",
                      stay=True)
        if "Short." in m.group(0):
            # A short kick leaves the turn open: skip it rather than spend a star.
            self.key("s")
            m = self.hear(r"^" + PLAYERS_RESULT, "the player's skipped turn", stay=True)
        self.hear(re.escape(m.group(0)), "the player's result")
        return m

    def read_standings(self, teams, place, points):
        """Walks the tournament window line by line with Orca's flat review, which reads
        the screen's own text, and checks one row per team as drawn ("Ko-3 - 4 X 2 X X X
        2": name, place, the points against each other team or X where not yet played,
        total), in the drawn order, that agrees with what was said."""
        self.key("KP_Up", listen=True)
        self.hear(r"^Tour #1 End tour$", "flat review's first line, as shown")
        rows = []
        while len(rows) < len(teams):
            self.key("KP_Page_Up", listen=True)
            m = self.hear(r"^(\S+) - ([1-6]) ((?:(?:\d+|X) ){5})(\d+)$",
                          "standings row %d as drawn" % (len(rows) + 1))
            rows.append(m)
        # Drawn as written ("Ko-7"), told as words ("Ko 7").
        names = [spoken(r.group(1)) for r in rows]
        if names != teams:
            raise Failure("the standings rows were read as %r, the drawn order is %r" % (names, teams))
        if sorted(int(r.group(2)) for r in rows) != list(range(1, 7)):
            raise Failure("the places read are not 1 to 6: %r" % [r.group(0) for r in rows])
        for r in rows:
            cells = [int(c) for c in r.group(3).split() if c != "X"]
            if sum(cells) != int(r.group(4)):
                raise Failure("the row %r: its points against each team do not add up to its total" % r.group(0))
        mine = (int(rows[0].group(2)), int(rows[0].group(4)))
        if mine != (place, points):
            raise Failure("the player's row shows place %d, %d points; Orca was told place %d, %d points"
                          % (mine[0], mine[1], place, points))

    def review_score_line(self, goals):
        """Once the player's first kick has been told, reads the match window with Orca's
        flat review: it starts on the focused pitch, and the next line is the score line
        as shown ("1:0 (1:0)", the player's side first as it shoots first), not its spoken
        words. It shows the player's goals told so far after one turn, and the opponent's
        turn not yet played or just played. Flat review is then left, and the listener
        goes on from where it was."""
        back = self.at
        self.key("KP_Up", listen=True)
        self.hear(r"^Pitch$", "flat review's line of the focused pitch")
        self.key("KP_Page_Up", listen=True)
        m = self.hear(r"^(\d+):(\d+) \((\d+):(\d+)\)(?: \S+)?$", "the score line as shown, by flat review")
        shown = tuple(int(g) for g in m.groups())
        if shown[0] != goals[0] or shown[2] != 1 or shown[3] not in (0, 1) or shown[1] > shown[3]:
            raise Failure("flat review read the score line as %r after the player's first kick, "
                          "which was told as %r" % (m.group(0), score_words(*goals)))
        self.press("KP_Subtract", r"^Leaving flat review\.$", "flat review left")
        self.at = back

    def review_banner(self):
        """Just after the player's result has been told, while its banner shows for a
        second and a half, reads the banner's line with flat review: as shown ("G O A L !
        ! !"), not its spoken word. Returns whether the banner was still there to read; a
        busy machine may take longer than it shows."""
        back = self.at
        self.key("KP_Up", settle=False, listen=True)
        self.hear(r"^Pitch$", "flat review's line of the focused pitch")
        self.key("KP_Page_Up", settle=False, listen=True)
        self.hear(r"^\d+:\d+ \(\d+:\d+\)", "the score line, by flat review")
        # The star line may come between, on a line of its own.
        read = False
        for _ in range(2):
            self.key("KP_Page_Up", settle=False, listen=True)
            m = self.hear(r"^(.*)$", "a line below the score line, by flat review")
            if m.group(1) in ("Goal", "Caught", "Missed", "Skipped"):
                raise Failure("flat review read the banner by its spoken word %r" % m.group(1))
            read = m.group(1) in ("G O A L ! ! !", "CATCH!", "m i s s !", "skip shoot")
            if read:
                break
        self.press("KP_Subtract", r"^Leaving flat review\.$", "flat review left")
        self.at = back
        return read

    def match_end(self, what, opponent, goals):
        """The message box that ends a match: read with the final score, then closed by
        its OK button."""
        self.hear(r"^alert Kickmoor", "the message box at the end of the %s" % what)
        if goals[0] == goals[1]:
            final = "Draw, %d all" % goals[0]
        elif goals[0] > goals[1]:
            final = "%s win %d to %d" % (PLAYER, goals[0], goals[1])
        else:
            final = "%s wins %d to %d" % (opponent, goals[1], goals[0])
        m = self.hear(r"^(%s)\.?$" % re.escape(final), "the final score of the %s" % what)
        said_at = self.at[0]
        self.hear(r"^OK " + BUTTON, "the message box's OK button")
        # Once: a reader that found the words in two places would say them twice.
        again = [w for w in self.t.said[said_at + 1:self.at[0]] if w.rstrip(".") == final]
        if again:
            raise Failure("the final score of the %s was said twice" % what)
        self.key("Return")
        return m.group(1)


def play(t):
    p = Player(t)
    heard = {}
    heard["notice"] = p.window("Pocket PC portable", "launch notice")
    p.hear(BUTTON, "the launch notice's button")
    p.key("Return")
    heard["menu"] = p.window("Kickmoor - Main", "main menu")
    p.focus("Single Match")
    # On the way, the name box: its whole name, not a letter short.
    t.poll()
    short = [w for w in t.said if re.match(r"^%s\b" % re.escape(PLAYER[:-1]) + r"(?!%s)" % PLAYER[-1], w)]
    if short:
        raise Failure("the name box was read as %r" % short[0])

    # Setup: the opponent is told as the window opens; the mode flips twice by G.
    p.key("Return")
    heard["setup"] = p.window("Kickmoor - match", "setup window")
    p.hear(r"Enemy \d+", "the opponent in the setup window")
    p.press("g", r"To Win", "the mode flipped to To Win")
    p.press("g", r"5 shoots", "the mode flipped back to 5 shoots")
    p.key("Return")
    heard["match"] = p.window("Kickmoor", "match window")
    opponent, goals = p.play_match(aim_check=True)
    p.match_end("single match against %s" % opponent, opponent, goals)

    # The tournament: its first tour, then the standings by flat review.
    p.window("Kickmoor - Main", "main menu coming back")
    p.focus("New tournament")
    p.key("Return")
    heard["tournament"] = p.window("Kickmoor - Tournament", "tournament window")
    p.hear(r"Begin tour " + BUTTON, "the Begin tour button")
    p.key("Return")
    p.window("Kickmoor", "match window")
    opponent, goals = p.play_match()
    p.match_end("tour's match against %s" % opponent, opponent, goals)
    p.window("Kickmoor - Tournament", "tournament window coming back")
    back = p.at
    p.hear(r"^End tour " + BUTTON, "the renamed button, focused")
    p.at = back
    m = p.hear(r"Tour 1 results\. %s versus (.+?), (\d+) to (\d+)\. (.+?) versus (.+?), \d+ to \d+\. "
               r"(.+?) versus (.+?), \d+ to \d+\. %s place ([1-6]) of 6, (\d+) points?\. "
               r"Button now reads End tour" % (PLAYER, PLAYER), "the tour's results, place and points")
    if m.group(1) != opponent or (int(m.group(2)), int(m.group(3))) != goals:
        raise Failure("the tour's results give %s %s:%s, the match heard was against %s, %d:%d"
                      % (m.group(1), m.group(2), m.group(3), opponent, goals[0], goals[1]))
    teams = [PLAYER, m.group(1), m.group(4), m.group(5), m.group(6), m.group(7)]
    p.read_standings(teams, int(m.group(8)), int(m.group(9)))
    return heard


def main():
    log, out, game = sys.argv[1], sys.argv[2], int(sys.argv[3])
    t = Transcript(log, out, game)
    try:
        heard = play(t)
    except Failure as failure:
        print("orca: FAIL: %s\nWhat Orca said last:\n%s" % (failure, t.tail()), file=sys.stderr)
        return 1
    print("orca: heard the windows as %s" % "; ".join("%r" % v for v in heard.values() if v))
    busy = sum(1 for _, idle in t.settled if not idle)
    print("orca: %d keys waited %.1f s in all for Orca to be done, %d of them in vain"
          % (len(t.settled), sum(w for w, _ in t.settled), busy))
    return 0


if __name__ == "__main__":
    sys.exit(main())
