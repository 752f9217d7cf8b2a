#!/usr/bin/env bash
# The real program under one real desktop: a window manager on its own Xvfb, or weston
# or mutter with Xwayland. Three single matches (five under i3, whose windows once crept a little
# further at every showing) are played to their result boxes, by keys where
# the window manager lets the keyboard reach the game, and under it every window must
# open with its frame centred in the available area, take the focus so that the keys
# work without a click, come back where it was left, keep its fixed size whatever the
# window manager is asked to do, and the result box must leave the score line in view.
# The window manager's close ends the game with status 0.
# Window managers are slow to apply their frames and a loaded machine slower still, so
# every check waits for its condition, and for the geometry to settle, before it fails.
# Usage: desktop.sh KICKMOOR_EXECUTABLE OUTPUT_FOLDER DESKTOP WM_CLOSE FOCUSED_KEY
# DESKTOP: openbox, i3, mutter, kwin, xfwm4, fluxbox, icewm, xwayland (weston's),
# mutter-xwayland (a headless mutter Wayland session's).
# WM_CLOSE: the build's wm_close, which xwayland needs for its close; FOCUSED_KEY: the
# build's focused_key, which types the match's keys.
set -uo pipefail
exe=$(realpath "$1")
out=$2
desktop=$3
wm_close=${4:-}
focused_key=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
# shellcheck source-path=SCRIPTDIR source=x11_helpers.sh
source "$here/x11_helpers.sh"

fail() {
    echo "desktop $desktop: FAIL: $*" >&2
    if [ -n "${DISPLAY:-}" ]; then
        # What the screen held, in the test's own output: a CI run keeps nothing else.
        describe_screen >&2
        xwininfo -root -tree >"$out/tree.txt" 2>&1
        import -window root "$out/failure.png" 2>/dev/null
    fi
    # weston's own output, where Xwayland's root gives no picture.
    if [ -n "${keyboard_display:-}" ] && [ "$keyboard_display" != "${DISPLAY:-}" ]; then
        DISPLAY=$keyboard_display import -window root "$out/failure-output.png" 2>/dev/null
    fi
    exit 1
}

trap cleanup EXIT

use_private_home "$out"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

# Prints the window with the focus and each window of the game: id, map state, title.
describe_screen() {
    local id
    echo "  focus: $(xdotool getwindowfocus -f 2>/dev/null || echo none)"
    [ -n "${game:-}" ] || return 0
    for id in $(xdotool search --all --pid "$game" --name '' 2>/dev/null); do
        echo "  window $id: $(xwininfo -id "$id" 2>/dev/null | sed -n 's/^ *Map State: //p')" \
            "$(xdotool getwindowname "$id" 2>/dev/null)"
    done
    [ -s "$out/steps.log" ] && echo "  steps: $(tail -n 6 "$out/steps.log" | paste -sd ' ')"
    return 0
}

# Notes the time each step is reached in steps.log, to see where a run spends it.
step() {
    echo "${SECONDS}s $*" >>"$out/steps.log"
}

# --- Starting the desktop -------------------------------------------------------------

# Waits until the compositor NAME (its process $manager) has written "WORDS :N" to its
# log, the display of the Xwayland it started, and points DISPLAY at that display.
use_logged_display() {
    local name=$1 words=$2 deadline
    deadline=$(($(date +%s) + 30))
    until grep -q "$words" "$out/wm.log"; do
        kill -0 "$manager" 2>/dev/null || fail "$name ended: $(tail -n 5 "$out/wm.log")"
        tick "$deadline" || fail "$name started no Xwayland"
    done
    DISPLAY=$(sed -n "s/.*$words \\(:[0-9]*\\).*/\\1/p" "$out/wm.log" | head -n 1)
    export DISPLAY
    # The compositor made this display's socket and lock itself, and mutter a second
    # display for its own services.
    x_displays_made+=("${DISPLAY#:}")
    x_displays_made+=($(sed -n 's/.*(using :\([0-9]*\) for managed services).*/\1/p' "$out/wm.log" | head -n 1))
}


