# shellcheck shell=bash
# tools/bench.sh's result table: rows, verdicts, and the key=value lines the tools print.

median() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) exit 1
    if (NR % 2) printf "%.1f", v[(NR + 1) / 2]; else printf "%.1f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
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
