"""Plays Kickmoor by keys at a listener's pace, through Orca and a voice that takes the
time real speech takes, and measures how far the speech trails the game.

Usage: orca_listen.py ORCA_DEBUG_LOG TRANSCRIPT_OUT GAME_PID OUT_FOLDER
(run by orca_e2e.sh with the voice "realtime", whose log is OUT_FOLDER/voice/voice.log)

Orca 43 queues every utterance behind the one before, and only a key cuts speech short:
what the game says can reach the ear long after it happened. A patient listener presses
nothing before their turn's opening has been heard to its end; an impatient one kicks as
soon as it begins. It plays a single match patiently, a second one impatiently, then a
tournament tour's match patiently, and checks:
- the patient listener's wait, from the moment the game opened their turn (Orca's
  words for it) to the end of hearing it: median and worst within the limits below;
- the patient listener heard every result and score to its end;
- no utterance says the name of a punctuation mark;
- when the impatient listener cuts their turn's opening short, the result before it
  had been heard whole, or the opening itself says it.
TRANSCRIPT_OUT gets every utterance: when it began, its length, whether it was heard
whole, cut or never began, and for openings the listener's wait.
"""

import datetime
import json
import os
import re
import statistics
import sys
import time

# Imported from the source folder at every run: no compiled copy left beside it.
sys.dont_write_bytecode = True
import orca_play  # noqa: E402
from orca_play import BUTTON, SPOKEN, Failure, Player, Transcript, alive, send  # noqa: E402

MEDIAN_S = 4.0
WORST_S = 7.0
# A voice's queue may hold several utterances of a few seconds each; generous for a
# loaded machine, and a wait that passes comes back as soon as the words are heard.
HEAR_S = 60.0
POLL_S = 0.02

# The game's words, matched without regard to case; team names have no dashes.
OPENING = re.compile(r"\bYour kick\b(?:, (?:no stars|1 star|\d+ stars)\b)?", re.I)
AIM = re.compile(r"\bAim at the centre", re.I)
SHORT = re.compile(r"\bShort\.", re.I)
PLAYER_RESULT = re.compile(r"\b(?:Star spent\. )?(?:You score|Caught|You miss|You skip)\.", re.I)
COMPUTER_RESULT = re.compile(r"\b\w[\w ]*? (?:uses a star and )?(?:scores|is caught|misses|skips)\.", re.I)
SCORE = re.compile(r"\b(?:\d+ all|You lead \d+ to \d+|You trail \d+ to \d+)\b", re.I)
BOX = re.compile(r"^alert Kickmoor")
BOX_MESSAGE = re.compile(r"\b(?:%s win \d+ to \d+|\w[\w ]*? wins \d+ to \d+|Draw, \d+ all)\b" % orca_play.PLAYER, re.I)
# What speech-dispatcher says for the punctuation that Orca's level reads out.
PUNCTUATION_WORDS = re.compile(r"\b(dash|colon|semi)\b", re.I)


def is_result(text):
    return bool(PLAYER_RESULT.search(text) or COMPUTER_RESULT.search(text) or SCORE.search(text))


_first = [None]  # the first stamp read, from which a run may go past midnight


def seconds(stamp):
    """Local HH:MM:SS.ffffff as seconds, going on past midnight."""
    h, m, s = stamp.split(":")
    t = int(h) * 3600 + int(m) * 60 + float(s)
    if _first[0] is None:
        _first[0] = t
    if t < _first[0] - 43200:
        t += 86400
    return t


def now():
    return seconds(datetime.datetime.now().strftime("%H:%M:%S.%f"))


class Heard(Transcript):
    """Orca's words, each with the moment Orca sent it to be spoken."""

    def __init__(self, log, out, game):
        super().__init__(log, out, game)
        self.stamps = []

    def _finish(self):
        if self.pending is not None and SPOKEN.search(self.pending):
            self.stamps.append(seconds(self.pending[:self.pending.index(" - ")]))
        super()._finish()


class Utterance:
    def __init__(self, pid, begin, length, text):
        self.pid, self.begin, self.length, self.text = pid, begin, length, text
        self.end = None
        self.read = time.monotonic()


