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

# Prints the id of the visible window with exactly the title $1, waiting up to 15 s
# while the program runs.
wait_window() {
    local title=$1 id
    for _ in $(seq 1 150); do
        id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        kill -0 "$game" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# Sets X and Y to the screen position of window $1's client area. xwininfo, not xdotool:
# under a reparenting window manager, xdotool adds the frame's offset twice.
client_origin() {
    local info
    info=$(xwininfo -id "$1")
    # No here-string: bash may keep one in a file under /tmp, which a test watches.
    X=$(printf '%s\n' "$info" | sed -n 's/^ *Absolute upper-left X: *//p')
    Y=$(printf '%s\n' "$info" | sed -n 's/^ *Absolute upper-left Y: *//p')
}

# Clicks at the point ($2, $3) of window $1's client area.
click_at() {
    local id=$1 x=$2 y=$3 X Y
    client_origin "$id"
    # No --sync: it waits for a motion, and none comes when the pointer is already there.
    xdotool mousemove $((X + x)) $((Y + y)) sleep 0.05 click 1
}

# Closes window $1 by the window manager's close action (openbox binds it to Alt+F4)
# and waits up to 30 s for the program to end; fails if it still runs then. The keys go
# through XTEST, which the window manager sees, and only once the window has the focus:
# under load the activation may come late, and a key sent to a window without the
# focus reaches only the program, as a synthetic event that no window manager acts on.
# So each attempt activates the window again first, while it is there and the program
# runs.
close_by_window_manager() {
    local _attempt
    for _attempt in 1 2 3; do
        if xdotool windowactivate --sync "$1" 2>/dev/null; then
            xdotool key alt+F4 2>/dev/null
        fi
        for _ in $(seq 1 100); do
            kill -0 "$game" 2>/dev/null || return 0
            sleep 0.1
        done
    done
    ! kill -0 "$game" 2>/dev/null
}
