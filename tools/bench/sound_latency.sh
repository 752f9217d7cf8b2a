#!/usr/bin/env bash
# The delay from the frame that shows a result's banner to the first sample of its
# sound as the sound server mixed it, on the release build: a private Xvfb and a
# private PulseAudio server with a null sink (the sounds' own rate, one channel), the
# game started from its launch notice, single matches played by keys one after another
# (the aim moved six pixels left of the goal's centre and kicked, again and again; keys
# that come while no turn takes them do nothing), and bench/sound_latency watching the
# match window and recording the sink's monitor meanwhile.
# Usage: tools/bench/sound_latency.sh [SECONDS]   (default 300), from the source folder
set -uo pipefail
seconds=${1:-300}
build=build/release
out=$build/sound-latency
rm -rf "$out"
mkdir -p "$out"
out=$(realpath "$out")
# shellcheck source=tests/e2e/x11_helpers.sh
source tests/e2e/x11_helpers.sh
fail() {
    echo "sound_latency: FAIL: $*" >&2
    exit 1
}
trap cleanup EXIT
use_private_home "$out"
export TMPDIR="$out/tmp"
mkdir -p "$TMPDIR"
start_xvfb "$out"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    --log-target=stderr --load="module-null-sink sink_name=bench rate=44100 channels=1" \
    --load=module-native-protocol-unix >"$out/pulseaudio.log" 2>&1 &
pids+=($!)
deadline=$(($(date +%s) + 30))
until pactl info >/dev/null 2>&1; do tick "$deadline" || fail "pulseaudio did not start"; done

"$build/kickmoor" >"$out/kickmoor.log" 2>&1 &
game=$!
pids+=("$game")
notice=$(wait_window "Pocket PC portable") || fail "no launch notice"
xdotool windowfocus "$notice"
xdotool key Return

open_match() {
    match=$(open_single_match) || fail "no match window came from the main menu"
}
open_match
"$build/bench/sound_latency" "$match" bench.monitor "$seconds" >"$out/delays.txt" &
meter=$!
pids+=("$meter")
sleep 0.5
while kill -0 "$meter" 2>/dev/null; do
    box=""
    for id in $(xdotool search --onlyvisible --name '^Kickmoor$' 2>/dev/null); do
        [ "$id" != "$match" ] && box=$id
    done
    if [ -n "$box" ]; then
        xdotool windowfocus "$box" 2>/dev/null
        xdotool key Return
        open_match
        continue
    fi
    xdotool windowfocus "$match" 2>/dev/null
    xdotool key --delay 30 Down Up Left Left Left Left Left Left space
    sleep 0.4
done
wait "$meter"
forget_pid "$meter"
grep -v '^banner' "$out/delays.txt"
echo "sound_latency: every banner in $out/delays.txt"
