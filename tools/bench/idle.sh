# shellcheck shell=bash
# Idle CPU on the launch notice, the main menu and the setup window, and peak memory:
# the bare window's, and the game's over one whole single match.
# shellcheck disable=SC2154  # the options' variables are set in options.sh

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
  if ! window=$(wait_window "Kickmoor - match" "$pid"); then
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
  if ! match=$(wait_window "Kickmoor" "$pid"); then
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
    if ! back=$(wait_window "Kickmoor - Main" "$pid"); then
      echo "the main menu did not come back after the result message" >"$work/reason"
      stop_held; return 1
    fi
  fi
  sleep 0.5
  match_hwm_kib=$(vm_hwm_kib "$pid")
  stop_held
}

measure_idle_and_memory() {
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
}
