#!/usr/bin/env bash
# Measures the game against a bare Qt window, each under the same private Xvfb:
#   start-up   milliseconds from fork/exec to the first painted frame (the game's launch
#              notice), median of N runs of each, taken in turns, and the ratio of the
#              two medians; a third program, the notice's two widgets in plain Qt, is
#              timed in the same turns for reference;
#   idle CPU   CPU time used in 10 s of doing nothing, from 1 s after a window shows: on
#              the launch notice, and, reached by clicks, on the main menu and on the
#              single-match setup window;
#   memory     peak resident set (VmHWM): the bare window's once it is up, and the game's
#              over one whole single match played with the pointer (xdotool), read when
#              the main menu is back, just before the game is closed.
# With --all also: the result banner's time in the real clock under the same Xvfb
# (bench/banner_timer), press to paint (below), and then, on the offscreen platform, the
# engine's turns per second in the virtual clock (bench/engine_bench) and the resident
# memory over one "Game: To Win!" match of 100,000 turns (bench/long_match_memory).
# tools/bench.sh latency measures press to paint alone:
#   press to paint  from a real pointer press on the match window's pitch, sent through
#              XTEST, to the first painted frame that shows the ball in its new place
#              (X Damage, checked by reading the window back), median and 99th
#              percentile over N kicks, and the same for a bare Qt widget that moves a
#              small ring on a press, in the same run (bench/press_latency); then the
#              same again for kicks by the Space key at the aim cross, the bare widget
#              taking key presses too.
# Prints a Markdown table. Every wait is bounded, and Xvfb is stopped on any exit.
#
# Needs the release build (cmake --preset release && cmake --build --preset release),
# which builds bench/ beside the game.
set -euo pipefail

usage() {
  cat <<'EOF'
usage: tools/bench.sh [latency] [--all] [--build DIR] [--program PATH] [--baseline PATH]
                      [--reference PATH] [--runs N]
                      [--timeout MS] [--idle-seconds S] [--banner-turns N]
                      [--long-turns N] [--kicks N] [--require-goals]
  latency           only press to paint, the game's kicks by pointer and by key
                    against fair_press and bare_press
  --all             also the banner time, press to paint, the engine's turns per
                    second and the memory of a long match (about 30 minutes more)
  --build DIR       build directory with kickmoor and bench/ (build/release)
  --program PATH    the program measured (DIR/kickmoor)
  --baseline PATH   the program it is compared with (DIR/bench/bare_window)
  --reference PATH  a start-up reference timed alongside (DIR/bench/bare_notice)
  --runs N          start-up runs of each program, after one warm-up run each (21)
  --timeout MS      longest wait for a first painted window (5000)
  --idle-seconds S  length of each idle CPU measurement (10)
  --banner-turns N  turns whose banner is timed, with --all (30)
  --long-turns N    length of the long match, with --all (100000)
  --kicks N         kicks timed for press to paint, by pointer and again by key,
                    and as many bare presses each time (200; about four seconds a
                    kick, as the computer plays a turn between kicks)
  --require-goals   exit with 3 when a goal is missed
Exit codes: 0 everything measured, 1 a measurement could not be made, 3 a goal missed
(with --require-goals), 64 usage.
EOF
}

cd "$(dirname "$0")/.."
build=build/release
program=
baseline=
reference=
runs=21
timeout_ms=5000
idle_seconds=10
banner_turns=30
long_turns=100000
kicks=200
all=0
latency_only=0
require_goals=0
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=${2:?}; shift 2 ;;
    --program) program=${2:?}; shift 2 ;;
    --baseline) baseline=${2:?}; shift 2 ;;
    --reference) reference=${2:?}; shift 2 ;;
    --runs) runs=${2:?}; shift 2 ;;
    --timeout) timeout_ms=${2:?}; shift 2 ;;
    --idle-seconds) idle_seconds=${2:?}; shift 2 ;;
    --banner-turns) banner_turns=${2:?}; shift 2 ;;
    --long-turns) long_turns=${2:?}; shift 2 ;;
    --kicks) kicks=${2:?}; shift 2 ;;
    latency) latency_only=1; shift ;;
    --all) all=1; shift ;;
    --require-goals) require_goals=1; shift ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; exit 64 ;;
  esac
