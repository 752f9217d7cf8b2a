#!/usr/bin/env bash
# The minimise and maximise buttons that Qt's own Wayland decoration draws on the game's
# fixed windows, pressed for real. weston runs nested in a private Xvfb, so that
# xdotool's pointer and keys are weston's; the screen is read back from that Xvfb.
# Maximise must leave the game running with the window at its fixed size and the
# compositor no longer holding it maximised (weston ends a client whose maximised surface
# has another size); minimise must leave the window on screen and taking the keys
# (weston offers no way back to a minimised window). Done on the notice, on the menu and
# on the box that ends a match, which must still wait for OK.
# Arguments: the game's executable and a folder for the logs and screenshots.
set -uo pipefail
game_bin=$1
out=$2
here=$(dirname "$0")
fail() {
    echo "FAIL: $*" >&2
    [ -n "${DISPLAY:-}" ] && import -window root "$out/failure.png" 2>/dev/null
    [ -f "$out/game.log" ] && grep -v '^\[' "$out/game.log" | tail -n 5 >&2
    exit 1
}
# shellcheck source-path=SCRIPTDIR source=x11_helpers.sh
. "$here/x11_helpers.sh"
trap cleanup EXIT

# Seconds since the epoch; a deadline is one of these.
now() { date +%s; }

rm -rf "$out"
mkdir -p "$out/runtime"
chmod 700 "$out/runtime"
start_xvfb "$out"
export XDG_RUNTIME_DIR=$out/runtime
# weston's screen is smaller than the Xvfb's: the nested compositor gives a client the
# pointer only when the X pointer enters its window, so each press starts outside it.
width=800 height=600 outside_x=1000 outside_y=740
socket=kickmoor-$$
weston --backend=x11-backend.so --use-pixman --width=$width --height=$height \
    --socket="$socket" --no-config --idle-time=0 >"$out/weston.log" 2>&1 &
pids+=($!)
deadline=$(($(now) + 30))
until [ -S "$XDG_RUNTIME_DIR/$socket" ]; do
    [ "$(now)" -lt "$deadline" ] || fail "weston did not start: $(tail -n 3 "$out/weston.log")"
    sleep 0.1
done
export WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland

# weston's panel across the top is no window of the game's. The pointer rests on it
# between presses: inside weston's window, so that the X server, which has no window
# manager, sends the keys there.
panel=40
rest() { xdotool mousemove 600 10; }

# Sets FRAME to "x y width height" of the game's window on weston's screen (the
# toolkit's window colour over its title bar and client area), or to nothing when none
# is there. Each look is kept as a numbered picture.
shots=0
look() {
    local name
    shots=$((shots + 1))
    name=$(printf '%s/shot-%03d.png' "$out" "$shots")
    FRAME=""
    import -window root -crop "${width}x$((height - panel))+0+$panel" +repage "$name" \
        2>/dev/null || return 0
    FRAME=$(convert "$name" -fill black +opaque '#efefef' -fill white -opaque '#efefef' \
        -trim -format '%X %Y %w %h\n' info: 2>/dev/null |
        awk -v top="$panel" '{ gsub(/\+/, ""); if ($3 > 50 && $4 > 50) print $1, $2 + top, $3, $4 }')
}

# Sets FRAME once two looks half a second apart find the same window, whose size is not
# $1 (the window before a key changed it) if given; to nothing if none does within 40 s.
settle() {
    local not=${1:-} last="" deadline
    deadline=$(($(now) + 40))
    while [ "$(now)" -lt "$deadline" ]; do
        look
        if [ -n "$FRAME" ] && [ "$FRAME" = "$last" ] && [ "${FRAME#* * }" != "$not" ]; then
            return 0
        fi
        last=$FRAME
        kill -0 "$game" 2>/dev/null || break
        sleep 0.5
    done
    FRAME=""
}

# Presses the title-bar button $2 px left of the right edge of the window at $1.
press_button() {
    # shellcheck disable=SC2086
    set -- $1 "$2"
    xdotool mousemove "$outside_x" "$outside_y" sleep 0.2 mousemove $(($1 + $3 - $5)) $(($2 + 15)) \
        sleep 0.2 click 1
    rest
}

