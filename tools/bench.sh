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
#
# Its parts are in tools/bench/: options, the X session, the table, and one file for
# each kind of measurement.

cd "$(dirname "$0")/.."
# shellcheck source=tests/e2e/x11_windows.sh
source tests/e2e/x11_windows.sh
for part in options x_session table startup idle latency offscreen; do
  # shellcheck source=/dev/null
  source "tools/bench/$part.sh"
done
parse_options "$@"
make_work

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
measure_startup
measure_idle_and_memory
if [ "$all" = 1 ]; then
  measure_banner
  measure_press_latencies
fi
stop_xvfb
if [ "$all" = 1 ]; then measure_offscreen; fi

print_table

if [ "$failed" = 1 ]; then exit 1; fi
if [ "$require_goals" = 1 ] && [ "$missed" = 1 ]; then exit 3; fi
exit 0
