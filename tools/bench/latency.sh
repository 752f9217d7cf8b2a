# shellcheck shell=bash
# Press to paint: bench/press_latency on this Xvfb, the game's kicks against the fair
# anchor and the bare widget, in one interleaved run.
# shellcheck disable=SC2154  # the options' variables are set in options.sh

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
