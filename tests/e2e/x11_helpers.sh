# shellcheck shell=bash
# game is the sourcing script's.
# shellcheck disable=SC2154
# Helpers for the scripts that drive the real program in a private X server, sourced by
# them. The script defines fail MESSAGE, which ends it, and sets game to the program's
# process id before it waits for a window or closes one.

# Background processes to end when the script exits: `trap cleanup EXIT`.
pids=()
# Numbers of X displays that a compositor of the test made in /tmp itself, whose socket
# and lock it may leave there when it is ended (mutter 48 does).
x_displays_made=()
cleanup() {
    local i number pid
    # The last started first, so that nothing sees the server it uses go away.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null
    done
    wait 2>/dev/null
    for number in "${x_displays_made[@]}"; do
        # What the ended compositor left, and nothing of a server that has taken the
        # number since: a socket that nothing listens on, a lock whose process is gone.
        awk -v path="/tmp/.X11-unix/X$number" '$8 == path { found = 1 } END { exit !found }' \
            /proc/net/unix || rm -f "/tmp/.X11-unix/X$number"
        pid=$(tr -dc '0-9' 2>/dev/null <"/tmp/.X$number-lock")
        [ -z "$pid" ] || kill -0 "$pid" 2>/dev/null || rm -f "/tmp/.X$number-lock"
    done
}

# Leaves a process that has been waited for out of cleanup: its id may be another's now.
forget_pid() {
    local pid kept=()
    for pid in "${pids[@]}"; do
        [ "$pid" = "$1" ] || kept+=("$pid")
    done
    pids=("${kept[@]}")
}

# Gives the run a home and a runtime folder of its own in the folder $1, so that nothing
# of a desktop's settings or caches lands in the tester's home, and drops the session's
# desktop names, which would make the toolkit behave as on the tester's desktop.
use_private_home() {
    export HOME="$1/home" XDG_CONFIG_HOME="$1/home/.config" XDG_CACHE_HOME="$1/home/.cache"
    export XDG_DATA_HOME="$1/home/.local/share" XDG_RUNTIME_DIR="$1/runtime"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    unset DESKTOP_SESSION XDG_CURRENT_DESKTOP
}

# Sleeps a tenth of a second unless DEADLINE (seconds since the epoch) has passed.
tick() {
    [ "$(date +%s)" -lt "$1" ] || return 1
    sleep 0.1
}

# Starts Xvfb and points DISPLAY at it, and the program at X. The server picks a free
# display itself, so that runs side by side never collide; the display's number and the
# server's log go in the folder $1. $2 is the screen's size, 1024x768 unless given.
# -noreset: a server resets when its last client leaves, and refuses whoever connects
# meanwhile. The probe below is such a last client: on two loaded cores the next client
# after it was refused about once in forty starts.
start_xvfb() {
    local out=$1 size=${2:-1024x768}
    # The redirection below empties the file only once the server's process runs: a
    # number left by an earlier run could be read before that and name a dead display.
    rm -f "$out/display"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$out/display" >"$out/xvfb.log" 2>&1 &
    pids+=($!)
    local server=$! deadline=$((SECONDS + 30))
    until [ -s "$out/display" ]; do
        kill -0 "$server" 2>/dev/null || fail "Xvfb ended: $(cat "$out/xvfb.log")"
        [ "$SECONDS" -lt "$deadline" ] || fail "Xvfb did not start within 30 s"
        sleep 0.1
    done
    DISPLAY=":$(head -n 1 "$out/display")"
    export DISPLAY
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
    # A client that gets in proves the display the file names is this server's.
    until xprop -root -len 0 >/dev/null 2>&1; do
        kill -0 "$server" 2>/dev/null || fail "Xvfb ended: $(cat "$out/xvfb.log")"
        [ "$SECONDS" -lt "$deadline" ] || fail "Xvfb on $DISPLAY took no client within 30 s"
        sleep 0.1
    done
}

# Starts openbox on $DISPLAY, with its home and log in the folder $1 so that it writes
# nothing in the tester's, and waits until it runs: until it has claimed the screen's
# _NET_SUPPORTING_WM_CHECK.
start_openbox() {
    local out=$1 manager
    mkdir -p "$out/openbox-home"
    local deadline=$((SECONDS + 30))
    HOME="$out/openbox-home" openbox --sm-disable >"$out/openbox.log" 2>&1 &
    manager=$!
    pids+=("$manager")
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        kill -0 "$manager" 2>/dev/null || fail "openbox ended: $(cat "$out/openbox.log")"
        [ "$SECONDS" -lt "$deadline" ] || fail "openbox did not start within 30 s"
        sleep 0.1
    done
}

# A session bus of the test's own, which knows the display: the desktops that use one
# start their helpers through it, and those need the display too. Its messages go to
# its log in $out, the sourcing script's folder. It gives its address once it listens,
# and its socket is in the test's own temporary folder, not in /tmp.
start_session_bus() {
    dbus-daemon --session --nofork --address="unix:tmpdir=${TMPDIR:-/tmp}" --print-address=3 \
        3>"$out/bus-address" >"$out/bus.log" 2>&1 &
    pids+=($!)
    local deadline
    deadline=$(($(date +%s) + 15))
    until [ -s "$out/bus-address" ]; do
        tick "$deadline" || fail "the session bus did not start"
    done
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$out/bus-address")
    export DBUS_SESSION_BUS_ADDRESS
}

# Starts the accessibility bus's launcher on the session bus, its log in the folder $1,
# and waits until it owns its name there. Asked before that, the session bus would
# start a second launcher of its own, and a toolkit or a listener that asks meanwhile
# may wait for an answer that never comes. NameHasOwner starts nothing itself.
start_atspi_bus() {
    local out=$1 launcher deadline
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$out/atspi-bus.log" 2>&1 &
    launcher=$!
    pids+=("$launcher")
    deadline=$(($(date +%s) + 30))
    until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'; do
        kill -0 "$launcher" 2>/dev/null || fail "the accessibility bus ended: $(tail -n 3 "$out/atspi-bus.log")"
        tick "$deadline" || fail "the accessibility bus did not start within 30 s"
    done
}

# Waiting for windows, clicking on them and closing them: shared with tools/bench.sh.
# shellcheck source-path=SCRIPTDIR source=x11_windows.sh
source "$(dirname "${BASH_SOURCE[0]}")/x11_windows.sh"