# Waits until a window manager really manages the screen: it has claimed
# _NET_SUPPORTING_WM_CHECK and has framed a probe window, which it then closes again.
# Some claim the screen before they are ready to take windows on (openbox, loaded,
# leaves a window mapped then unframed), so a probe left unframed for 5 s is replaced.
wait_managing() {
    local deadline probe="" parent since=0 root id
    deadline=$(($(date +%s) + 60))
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        kill -0 "$manager" 2>/dev/null || ended
        tick "$deadline" || fail "$desktop claimed no _NET_SUPPORTING_WM_CHECK"
    done
    root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
    while :; do
        if [ -z "$probe" ]; then
            xmessage -name kickmoor-probe -geometry +40+40 probe >/dev/null 2>&1 &
            probe=$!
            pids+=("$probe")
            since=$(date +%s)
        fi
        id=$(xdotool search --onlyvisible --classname '^kickmoor-probe$' 2>/dev/null | head -n 1)
        if [ -n "$id" ]; then
            parent=$(xwininfo -children -id "$id" 2>/dev/null | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
            [ -n "$parent" ] && [ "$parent" != "$root" ] && break
        fi
        kill -0 "$manager" 2>/dev/null || ended
        tick "$deadline" || fail "$desktop framed no window within 60 s"
        if [ $(($(date +%s) - since)) -ge 5 ]; then
            end_probe "$probe" "$deadline"
            probe=""
        fi
    done
    end_probe "$probe" "$deadline"
}

# The window manager ended before it managed the screen: how, and the end of its log.
# Under heavy load a manager has been seen to end at once while its X server was well;
# that is the test machine's, not the game's, so it is started again, twice at most.
ended() {
    wait "$manager"
    local status=$? server=alive why
    xdpyinfo >/dev/null 2>&1 || server="gone too"
    why="$desktop ended with status $status (the X server: $server): $(tail -n 3 "$out/wm.log" | tr '\n' ' ')"
    if [ "$server" = alive ] && [[ $desktop != *xwayland ]] && [ $((manager_starts += 1)) -le 2 ]; then
        echo "desktop $desktop: $why; starting it again" >&2
        step "started again: $why"
        forget_pid "$manager"
        launch_manager
        return
    fi
    fail "$why"
}
manager_starts=0

# Ends the probe window's program $1 and waits until its window has gone.
end_probe() {
    kill "$1" 2>/dev/null
    wait "$1" 2>/dev/null
    forget_pid "$1"
    while xdotool search --onlyvisible --classname '^kickmoor-probe$' >/dev/null 2>&1; do
        tick "$2" || fail "the probe window stayed on the screen"
    done
}

start_desktop() {
    local manager
    case "$desktop" in
    xwayland)
        # weston nested in an Xvfb of its own, which gives it a seat: the keys typed
        # there reach the game through weston, as a player's do. weston has its own
        # socket in the private runtime folder; its Xwayland picks a free display
        # itself and says which in the log.
        start_xvfb "$out" 1280x1024
        keyboard_display=$DISPLAY
        weston --backend=x11-backend.so --use-pixman --width=1280 --height=1024 --xwayland \
            --socket=kickmoor-wayland --idle-time=0 --no-config >"$out/wm.log" 2>&1 &
        manager=$!
        pids+=("$manager")
        use_logged_display weston 'xserver listening on display'
        # The keyboard goes where the pointer is on a server without a window manager.
        DISPLAY=$keyboard_display xdotool mousemove 640 512
        start_session_bus
        wait_managing
        return
        ;;
    mutter-xwayland)
        # A Wayland session's mutter, headless, with the Xwayland it starts at once. Its
        # X window manager moves mapped windows, unlike weston's, so the game must place
        # its windows there as under any X11 manager, with no window made anew; mutter
        # has no seat here, so the keys are typed into Xwayland itself. Xwayland asks
        # for the cookie mutter writes in the runtime folder.
        start_session_bus
        mutter --wayland --headless --virtual-monitor 1280x1024 \
            --wayland-display=kickmoor-wayland >"$out/wm.log" 2>&1 &
        manager=$!
        pids+=("$manager")
        use_logged_display mutter 'Using public X11 display'
        local deadline
        deadline=$(($(date +%s) + 30))
        until XAUTHORITY=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name '.mutter-Xwaylandauth.*' | head -n 1) &&
            [ -n "$XAUTHORITY" ] && XAUTHORITY=$XAUTHORITY xdpyinfo >/dev/null 2>&1; do
            kill -0 "$manager" 2>/dev/null || fail "mutter ended: $(tail -n 5 "$out/wm.log")"
            tick "$deadline" || fail "mutter's Xwayland did not answer on $DISPLAY"
        done
        export XAUTHORITY
        keyboard_display=$DISPLAY
        wait_managing
        return
        ;;
    esac
    start_xvfb "$out" 1280x1024
    keyboard_display=$DISPLAY
    start_session_bus
    if [ "$desktop" = kwin ]; then start_shortcut_service; fi
    launch_manager
    wait_managing
}

