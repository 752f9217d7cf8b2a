#!/usr/bin/env bash
# The real program on the real accessibility bus: a listener registered as a screen
# reader registers hears the result told as news with its score, as one utterance, and
# the score line's new name. Runs inside its own D-Bus session.
# Usage: dbus-run-session -- atspi_e2e.sh KICKMOOR_EXECUTABLE OUTPUT_FOLDER
set -uo pipefail
exe=$1
out=${2:-atspi-out}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
rm -f "$out"/*
# shellcheck source-path=SCRIPTDIR source=../e2e/x11_helpers.sh
source "$here/../e2e/x11_helpers.sh"

fail() {
    echo "atspi: FAIL: $*" >&2
    [ -f "$out/events.txt" ] && cat "$out/events.txt" >&2
    exit 1
}

trap cleanup EXIT

start_xvfb "$out"
start_atspi_bus "$out"

/usr/bin/python3 "$here/atspi_listen.py" "$out/events.txt" 2>"$out/listener.log" &
pids+=($!)
for _ in $(seq 1 100); do
    grep -q '^ready$' "$out/events.txt" 2>/dev/null && break
    sleep 0.1
done
grep -q '^ready$' "$out/events.txt" 2>/dev/null || fail "the listener did not start"

# The toolkit joins the accessibility bus when a screen reader is on; here none is
# announced to the desktop, so it is told to join all the same.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$exe" >"$out/kickmoor.log" 2>&1 &
game=$!
pids+=("$game")

notice=$(wait_window "Pocket PC portable") || fail "no launch notice"
sleep 0.3
click_at "$notice" 244 184
menu=$(wait_window "Kickmoor - Main") || fail "no main menu"
sleep 0.3
click_at "$menu" 116 148
setup=$(wait_window "Kickmoor - match") || fail "no setup window"
sleep 0.3
click_at "$setup" 40 120
match=$(wait_window "Kickmoor") || fail "no match window"
sleep 0.5
# A kick at the goal ends the player's first turn; the banner shows at once.
click_at "$match" 134 23

score='(You lead 1 to 0|0 all), turns 1 and 0'
result='(You score\. You lead 1 to 0|Caught\. 0 all|You miss\. 0 all)'
# Before Qt 6.8 the news is a notification that shows under a status bar of its own; from
# 6.8 on, an announcement.
news="^(object:state-changed:showing\t1\tnotification\t$result\t|object:announcement\t.*\t$result$)"
for _ in $(seq 1 50); do
    grep -qP "$news" "$out/events.txt" &&
        grep -qP "^object:property-change:accessible-name\t0\tstatus bar\t$score\t" "$out/events.txt" &&
        break
    sleep 0.1
done
shown=$(grep -nP "$news" "$out/events.txt" | head -n 1)
[ -n "$shown" ] || fail "the result was not told as news with its score"
told=$(grep -nP "^object:property-change:accessible-name\t0\tstatus bar\t$score\t" \
    "$out/events.txt" | head -n 1)
[ -n "$told" ] || fail "the score line's change was not heard"
echo "atspi: heard ${shown#*:} and ${told#*:}" | tr '\t' ' '