done
for number in "$runs" "$timeout_ms" "$idle_seconds" "$banner_turns" "$long_turns" "$kicks"; do
  [[ "$number" =~ ^[1-9][0-9]*$ ]] || { usage >&2; exit 64; }
done
program=${program:-$build/kickmoor}
baseline=${baseline:-$build/bench/bare_window}
reference=${reference:-$build/bench/bare_notice}
first_frame=$build/bench/first_frame
press_latency=$build/bench/press_latency
bare_press=$build/bench/bare_press
fair_press=$build/bench/fair_press
if [ "$latency_only" = 1 ]; then
  needed=("$program" "$press_latency" "$bare_press" "$fair_press")
else
  needed=("$program" "$baseline" "$reference" "$first_frame")
fi
if [ "$all" = 1 ]; then
  needed+=("$build/bench/banner_timer" "$build/bench/engine_bench" "$build/bench/long_match_memory"
           "$press_latency" "$bare_press" "$fair_press")
fi
for file in "${needed[@]}"; do
  [ -x "$file" ] || { echo "bench.sh: $file is missing; build the release preset first" >&2; exit 1; }
done
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "bench.sh: $tool is missing (scripts/deps.sh test)" >&2; exit 1; }
done
program=$(realpath "$program")
baseline=$(realpath "$baseline")
reference=$(realpath "$reference")
first_frame=$(realpath "$first_frame")
press_latency=$(realpath "$press_latency")
bare_press=$(realpath "$bare_press")
fair_press=$(realpath "$fair_press")
program_name=$(basename "$program")
baseline_name=$(basename "$baseline")
reference_name=$(basename "$reference")

work=$(mktemp -d /tmp/kickmoor-bench.XXXXXX)
xvfb_pid=
hold_pid=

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
trap cleanup EXIT
trap 'exit 130' INT TERM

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

# Prints the start-up time in ms of one run of $1; on failure prints nothing, leaves the
# reason in $work/reason and returns 1.
first_frame_ms() {
  local out
  if out=$(timeout --kill-after=2 $((timeout_ms / 1000 + 10)) \
             "$first_frame" --timeout "$timeout_ms" -- "$1" 2>"$work/first_frame.err"); then
    sed -n 's/^first_frame_ms=\([0-9.]*\) .*/\1/p' <<<"$out"
    return 0
  fi
  grep '^first_frame:' "$work/first_frame.err" | tail -n1 | sed 's/^first_frame: //' >"$work/reason" || true
  [ -s "$work/reason" ] || echo "first_frame failed" >"$work/reason"
  return 1
}

median() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) exit 1
    if (NR % 2) printf "%.1f", v[(NR + 1) / 2]; else printf "%.1f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# utime + stime of the whole process, in clock ticks.
cpu_ticks() {
  local stat fields
  stat=$(cat "/proc/$1/stat")
  # The command name may hold blanks; the fields after it are fixed.
  read -ra fields <<<"${stat##*) }"
  echo $((fields[11] + fields[12]))
}

# Run time in ns of the threads alive now, as the scheduler counts it: finer than the
# ticks above, but it misses threads that ended in between.
sched_ns() {
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d", s }'
}