# Starts the window manager of $desktop in the background, as $manager.
launch_manager() {
    case "$desktop" in
    openbox)
        HOME="$out/home" openbox --sm-disable >"$out/wm.log" 2>&1 &
        ;;
    i3)
        # No bar: i3's own default configuration starts one that needs i3status.
        printf '%s\n' 'font pango:monospace 8' 'focus_follows_mouse no' >"$out/i3.conf"
        i3 -c "$out/i3.conf" >"$out/wm.log" 2>&1 &
        ;;
    mutter)
        mutter --x11 --replace --sm-disable >"$out/wm.log" 2>&1 &
        ;;
    kwin)
        # Breeze is kwin's own decoration; the configuration names it all the same.
        printf '%s\n' '[org.kde.kdecoration2]' 'library=org.kde.breeze' 'theme=Breeze' \
            >"$XDG_CONFIG_HOME/kwinrc"
        kwin_x11 --replace >"$out/wm.log" 2>&1 &
        ;;
    xfwm4)
        xfwm4 --replace --compositor=off --sm-client-disable >"$out/wm.log" 2>&1 &
        ;;
    fluxbox)
        # Its own defaults laid out beforehand, which a first run writes while it starts:
        # under load one run in eleven ended there, with nothing in its log.
        mkdir -p "$HOME/.fluxbox"
        cp /etc/X11/fluxbox/init /etc/X11/fluxbox/keys /etc/X11/fluxbox/apps \
            /etc/X11/fluxbox/overlay "$HOME/.fluxbox/"
        fluxbox -no-slit -no-toolbar >"$out/wm.log" 2>&1 &
        ;;
    icewm)
        icewm >"$out/wm.log" 2>&1 &
        ;;
    *) fail "unknown desktop $desktop" ;;
    esac
    manager=$!
    pids+=("$manager")
}

# kwin leaves its shortcuts, Alt+F4 among them, to KDE's shortcut service. Debian 12's
# session bus starts that service when kwin first asks for it; Plasma 6's (Debian 13)
# cannot be started by the bus and comes with the session, from its autostart entry:
# here too, before kwin asks.
start_shortcut_service() {
    local entry=/etc/xdg/autostart/kglobalacceld.desktop command deadline
    [ -f "$entry" ] || return 0
    command=$(sed -n 's/^Exec=//p' "$entry" | head -n 1)
    [ -n "$command" ] || fail "$entry names no program"
    $command >"$out/shortcuts.log" 2>&1 &
    pids+=($!)
    local service=$!
    deadline=$(($(date +%s) + 30))
    until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.kde.kglobalaccel 2>/dev/null | grep -q 'boolean true'; do
        kill -0 "$service" 2>/dev/null || fail "the shortcut service ended: $(tail -n 3 "$out/shortcuts.log" | tr '\n' ' ')"
        tick "$deadline" || fail "the shortcut service took no name on the session bus within 30 s"
    done
}