# An object in the protocol trace, as "interface@id" (libwayland up to 1.22) or
# "interface#id" (1.23 on), as a basic regular expression.
object() { echo "$1[@#][0-9]*"; }

# Lines of the game's protocol trace so far.
trace_lines() { wc -l <"$out/game.log"; }

# Waits up to 30 s until the game has made the request $2 of the compositor (as the
# protocol names it) after line $1 of its trace.
requested() {
    local deadline
    deadline=$(($(now) + 30))
    until tail -n +"$(($1 + 1))" "$out/game.log" | grep -q "$(object xdg_toplevel)\.$2()"; do
        kill -0 "$game" 2>/dev/null || return 1
        [ "$(now)" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# The compositor's latest configure of a window: "width, height" it imposes, or "0, 0"
# when it leaves the size to the game, as it does for a window neither maximised nor
# full screen.
last_configure() {
    grep -o "$(object xdg_toplevel)\.configure([0-9]*, [0-9]*" "$out/game.log" | tail -n 1 |
        sed 's/.*configure(//'
}

# Waits up to 30 s until the compositor, after line $1 of the trace, leaves the size of
# the window to the game again.
released() {
    local deadline
    deadline=$(($(now) + 30))
    until tail -n +"$(($1 + 1))" "$out/game.log" | grep -q "$(object xdg_toplevel)\.configure(0, 0" &&
        [ "$(last_configure)" = "0, 0" ]; do
        kill -0 "$game" 2>/dev/null || return 1
        [ "$(now)" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# Presses maximise and then minimise on the window named $1, shown at $2, and checks
# that it keeps its size, stays on screen and still takes the keys $3, which must open
# another window; leaves that window's place in FRAME.
buttons() {
    local name=$1 shown=$2 keys=$3 size mark
    size=${shown#* * }
    # Qt's decoration puts its buttons right to left: close, maximise, minimise, 23 px apart.
    mark=$(trace_lines)
    press_button "$shown" 40
    requested "$mark" set_maximized || fail "$name: the maximise button asked nothing"
    released "$mark" ||
        fail "$name: the compositor still holds the window maximised ($(last_configure))"
    kill -0 "$game" 2>/dev/null || fail "$name: the game ended when maximised"
    settle
    [ "${FRAME#* * }" = "$size" ] || fail "$name: maximised, the window went from $shown to '$FRAME'"
    local after=$FRAME

    mark=$(trace_lines)
    press_button "$after" 63
    requested "$mark" set_minimized || fail "$name: the minimise button asked nothing"
    # Minimising takes weston a frame; the look after it must not see the window before.
    sleep 1
    settle
    [ -n "$FRAME" ] || fail "$name: minimised, the window never came back"
    [ "${FRAME#* * }" = "$size" ] || fail "$name: minimised, the window came back as $FRAME"
    local back=$FRAME
    # shellcheck disable=SC2086
    xdotool $keys
    settle "$size"
    [ -n "$FRAME" ] || fail "$name: shown again, the window did not take the keys ($keys)"
    echo "$name: at $shown, after maximise $after, after minimise $back; then $FRAME"
}

rest
# The protocol trace goes to the log alongside anything the game itself prints.
WAYLAND_DEBUG=client "$game_bin" >"$out/game.log" 2>&1 &
game=$!
pids+=("$game")

settle
[ -n "$FRAME" ] || fail "the notice never showed on weston"
buttons "the notice" "$FRAME" "key Return"
# From "New tournament", which has the focus when the menu opens, past the name box to
# "Single Match", which opens the setup window.
settle
menu_size=${FRAME#* * }
buttons "the main menu" "$FRAME" "key Tab sleep 0.2 key Tab sleep 0.2 key Return"

# The end-of-match box has the same two buttons. Return starts a match from the setup
# window; the player's kicks are clicks aimed one pixel beyond the goal line, in the
# middle of the goal mouth, which always end the turn. They are clicks and not keys, as
# a key could reach the box the moment it opens and close it; a click on the match
# window does nothing while the box is open. Qt's decoration is 3 px wide at the sides
# and 30 px high at the top.
xdotool key Return
settle "${FRAME#* * }"
[ -n "$FRAME" ] || fail "no match window after the setup window"
# shellcheck disable=SC2086
set -- $FRAME
match_x=$1 match_y=$2
mark=$(trace_lines)
deadline=$(($(now) + 180))
until tail -n +"$((mark + 1))" "$out/game.log" | grep -q "$(object xdg_toplevel)\.set_parent("; do
    kill -0 "$game" 2>/dev/null || fail "the game ended during the match"
    [ "$(now)" -lt "$deadline" ] || fail "no end-of-match box within 180 s"
    xdotool mousemove "$outside_x" "$outside_y" sleep 0.2 \
        mousemove $((match_x + 3 + 116)) $((match_y + 30 + 23)) sleep 0.2 click 1
    sleep 0.4
done
sleep 1
# Sets BOX to "x y width height" of the end-of-match box, or to nothing. weston opens it
# where it likes, often over the match window, whose colour it shares and from which no
# border sets it apart; its OK button, though, is the one control on screen with the
# focus frame's colour, and sits 14 px inside the bottom right corner of the box's frame
# (the box's layout margin and the decoration's 3 px). The frame's size is the window
# geometry the game gave the box's surface.
find_box() {
    local surface geometry ok
    BOX=""
    surface=$(tail -n +"$((mark_match + 1))" "$out/game.log" |
        sed -n "s/.*\($(object xdg_surface)\)\.get_toplevel(new id $(object xdg_toplevel))\$/\1/p" |
        tail -n 1)
    [ -n "$surface" ] || return 0
    geometry=$(grep -o "${surface}\.set_window_geometry(0, 0, [0-9]*, [0-9]*" "$out/game.log" |
        tail -n 1 | sed 's/.*(0, 0, //; s/,//')
    look
    ok=$(convert "$(printf '%s/shot-%03d.png' "$out" "$shots")" -fill black +opaque '#26709e' \
        -fill white -opaque '#26709e' -trim -format '%X %Y %w %h' info: 2>/dev/null | tr -d +)
    # shellcheck disable=SC2086
    set -- $ok $geometry
    [ $# = 6 ] && [ "$1" -ge 0 ] || return 0
    BOX="$(($1 + $3 + 14 - $5)) $(($2 + $4 + 14 - $6 + panel)) $5 $6"
}
mark_match=$mark
find_box
[ -n "$BOX" ] || fail "the end-of-match box is not on the screen"
box_at=$BOX

mark=$(trace_lines)
press_button "$box_at" 40
requested "$mark" set_maximized || fail "the box: the maximise button asked nothing"
released "$mark" || fail "the box: the compositor still holds it maximised ($(last_configure))"
kill -0 "$game" 2>/dev/null || fail "the game ended when the box was maximised"
sleep 1
find_box
[ "$BOX" = "$box_at" ] || fail "maximised, the box went from $box_at to '${BOX:-nowhere}'"

mark=$(trace_lines)
press_button "$box_at" 63
requested "$mark" set_minimized || fail "the box: the minimise button asked nothing"
sleep 1
find_box
[ -n "$BOX" ] || fail "minimised, the box never came back"
# Back, it still waits for OK: Return answers it and the main menu comes back. A box
# gone for good would leave the game with no window that takes the keys.
xdotool key Return
deadline=$(($(now) + 40))
until look && [ "${FRAME#* * }" = "$menu_size" ]; do
    kill -0 "$game" 2>/dev/null || fail "the game ended after the box was minimised"
    [ "$(now)" -lt "$deadline" ] ||
        fail "after minimising the box, Return did not bring the menu back (on screen: '$FRAME')"
    sleep 0.5
done
echo "the end-of-match box: at $box_at, after maximise $BOX; minimised, back and answered"
grep -q "$(object wl_display)\.error" "$out/game.log" &&
    fail "the compositor reported an error: $(grep -m 1 "$(object wl_display)\.error" "$out/game.log")"
printed=$(grep -v '^\[' "$out/game.log" | grep -v '^ *$')
[ -z "$printed" ] || fail "the game printed: $printed"
exit 0