vm_hwm_kib() {
  awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"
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

# Lets the program $1 settle for 1 s, then measures its CPU over $idle_seconds. Sets
# idle_ms and idle_sched_ms, or returns 1 with the reason in $work/reason.
idle_cpu() {
  local p=$1 ticks1 ticks2 sched1 sched2 tck
  tck=$(getconf CLK_TCK)
  sleep 1
  ticks1=$(cpu_ticks "$p")
  sched1=$(sched_ns "$p")
  sleep "$idle_seconds"
  if ! kill -0 "$p" 2>/dev/null; then
    echo "the program ended during the idle measurement" >"$work/reason"
    return 1
  fi
  ticks2=$(cpu_ticks "$p")
  sched2=$(sched_ns "$p")
  idle_ms=$(((ticks2 - ticks1) * 1000 / tck))
  idle_sched_ms=$(awk -v a="$sched1" -v b="$sched2" 'BEGIN { printf "%.2f", (b - a) / 1e6 }')
}

# Starts $1, waits for its first painted window and measures idle CPU over
# $idle_seconds and then its peak resident memory. Sets idle_ms, idle_sched_ms and
# hwm_kib, or returns 1 with the reason in $work/reason.
measure_idle() {
  start_held "$1" $(((idle_seconds + 5) * 1000)) || return 1
  if ! idle_cpu "$pid"; then
    stop_held
    return 1
  fi
  hwm_kib=$(vm_hwm_kib "$pid")
  stop_held
}

# The id of the visible window titled exactly $1, waiting up to 15 s; the program
# $pid must stay alive meanwhile.
wait_window() {
  local title=$1 id
  for _ in $(seq 150); do
    id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Clicks at the point ($2, $3) of window $1's client area. There is no window manager
# on this server, so a window's position is its client area's. No --sync: it waits for
# a motion, and none comes when the pointer is already there.
click_at() {
  local X Y
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y)=')"
  xdotool mousemove $((X + $2)) $((Y + $3)) sleep 0.05 click 1
}

# From the launch notice to the main menu and on to the setup window, as a player: the
# launch button at (244, 184) of the notice, "Single Match" at (116, 148) of the menu.
# Sets window (the id of the window reached), or returns 1 with the reason.
open_notice_to() {
  local target=$1 notice menu
  if ! notice=$(wait_window "Pocket PC portable"); then
    echo "the launch notice did not appear" >"$work/reason"; return 1
  fi
  sleep 0.3
  click_at "$notice" 244 184
  if ! menu=$(wait_window "Kickmoor - Main"); then
    echo "the main menu did not appear" >"$work/reason"; return 1
  fi
  window=$menu
  [ "$target" = menu ] && return 0
  sleep 0.3
  click_at "$menu" 116 148
  if ! window=$(wait_window "Kickmoor - match"); then
    echo "the setup window did not appear" >"$work/reason"; return 1
  fi
}

# Idle CPU of the game on the main menu and then on the setup window, in one run of
# it. Sets menu_idle_ms, menu_idle_sched_ms, setup_idle_ms and setup_idle_sched_ms, or
# returns 1 with the reason.
measure_window_idle() {
  start_held "$program" $(((2 * idle_seconds + 40) * 1000)) || return 1
  if ! open_notice_to menu || ! idle_cpu "$pid"; then stop_held; return 1; fi
  menu_idle_ms=$idle_ms
  menu_idle_sched_ms=$idle_sched_ms
  sleep 0.3
  click_at "$window" 116 148
  if ! window=$(wait_window "Kickmoor - match"); then
    echo "the setup window did not appear" >"$work/reason"; stop_held; return 1
  fi
  if ! idle_cpu "$pid"; then stop_held; return 1; fi
  setup_idle_ms=$idle_ms
  setup_idle_sched_ms=$idle_sched_ms
  stop_held
}

# Peak resident memory of the game over one whole single match: the launch, "Single
# Match", "start" at (40, 120) of the setup window, then presses on the pitch at
# (110, 23) every half second (the player's kicks; the game ignores presses during the
# banner and the computer's turns) until the result message shows, OK, and the main
# menu again. VmHWM is read then, just before the game is closed. Sets match_hwm_kib
# and match_seconds (how long the match took), or returns 1 with the reason.
measure_match_peak_memory() {
  local setup match box="" ids id started back
  start_held "$program" 150000 || return 1
  if ! open_notice_to setup; then stop_held; return 1; fi
  setup=$window
  sleep 0.3
  click_at "$setup" 40 120
  if ! match=$(wait_window "Kickmoor"); then
    echo "the match window did not appear" >"$work/reason"; stop_held; return 1
  fi
  started=$(date +%s)
  sleep 0.3
  for _ in $(seq 240); do
    # The result message is a second visible window titled Kickmoor.
    ids=$(xdotool search --onlyvisible --name '^Kickmoor$' 2>/dev/null || true)
    for id in $ids; do
      [ "$id" != "$match" ] && box=$id
    done
    [ -n "$box" ] && break
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "the game ended during the match" >"$work/reason"; stop_held; return 1
    fi
    click_at "$match" 110 23
    sleep 0.5
  done
  if [ -z "$box" ]; then
    echo "the match did not end with a message within 2 minutes" >"$work/reason"; stop_held; return 1
  fi
  match_seconds=$(($(date +%s) - started))
  sleep 0.3
  eval "$(xdotool getwindowgeometry --shell "$box" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) sleep 0.05 key Return
  back=""
  for _ in $(seq 30); do
    back=$(xdotool search --onlyvisible --name '^Kickmoor - Main$' 2>/dev/null | head -n 1 || true)
    [ -n "$back" ] && break
    sleep 0.1
  done
  if [ -z "$back" ]; then
    # Without a window manager some servers give the box no keyboard focus: press OK.
    xdotool mousemove $((X + WIDTH - 50)) $((Y + HEIGHT - 22)) sleep 0.05 click 1
    if ! back=$(wait_window "Kickmoor - Main"); then
      echo "the main menu did not come back after the result message" >"$work/reason"
      stop_held; return 1
    fi
  fi
  sleep 0.5
  match_hwm_kib=$(vm_hwm_kib "$pid")
  stop_held
}

# Rows of the result table: measurement, figure, goal, result.
rows=()
failed=0
missed=0
row() { rows+=("| $1 | $2 | $3 | $4 |"); }
# $1 is 1 when the goal is met.
verdict() {
  if [ "$1" = 1 ]; then verdict_text=met; else verdict_text="**missed**"; missed=1; fi
}

# Prints the value of key $1 in the key=value lines of file $2.
value_of() { sed -n "s/^$1=//p" "$2" | head -n 1; }

# Press to paint: the game's kicks and the bare widget's presses, in turns, in one
# run of bench/press_latency on this Xvfb; the raw samples stay in its output.
print_table() {
  echo "| Measurement | Figure | Goal | Result |"
  echo "|---|---|---|---|"
  printf '%s\n' "${rows[@]}"
}
# $1 is the input of press_latency: pointer, or key:space for kicks by key at the aim
# cross, which is taken to the pointer's point by untimed arrow keys first. The game is
# held against the fair anchor, which draws the kick's own frame in plain Qt; the bare
# widget, which moves a ring and nothing else, is the floor.
measure_press_latency() {
  local input=$1 how label_game label_bare label_fair
  local out=$work/latency-${1/:/-}.out err=$work/latency-${1/:/-}.err
  local bare_name fair_name
  bare_name=$(basename "$bare_press")
  fair_name=$(basename "$fair_press")
  if [ "$input" = pointer ]; then
    how="a pointer press on the match window's pitch (XTEST)"
    label_bare="Same, $bare_name: a bare Qt widget of the same size that moves a small ring on a press, in the same run"
    label_fair="Same, $fair_name: a plain Qt widget that draws the kick's frame (ball, shot line, score label, bold 19 px banner label) on a press, in the same run"
  else
    how="a ${input#key:} key press (XTEST) kicking at the aim cross, brought to the same point by untimed arrow keys,"
    label_bare="Same, $bare_name: the bare Qt widget moving its ring on a ${input#key:} key press, in the same run"
    label_fair="Same, $fair_name: the kick's frame in plain Qt on a ${input#key:} key press, in the same run"
  fi
  label_game="Press to paint: $how to the first painted frame showing the ball in its new place, $program_name"
  echo "bench.sh: press to paint by $input, $kicks kicks and $kicks presses on each anchor (about $((kicks * 4 / 60 + 1)) minutes)" >&2
  if timeout --kill-after=5 $((kicks * 30 + 120)) "$press_latency" --presses "$kicks" --input "$input" \
       --game "$program" --bare "$bare_press" --fair "$fair_press" \
       --samples "$work/latency-${1/:/-}.samples" >"$out" 2>"$err"; then
    local g_med g_p99 b_med f_med fair_ratio bare_ratio kept_note who
    g_med=$(value_of game_median_ms "$out")
    g_p99=$(value_of game_p99_ms "$out")
    b_med=$(value_of bare_median_ms "$out")
    f_med=$(value_of fair_median_ms "$out")
    fair_ratio=$(awk -v g="$g_med" -v f="$f_med" 'BEGIN { printf "%.2f", g / f }')
    bare_ratio=$(awk -v g="$g_med" -v b="$b_med" 'BEGIN { printf "%.2f", g / b }')
    kept_note="$(value_of game_timed "$out") kicks timed, $(value_of game_not_taken "$out") not taken"
    echo "bench.sh: press to paint by $input: $(tr '\n' ' ' <"$out")" >&2
    verdict "$(awk -v p="$g_p99" 'BEGIN { print (p < 16.7) ? 1 : 0 }')"
    row "$label_game ($kept_note; median, 99th percentile)" \
      "$(printf '%.2f ms, p99 %.2f ms' "$g_med" "$g_p99")" "p99 < 16.7 ms (one frame at 60 Hz)" "$verdict_text"
    for who in fair bare; do
      local label=$label_bare
      [ "$who" = fair ] && label=$label_fair
      row "$label ($(value_of "${who}_timed" "$out") presses)" \
        "$(printf '%.2f ms, p99 %.2f ms' "$(value_of "${who}_median_ms" "$out")" "$(value_of "${who}_p99_ms" "$out")")" \
        "reference" ""
    done
    verdict "$(awk -v r="$fair_ratio" 'BEGIN { print (r <= 1.05) ? 1 : 0 }')"
    row "Press-to-paint ratio of the medians, $program_name / $fair_name, $input" "$fair_ratio" "≤ 1.05" "$verdict_text"
    row "Press-to-paint ratio of the medians, $program_name / $bare_name, $input" "$bare_ratio" "reference" ""
  else
    failed=1
    row "$label_game" "not measured: $(tail -n1 "$err")" "p99 < 16.7 ms" "n/a"
    row "Press-to-paint ratio of the medians, $program_name / $fair_name, $input" "not measured" "≤ 1.05" "n/a"
  fi
}

# Both kinds of kick, each beside the bare widget taking the same kind of input.
measure_press_latencies() {
  measure_press_latency pointer
  measure_press_latency key:space
}

start_xvfb
prepare_environment
if [ "$latency_only" = 1 ]; then
  echo "bench.sh: Xvfb on $DISPLAY; press to paint only" >&2
  measure_press_latencies
  stop_xvfb
  print_table
  if [ "$failed" = 1 ]; then exit 1; fi
  if [ "$require_goals" = 1 ] && [ "$missed" = 1 ]; then exit 3; fi
  exit 0
fi
echo "bench.sh: Xvfb on $DISPLAY; $program_name against $baseline_name, $runs runs each" >&2

# (a) Start-up. One warm-up run each fills the page cache; then the three take turns,
# each leading in its turn, so that none always runs straight after another's teardown
# and a change of machine load touches all alike.
declare -A times failure
for who in program baseline reference; do
  times[$who]=
  failure[$who]=
done
path_of() {
  case "$1" in
    program) echo "$program" ;;
    baseline) echo "$baseline" ;;
    reference) echo "$reference" ;;
  esac
}
for who in program baseline reference; do
  first_frame_ms "$(path_of "$who")" >/dev/null || failure[$who]="warm-up: $(cat "$work/reason")"
