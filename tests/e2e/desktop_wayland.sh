#!/usr/bin/env bash
# The real program on native Wayland: a compositor nested in a private Xvfb, so that the
# keys typed there reach the game through the compositor's seat as a player's do. Three
# single matches are played to their result boxes by keys (wayland_drive.py reads the
# game's windows from the accessibility bus: which one shows, which one has the keyboard,
# how large it is, and looks at the screen: the result box must leave the score line in
# view); then the buttons of the menu's title bar are pressed where it has any, each of
# which must leave the menu on the screen at its fixed size with the keyboard, or give it
# a way back, and closing the menu as the compositor lets a player close a window ends
# the game with status 0; the game must have printed nothing. Wayland lets no client
# place its windows, so where they open is the compositor's business and is not checked.
# Usage: desktop_wayland.sh KICKMOOR_EXECUTABLE OUTPUT_FOLDER [COMPOSITOR]
# COMPOSITOR: weston (the default), kwin (kwin_wayland, with its own Breeze title bars),
# mutter (nested, with the toolkit's own title bars), and the wlroots ones: sway, cage
# and labwc.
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
    echo "desktop wayland $compositor: FAIL: $*" >&2
    [ -n "${DISPLAY:-}" ] && import -window root "$out/failure.png" 2>/dev/null
    exit 1
}
# The compositor's own end first (cage's arm sets one), then every process, then the
# compositor's folder if it had to be in /tmp.
stop_compositor() { :; }
compositor_tmp=""
trap 'stop_compositor; cleanup; [ -z "$compositor_tmp" ] || rm -rf "$compositor_tmp"' EXIT

use_private_home "$out"