# Types on the display whose keyboard reaches the game: xdotool's arguments.
keys() {
    DISPLAY=$keyboard_display xdotool "$@"
}

# --- Measuring windows ----------------------------------------------------------------

# Under Xwayland the game makes a window anew at each showing, and again when it moves
# it (weston's window manager takes a window's place only from where it was mapped), so
# an id kept from an earlier look may name a window that has gone. Each window found is
# noted in windows.txt with its title and client size, and a kept id that no longer
# names a window on the screen stands for the game's visible window of that title and
# size: the size tells the match window from its result box, both titled Kickmoor.
# Prints the id to look at now.
current() {
    local id=$1 title size found
    [ "$desktop" = xwayland ] || { echo "$id"; return 0; }
    if xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
        echo "$id"
        return 0
    fi
    IFS=$'\t' read -r _ size title < <(grep -m 1 "^$id"$'\t' "$out/windows.txt")
    if [ -n "${title:-}" ]; then
        for found in $(xdotool search --all --onlyvisible --pid "$game" --name "^${title}\$" 2>/dev/null); do
            if [ "$(xwininfo -id "$found" 2>/dev/null | sed -n 's/^ *Width: *//p;s/^ *Height: *//p' | paste -sd x)" = "$size" ]; then
                echo "$found"
                return 0
            fi
        done
    fi
    echo "$id"
}

# Notes window $1, titled $2, for current.
note_window() {
    local size
    size=$(xwininfo -id "$1" 2>/dev/null | sed -n 's/^ *Width: *//p;s/^ *Height: *//p' | paste -sd x)
    printf '%s\t%s\t%s\n' "$1" "$size" "$2" >>"$out/windows.txt"
}

# Sets CX CY CW CH to window $1's client area on the screen and FX FY FW FH to its
# frame's: from _NET_FRAME_EXTENTS where the window manager gives them, else from the
# window's ancestor just below the root, which a reparenting window manager makes.
measure() {
    local id info extents
    id=$(current "$1")
    info=$(xwininfo -id "$id" 2>/dev/null) || return 1
    CX=$(printf '%s\n' "$info" | sed -n 's/^ *Absolute upper-left X: *//p')
    CY=$(printf '%s\n' "$info" | sed -n 's/^ *Absolute upper-left Y: *//p')
    CW=$(printf '%s\n' "$info" | sed -n 's/^ *Width: *//p')
    CH=$(printf '%s\n' "$info" | sed -n 's/^ *Height: *//p')
    [ -n "$CX" ] && [ -n "$CW" ] || return 1
    extents=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/^_NET_FRAME_EXTENTS(CARDINAL) = //p')
    if [ -n "$extents" ]; then
        local l r t b
        IFS=', ' read -r l r t b < <(printf '%s\n' "$extents")
        FX=$((CX - l)) FY=$((CY - t)) FW=$((CW + l + r)) FH=$((CH + t + b))
        return 0
    fi
    local top
    top=$(frame_of "$id") || return 1
    info=$(xwininfo -id "$top" 2>/dev/null) || return 1
    FX=$(printf '%s\n' "$info" | sed -n 's/^ *Absolute upper-left X: *//p')
    FY=$(printf '%s\n' "$info" | sed -n 's/^ *Absolute upper-left Y: *//p')
    FW=$(printf '%s\n' "$info" | sed -n 's/^ *Width: *//p')
    FH=$(printf '%s\n' "$info" | sed -n 's/^ *Height: *//p')
    [ -n "$FX" ] && [ -n "$FW" ]
}

