#!/usr/bin/env bash
# The real program on native Wayland: weston nested in a private Xvfb, so that the keys
# typed there reach the game through weston's seat as a player's do. Three single
# matches are played to their result boxes by keys (wayland_drive.py reads the game's
# windows from the accessibility bus: which one shows, which one has the keyboard, how
# large it is); then the close button of the menu's title bar ends the game with status
# 0, and the game must have printed nothing. Wayland lets no client place its windows,
# so where they open is the compositor's business and is not checked here.
# Usage: desktop_wayland.sh KICKMOOR_EXECUTABLE OUTPUT_FOLDER
set -uo pipefail
exe=$(realpath "$1")
out=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
# shellcheck source-path=SCRIPTDIR source=x11_helpers.sh
source "$here/x11_helpers.sh"

fail() {
    echo "desktop wayland: FAIL: $*" >&2
    [ -n "${DISPLAY:-}" ] && import -window root "$out/failure.png" 2>/dev/null
    exit 1
}
trap cleanup EXIT

use_private_home "$out"

# weston's output is smaller than the Xvfb: the pointer can leave it, which a press on
# the title bar needs (the nested compositor gives a client the pointer only when the X
# pointer enters its window), and rests inside it between presses, so that the X
# server, which has no window manager, sends the keys there.
width=1024 height=768
start_xvfb "$out" 1280x1024
weston --backend=x11-backend.so --use-pixman --width=$width --height=$height \
    --socket=kickmoor-wayland --idle-time=0 --no-config >"$out/wm.log" 2>&1 &
pids+=($!)
deadline=$(($(date +%s) + 30))
until [ -S "$XDG_RUNTIME_DIR/kickmoor-wayland" ]; do
    tick "$deadline" || fail "weston did not start: $(tail -n 3 "$out/wm.log")"
done
rest() { xdotool mousemove 600 300; }
rest

# A session bus of the test's own, with the accessibility bus the toolkit joins. The
# driver runs on Debian's own Python, which has the bindings to the bus.
start_session_bus
start_atspi_bus "$out"

# The toolkit joins the accessibility bus when a screen reader is on; none is announced
# here, so it is told to join all the same. Under the sanitizers the leak check is off
# here: the toolkit's Wayland plugin keeps its display's objects, and Mesa its EGL state,
# until the process ends, and the fast unwinder stops in those libraries before any
# frame a suppression could name. The X11 runs of the same suite check the game's own.
WAYLAND_DISPLAY=kickmoor-wayland QT_QPA_PLATFORM=wayland QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$exe" >"$out/kickmoor.log" 2>&1 &
game=$!
pids+=("$game")

/usr/bin/python3 "$here/wayland_drive.py" "$DISPLAY" "$game" >"$out/drive.log" 2>&1 ||
    fail "$(tail -n 1 "$out/drive.log")"

# The menu's place on weston's output, found on the screen below weston's panel: the
# toolkit's window colour over its title bar and client area, less specks of the same
# colour elsewhere (the pointer, the clock), the size the driver read plus the title bar.
read -r _ menu_w menu_h < <(tail -n 1 "$out/drive.log")
panel=40
find_menu() {
    local deadline
    frame=""
    deadline=$(($(date +%s) + 30))
    while [ -z "$frame" ]; do
        import -window root -crop "${width}x$((height - panel))+0+$panel" +repage \
            "$out/menu.png" 2>/dev/null
        frame=$(convert "$out/menu.png" -fill black +opaque '#efefef' -fill white \
            -opaque '#efefef' -morphology Open Square:5 -trim -format '%X %Y %w %h\n' info: \
            2>/dev/null |
            awk -v w="$menu_w" -v h="$menu_h" -v top="$panel" '{ gsub(/\+/, "") }
                $3 >= w && $3 <= w + 20 && $4 > h && $4 <= h + 60 { print $1, $2 + top, $3, $4 }')
        [ -n "$frame" ] || tick "$deadline" || fail "the menu is not on the screen"
    done
}
# Qt's decoration puts its close button at the right end of the title bar. The pointer
# comes from outside weston's window, which a loaded weston may notice after the press:
# a press lost so is made again, three times at most.
for attempt in 1 2 3; do
    find_menu
    read -r fx fy fw _ < <(printf '%s\n' "$frame")
    xdotool mousemove 1200 1000 sleep 0.5 mousemove $((fx + fw - 17)) $((fy + 15)) sleep 0.5 \
        click 1
    rest
    deadline=$(($(date +%s) + 15))
    while kill -0 "$game" 2>/dev/null; do
        tick "$deadline" || break
    done
    kill -0 "$game" 2>/dev/null || break
    echo "close button pressed at $((fx + fw - 17)),$((fy + 15)); the game still runs" >>"$out/drive.log"
    [ "$attempt" = 3 ] && fail "kickmoor still runs 15 s after each of three presses of the close button"
done
wait "$game"
status=$?
forget_pid "$game"
[ "$status" = 0 ] || fail "kickmoor ended with status $status after the close button"
[ -s "$out/kickmoor.log" ] && fail "kickmoor printed: $(head -n 5 "$out/kickmoor.log")"
echo "desktop wayland: $(grep -c '^match' "$out/drive.log") matches: focus, sizes, result boxes and close passed"
