#!/usr/bin/env bash
# The real program on native Wayland: a compositor nested in a private Xvfb, so that the
# keys typed there reach the game through the compositor's seat as a player's do. Three
# single matches are played to their result boxes by keys (wayland_drive.py reads the
# game's windows from the accessibility bus: which one shows, which one has the keyboard,
# how large it is, and looks at the screen: the result box must leave the score line in
# view); then closing the menu as the compositor lets a player close a window ends the
# game with status 0, and the game must have printed nothing. Wayland lets no client
# place its windows, so where they open is the compositor's business and is not checked.
# The compositors: weston (the default), and the wlroots ones sway, cage and labwc.
# Usage: desktop_wayland.sh KICKMOOR_EXECUTABLE OUTPUT_FOLDER [COMPOSITOR]
set -uo pipefail
exe=$(realpath "$1")
out=$2
compositor=${3:-weston}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
# shellcheck source-path=SCRIPTDIR source=x11_helpers.sh
source "$here/x11_helpers.sh"

fail() {
    echo "desktop wayland ($compositor): FAIL: $*" >&2
    [ -n "${DISPLAY:-}" ] && import -window root "$out/failure.png" 2>/dev/null
    exit 1
}
# The compositor's own end first (cage's arm sets one), then every process, then the
# compositor's folder if it had to be in /tmp.
stop_compositor() { :; }
compositor_tmp=""
trap 'stop_compositor; cleanup; [ -z "$compositor_tmp" ] || rm -rf "$compositor_tmp"' EXIT

use_private_home "$out"

# The compositor's output is smaller than the Xvfb: the pointer can leave it, which a
# press on the title bar needs (the nested compositor gives a client the pointer only
# when the X pointer enters its window), and rests inside it between presses, so that the
# X server, which has no window manager, sends the keys there. wlroots opens its X11
# output at this size too.
width=1024 height=768
start_xvfb "$out" 1280x1024

# Waits for the first Wayland socket in the folder $1, made by the compositor whose log
# is $out/wm.log, and sets socket to its path.
wait_for_socket() {
    local deadline
    deadline=$(($(date +%s) + 30))
    socket=""
    until [ -n "$socket" ]; do
        socket=$(find "$1" -maxdepth 1 -type s -name 'wayland-*' 2>/dev/null | head -n 1)
        [ -n "$socket" ] || tick "$deadline" ||
            fail "$compositor did not start: $(tail -n 3 "$out/wm.log")"
    done
}

# sway and cage refuse to run as root ("Unable to drop root"): where the test is root, a
# wlroots compositor runs as nobody, with a runtime folder of its own and of that user's,
# and nothing of the tester's environment but the X display. The game stays the
# tester's, with its own runtime folder, and finds the compositor's socket by its path.
# nobody must be able to reach the compositor's folder: a build inside a home of mode 700
# cannot be reached, and then the compositor's files go to a folder of their own in
# /tmp, removed at the end. Each arm that runs such a compositor calls wlroots_home
# first, before it writes a config there.
compositor_home=$out/compositor
compositor_user=()
wlroots_home() {
    mkdir -p "$compositor_home/runtime"
    if [ "$(id -u)" = 0 ]; then
        compositor_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
        if ! "${compositor_user[@]}" test -x "$compositor_home"; then
            compositor_tmp=$(mktemp -d /tmp/kickmoor-wlroots.XXXXXX) ||
                fail "no folder for $compositor"
            chmod 755 "$compositor_tmp"
            compositor_home=$compositor_tmp
            mkdir -p "$compositor_home/runtime"
        fi
        chown 65534:65534 "$compositor_home/runtime"
    fi
    chmod 700 "$compositor_home/runtime"
}
start_wlroots() {
    # -i: none of the tester's desktop, nor the test's private home, whose folders are
    # root's. pixman: Xvfb has no DRI3 for wlroots' GL renderer.
    env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$compositor_home" \
        XDG_RUNTIME_DIR="$compositor_home/runtime" WLR_BACKENDS=x11 WLR_RENDERER=pixman \
        WLR_X11_OUTPUTS=1 "${compositor_user[@]}" "$@" >"$out/wm.log" 2>&1 &
    compositor_pid=$!
    pids+=("$compositor_pid")
    wait_for_socket "$compositor_home/runtime"
}

# What each compositor needs: its start; panel, the rows its own panel takes at the top
# of its output; close_key, the key binding that closes the focused window where the
# compositor draws the title bar itself, or none where Qt's own decoration draws one with
# a close button; drive_options, what the driver must allow or check there.
panel=0
close_key=""
drive_options=(--shots "$out" --output "${width}x$height")
menu_may_fill_output=false
case $compositor in
weston)
    weston --backend=x11-backend.so --use-pixman --width=$width --height=$height \
        --socket=kickmoor-wayland --idle-time=0 --no-config >"$out/wm.log" 2>&1 &
    pids+=($!)
    deadline=$(($(date +%s) + 30))
    until [ -S "$XDG_RUNTIME_DIR/kickmoor-wayland" ]; do
        tick "$deadline" || fail "weston did not start: $(tail -n 3 "$out/wm.log")"
    done
    socket=kickmoor-wayland
    panel=40
    ;;
sway)
    # A config of the test's own: no bar, no wallpaper, no Xwayland, and only the binding
    # that sway's own config gives for closing the focused window. sway floats the fixed
    # windows at their sizes and draws their title bars, without buttons; Qt leaves the
    # decoration to it, which sway offers through xdg-decoration.
    wlroots_home
    printf '%s\n' 'xwayland disable' 'bindsym Mod4+Shift+q kill' >"$compositor_home/sway.config"
    start_wlroots sway --config "$compositor_home/sway.config"
    close_key=super+shift+q
    ;;