# Prints the frame of window $1: its ancestor just below the root.
frame_of() {
    local top root parent
    top=$(current "$1")
    root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
    while :; do
        parent=$(xwininfo -children -id "$top" 2>/dev/null | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
        [ -n "$parent" ] || return 1
        [ "$parent" = "$root" ] && break
        top=$parent
    done
    echo "$top"
}

# Runs the check "$@" every tenth of a second until it has held at five reads in a row
# with the window's geometry unchanged between them, or fails after 30 s: a loaded
# machine's window manager may frame a window, or its panel shrink the available area,
# seconds after the window showed. The check sets why to say what it saw when it does
# not hold.
settled() {
    local deadline held=0 last="" now
    deadline=$(($(date +%s) + 30))
    why=""
    while :; do
        if "$@"; then
            now="$CX,$CY,$CW,$CH,$FX,$FY,$FW,$FH"
            if [ "$now" = "$last" ]; then held=$((held + 1)); else held=1; fi
            last=$now
            [ "$held" -ge 5 ] && return 0
        else
            held=0
            last=""
        fi
        tick "$deadline" || return 1
    done
}

# The available area: _NET_WORKAREA's first desktop, or the whole screen without it.
work_area() {
    local area
    area=$(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/^_NET_WORKAREA(CARDINAL) = //p')
    if [ -n "$area" ]; then
        IFS=', ' read -r AX AY AW AH _ < <(printf '%s\n' "$area")
    else
        AX=0 AY=0
        AW=$(xwininfo -root | sed -n 's/^ *Width: *//p')
        AH=$(xwininfo -root | sed -n 's/^ *Height: *//p')
    fi
}

# Window $1's client area is $2 x $3 and its frame is centred in the available area,
# within 2 px for the halving of odd sizes.
centred() {
    local id=$1 w=$2 h=$3 ex ey
    measure "$id" || { why="window $id cannot be measured"; return 1; }
    work_area
    ex=$(((2 * AX + AW - 1) / 2 - FW / 2))
    ey=$(((2 * AY + AH - 1) / 2 - FH / 2))
    why="client ${CW}x${CH}, frame ${FW}x${FH} at $FX,$FY; expected ${w}x${h} with the frame at $ex,$ey in the area ${AW}x${AH}+$AX+$AY"
    [ "$CW" = "$w" ] && [ "$CH" = "$h" ] &&
        [ $((FX - ex)) -le 2 ] && [ $((ex - FX)) -le 2 ] &&
        [ $((FY - ey)) -le 2 ] && [ $((ey - FY)) -le 2 ]
}

# Window $1's client area is $2 x $3 and its frame is at ($4, $5).
placed() {
    local id=$1 w=$2 h=$3 x=$4 y=$5
    measure "$id" || { why="window $id cannot be measured"; return 1; }
    # Inside the available area, as the game brings back a window that was left partly
    # outside it (fluxbox, loaded, may leave a frame at -1,-20 after a maximise taken back).
    work_area
    [ "$x" -le $((AX + AW - FW)) ] || x=$((AX + AW - FW))
    [ "$x" -ge "$AX" ] || x=$AX
    [ "$y" -le $((AY + AH - FH)) ] || y=$((AY + AH - FH))
    [ "$y" -ge "$AY" ] || y=$AY
    why="client ${CW}x${CH}, frame at $FX,$FY; expected ${w}x${h} with the frame at $x,$y"
    [ "$CW" = "$w" ] && [ "$CH" = "$h" ] && [ "$FX" = "$x" ] && [ "$FY" = "$y" ]
}

# Window $1's client area is $2 x $3, wherever it is.
sized() {
    measure "$1" || { why="window $1 cannot be measured"; return 1; }
    why="client ${CW}x${CH}, expected $2x$3"
    [ "$CW" = "$2" ] && [ "$CH" = "$3" ]
}

# Waits up to 15 s until window $1 has the keyboard focus.
wait_focus() {
    local deadline now=""
    deadline=$(($(date +%s) + 15))
    while :; do
        now=$(xdotool getwindowfocus -f 2>/dev/null)
        [ "$now" = "$(current "$1")" ] && return 0
        kill -0 "$game" 2>/dev/null || fail "kickmoor ended"
        tick "$deadline" || fail "$2 did not get the focus: it is on window ${now:-none}"
    done
}

# Prints the visible window of the game titled exactly $1 other than $2, waiting up to
# 15 s. Windows are told apart by their ids, never by title alone: the match window
# and its result box are both titled Kickmoor.
wait_game_window() {
    local title=$1 other=${2:-} deadline id
    deadline=$(($(date +%s) + 15))
    while :; do
        for id in $(xdotool search --all --onlyvisible --pid "$game" --name "^${title}\$" 2>/dev/null); do
            if [ "$id" != "$other" ]; then
                note_window "$id" "$title"
                echo "$id"
                return 0
            fi
        done
        kill -0 "$game" 2>/dev/null || return 1
        tick "$deadline" || return 1
    done
}

# --- What every window must do --------------------------------------------------------

# The first showing of window $1 ($2 x $3, named $4): centred by its frame.
check_first() {
    settled centred "$1" "$2" "$3" || fail "$4 is not centred by its frame: $why"
}

# A later showing of window $1 ($2 x $3, named $4): back where it was left at ($5, $6),
# inside the available area.
check_again() {
    settled placed "$1" "$2" "$3" "$5" "$6" || fail "$4 did not come back where it was: $why"
}

# Window $1 ($2 x $3, named $4) keeps its size when the window manager is asked to
# resize it, to maximise it and to make it fullscreen; each state asked for is taken
# back before the next request. A request is given a second to be acted on before the
# size is read: a window manager that honours it does so in milliseconds.
check_fixed_size() {
    local id=$1 w=$2 h=$3 name=$4 request
    for request in resize maximise fullscreen; do
        case "$request" in
        resize) xdotool windowsize "$(current "$id")" 600 500 2>/dev/null ;;
        maximise) wmctrl -i -r "$(current "$id")" -b add,maximized_vert,maximized_horz ;;
        fullscreen) wmctrl -i -r "$(current "$id")" -b add,fullscreen ;;
        esac
        sleep 1
        settled sized "$id" "$w" "$h" || fail "$name did not keep its size after a $request request: $why"
        case "$request" in
        maximise) wmctrl -i -r "$(current "$id")" -b remove,maximized_vert,maximized_horz ;;
        fullscreen) wmctrl -i -r "$(current "$id")" -b remove,fullscreen ;;
        esac
    done
    settled sized "$id" "$w" "$h" || fail "$name did not keep its size: $why"
}

