# shellcheck shell=bash
# game is the sourcing script's.
# shellcheck disable=SC2154
# Helpers for the scripts that drive the real program in a private X server, sourced by
# them. The script defines fail MESSAGE, which ends it, and sets game to the program's
# process id before it waits for a window or closes one.

# Background processes to end when the script exits: `trap cleanup EXIT`.
pids=()
cleanup() {
    local i
    # The last started first, so that nothing sees the server it uses go away.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null
    done
    wait 2>/dev/null
}

# Leaves a process that has been waited for out of cleanup: its id may be another's now.
forget_pid() {
    local pid kept=()
    for pid in "${pids[@]}"; do
        [ "$pid" = "$1" ] || kept+=("$pid")
    done
    pids=("${kept[@]}")
}

# Starts Xvfb and points DISPLAY at it, and the program at X. The server picks a free
# display itself, so that runs side by side never collide; the display's number and the
# server's log go in the folder $1.
start_xvfb() {
    local out=$1
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$out/display" >"$out/xvfb.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 1 100); do
        [ -s "$out/display" ] && break
        sleep 0.1
    done
    [ -s "$out/display" ] || fail "Xvfb did not start"
    DISPLAY=":$(head -n 1 "$out/display")"
    export DISPLAY
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
}

# Starts openbox on $DISPLAY, with its home and log in the folder $1 so that it writes
# nothing in the tester's, and waits until it runs: until it has claimed the screen's
# _NET_SUPPORTING_WM_CHECK.
start_openbox() {
    local out=$1 manager
    mkdir -p "$out/openbox-home"
    HOME="$out/openbox-home" openbox --sm-disable >"$out/openbox.log" 2>&1 &
    manager=$!
    pids+=("$manager")
    for _ in $(seq 1 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        kill -0 "$manager" 2>/dev/null || fail "openbox ended: $(cat "$out/openbox.log")"
        sleep 0.1
    done
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || fail "openbox did not start"
}

# Waiting for windows, clicking on them and closing them: shared with tools/bench.sh.
# shellcheck source-path=SCRIPTDIR source=x11_windows.sh
source "$(dirname "${BASH_SOURCE[0]}")/x11_windows.sh"