done
# A program that failed once is not tried again: each try would cost a full timeout.
time_one() {
  [ -z "${failure[$1]}" ] || return 0
  if ms=$(first_frame_ms "$(path_of "$1")"); then times[$1]="${times[$1]} $ms"
  else failure[$1]="run $2: $(cat "$work/reason")"; fi
}
for run in $(seq "$runs"); do
  case $((run % 3)) in
    1) order=(program baseline reference) ;;
    2) order=(baseline reference program) ;;
    0) order=(reference program baseline) ;;
  esac
  for who in "${order[@]}"; do time_one "$who" "$run"; done
done
program_failure=${failure[program]}
baseline_failure=${failure[baseline]}
reference_failure=${failure[reference]}
read -ra program_times <<<"${times[program]}"
read -ra baseline_times <<<"${times[baseline]}"
read -ra reference_times <<<"${times[reference]}"
echo "bench.sh: start-up ms, $program_name: ${program_times[*]:-none}" >&2
echo "bench.sh: start-up ms, $baseline_name: ${baseline_times[*]:-none}" >&2
echo "bench.sh: start-up ms, $reference_name: ${reference_times[*]:-none}" >&2

if [ -z "$program_failure" ]; then
  program_median=$(printf '%s\n' "${program_times[@]}" | median)
  row "Start-up to the first painted frame (launch notice), $program_name (median of $runs)" "$program_median ms" "" ""