# Each compositor's output is smaller than the Xvfb: the pointer can leave it, which a
# press on the title bar needs (a nested compositor gives a client the pointer only when
# the X pointer enters its window), and rests inside it between presses, away from the
# game's windows, so that the X server, which has no window manager, sends the keys there.
# Each arm starts its compositor on the socket below and says:
#   width, height: its output; panel: the height of its own bar across the top;
#   rest_at: where the pointer rests; frame_fuzz: how far the title bar's colour is from
#   the toolkit's window colour, by which the menu is found on the screen;
#   close_at: the close button, "RIGHT DOWN" px from the frame's top right corner;
#   buttons: the title bar's other buttons, "NAME RIGHT DOWN REQUEST" each, REQUEST the
#   game's request that a press of the toolkit's own button makes, or - for a button of
#   the compositor's own;
#   trace: "client" where the game's protocol is to be traced, to see those requests;
#   way_back: xdotool's arguments that bring back a window the compositor minimised
#   (nothing where the game maps it again itself).
# The wlroots compositors open their X11 output at 1024x768 and rest the pointer at
# 600,300, as weston does.
start_xvfb "$out" 1280x1024
# A session bus of the test's own, with the accessibility bus the toolkit joins; kwin
# and mutter have their services on it too.
start_session_bus
socket=kickmoor-wayland
buttons=() way_back="" trace=""
# Where the compositor draws the title bar itself with no close button (sway), or where
# any title bar's close is left to a binding of the compositor's (labwc): the key that
# closes the focused window, instead of a press of the close button.
close_key=""
# What the driver must allow or check on this compositor, beyond its screenshots of the
# output for the score line beside the result box.
drive_options=()
menu_may_fill_output=false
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
# A Unix socket's path holds 107 bytes at most, and sway's IPC socket in a runtime folder
# deep in a build tree needs more ("Socket path won't fit"): a folder whose path is long
# goes to /tmp as well.
wlroots_home() {
    mkdir -p "$compositor_home/runtime"
    [ "$(id -u)" = 0 ] && compositor_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
    if [ ${#compositor_home} -gt 48 ] ||
        { [ ${#compositor_user[@]} -gt 0 ] && ! "${compositor_user[@]}" test -x "$compositor_home"; }; then
        compositor_tmp=$(mktemp -d /tmp/kickmoor-wlroots.XXXXXX) || fail "no folder for $compositor"
        chmod 755 "$compositor_tmp"
        compositor_home=$compositor_tmp
        mkdir -p "$compositor_home/runtime"
    fi
    [ ${#compositor_user[@]} -eq 0 ] || chown 65534:65534 "$compositor_home/runtime"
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

case "$compositor" in
weston)
    width=1024 height=768 panel=40 rest_at="600 300" frame_fuzz=0 close_at="17 15"
    weston --backend=x11-backend.so --use-pixman --width=$width --height=$height \
        --socket=$socket --idle-time=0 --no-config >"$out/wm.log" 2>&1 &
    pids+=($!)
    ;;
kwin)
    # Breeze, kwin's own decoration, draws the title bar: kwin offers it and the toolkit
    # takes it. Its bar is a shade off the window colour; a fixed-size window gets no
    # maximise button, and its minimise leaves the window to kwin's task switcher.
    width=1024 height=768 panel=0 rest_at="900 700" frame_fuzz=2% close_at="17 18"
    buttons=("minimise 47 18 -") way_back="keydown alt key Tab sleep 0.5 keyup alt"
    printf '%s\n' '[org.kde.kdecoration2]' 'library=org.kde.breeze' 'theme=Breeze' \
        >"$XDG_CONFIG_HOME/kwinrc"
    # Debian gives kwin_wayland a file capability (to raise its own limits), which a
    # container that may not grant it refuses to run at all: there a copy without it,
    # in the test's own folder, runs as the one installed would.
    kwin=$(command -v kwin_wayland) || fail "kwin_wayland is not installed"
    if ! "$kwin" --version >/dev/null 2>&1; then
        cp "$kwin" "$out/kwin_wayland"
        kwin=$out/kwin_wayland
    fi
    "$kwin" --x11-display "$DISPLAY" --socket $socket --width $width --height $height \
        --no-lockscreen --no-kactivities >"$out/wm.log" 2>&1 &
    pids+=($!)
    ;;
mutter)
    # mutter nested in the X server, with no X11 of its own: its output is 800x600. It
    # draws no title bars for Wayland clients, so the toolkit draws its own: close,
    # maximise, minimise from the right, 23 px apart, each a request of the game's.
    width=800 height=600 panel=0 rest_at="600 500" frame_fuzz=0 close_at="17 15"
    buttons=("maximise 40 15 set_maximized" "minimise 63 15 set_minimized") trace=client
    mutter --nested --wayland --no-x11 --wayland-display=$socket >"$out/wm.log" 2>&1 &
    pids+=($!)
    ;;
sway)
    # A config of the test's own: no bar, no wallpaper, no Xwayland, and only the binding
    # that sway's own config gives for closing the focused window. sway floats the fixed
    # windows at their sizes and draws their title bars, without buttons; Qt leaves the
    # decoration to it, which sway offers through xdg-decoration.
    wlroots_home
    printf '%s\n' 'xwayland disable' 'bindsym Mod4+Shift+q kill' >"$compositor_home/sway.config"
    start_wlroots sway --config "$compositor_home/sway.config"
    width=1024 height=768 panel=0 rest_at="600 300" frame_fuzz=0 close_at="17 15"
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
    width=1024 height=768 panel=0 rest_at="600 300" frame_fuzz=0 close_at="17 15"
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
    width=1024 height=768 panel=0 rest_at="600 300" frame_fuzz=0 close_at="17 15"
    close_key=alt+F4
    ;;
*) fail "unknown compositor $compositor" ;;
esac
manager=${pids[-1]}
# A wlroots compositor's socket is found by its path (wait_for_socket).
[[ $socket = /* ]] || socket_path=$XDG_RUNTIME_DIR/$socket
[[ $socket != /* ]] || socket_path=$socket
drive_options=(--shots "$out" --output "${width}x$height" "${drive_options[@]}")
deadline=$(($(date +%s) + 30))
until [ -S "$socket_path" ]; do
    kill -0 "$manager" 2>/dev/null || fail "$compositor ended: $(tail -n 3 "$out/wm.log")"
    tick "$deadline" || fail "$compositor did not start: $(tail -n 3 "$out/wm.log")"
done
# shellcheck disable=SC2086
rest() { xdotool mousemove $rest_at; }
rest

# The driver runs on Debian's own Python, which has the bindings to the bus.
start_atspi_bus "$out"

# The toolkit joins the accessibility bus when a screen reader is on; none is announced
# here, so it is told to join all the same. Under the sanitizers the leak check is off
# here: the toolkit's Wayland plugin keeps its display's objects, and Mesa its EGL state,
# until the process ends, and the fast unwinder stops in those libraries before any
# frame a suppression could name. The X11 runs of the same suite check the game's own.
# The protocol is traced where a press of the toolkit's own title bar is to be seen.
WAYLAND_DEBUG=$trace WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$exe" >"$out/kickmoor.log" 2>&1 &
game=$!
pids+=("$game")

/usr/bin/python3 "$here/wayland_drive.py" "${drive_options[@]}" "$DISPLAY" "$game" >"$out/drive.log" 2>&1 ||
    fail "$(tail -n 1 "$out/drive.log")"

# The menu's place on the compositor's output, found on the screen below any panel: the
# toolkit's window colour over its title bar and client area, less specks of the same
# colour elsewhere (the pointer, the clock), the size the driver read plus the title bar;
# or, where the compositor may maximise it (cage), the whole output.
# FRAME is "x y width height" on the X screen; find_menu waits up to 30 s for it and
# fails, menu_gone waits up to 10 s for no such window on the screen.
read -r _ menu_w menu_h < <(tail -n 1 "$out/drive.log")
look_for_menu() {
    import -window root -crop "${width}x$((height - panel))+0+$panel" +repage \
        "$out/menu.png" 2>/dev/null
    FRAME=$(convert "$out/menu.png" -fuzz "$frame_fuzz" -fill black +opaque '#efefef' \
        -fill white -opaque '#efefef' -morphology Open Square:5 -trim \
        -format '%X %Y %w %h\n' info: 2>/dev/null |
        awk -v w="$menu_w" -v h="$menu_h" -v top="$panel" -v full="$menu_may_fill_output" \
            -v ow="$width" -v oh="$((height - panel))" '{ gsub(/\+/, "") }
            ($3 >= w && $3 <= w + 20 && $4 > h && $4 <= h + 60) ||
                (full == "true" && $3 == ow && $4 == oh) { print $1, $2 + top, $3, $4 }')
}
find_menu() {
    local deadline
    deadline=$(($(date +%s) + 30))
    look_for_menu
    while [ -z "$FRAME" ]; do
        tick "$deadline" || fail "the menu is not on the screen${1:+ $1}"
        look_for_menu
    done
}
menu_gone() {
    local deadline
    deadline=$(($(date +%s) + 10))
    look_for_menu
    while [ -n "$FRAME" ]; do
        tick "$deadline" || return 1
        look_for_menu
    done
}

# Clicks the title-bar button RIGHT DOWN px from the top right corner of the frame at
# FRAME, the pointer coming from outside the compositor's window.
press() {
    local fx fy fw
    read -r fx fy fw _ < <(printf '%s\n' "$FRAME")
    xdotool mousemove 1200 1000 sleep 0.5 mousemove $((fx + fw - $1)) $((fy + $2)) sleep 0.5 \
        click 1
    rest
    echo "pressed at $((fx + fw - $1)),$((fy + $2))" >>"$out/drive.log"
}

# Whether the game has asked the compositor for the xdg_toplevel request $2 after line
# $1 of its protocol trace (as "interface@id" up to libwayland 1.22, "interface#id" on),
# within 10 s.
requested() {
    local deadline
    deadline=$(($(date +%s) + 10))
    until tail -n +"$(($1 + 1))" "$out/kickmoor.log" | grep -q "xdg_toplevel[@#][0-9]*\.$2()"; do
        tick "$deadline" || return 1
    done
}

# The title bar's other buttons. A press that a loaded compositor lost, noticing the
# pointer only after the click, is made again, three times at most: one made by the
# toolkit's own decoration is seen as its request in the trace, one of the compositor's
# own (minimise) as the menu leaving the screen. After each, the menu must be on the
# screen again at its size (by the way back where the compositor hid it), shown, with
# the keyboard and at its fixed size on the accessibility bus.
for button in "${buttons[@]}"; do
    read -r name right down request < <(printf '%s\n' "$button")
    for attempt in 1 2 3; do
        find_menu "before its $name button"
        mark=$(wc -l <"$out/kickmoor.log")
        press "$right" "$down"
        if [ "$request" = - ]; then menu_gone && break; else requested "$mark" "$request" && break; fi
        kill -0 "$game" 2>/dev/null || fail "the game ended at the press of the $name button"
        [ "$attempt" = 3 ] && fail "three presses of the menu's $name button did nothing"
    done
    if [ "$request" = - ] && [ -n "$way_back" ]; then
        # shellcheck disable=SC2086
        xdotool $way_back
    fi
    kill -0 "$game" 2>/dev/null || fail "the game ended at the press of the $name button"
    # The compositor applies a state a frame or two after the press: a look at once could
    # see the menu before it.
    sleep 1
    find_menu "after its $name button"
    /usr/bin/python3 "$here/wayland_drive.py" "$DISPLAY" "$game" menu >>"$out/drive.log" 2>&1 ||
        fail "after the $name button: $(tail -n 1 "$out/drive.log")"
    echo "$name: the menu came back at $FRAME" >>"$out/drive.log"
done

# The close button at the right end of the title bar, or the compositor's close key. The
# pointer comes from outside the compositor's window, which a loaded compositor may
# notice after the press: a press lost so is made again, three times at most. So is a
# close key.
for attempt in 1 2 3; do
    if [ -n "$close_key" ]; then
        rest
        xdotool key "$close_key"
        how="the close key $close_key"
    else
        find_menu "before its close button"
        # shellcheck disable=SC2086
        press $close_at
        how="the close button"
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
# Where the protocol is traced, its lines (each starting with its time in brackets) are
# not the game's own; nor is the toolkit's word that an object the driver asked about
# had gone by the time it was asked (wayland_drive.py names the objects it asked about).
sed -n 's/^asked \(.*\)/qt.accessibility.atspi: Could not find accessible on path: "\1"/p' \
    "$out/drive.log" | sort -u >"$out/asked.txt"
printed=$(grep -v '^\[' "$out/kickmoor.log" | grep -v -x -F -f "$out/asked.txt")
[ -z "$printed" ] || fail "kickmoor printed: $(printf '%s\n' "$printed" | head -n 5)"
echo "desktop wayland $compositor: $(grep -c '^match [0-9]*:' "$out/drive.log") matches: focus, sizes, result boxes, score in view${buttons[*]:+, title buttons} and close passed"
