#!/usr/bin/env bash
# The game by ear: Debian's Orca screen reader, speaking through speech-dispatcher's
# dummy voice, follows a whole single match and a tournament tour played by keys alone
# under Xvfb and openbox; orca_play.py checks what Orca said, from Orca's own debug log.
# Runs inside its own D-Bus session, with a home, runtime folder and settings of its own.
# Usage: dbus-run-session -- orca_e2e.sh KICKMOOR_EXECUTABLE OUTPUT_FOLDER [DRIVER [VOICE]]
# DRIVER is the Python script that plays and listens (orca_play.py unless named); it is
# given Orca's log, the transcript to write, the game's pid and the output folder.
# VOICE is the speech-dispatcher voice: "dummy" (the default) speaks in no time;
# "realtime" takes as long as real speech (realtime_voice.py), with a log of its own.
set -uo pipefail
exe=$1
out=${2:-orca-out}
here=$(cd "$(dirname "$0")" && pwd)
driver=${3:-$here/orca_play.py}
voice=${4:-dummy}
rm -rf "$out"
mkdir -p "$out/home" "$out/run" "$out/speechd" "$out/orca-prefs"
out=$(cd "$out" && pwd)
chmod 700 "$out/run"
# shellcheck source-path=SCRIPTDIR source=../e2e/x11_helpers.sh
source "$here/../e2e/x11_helpers.sh"

fail() {
    echo "orca: FAIL: $*" >&2
    if [ -f "$out/orca.log" ]; then
        echo "What Orca said last:" >&2
        grep -a "SPEECH OUTPUT" "$out/orca.log" | tail -n 20 >&2
    fi
    exit 1
}

trap cleanup EXIT

# Nothing of the tester's own settings, sessions or sockets: everything in the folder.
export HOME="$out/home" XDG_RUNTIME_DIR="$out/run" XDG_CONFIG_HOME="$out/home/.config"
export XDG_DATA_HOME="$out/home/.local/share" XDG_CACHE_HOME="$out/home/.cache"
export GSETTINGS_BACKEND=memory
unset SPEECHD_ADDRESS SPEECHD_HOST SPEECHD_PORT

start_xvfb "$out"
start_atspi_bus "$out"
start_openbox "$out"

case $voice in
dummy)
    # The dummy voice says nothing; its sound goes to libao's null device, as there is
    # no sound card.
    cat >"$out/speechd/speechd.conf" <<'EOF'
AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
AudioOutputMethod "libao"
EOF
    ;;
realtime)
    # speech-dispatcher's generic module over espeak-ng, at Orca's default rate of 175
    # words a minute (Orca's rate 50 reaches the module as 2): each utterance takes as
    # long as it would play, so that Orca's queue shows as a listener hears it. The
    # voice notes in voice/voice.log when each utterance begins and when it has played
    # whole. One command an utterance: no cutting after some length, nor at full stops.
    # Punctuation reaches espeak-ng as Orca and speech-dispatcher's symbols at Orca's
    # level leave it, and espeak-ng reads none of its own. The paths go by the
    # environment, so that no character of theirs is ever read by the module's shell.
    mkdir -p "$out/speechd/modules" "$out/voice"
    export KICKMOOR_VOICE="$here/realtime_voice.py" KICKMOOR_VOICE_OUT="$out/voice"
    cat >"$out/speechd/speechd.conf" <<'EOF'
AddModule "realtime" "sd_generic" "realtime.conf"
DefaultModule realtime
AudioOutputMethod "libao"
SymbolsPreproc "char"
SymbolsPreprocFile "gender-neutral.dic"
SymbolsPreprocFile "font-variants.dic"
SymbolsPreprocFile "symbols.dic"
SymbolsPreprocFile "emojis.dic"
SymbolsPreprocFile "orca.dic"
SymbolsPreprocFile "orca-chars.dic"
EOF
    cat >"$out/speechd/modules/realtime.conf" <<'EOF'
GenericExecuteSynth "exec /usr/bin/python3 \"$KICKMOOR_VOICE\" \"$KICKMOOR_VOICE_OUT\" $RATE \'$DATA\'"
GenericMaxChunkLength 100000
GenericPunctNone ""
GenericPunctSome ""
GenericPunctMost ""
GenericPunctAll ""
GenericLanguage "en" "en-us" "utf-8"
AddVoice "en" "MALE1" "en-us"
DefaultVoice "en-us"
GenericRateAdd 172
GenericRateMultiply 150
GenericRateForceInteger 1
EOF
    # The one delimiter is the unit separator, which no text has; an empty one is ignored.
    printf 'GenericDelimiters "\037"\n' >>"$out/speechd/modules/realtime.conf"
    ;;
*) fail "no such voice: $voice" ;;
esac
echo "default_driver=null" >"$HOME/.libao"
speech-dispatcher --run-single --timeout 0 --config-dir "$out/speechd" \
    --communication-method unix_socket --socket-path "$out/run/speechd.sock" \
    --pid-file "$out/speechd.pid" --log-dir "$out" >"$out/speechd.out" 2>&1 &
pids+=($!)
export SPEECHD_ADDRESS="unix_socket:$out/run/speechd.sock"
for _ in $(seq 1 300); do
    [ -S "$out/run/speechd.sock" ] && break
    sleep 0.1
done
[ -S "$out/run/speechd.sock" ] || fail "speech-dispatcher did not start: $(cat "$out/speechd.out")"

/usr/bin/python3 "$here/orca_launch.py" "$out/orca.log" "$out/orca-prefs" >"$out/orca.out" 2>&1 &
orca=$!
pids+=("$orca")
# Orca says so once it listens to the desktop.
for _ in $(seq 1 600); do
    grep -aq "SPEECH OUTPUT: 'Screen reader on." "$out/orca.log" 2>/dev/null && break
    kill -0 "$orca" 2>/dev/null || fail "Orca ended: $(tail -n 20 "$out/orca.out")"
    sleep 0.1
done
grep -aq "SPEECH OUTPUT: 'Screen reader on." "$out/orca.log" 2>/dev/null || fail "Orca did not start"

# As a desktop session does for its screen reader, Orca has told the accessibility bus
# that it is wanted; the toolkit joins it on that alone.
"$exe" >"$out/kickmoor.log" 2>&1 &
game=$!
pids+=("$game")

/usr/bin/python3 "$driver" "$out/orca.log" "$out/transcript.txt" "$game" "$out"