cage)
    # A kiosk: one application, every window maximised, but for the boxes, centred. It
    # runs one of its own that waits, and the game joins it as a second client. cage
    # offers no server-side decoration without -d, so Qt draws its own, whose close
    # button ends the game. cage makes an
    # Xwayland socket in /tmp for the client it runs; that one writes its number down,
    # for the cleanup to remove it should cage leave it.
    # Ended by a signal, cage 0.1.4 stops its display twice and aborts; it ends cleanly
    # when its client does, so that is how it is stopped.
    wlroots_home
    # shellcheck disable=SC2016
    start_wlroots cage -- \
        sh -c 'echo "$$ ${DISPLAY#:}" >"$XDG_RUNTIME_DIR/client"; exec sleep 100000'
    deadline=$(($(date +%s) + 15))
    until [ -s "$compositor_home/runtime/client" ]; do
        tick "$deadline" || fail "cage's client did not start"
    done
    read -r cage_client cage_x <"$compositor_home/runtime/client"
    [ ":$cage_x" = "$DISPLAY" ] || x_displays_made+=("$cage_x")
    stop_compositor() {
        kill "$cage_client" 2>/dev/null
        local deadline=$((SECONDS + 10))
        while kill -0 "$compositor_pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
            sleep 0.1
        done
    }
    menu_may_fill_output=true
    # The game's windows cannot keep their fixed sizes here; the box must not make the
    # game spin against cage's maximising.
    drive_options+=(--stretched --idle 20)
    ;;
labwc)
    # A config folder of the test's own: no autostart but the line that writes down the
    # number of labwc's Xwayland socket in /tmp, for the cleanup, and the binding labwc's
    # own defaults give for closing a window: whoever draws the title bar with its close
    # button (labwc, or Qt where labwc leaves the decoration to the client), the binding
    # closes the focused window with no look at the screen to find the button.
    wlroots_home
    mkdir -p "$compositor_home/labwc"
    printf '%s\n' '<?xml version="1.0"?>' '<labwc_config>' '  <keyboard>' \
        '    <keybind key="A-F4"><action name="Close" /></keybind>' '  </keyboard>' \
        '</labwc_config>' >"$compositor_home/labwc/rc.xml"
    # shellcheck disable=SC2016
    echo 'echo "${DISPLAY#:}" >"$XDG_RUNTIME_DIR/x-display"' >"$compositor_home/labwc/autostart"
    start_wlroots labwc --config-dir "$compositor_home/labwc"
    deadline=$(($(date +%s) + 15))
    until [ -s "$compositor_home/runtime/x-display" ]; do
        tick "$deadline" || fail "labwc ran no autostart"
    done
    labwc_x=$(cat "$compositor_home/runtime/x-display")
    [ ":$labwc_x" = "$DISPLAY" ] || x_displays_made+=("$labwc_x")
    close_key=alt+F4
    ;;
*) fail "no such compositor: $compositor" ;;
esac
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
WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$exe" >"$out/kickmoor.log" 2>&1 &
game=$!
pids+=("$game")

/usr/bin/python3 "$here/wayland_drive.py" "${drive_options[@]}" "$DISPLAY" "$game" >"$out/drive.log" 2>&1 ||
    fail "$(tail -n 1 "$out/drive.log")"

# The menu's place on the output, found on the screen below the compositor's panel: the
# toolkit's window colour over its title bar and client area, less specks of the same
# colour elsewhere (the pointer, weston's clock), the size the driver read plus the
# title bar; or, where the compositor may maximise it, the whole output.
read -r _ menu_w menu_h < <(tail -n 1 "$out/drive.log")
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
            awk -v w="$menu_w" -v h="$menu_h" -v top="$panel" -v full="$menu_may_fill_output" \
                -v ow="$width" -v oh="$((height - panel))" '{ gsub(/\+/, "") }
                ($3 >= w && $3 <= w + 20 && $4 > h && $4 <= h + 60) ||
                    (full == "true" && $3 == ow && $4 == oh) { print $1, $2 + top, $3, $4 }')
        [ -n "$frame" ] || tick "$deadline" || fail "the menu is not on the screen"
    done
}
# Qt's decoration puts its close button at the right end of the title bar. The pointer
# comes from outside the compositor's window, which a loaded compositor may notice after
# the press: a press lost so is made again, three times at most. So is a close key.
for attempt in 1 2 3; do
    if [ -n "$close_key" ]; then
        rest
        xdotool key "$close_key"
        how="the close key $close_key"
    else
        find_menu
        read -r fx fy fw _ < <(printf '%s\n' "$frame")
        xdotool mousemove 1200 1000 sleep 0.5 mousemove $((fx + fw - 17)) $((fy + 15)) sleep 0.5 \
            click 1
        rest
        how="the close button at $((fx + fw - 17)),$((fy + 15))"
    fi
    deadline=$(($(date +%s) + 15))
    while kill -0 "$game" 2>/dev/null; do
        tick "$deadline" || break
    done
    kill -0 "$game" 2>/dev/null || break
    echo "$how pressed; the game still runs" >>"$out/drive.log"
    [ "$attempt" = 3 ] && fail "kickmoor still runs 15 s after each of three presses of $how"
done
wait "$game"
status=$?
forget_pid "$game"
[ "$status" = 0 ] || fail "kickmoor ended with status $status after $how"
[ -s "$out/kickmoor.log" ] && fail "kickmoor printed: $(head -n 5 "$out/kickmoor.log")"
echo "desktop wayland ($compositor): $(grep -c '^match [0-9]*:' "$out/drive.log") matches: focus, sizes, result boxes, score in view and close passed"
