#!/usr/bin/env bash
# End-to-end test of the real program in a real X server: the launch notice, the main
# menu, the setup window, a single match played with the real pointer until its result
# message, and the main menu again. Screenshots of every window go to the output folder.
# With "openbox" as the window manager, the same run happens under Debian's openbox,
# which also checks what a desktop sees: the exact captions, sizes that stay fixed when
# a resize is asked for, the launch notice kept off taskbars and pagers, and the window
# manager's close action ending the program as the close box does.
# Usage: e2e.sh KICKMOOR_EXECUTABLE OUTPUT_FOLDER [none|openbox]
set -uo pipefail
exe=$1
out=${2:-e2e-out}
wm=${3:-none}
mkdir -p "$out"
rm -f "$out"/*.png "$out/display"
# shellcheck source-path=SCRIPTDIR source=x11_helpers.sh
source "$(dirname "$0")/x11_helpers.sh"

fail() {
    echo "e2e: FAIL: $*" >&2
    exit 1
}

trap cleanup EXIT
start_xvfb "$out"
xdpyinfo >/dev/null 2>&1 || fail "Xvfb does not answer on $DISPLAY"

case "$wm" in
none) ;;
openbox)
    command -v openbox >/dev/null || fail "openbox is not installed"
    start_openbox "$out"
    ;;
*) fail "unknown window manager $wm" ;;
esac

"$exe" >"$out/kickmoor.log" 2>&1 &
game=$!
pids+=("$game")

# The caption the desktop shows is exactly the game's, with nothing appended.
check_caption() {
    local id=$1 title=$2 shown
    shown=$(xprop -id "$id" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
    [ "$shown" = "$title" ] || fail "caption \"$shown\", expected \"$title\""
}

shot() {
    import -window "$1" "$out/$2.png" 2>/dev/null || fail "screenshot $2"
}

# Under a window manager: a resize asked for through the manager leaves the window as
# it was, and only the launch notice asks to be left off taskbars and pagers.
check_desktop() {
    local id=$1 title=$2 before after state
    [ "$wm" = none ] && return 0
    before=$(xdotool getwindowgeometry "$id" | grep Geometry)
    xdotool windowsize "$id" 640 480
    sleep 0.5
    after=$(xdotool getwindowgeometry "$id" | grep Geometry)
    [ "$before" = "$after" ] || fail "\"$title\" was resized: $before became $after"
    state=$(xprop -id "$id" _NET_WM_STATE 2>/dev/null)
    if [ "$title" = "Pocket PC portable" ]; then
        case "$state" in *_NET_WM_STATE_SKIP_TASKBAR*) ;; *) fail "the launch notice is listed in the taskbar: $state" ;; esac
        case "$state" in *_NET_WM_STATE_SKIP_PAGER*) ;; *) fail "the launch notice is listed in the pager: $state" ;; esac
    else
        case "$state" in *SKIP_TASKBAR*) fail "\"$title\" is left off the taskbar: $state" ;; esac
    fi
}

notice=$(wait_window "Pocket PC portable") || fail "the launch notice did not appear"
check_caption "$notice" "Pocket PC portable"
check_desktop "$notice" "Pocket PC portable"
sleep 0.3
shot "$notice" 1-notice
[ -z "$(xdotool search --onlyvisible --name '^Kickmoor - Main$' 2>/dev/null)" ] ||
    fail "the main menu is open before the launch button was pressed"
click_at "$notice" 244 184

menu=$(wait_window "Kickmoor - Main") || fail "the main menu did not appear"
check_caption "$menu" "Kickmoor - Main"
check_desktop "$menu" "Kickmoor - Main"
sleep 0.3
shot "$menu" 2-menu
click_at "$menu" 116 148

setup=$(wait_window "Kickmoor - match") || fail "the setup window did not appear"
check_caption "$setup" "Kickmoor - match"
check_desktop "$setup" "Kickmoor - match"
sleep 0.3
shot "$setup" 3-setup
click_at "$setup" 40 120

match=$(wait_window "Kickmoor") || fail "the match window did not appear"
check_caption "$match" "Kickmoor"
check_desktop "$match" "Kickmoor"
sleep 0.3
shot "$match" 4-match
import -window "$match" -crop 86x20+4+1 +repage "$out/score-before.png" 2>/dev/null

# The player shoots first: press on the pitch until the score line changes.
changed=0
for _ in $(seq 1 20); do
    click_at "$match" 110 23
    sleep 1.8
    import -window "$match" -crop 86x20+4+1 +repage "$out/score-now.png" 2>/dev/null
    if ! compare -metric AE "$out/score-before.png" "$out/score-now.png" null: 2>/dev/null; then
        changed=1
        break
    fi
done
[ "$changed" = 1 ] || fail "the score line never changed"
shot "$match" 5-match-after-kick

# Play on, pressing whenever the turn is the player's, until the result message shows:
# a second visible window titled Kickmoor.
box=""
for _ in $(seq 1 120); do
    ids=$(xdotool search --onlyvisible --name '^Kickmoor$' 2>/dev/null)
    for id in $ids; do
        if [ "$id" != "$match" ]; then
            box=$id
        fi
    done
    [ -n "$box" ] && break
    kill -0 "$game" 2>/dev/null || fail "kickmoor ended during the match"
    click_at "$match" 110 23
    sleep 0.5
done
[ -n "$box" ] || fail "the match did not end with a message"
sleep 0.3
shot "$box" 6-result-message

eval "$(xdotool getwindowgeometry --shell "$box" | grep -E '^(WIDTH|HEIGHT)=')"
client_origin "$box"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) sleep 0.05
xdotool key Return
back=""
for _ in $(seq 1 30); do
    back=$(xdotool search --onlyvisible --name '^Kickmoor - Main$' 2>/dev/null | head -n 1)
    [ -n "$back" ] && break
    sleep 0.1
done
if [ -z "$back" ]; then
    # Some servers give the box no keyboard focus without a window manager: press OK.
    xdotool mousemove $((X + WIDTH - 50)) $((Y + HEIGHT - 22)) sleep 0.05 click 1
    back=$(wait_window "Kickmoor - Main") || fail "the main menu did not come back"
fi
sleep 0.3
shot "$back" 7-menu-again
if [ "$wm" = none ]; then
    echo "e2e: the launch, a whole single match and the return to the main menu passed"
    exit 0
fi

# The window manager's close action (openbox binds it to Alt+F4) on the main menu ends
# the program as its close box does: status 0, and no window of it left on the screen.
check_desktop "$back" "Kickmoor - Main"
close_by_window_manager "$back" || fail "kickmoor still runs after the window manager closed its main menu"
wait "$game"
status=$?
forget_pid "$game"
[ "$status" = 0 ] || fail "kickmoor ended with status $status after the window manager's close"
left=$(xdotool search --onlyvisible --name '^(Kickmoor.*|Pocket PC portable)$' 2>/dev/null)
[ -z "$left" ] || fail "windows left after the close: $left"
echo "e2e: under $wm: captions, fixed sizes, the notice off the panels, the match and the close passed"