# Window $1's frame position once it has settled, in LEFT_X and LEFT_Y: where the
# player leaves it before the key that hides it.
remember_place() {
    settled sized "$1" "$2" "$3" || fail "$4 did not settle: $why"
    LEFT_X=$FX LEFT_Y=$FY
}

# --- The run --------------------------------------------------------------------------

command -v wmctrl >/dev/null || fail "wmctrl is not installed"
{ [ -x "$wm_close" ] && [ -x "$focused_key" ]; } || fail "wm_close and focused_key are the fourth and fifth arguments"
start_desktop
xdpyinfo >/dev/null 2>&1 || fail "no X server answers on $DISPLAY"

QT_QPA_PLATFORM=xcb "$exe" >"$out/kickmoor.log" 2>&1 &
game=$!
pids+=("$game")

step desktop ready
notice=$(wait_game_window "Pocket PC portable") || fail "the launch notice did not appear"
check_first "$notice" 495 217 "the launch notice"
wait_focus "$notice" "the launch notice"
# A panel that starts after the game shrinks the available area under the notice, which
# is centred again in what is left. openbox keeps the area it is given until a strut
# changes, so there it is shrunk as a window manager does when a panel appears.
if [ "$desktop" = openbox ]; then
    work_area
    xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "$AX,$AY,$AW,$((AH - 100))"
    check_first "$notice" 495 217 "the launch notice, once a late panel took the bottom 100 px,"
fi
check_fixed_size "$notice" 495 217 "the launch notice"
wait_focus "$notice" "the launch notice"
keys key Return

