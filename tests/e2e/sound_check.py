#!/usr/bin/env python3
"""Checks the sounds found in the recording of tests/e2e/sound.sh against the game's rules.

The recording holds a single match of five turns a side, the player's side kicking
first, then M in the main menu, a second match played in silence and M again. Sounds
that start within a few milliseconds of each other belong to one moment of the game
(one frame): a kick, with the star it cost and the short kick or the result it ended
in; a skip; the end of the match. The check reads the match from the sounds alone,
turn by turn, works out the score from the goals heard and so the end that must be
heard, and then wants sound-off, silence, sound-on and nothing more.

Usage: sound_check.py FOUND_SOUNDS FROM_MS
FOUND_SOUNDS is the output of find_sounds; what the recording holds before
FROM_MS (what the server held before any stream played) is not read.
Prints what it read and exits 1 with a reason on the first thing out of place.
"""

import sys

# Sounds started by one handler reach the server within this of each other.
SAME_MOMENT_MS = 40
RESULTS = {"goal", "catch", "miss"}
ENDS = {"match-won", "match-drawn", "match-lost"}
TURNS = 10


def moments(lines):
    found = []
    for line in lines:
        at, name, _score = line.split()
        if float(at) >= float(sys.argv[2]):
            found.append((float(at), name))
    groups = []
    for at, name in found:
        if groups and at - groups[-1][0] <= SAME_MOMENT_MS:
            groups[-1][1].append(name)
        else:
            groups.append((at, [name]))
    return [(at, sorted(names)) for at, names in groups]


def main():
    with open(sys.argv[1], encoding="utf-8") as found:
        heard = moments(found.read().split("\n")[:-1])
    for at, names in heard:
        print(f"sound_check: {at:9.1f} ms  {' + '.join(names)}")

    def fail(why):
        print(f"sound_check: FAIL: {why}")
        sys.exit(1)

    goals = [0, 0]
    turn = 0
    rest = list(heard)
    while turn < TURNS:
        if not rest:
            fail(f"the recording ends in turn {turn + 1}")
        at, names = rest.pop(0)
        side = turn % 2
        if names == ["skip"]:
            turn += 1
            continue
        if "kick" not in names:
            fail(f"at {at:.1f} ms, turn {turn + 1}: {names} without a kick")
        others = [n for n in names if n not in ("kick", "star-spent")]
        if names.count("kick") != 1 or names.count("star-spent") > 1 or len(others) != 1:
            fail(f"at {at:.1f} ms, turn {turn + 1}: {names} is no moment of a kick")
        if others[0] == "short":
            continue
        if others[0] not in RESULTS:
            fail(f"at {at:.1f} ms, turn {turn + 1}: a kick ends in {others[0]}")
        if others[0] == "goal":
            goals[side] += 1
        turn += 1
    # The player's side kicks first.
    lead = goals[0] - goals[1]
    end = "match-won" if lead > 0 else "match-lost" if lead < 0 else "match-drawn"
    want = [[end], ["sound-off"], ["sound-on"]]
    got = [names for _at, names in rest]
    if got != want:
        fail(f"after ten turns ({goals[0]}:{goals[1]} by the goals heard) came {got}, expected {want}")
    print(f"sound_check: ten turns, {goals[0]}:{goals[1]}, {end}, then silence between M and M")


main()