else
  failed=1
  row "Start-up to the first painted frame (launch notice), $program_name" "no window: $program_failure" "" "n/a"
fi
if [ -z "$baseline_failure" ]; then
  baseline_median=$(printf '%s\n' "${baseline_times[@]}" | median)
  row "Start-up to first painted window, $baseline_name (median of $runs)" "$baseline_median ms" "baseline" ""
else
  failed=1
  row "Start-up to first painted window, $baseline_name" "no window: $baseline_failure" "baseline" "n/a"
fi
if [ -z "$program_failure" ] && [ -z "$baseline_failure" ]; then
  ratio=$(awk -v p="$program_median" -v b="$baseline_median" 'BEGIN { printf "%.2f", p / b }')
  verdict "$(awk -v r="$ratio" 'BEGIN { print (r <= 1.2) ? 1 : 0 }')"
  row "Start-up ratio, $program_name / $baseline_name" "$ratio" "≤ 1.2" "$verdict_text"
else
  row "Start-up ratio, $program_name / $baseline_name" "not measured" "≤ 1.2" "n/a"
fi

if [ -z "$reference_failure" ]; then
  reference_median=$(printf '%s\n' "${reference_times[@]}" | median)
  row "Start-up to first painted window, $reference_name: the notice's two widgets in plain Qt (median of $runs)" \
    "$reference_median ms" "reference" ""
  if [ -z "$program_failure" ]; then
    row "Start-up ratio, $program_name / $reference_name" \
      "$(awk -v p="$program_median" -v r="$reference_median" 'BEGIN { printf "%.2f", p / r }')" "reference" ""
  fi
