# shellcheck shell=bash
# tools/bench.sh's command line: usage, defaults, the programs it needs.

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

# Sets the options' variables from the command line ("$@"), and the programs' paths.
parse_options() {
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
  for tool in Xvfb xdotool xwininfo; do
    command -v "$tool" >/dev/null || { echo "bench.sh: $tool is missing (scripts/deps.sh test: xvfb, xdotool, x11-utils)" >&2; exit 1; }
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
}