class Voice:
    """What the voice said, from its log: when each utterance began and ended."""

    LINE = re.compile(r"^(\S+) (begin|end) (\d+)(?: ([\d.]+) (.*))?$")

    def __init__(self, log):
        self.file = orca_play.GrowingFile(log)
        self.spoken = []
        self.last = {}  # the latest utterance of each process

    def poll(self):
        for line in self.file.new_lines():
            m = self.LINE.match(line)
            if not m:
                raise Failure("the voice's log has a line it should not have: %r" % line)
            stamp, kind, pid = seconds(m.group(1)), m.group(2), int(m.group(3))
            if kind == "begin":
                u = Utterance(pid, stamp, float(m.group(4)), json.loads(m.group(5)))
                self.spoken.append(u)
                self.last[pid] = u
            elif pid in self.last:
                self.last[pid].end = stamp

    def cut(self, u):
        """Cut short: the voice went on to another utterance before this one ended."""
        if u.end is not None:
            return False
        k = self.spoken.index(u)
        return k + 1 < len(self.spoken)


def words(text):
    return re.findall(r"[a-z0-9]+", text.lower())


def says(orca, voiced):
    """Whether the voice's text says Orca's words: the same words in the same order,
    with at most a name or two for each punctuation mark speech-dispatcher read out."""
    ours, theirs = words(orca), words(voiced)
    marks = sum(1 for c in orca if not (c.isalnum() or c.isspace()))
    if len(theirs) < len(ours) or len(theirs) - len(ours) > 2 * marks:
        return False
    rest = iter(theirs)
    return all(w in rest for w in ours)