else
  failed=1
  row "Start-up to first painted window, $reference_name" "no window: $reference_failure" "reference" "n/a"
fi

# (b) Idle CPU on the launch notice, and (c) the memory baseline from the same runs.
idle_row() {
  # The ticks count in steps of 10 ms, so the scheduler's figure must agree as well.
  verdict "$(awk -v t="$2" -v s="$3" 'BEGIN { print (t < 10 && s < 10) ? 1 : 0 }')"
  row "$1" "$2 ms (scheduler: $3 ms)" "< 10 ms" "$verdict_text"
}
idle_label="CPU in ${idle_seconds} s idle"
if measure_idle "$program"; then
  idle_row "$idle_label on the launch notice, $program_name" "$idle_ms" "$idle_sched_ms"
  program_hwm=$hwm_kib
else
  failed=1
  row "$idle_label on the launch notice, $program_name" "not measured: $(cat "$work/reason")" "< 10 ms" "n/a"
  program_hwm=
fi
if [ "$baseline" = "$program" ] && [ -n "$program_hwm" ]; then
  baseline_hwm=$program_hwm
elif measure_idle "$baseline"; then
  row "$idle_label after the first window, $baseline_name" "$idle_ms ms (scheduler: $idle_sched_ms ms)" "reference" ""
  baseline_hwm=$hwm_kib