matches=3
[ "$desktop" = i3 ] && matches=5
menu_x="" setup_x="" match=""
for round in $(seq 1 "$matches"); do
    step "round $round"
    menu=$(wait_game_window "Kickmoor - Main") || fail "match $round: the main menu did not appear"
    if [ "$round" = 1 ]; then
        check_first "$menu" 232 258 "the main menu"
    else
        check_again "$menu" 232 258 "the main menu" "$menu_x" "$menu_y"
    fi
    wait_focus "$menu" "the main menu"
    [ "$round" = 1 ] && check_fixed_size "$menu" 232 258 "the main menu"
    remember_place "$menu" 232 258 "the main menu"
    menu_x=$LEFT_X menu_y=$LEFT_Y
    wait_focus "$menu" "the main menu"
    if [ "$round" = 1 ]; then
        # From "New tournament", which has the focus when the menu opens, past the name
        # box to "Single Match".
        keys key Tab sleep 0.2 key Tab sleep 0.2 key Return
    else
        # The focus comes back to "Single Match", where the player left it.
        keys key Return
    fi

    step setup
    setup=$(wait_game_window "Kickmoor - match") || fail "match $round: the setup window did not appear"
    if [ "$round" = 1 ]; then
        check_first "$setup" 191 171 "the setup window"
    else
        check_again "$setup" 191 171 "the setup window" "$setup_x" "$setup_y"
    fi
    wait_focus "$setup" "the setup window"
    [ "$round" = 1 ] && check_fixed_size "$setup" 191 171 "the setup window"
    remember_place "$setup" 191 171 "the setup window"
    setup_x=$LEFT_X setup_y=$LEFT_Y
    wait_focus "$setup" "the setup window"
    # "start" has the focus.
    keys key Return

    step match
    shown=$(wait_game_window "Kickmoor") || fail "match $round: the match window did not appear"
    if [ "$round" = 1 ]; then
        match=$shown
        check_first "$match" 240 252 "the match window"
    else
        # Under weston's Xwayland each showing is a window made anew; under mutter's, as
        # under every X11 manager, it is the same window.
        [ "$desktop" = xwayland ] || [ "$shown" = "$match" ] ||
            fail "match $round: another window ($shown) shows as the match window ($match)"
        check_again "$match" 240 252 "the match window" "$match_x" "$match_y"
    fi
    wait_focus "$match" "the match window"
    [ "$round" = 1 ] && check_fixed_size "$match" 240 252 "the match window"
    remember_place "$match" 240 252 "the match window"
    match_x=$LEFT_X match_y=$LEFT_Y
    wait_focus "$match" "the match window"
    import -window "$(current "$match")" -crop 86x20+4+1 +repage "$out/score-before.png" 2>/dev/null ||
        fail "no picture of the score line"
    # The first key shows the aim at the goal's centre, the second kicks there: the
    # score line changes once the turn is over.
    keys key Return sleep 0.3 key Return
    deadline=$(($(date +%s) + 15))
    while :; do
        import -window "$(current "$match")" -crop 86x20+4+1 +repage "$out/score-now.png" 2>/dev/null
        compare -metric AE "$out/score-before.png" "$out/score-now.png" null: 2>/dev/null || break
        tick "$deadline" || fail "match $round: Enter in the match window did not kick"
    done
    step kicked
    # Then on to the result box, which must be found with the focus in it, before any
    # key can reach it. The toolkit hands a key sent to any of its windows to the one
    # with the focus, so each key goes only while the match window has the focus, read
    # at the instant the key is sent.
    box=""
    deadline=$(($(date +%s) + 90))
    for key in $(yes 'Return s' | head -n 1000); do
        box=$(xdotool search --all --onlyvisible --pid "$game" --name '^Kickmoor$' 2>/dev/null |
            grep -vx "$(current "$match")" | head -n 1)
        if [ -n "$box" ]; then
            note_window "$box" Kickmoor
            break
        fi
        kill -0 "$game" 2>/dev/null || fail "match $round: kickmoor ended during the match"
        [ "$(date +%s)" -lt "$deadline" ] || fail "match $round: no result box within 90 s"
        # Enter kicks at the aim; S skips what is left of a turn whose ball fell short.
        "$focused_key" "$(current "$match")" "$key" 2>/dev/null
        sleep 0.3
    done
    [ -n "$box" ] || fail "match $round: no result box"

    step box
    wait_focus "$box" "the result box of match $round"
    settled measure "$box" || fail "the result box did not settle"
    bx=$FX by=$FY bw=$FW bh=$FH
    measure "$match" || fail "the match window went away under its result box"
    # The score line, in screen pixels: left 4, top 1, 86 x 20 in the client area.
    sx=$((CX + 4)) sy=$((CY + 1))
    if [ "$bx" -lt $((sx + 86)) ] && [ $((bx + bw)) -gt "$sx" ] &&
        [ "$by" -lt $((sy + 20)) ] && [ $((by + bh)) -gt "$sy" ]; then
        fail "match $round: the result box (${bw}x${bh} at $bx,$by) covers the score line (86x20 at $sx,$sy)"
    fi
    work_area
    { [ "$bx" -ge "$AX" ] && [ "$by" -ge "$AY" ] && [ $((bx + bw)) -le $((AX + AW)) ] &&
        [ $((by + bh)) -le $((AY + AH)) ]; } ||
        fail "match $round: the result box (${bw}x${bh} at $bx,$by) is outside the area ${AW}x${AH}+$AX+$AY"
    import -window "$(current "$box")" "$out/result-$round.png" 2>/dev/null
    # Rolled up into its title bar by the player, the match window must still go when
    # the game hides it, and show whole at the next match (xfwm4 once left the title bar
    # on screen). Where the manager rolls this window up at all (icewm does not).
    rolled=""
    if [ "$round" = 1 ] && xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_WM_STATE_SHADED; then
        wmctrl -i -r "$(current "$match")" -b add,shaded
        deadline=$(($(date +%s) + 5))
        while :; do
            if xprop -id "$(current "$match")" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_SHADED; then
                rolled=$(frame_of "$match") || fail "the rolled-up match window has no frame"
                break
            fi
            tick "$deadline" || break
        done
        wait_focus "$box" "the result box, with the match window rolled up,"
    fi
    keys key Return
    if [ -n "$rolled" ]; then
        deadline=$(($(date +%s) + 15))
        while xwininfo -id "$rolled" 2>/dev/null | grep -q 'Map State: IsViewable'; do
            tick "$deadline" || fail "the rolled-up match window stayed on screen once the game hid it"
        done
        step "rolled up and hidden"
    fi
    if [ "$round" = 2 ] && xprop -id "$(current "$match")" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_SHADED; then
        fail "the match window came back rolled up"
    fi
