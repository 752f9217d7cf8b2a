# shellcheck shell=bash
# game is the sourcing script's.
# shellcheck disable=SC2154
# The windows of a program in a private X server: waiting for one by its title, its
# client area's place, a click on it, and its close by the window manager. Sourced by
# the end-to-end scripts (through x11_helpers.sh) and by tools/bench.sh; needs xdotool
# and xwininfo.

# Prints the id of the visible window with exactly the title $1, waiting up to 15 s
# while the program runs: the process $2, or else $game.
wait_window() {
    local title=$1 watched=${2:-$game} id
    for _ in $(seq 1 150); do
        id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        kill -0 "$watched" 2>/dev/null || return 1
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

# Opens a single match from the main menu with the pointer, as a player would (the
# menu's single-match button, then the setup's start), and prints the match window's id.
open_single_match() {
    local menu setup
    menu=$(wait_window "Kickmoor - Main") || return 1
    click_at "$menu" 116 148
    setup=$(wait_window "Kickmoor - match") || return 1
    click_at "$setup" 40 120
    wait_window "Kickmoor"
}
