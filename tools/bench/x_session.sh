# shellcheck shell=bash
# tools/bench.sh's X session: the private Xvfb, the plain environment the programs
# see, a program held by first_frame, and the clicks that walk the game's windows
# (wait_window and click_at are tests/e2e/x11_windows.sh's, sourced beside this).
# shellcheck disable=SC2154  # the options' variables are set in options.sh

# The work folder, removed on any exit with the server and any program still held.
make_work() {
  work=$(mktemp -d /tmp/kickmoor-bench.XXXXXX)
  xvfb_pid=
  hold_pid=
  trap cleanup EXIT
  trap 'exit 130' INT TERM
}

# shellcheck disable=SC2317  # run by the trap
stop_xvfb() {
  [ -n "$xvfb_pid" ] || return 0
  kill -TERM "$xvfb_pid" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
}
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  # A first_frame still holding a program ends that program's process group.
  if [ -n "$hold_pid" ]; then
    kill -TERM "$hold_pid" 2>/dev/null || true
    wait "$hold_pid" 2>/dev/null || true
  fi
  stop_xvfb
  rm -rf "$work"
}

# Xvfb picks a free display number itself and writes it to the descriptor it is given,
# so two runs at once, or a desktop already on :0, never collide.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    if [ -s "$work/display" ]; then
      DISPLAY=":$(head -n1 "$work/display")"
      export DISPLAY
      return 0
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "bench.sh: Xvfb did not start within 10 s:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
}

# Both programs see the same plain X session: no Wayland, no session manager, a private
# runtime directory.
prepare_environment() {
  unset WAYLAND_DISPLAY SESSION_MANAGER
  export QT_QPA_PLATFORM=xcb
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# Starts $1 under first_frame, which holds it for $2 ms at most and then ends its whole
# process group, and waits for its first painted window. Sets pid (the program's) and
# hold_pid, or returns 1 with the reason in $work/reason.
start_held() {
  local prog=$1 hold=$2
  pid=""
  : >"$work/hold.out"
  "$first_frame" --timeout "$timeout_ms" --hold "$hold" -- "$prog" \
    >"$work/hold.out" 2>"$work/hold.err" &
  hold_pid=$!
  for _ in $(seq $((timeout_ms / 50 + 60))); do
    pid=$(sed -n 's/^first_frame_ms=[0-9.]* pid=\([0-9]*\) .*/\1/p' "$work/hold.out")
    [ -n "$pid" ] && return 0
    kill -0 "$hold_pid" 2>/dev/null || break
    sleep 0.05
  done
  stop_held
  grep '^first_frame:' "$work/hold.err" | tail -n1 | sed 's/^first_frame: //' >"$work/reason" || true
  [ -s "$work/reason" ] || echo "no painted window" >"$work/reason"
  return 1
}

# first_frame ends the program's whole process group and reaps it.
stop_held() {
  [ -n "$hold_pid" ] || return 0
  kill -TERM "$hold_pid" 2>/dev/null || true
  wait "$hold_pid" 2>/dev/null || true
  hold_pid=
}

# launch button at (244, 184) of the notice, "Single Match" at (116, 148) of the menu.
# Sets window (the id of the window reached), or returns 1 with the reason.
open_notice_to() {
  local target=$1 notice menu
  if ! notice=$(wait_window "Pocket PC portable" "$pid"); then
    echo "the launch notice did not appear" >"$work/reason"; return 1
  fi
  sleep 0.3
  click_at "$notice" 244 184
  if ! menu=$(wait_window "Kickmoor - Main" "$pid"); then
    echo "the main menu did not appear" >"$work/reason"; return 1
  fi
  window=$menu
  [ "$target" = menu ] && return 0
  sleep 0.3
  click_at "$menu" 116 148
  if ! window=$(wait_window "Kickmoor - match" "$pid"); then
    echo "the setup window did not appear" >"$work/reason"; return 1
  fi
}
