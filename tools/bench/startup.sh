# shellcheck shell=bash
# Start-up: fork/exec to the first painted frame, the game against the bare window and
# the notice in plain Qt, taken in turns.
# shellcheck disable=SC2154  # the options' variables are set in options.sh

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

measure_startup() {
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
}
