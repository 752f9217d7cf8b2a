#!/usr/bin/env bash
# Measures the game against a bare Qt window, each under the same private Xvfb:
#   start-up   milliseconds from fork/exec to the first painted window, median of N
#              runs of each, taken in turns, and the ratio of the two medians;
#   idle CPU   CPU time used in 10 s of doing nothing, from 1 s after the first window;
#   memory     peak resident set (VmHWM) once the window is up.
# Prints a Markdown table. Every wait is bounded, and Xvfb is stopped on any exit.
#
# Needs the release build (cmake --preset release && cmake --build --preset release),
# which builds bench/bare_window and bench/first_frame beside the game.
set -euo pipefail

usage() {
  cat <<'EOF'
usage: tools/bench.sh [--build DIR] [--program PATH] [--baseline PATH] [--runs N]
                      [--timeout MS] [--idle-seconds S] [--require-goals]
  --build DIR       build directory with kickmoor and bench/ (build/release)
  --program PATH    the program measured (DIR/kickmoor)
  --baseline PATH   the program it is compared with (DIR/bench/bare_window)
  --runs N          start-up runs of each program, after one warm-up run each (21)
  --timeout MS      longest wait for a first painted window (5000)
  --idle-seconds S  length of the idle CPU measurement (10)
  --require-goals   exit with 3 when a goal is missed
Exit codes: 0 everything measured, 1 a measurement could not be made, 3 a goal missed
(with --require-goals), 64 usage.
EOF
}

cd "$(dirname "$0")/.."
build=build/release
program=
baseline=
runs=21
timeout_ms=5000
idle_seconds=10
require_goals=0
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=${2:?}; shift 2 ;;
    --program) program=${2:?}; shift 2 ;;
    --baseline) baseline=${2:?}; shift 2 ;;
    --runs) runs=${2:?}; shift 2 ;;
    --timeout) timeout_ms=${2:?}; shift 2 ;;
    --idle-seconds) idle_seconds=${2:?}; shift 2 ;;
    --require-goals) require_goals=1; shift ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; exit 64 ;;
  esac
done
for number in "$runs" "$timeout_ms" "$idle_seconds"; do
  [[ "$number" =~ ^[1-9][0-9]*$ ]] || { usage >&2; exit 64; }
done
program=${program:-$build/kickmoor}
baseline=${baseline:-$build/bench/bare_window}
first_frame=$build/bench/first_frame
for file in "$program" "$baseline" "$first_frame"; do
  [ -x "$file" ] || { echo "bench.sh: $file is missing; build the release preset first" >&2; exit 1; }
done
program=$(realpath "$program")
baseline=$(realpath "$baseline")
first_frame=$(realpath "$first_frame")
program_name=$(basename "$program")
baseline_name=$(basename "$baseline")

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

# Starts $1, waits for its first painted window, lets it settle for 1 s and measures
# idle CPU over $idle_seconds and then its peak resident memory. Sets idle_ms,
# idle_sched_ms and hwm_kib, or returns 1 with the reason in $work/reason.
measure_idle() {
  local prog=$1 pid="" ticks1 ticks2 sched1 sched2 tck
  tck=$(getconf CLK_TCK)
  : >"$work/hold.out"
  "$first_frame" --timeout "$timeout_ms" --hold $(((idle_seconds + 5) * 1000)) -- "$prog" \
    >"$work/hold.out" 2>"$work/hold.err" &
  hold_pid=$!
  for _ in $(seq $((timeout_ms / 50 + 60))); do
    pid=$(sed -n 's/^first_frame_ms=[0-9.]* pid=\([0-9]*\) .*/\1/p' "$work/hold.out")
    [ -n "$pid" ] && break
    kill -0 "$hold_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "$pid" ]; then
    kill -TERM "$hold_pid" 2>/dev/null || true
    wait "$hold_pid" 2>/dev/null || true
    hold_pid=
    grep '^first_frame:' "$work/hold.err" | tail -n1 | sed 's/^first_frame: //' >"$work/reason" || true
    [ -s "$work/reason" ] || echo "no painted window" >"$work/reason"
    return 1
  fi
  sleep 1
  ticks1=$(cpu_ticks "$pid")
  sched1=$(sched_ns "$pid")
  sleep "$idle_seconds"
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$hold_pid" 2>/dev/null || true
    hold_pid=
    echo "the program ended during the idle measurement" >"$work/reason"
    return 1
  fi
  ticks2=$(cpu_ticks "$pid")
  sched2=$(sched_ns "$pid")
  hwm_kib=$(vm_hwm_kib "$pid")
  # first_frame ends the program's whole process group and reaps it.
  kill -TERM "$hold_pid" 2>/dev/null || true
  wait "$hold_pid" 2>/dev/null || true
  hold_pid=
  idle_ms=$(((ticks2 - ticks1) * 1000 / tck))
  idle_sched_ms=$(awk -v a="$sched1" -v b="$sched2" 'BEGIN { printf "%.2f", (b - a) / 1e6 }')
  return 0
}