done

step close
# The window manager's close on the main menu ends the game with status 0. Where the
# desktop binds no key to it, the close is asked of the window manager directly.
menu=$(wait_game_window "Kickmoor - Main") || fail "the main menu did not come back after match $matches"
check_again "$menu" 232 258 "the main menu" "$menu_x" "$menu_y"
wait_focus "$menu" "the main menu"
case "$desktop" in
i3 | mutter-xwayland) wmctrl -i -c "$menu" ;;
xwayland)
    # weston's window manager takes no close request from another client (wmctrl -c),
    # and a click typed on the Xvfb that weston is nested in does not work its frame's
    # close button: the message that button sends, sent to the menu itself.
    "$wm_close" "$(current "$menu")" || fail "the close could not be sent to the main menu"
    ;;
*) keys key alt+F4 ;;
esac
deadline=$(($(date +%s) + 15))
while kill -0 "$game" 2>/dev/null; do
    tick "$deadline" || fail "kickmoor still runs 15 s after the window manager's close"
done
wait "$game"
status=$?
forget_pid "$game"
[ "$status" = 0 ] || fail "kickmoor ended with status $status after the window manager's close"
[ -s "$out/kickmoor.log" ] && fail "kickmoor printed: $(head -n 5 "$out/kickmoor.log")"
echo "desktop $desktop: $matches matches: frames centred, focus, places, fixed sizes, result box and close passed"
