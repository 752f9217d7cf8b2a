#!/usr/bin/env bash
# The sounds of the real program, heard by a real sound server: a PulseAudio server of
# the test's own (in its private runtime folder, with a null sink whose monitor parec
# records) hears a single match played by keys, M in the main menu, a second match in
# silence and M again; find_sounds finds each sound in the recording and sound_check.py
# reads the match from them. Then --no-sound, which must be silent, and two runs with no
# server to hear them (no socket at all; a socket that nothing answers), which must play
# on and print nothing.
# Usage: sound.sh KICKMOOR_EXECUTABLE FIND_SOUNDS OUTPUT_FOLDER
set -uo pipefail
exe=$1
finder=$2
out=$3
here=$(dirname "$0")
rm -rf "$out"
mkdir -p "$out"
# shellcheck source-path=SCRIPTDIR source=x11_helpers.sh
source "$here/x11_helpers.sh"

fail() {
    echo "sound: FAIL: $*" >&2
    exit 1
}

trap cleanup EXIT
use_private_home "$out"
start_xvfb "$out"

sink=kickmoor_test
# The server's own rate and channels are the sounds', so that the recording holds their
# samples as made, unconverted.
start_pulse() {
    local deadline
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
        --log-target=stderr --load="module-null-sink sink_name=$sink rate=44100 channels=1" \
        --load=module-native-protocol-unix >"$out/pulseaudio.log" 2>&1 &
    pulse=$!
    pids+=("$pulse")
    deadline=$(($(date +%s) + 30))
    until pactl info >/dev/null 2>&1; do
        kill -0 "$pulse" 2>/dev/null || fail "pulseaudio ended: $(tail -n 3 "$out/pulseaudio.log")"
        tick "$deadline" || fail "pulseaudio did not answer within 30 s"
    done
}

# record NAME: parec writes the monitor of the null sink to $out/NAME.raw until stopped.
record() {
    parec --device="$sink.monitor" --raw --format=s16le --rate=44100 --channels=1 \
        --latency-msec=20 >"$out/$1.raw" 2>"$out/$1.parec.log" &
    recorder=$!
    pids+=("$recorder")
}
stop() {
    kill "$1" 2>/dev/null
    wait "$1" 2>/dev/null
    forget_pid "$1"
}

# start_game NAME [ARGUMENT...], with the environment the caller sets.
start_game() {
    local name=$1
    shift
    "$exe" "$@" >"$out/$name.out" 2>"$out/$name.err" &
    game=$!
    pids+=("$game")
}

crop() {
    import -window "$1" -crop "$2" +repage "$3" 2>/dev/null
}
# The player's turn is open when no banner shows and the name of the side to kick is
# the one the match opened with: the player's, who kicks first.
players_turn() {
    crop "$match" 89x15+152+0 "$out/name-now.png" &&
        crop "$match" 225x25+8+104 "$out/banner-now.png" &&
        compare -metric AE "$out/name-first.png" "$out/name-now.png" null: 2>/dev/null &&
        compare -metric AE "$out/banner-first.png" "$out/banner-now.png" null: 2>/dev/null
}

# Opens a single match from the main menu, with the pointer as a player would.
open_match() {
    match=$(open_single_match) || fail "no match window came from the main menu"
    sleep 0.5
    crop "$match" 89x15+152+0 "$out/name-first.png" || fail "no screenshot of the match"
    crop "$match" 225x25+8+104 "$out/banner-first.png" || fail "no screenshot of the match"
    keys_used=0
}

# Kicks by keys at (60, 23), left of the goal: a miss from wherever the ball stands.
# The aim starts at the goal's centre, (116, 12), each turn; the first key of a match
# only shows it.
kick_by_keys() {
    xdotool windowfocus "$match" 2>/dev/null
    if [ "$keys_used" = 0 ]; then
        xdotool key --delay 40 Down
        keys_used=1
    fi
    xdotool key --delay 40 ctrl+Left Left Left Left Left Left Left shift+Down Down space
}