else
  failed=1
  row "$idle_label after the first window, $baseline_name" "not measured: $(cat "$work/reason")" "reference" "n/a"
  baseline_hwm=
fi

# (d) Idle CPU on the main menu and on the setup window, reached by clicks.
if measure_window_idle; then
  idle_row "$idle_label on the main menu, $program_name" "$menu_idle_ms" "$menu_idle_sched_ms"
  idle_row "$idle_label on the single-match setup window, $program_name" "$setup_idle_ms" "$setup_idle_sched_ms"
else
  failed=1
  row "$idle_label on the main menu and the setup window, $program_name" \
    "not measured: $(cat "$work/reason")" "< 10 ms" "n/a"
fi

# (e) Memory: the bare window's peak, and the game's over one whole match.
if [ -n "$baseline_hwm" ]; then
  row "Peak resident memory (VmHWM), $baseline_name with its window shown" \
    "$baseline_hwm KiB" "baseline" ""
else
  row "Peak resident memory (VmHWM), $baseline_name with its window shown" "not measured" \
    "baseline" "n/a"
fi
if [ -n "$program_hwm" ] && [ "$baseline" != "$program" ]; then
  row "Peak resident memory (VmHWM), $program_name with the launch notice shown" "$program_hwm KiB" "" ""
fi
match_label="Peak resident memory (VmHWM) over one whole single match, $program_name"
if measure_match_peak_memory; then
  if [ -n "$baseline_hwm" ]; then
    memory_ratio=$(awk -v p="$match_hwm_kib" -v b="$baseline_hwm" 'BEGIN { printf "%.2f", p / b }')
    verdict "$(awk -v r="$memory_ratio" 'BEGIN { print (r <= 1.25) ? 1 : 0 }')"
    row "$match_label (${match_seconds} s of play)" "$match_hwm_kib KiB = $memory_ratio × $baseline_name" \
      "≤ 1.25 × $baseline_name" "$verdict_text"
  else
    row "$match_label (${match_seconds} s of play)" "$match_hwm_kib KiB" "≤ 1.25 × $baseline_name" "n/a"
  fi
else
  failed=1
  row "$match_label" "not measured: $(cat "$work/reason")" "≤ 1.25 × $baseline_name" "n/a"
fi

if [ "$all" = 1 ]; then
  # (f) The result banner in the real clock.
  echo "bench.sh: timing $banner_turns result banners in the real clock" >&2
  banner_label="Result banner in the real clock, EndShot to the tick that hides it (median of $banner_turns turns, xcb on the private Xvfb)"
  if "$build/bench/banner_timer" --turns "$banner_turns" >"$work/banner.out" 2>"$work/banner.err"; then
    b_median=$(value_of median_ms "$work/banner.out")
    b_min=$(value_of min_ms "$work/banner.out")
    b_max=$(value_of max_ms "$work/banner.out")
    verdict "$(awk -v m="$b_median" 'BEGIN { print (m >= 1480 && m <= 1520) ? 1 : 0 }')"
    row "$banner_label" "$(printf '%.1f ms (min %.1f, max %.1f)' "$b_median" "$b_min" "$b_max")" \
      "1500 ± 20 ms" "$verdict_text"
  else
    failed=1
    row "$banner_label" "not measured: $(tail -n1 "$work/banner.err")" "1500 ± 20 ms" "n/a"
  fi
  measure_press_latencies