class Listener:
    def __init__(self, heard, voice, game):
        self.t, self.v, self.game = heard, voice, game
        self.voice_of = {}  # Orca's index: the utterance that said it
        self.next_orca = 0  # Orca's words before this were spoken or passed over
        self.next_voice = 0
        self.unmatched = []  # utterances that say none of Orca's words
        self.at = 0  # listening goes on from Orca's words at this index
        self.keys = []  # (moment, key)
        self.matches = []  # per match: {"patient", "first", "last", "turns": [...]}
        self.start = None
        self.over = False  # the run is over: nothing more will be spoken

    # What was said and heard.

    def poll(self):
        # The voice first: Orca wrote its words before it sent them, so every utterance
        # read here has its words in Orca's log by the time that is read.
        self.v.poll()
        self.t.poll()
        if self.start is None and self.t.stamps:
            self.start = self.t.stamps[0]
        while self.next_voice < len(self.v.spoken):
            u = self.v.spoken[self.next_voice]
            found = None
            for i in range(self.next_orca, len(self.t.said)):
                if self.t.stamps[i] <= u.begin + 0.001 and says(self.t.said[i], u.text):
                    found = i
                    break
            if found is None:
                if time.monotonic() - u.read < 1.0:
                    return  # Orca's log may be a moment behind; look again
                self.unmatched.append(u)
            else:
                self.voice_of[found] = u
                self.next_orca = found + 1
            self.next_voice += 1

    def fate(self, i):
        u = self.voice_of.get(i)
        if u is None:
            return "never" if i < self.next_orca or self.over else "waiting"
        if u.end is not None:
            return "whole"
        return "cut" if self.v.cut(u) or self.over else "speaking"

    def said(self, pattern, what):
        """Waits for Orca's words matching pattern from where listening goes on."""
        deadline = time.monotonic() + HEAR_S
        while True:
            self.poll()
            for i in range(self.at, len(self.t.said)):
                m = pattern.search(self.t.said[i])
                if m:
                    self.at = i + 1
                    return i, m
            self.check_time(deadline, "Orca to say %s" % what)

    def heard(self, i, what, whole):
        """Waits until Orca's words i have begun to be spoken, or been spoken whole."""
        deadline = time.monotonic() + HEAR_S
        while True:
            self.poll()
            fate = self.fate(i)
            if fate == "whole" or (fate in ("speaking", "cut") and not whole):
                return self.voice_of[i]
            if fate == "never":
                raise Failure("%s was never spoken: %r" % (what, self.t.said[i]))
            if fate == "cut":
                raise Failure("%s was cut short, though the listener waited for its end: %r"
                              % (what, self.t.said[i]))
            self.check_time(deadline, "the voice to %s %s" % ("finish" if whole else "begin", what))

    def check_time(self, deadline, what):
        if time.monotonic() > deadline:
            raise Failure("waited %.0f s for %s" % (HEAR_S, what))
        if not alive(self.game):
            raise Failure("the game ended while waiting for %s" % what)
        time.sleep(POLL_S)

    def key(self, name):
        self.keys.append((now(), name))
        send(name)

    # Playing.

    def listen(self, i, what, patient):
        return self.heard(i, what, whole=patient)

    def play_match(self, patient, first):
        """One match, from the match window's name (Orca's words at first) to the box
        that ends it, closed once its message is heard."""
        match = {"patient": patient, "first": first, "turns": []}
        self.matches.append(match)
        self.at = first
        while True:
            i, m = self.said(re.compile("%s|%s" % (OPENING.pattern, BOX.pattern), re.I), "the player's turn or the end box")
            if BOX.search(self.t.said[i]):
                # Orca may say the box's message with its name or after it.
                self.at = i
                break
            n = len(match["turns"]) + 1
            match["turns"].append(i)
            self.listen(i, "turn %d's opening" % n, patient)
            if n == 1:
                # The first key of a match only shows the aim, and says so.
                self.key("space")
                a, _ = self.said(AIM, "the aim shown at the match's first key")
                self.listen(a, "the aim shown at the first key", patient)
            self.key("space")
            k, m = self.said(re.compile("%s|%s" % (PLAYER_RESULT.pattern, SHORT.pattern), re.I), "the kick of turn %d" % n)
            if not PLAYER_RESULT.search(self.t.said[k]):
                # A short kick: skip it rather than spend a star.
                self.listen(k, "the short kick of turn %d" % n, patient)
                self.key("s")
                self.said(PLAYER_RESULT, "the skip of turn %d" % n)
        b, _ = self.said(BOX_MESSAGE, "the end box's message")
        match["last"] = b
        self.listen(b, "the end box's message", patient)
        self.key("Return")
        if len(match["turns"]) != orca_play.TURNS // 2:
            raise Failure("the match had %d turns of the player's, expected %d"
                          % (len(match["turns"]), orca_play.TURNS // 2))

    def quiet(self, for_s=2.0):
        """Waits until Orca and the voice have both been quiet a while: what has not
        begun to be spoken by then never will be."""
        deadline = time.monotonic() + HEAR_S
        while time.monotonic() < deadline:
            self.poll()
            moments = self.t.stamps[-1:] + [u.end or u.begin + u.length for u in self.v.spoken[-1:]]
            if now() - max(moments, default=0.0) > for_s:
                break
            time.sleep(0.1)
        self.over = True

    # Measuring.

    def measure(self):
        self.poll()
        problems = []
        patient_waits, results, impatient = [], [], []
        read_out = [u.text for u in self.v.spoken if PUNCTUATION_WORDS.search(u.text)]
        for match in self.matches:
            span = range(match["first"], match.get("last", len(self.t.said) - 1) + 1)
            last_result = None
            openings = set(match["turns"])
            for i in span:
                if i == match.get("last"):
                    break
                text = self.t.said[i]
                if i in openings and not match["patient"] and last_result is not None:
                    repeated = is_result(text)
                    ok = self.fate(last_result) == "whole" or repeated
                    impatient.append(ok)
                    if not ok:
                        problems.append("the impatient listener cut their turn's opening %r short, and the "
                                        "result before it, %r, had not been heard whole (%s) nor is it in it"
                                        % (text, self.t.said[last_result], self.fate(last_result)))
                if is_result(text):
                    last_result = i
                    if match["patient"]:
                        results.append(self.fate(i) == "whole")
                        if not results[-1]:
                            problems.append("the patient listener did not hear the result %r to its end (%s)"
                                            % (text, self.fate(i)))
                if i in openings and match["patient"]:
                    u = self.voice_of.get(i)
                    if u is not None and u.end is not None:
                        patient_waits.append(u.end - self.t.stamps[i])
        for a, b in zip(self.v.spoken, self.v.spoken[1:]):
            # A wait that a cancel failed to stop would end while the next one speaks.
            if a.end is not None and a.end > b.begin:
                problems.append("the voice spoke %r while still saying %r" % (b.text, a.text))
        if read_out:
            problems.append("the voice read out punctuation in %d utterances, as %s"
                            % (len(read_out), "; ".join(repr(t) for t in read_out[:3])))
        if self.unmatched:
            problems.append("the voice said what Orca never sent: %r" % [u.text for u in self.unmatched])
        found = {"waits": patient_waits, "results": results, "impatient": impatient}
        if patient_waits:
            median, worst = statistics.median(patient_waits), max(patient_waits)
            if median > MEDIAN_S:
                problems.append("the patient listener waited %.2f s (median) from their turn's opening "
                                "to the end of hearing it; at most %.0f s" % (median, MEDIAN_S))
            if worst > WORST_S:
                problems.append("the patient listener waited %.2f s at worst from their turn's opening "
                                "to the end of hearing it; at most %.0f s" % (worst, WORST_S))
        return problems, found

    def write(self, path, summary):
        """Every utterance in order, with the keys pressed between them, then the
        summary."""
        self.poll()
        start = self.start or 0.0
        openings = {}
        for match in self.matches:
            for n, i in enumerate(match["turns"], 1):
                openings[i] = ("patient" if match["patient"] else "impatient", n)
        keys = list(self.keys)
        with open(path, "w", encoding="utf-8") as out:
            out.write("# said: when Orca sent the words; began: when the voice began them; len: how long\n"
                      "# they take; heard: whole, cut short, or never (dropped before they began).\n"
                      "# Seconds from Orca's first words. Keys are listed when they were pressed.\n")
            out.write("%8s %8s %6s  %-6s %-26s %s\n" % ("said s", "began s", "len s", "heard", "", "words"))
            for i, text in enumerate(self.t.said):
                while keys and keys[0][0] < self.t.stamps[i]:
                    out.write("%8.2f %8s %6s  %-6s %-26s\n" % (keys[0][0] - start, "", "", "key", keys[0][1]))
                    keys.pop(0)
                u = self.voice_of.get(i)
                note = ""
                if i in openings:
                    who, n = openings[i]
                    if who == "patient" and u is not None and u.end is not None:
                        note = "turn %d, waited %.2f s" % (n, u.end - self.t.stamps[i])
                    elif u is not None:
                        note = "turn %d, began %.2f s on" % (n, u.begin - self.t.stamps[i])
                    else:
                        note = "turn %d" % n
                spoken = u.text if u is not None else text
                out.write("%8.2f %8s %6s  %-6s %-26s %s\n" % (
                    self.t.stamps[i] - start, "%.2f" % (u.begin - start) if u else "",
                    "%.2f" % u.length if u else "", self.fate(i), note, spoken.replace("\n", " / ")))
            for u in self.unmatched:
                out.write("%8s %8.2f %6.2f  %-6s %-26s %s\n" % ("", u.begin - start, u.length, "?",
                                                               "not Orca's", u.text))
            for line in summary:
                out.write("# %s\n" % line)


def play(p, listener):
    p.window("Pocket PC portable", "launch notice")
    p.hear(BUTTON, "the launch notice's button")
    p.key("Return")
    for patient in (True, False):
        p.window("Kickmoor - Main", "main menu")
        p.focus("Single Match")
        p.key("Return")
        p.window("Kickmoor - match", "setup window")
        p.hear(BUTTON + r"\.?$", "the setup window's focused button")
        p.key("Return")
        p.window("Kickmoor", "match window")
        listener.play_match(patient, p.at[0])
        p.at = (listener.at, 0)
    p.window("Kickmoor - Main", "main menu")
    p.focus("New tournament")
    p.key("Return")
    p.window("Kickmoor - Tournament", "tournament window")
    p.hear(r"Begin tour " + BUTTON, "the Begin tour button")
    p.key("Return")
    p.window("Kickmoor", "match window")
    listener.play_match(True, p.at[0])
    p.at = (listener.at, 0)
    p.window("Kickmoor - Tournament", "tournament window coming back")


def summary(listener, problems, results):
    waits, lines = results["waits"], []
    if waits:
        lines.append("the patient listener's %d turns: heard the opening's end %.2f s (median), %.2f s "
                     "(worst) after the game opened the turn: %s"
                     % (len(waits), statistics.median(waits), max(waits), " ".join("%.2f" % w for w in waits)))
    lines.append("results heard to their end by the patient listener: %d of %d"
                 % (sum(results["results"]), len(results["results"])))
    lines.append("the impatient listener's cut openings with the result before them heard: %d of %d"
                 % (sum(results["impatient"]), len(results["impatient"])))
    fates = [listener.fate(i) for i in range(len(listener.t.said))]
    lines.append("%d utterances: %d whole, %d cut, %d never began"
                 % (len(fates), fates.count("whole"), fates.count("cut"), fates.count("never")))
    return lines + ["FAIL: %s" % problem for problem in problems]


def main():
    log, transcript, game, out = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    heard = Heard(log, os.path.join(out, "orca-said.txt"), game)
    listener = Listener(heard, Voice(os.path.join(out, "voice", "voice.log")), game)
    try:
        play(Player(heard), listener)
        listener.quiet()
    except Failure as failure:
        listener.write(transcript, [])
        print("orca: FAIL: %s\nWhat Orca said last:\n%s\n(every utterance: %s)"
              % (failure, heard.tail(), transcript), file=sys.stderr)
        return 1
    problems, results = listener.measure()
    if not results["waits"]:
        problems.append("no turn of the patient listener's was heard to its end")
    lines = summary(listener, problems, results)
    listener.write(transcript, lines)
    for line in lines:
        print("orca: %s" % line, file=sys.stderr if line.startswith("FAIL") else sys.stdout)
    print("orca: every utterance: %s" % transcript)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
