# shellcheck shell=bash
# The rest of --all: the result banner in the real clock on the private Xvfb, then, on
# the offscreen platform, the engine's turns per second and the memory of a very long
# match.
# shellcheck disable=SC2154  # the options' variables are set in options.sh

measure_banner() {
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
}

measure_offscreen() {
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
}