fi
stop_xvfb

if [ "$all" = 1 ]; then
  # The rest needs no display: real widgets on the offscreen platform.
  unset DISPLAY
  export QT_QPA_PLATFORM=offscreen
  # (g) The engine in the virtual clock: seven runs of three repetitions each, taken
  # apart in time, and the median of the seven medians; the machine's load moves whole
  # seconds rather than single repetitions, so the range is shown too.
  echo "bench.sh: engine turns per second, seven runs" >&2
  engine_plain=()
  engine_painted=()
  engine_failure=
  for run in $(seq 7); do
    if "$build/bench/engine_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
         --benchmark_min_time=0.5 --benchmark_format=csv >"$work/engine.csv" 2>"$work/engine.err"; then
      engine_plain+=("$(awk -F, '$1 == "\"BM_SingleMatch_median\"" { print $7 }' "$work/engine.csv")")
      engine_painted+=("$(awk -F, '$1 == "\"BM_SingleMatchPainted_median\"" { print $7 }' "$work/engine.csv")")
    else
      engine_failure="run $run: $(tail -n1 "$work/engine.err")"
      break
    fi
  done
  echo "bench.sh: turns/s, unpainted: ${engine_plain[*]:-none}; painted: ${engine_painted[*]:-none}" >&2
  # Median and range of the figures given, as whole turns per second.
  engine_figure() {
    local sorted
    sorted=$(printf '%s\n' "$@" | sort -g)
    printf '%.0f turns/s (runs %.0f–%.0f)' "$(median <<<"$sorted")" "$(head -n1 <<<"$sorted")" \
      "$(tail -n1 <<<"$sorted")"
  }
  engine_label="Engine: turns per second of whole single matches, virtual clock, real windows offscreen (median of 7 runs)"
  if [ -z "$engine_failure" ] && [ "${#engine_plain[@]}" = 7 ] && [ -n "${engine_plain[6]}" ] &&
     [ -n "${engine_painted[6]}" ]; then
    plain=$(printf '%s\n' "${engine_plain[@]}" | median)
    verdict "$(awk -v t="$plain" 'BEGIN { print (t >= 20000) ? 1 : 0 }')"
    row "$engine_label" "$(engine_figure "${engine_plain[@]}")" "≥ 20,000 turns/s" "$verdict_text"
    row "$engine_label, every change painted" "$(engine_figure "${engine_painted[@]}")" "reference" ""
  else
    failed=1
    row "$engine_label" "not measured: ${engine_failure:-no figure in the output}" "≥ 20,000 turns/s" "n/a"
  fi

  # (h) Memory over one very long match, unpainted and painted.
  for mode in plain painted; do
    flags=(--turns "$long_turns")
    [ "$mode" = painted ] && flags+=(--painted)
    echo "bench.sh: one \"Game: To Win!\" match of $long_turns turns ($mode)" >&2
    long_label="Resident memory growth (VmRSS) over one \"Game: To Win!\" match"
    painted_note=
    [ "$mode" = painted ] && painted_note=", every change painted"
    if "$build/bench/long_match_memory" "${flags[@]}" >"$work/long.out" 2>"$work/long.err"; then
      growth=$(value_of growth_kib "$work/long.out")
      turns_done=$(value_of turns "$work/long.out")
      verdict "$(awk -v g="$growth" 'BEGIN { print (g < 1024) ? 1 : 0 }')"
      row "$long_label of $turns_done turns$painted_note" \
        "$growth KiB ($(value_of rss_open_kib "$work/long.out") KiB at its start)" "< 1 MiB" "$verdict_text"
    else
      failed=1
      row "$long_label$painted_note" "not measured: $(tail -n1 "$work/long.err")" "< 1 MiB" "n/a"
    fi
  done
fi

print_table

if [ "$failed" = 1 ]; then exit 1; fi
if [ "$require_goals" = 1 ] && [ "$missed" = 1 ]; then exit 3; fi
exit 0