# Peak resident memory of the game over one whole match, in KiB, on stdout. The game
# cannot be driven through a match yet: once it can, drive one single match from the
# launch notice to the final message under this Xvfb (xdotool), read VmHWM from
# /proc/PID/status just before the game is closed, print it and return 0.
measure_match_peak_memory() {
  echo "not measured yet: needs a match that can be driven to its end" >"$work/reason"
  return 1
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

start_xvfb
prepare_environment
echo "bench.sh: Xvfb on $DISPLAY; $program_name against $baseline_name, $runs runs each" >&2

# (a) Start-up. One warm-up run each fills the page cache; then the two take turns,
# first one then the other leading each pair, so that neither always runs straight
# after the other's teardown and a change of machine load touches both alike.
program_times=()
baseline_times=()
program_failure=
baseline_failure=
first_frame_ms "$program" >/dev/null || program_failure="warm-up: $(cat "$work/reason")"
first_frame_ms "$baseline" >/dev/null || baseline_failure="warm-up: $(cat "$work/reason")"
# A program that failed once is not tried again: each try would cost a full timeout.
time_program() {
  [ -z "$program_failure" ] || return 0
  if ms=$(first_frame_ms "$program"); then program_times+=("$ms")
  else program_failure="run $1: $(cat "$work/reason")"; fi
}
time_baseline() {
  [ -z "$baseline_failure" ] || return 0
  if ms=$(first_frame_ms "$baseline"); then baseline_times+=("$ms")
  else baseline_failure="run $1: $(cat "$work/reason")"; fi
}
for run in $(seq "$runs"); do
  if [ $((run % 2)) = 1 ]; then
    time_program "$run"
    time_baseline "$run"
  else
    time_baseline "$run"
    time_program "$run"
  fi
done
echo "bench.sh: start-up ms, $program_name: ${program_times[*]:-none}" >&2
echo "bench.sh: start-up ms, $baseline_name: ${baseline_times[*]:-none}" >&2

if [ -z "$program_failure" ]; then
  program_median=$(printf '%s\n' "${program_times[@]}" | median)
  row "Start-up to first painted window, $program_name (median of $runs)" "$program_median ms" "" ""
else
  failed=1
  row "Start-up to first painted window, $program_name" "no window: $program_failure" "" "n/a"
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

# (b) Idle CPU, and (c) the memory baseline from the same runs.
idle_label="CPU in ${idle_seconds} s idle after the first window"
if measure_idle "$program"; then
  # The ticks count in steps of 10 ms, so the scheduler's figure must agree as well.
  verdict "$(awk -v t="$idle_ms" -v s="$idle_sched_ms" 'BEGIN { print (t < 10 && s < 10) ? 1 : 0 }')"
  row "$idle_label, $program_name" "$idle_ms ms (scheduler: $idle_sched_ms ms)" "< 10 ms" "$verdict_text"
  program_hwm=$hwm_kib
else
  failed=1
  row "$idle_label, $program_name" "not measured: $(cat "$work/reason")" "< 10 ms" "n/a"
  program_hwm=
fi
if [ "$baseline" = "$program" ] && [ -n "$program_hwm" ]; then
  baseline_hwm=$program_hwm
elif measure_idle "$baseline"; then
  row "$idle_label, $baseline_name" "$idle_ms ms (scheduler: $idle_sched_ms ms)" "reference" ""
  baseline_hwm=$hwm_kib
else
  failed=1
  row "$idle_label, $baseline_name" "not measured: $(cat "$work/reason")" "reference" "n/a"
  baseline_hwm=
fi
if [ -n "$baseline_hwm" ]; then
  row "Peak resident memory (VmHWM), $baseline_name with its window shown" \
    "$baseline_hwm KiB" "baseline for the memory goal" ""
else
  row "Peak resident memory (VmHWM), $baseline_name with its window shown" "not measured" \
    "baseline for the memory goal" "n/a"
fi
if [ -n "$program_hwm" ] && [ "$baseline" != "$program" ]; then
  row "Peak resident memory (VmHWM), $program_name with its first window shown" "$program_hwm KiB" "" ""
fi
if match_hwm=$(measure_match_peak_memory); then
  row "Peak resident memory (VmHWM) over one match, $program_name" "$match_hwm KiB" "see the memory goal" ""
else
  row "Peak resident memory (VmHWM) over one match, $program_name" "$(cat "$work/reason")" \
    "see the memory goal" "n/a"
fi

echo "| Measurement | Figure | Goal | Result |"
echo "|---|---|---|---|"
printf '%s\n' "${rows[@]}"

if [ "$failed" = 1 ]; then exit 1; fi
if [ "$require_goals" = 1 ] && [ "$missed" = 1 ]; then exit 3; fi
exit 0