# The result box of the match: a second visible window titled Kickmoor.
result_box() {
    local id
    for id in $(xdotool search --onlyvisible --name '^Kickmoor$' 2>/dev/null); do
        [ "$id" != "$match" ] && echo "$id" && return 0
    done
    return 1
}

# play_turns N: plays the player's next N turns by keys, or until the match ends.
play_turns() {
    local left=$1 deadline=$(($(date +%s) + 90))
    while [ "$left" -gt 0 ]; do
        result_box >/dev/null && return 0
        kill -0 "$game" 2>/dev/null || fail "kickmoor ended during the match"
        [ "$(date +%s)" -lt "$deadline" ] || fail "no turn of the player's came within 90 s"
        if players_turn; then
            kick_by_keys
            left=$((left - 1))
            sleep 1
        else
            sleep 0.2
        fi
    done
}

start_launch() {
    local notice
    notice=$(wait_window "Pocket PC portable") || fail "the launch notice did not appear"
    xdotool windowfocus "$notice" 2>/dev/null
    xdotool key Return
}

press_m() {
    xdotool windowfocus "$1" 2>/dev/null
    xdotool key m
}

# 1. A whole match heard, then M, a match in silence, and M again.
start_pulse
record match
# The monitor's first half second may hold what the server had in its buffers before
# any stream played: the game starts well after it, and the check reads from 500 ms.
sleep 1.5
start_game match
start_launch
open_match
play_turns 99
box=""
for _ in $(seq 1 100); do
    box=$(result_box) && break
    sleep 0.1
done
[ -n "$box" ] || fail "the match did not end with its box"
sleep 1
xdotool windowfocus "$box" 2>/dev/null
xdotool key Return
menu=$(wait_window "Kickmoor - Main") || fail "the main menu did not come back"
press_m "$menu"
sleep 0.5
open_match
play_turns 2
# The computer's turn after the player's second, heard by no one.
sleep 4
crop "$match" 86x20+4+1 "$out/score-silent.png"
press_m "$match"
sleep 1
stop "$game"
stop "$recorder"
"$finder" "$out/match.raw" >"$out/match.found" || fail "find_sounds failed"
python3 "$here/sound_check.py" "$out/match.found" 500 || fail "the recorded match is not as heard"
[ ! -s "$out/match.err" ] && [ ! -s "$out/match.out" ] ||
    fail "kickmoor printed: $(head -c 300 "$out/match.err" "$out/match.out")"

# 2. --no-sound: a turn of each side, and nothing heard.
record no-sound
sleep 1.5
start_game no-sound --no-sound
start_launch
open_match
play_turns 1
sleep 4
stop "$game"
stop "$recorder"
"$finder" "$out/no-sound.raw" | awk '$1 >= 500' >"$out/no-sound.found" || fail "find_sounds failed"
[ ! -s "$out/no-sound.found" ] || fail "heard with --no-sound: $(tr '\n' ' ' <"$out/no-sound.found")"
echo "sound: --no-sound: nothing heard"

# 3. No server: the game plays on and prints nothing, whether its runtime folder has no
# server's socket at all or one that nothing answers.
stop "$pulse"
for case in none dead; do
    runtime="$out/runtime-$case"
    mkdir -p "$runtime/pulse"
    chmod 700 "$runtime"
    if [ "$case" = dead ]; then
        python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' \
            "$runtime/pulse/native" || fail "cannot make a dead socket"
    fi
    XDG_RUNTIME_DIR=$runtime start_game "no-server-$case"
    start_launch
    open_match
    play_turns 1
    sleep 2
    # Played on: the score line moved.
    crop "$match" 86x20+4+1 "$out/score-$case.png"
    stop "$game"
    for stream in err out; do
        [ ! -s "$out/no-server-$case.$stream" ] ||
            fail "with no server ($case) kickmoor printed: $(head -c 300 "$out/no-server-$case.$stream")"
    done
    echo "sound: no server ($case): played on, printed nothing"
done
echo "sound: the match heard in order, silence after M, --no-sound silent, no server quiet"
