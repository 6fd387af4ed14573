#!/bin/bash
# How long the real game takes from exec to its window under Xvfb: for each
# run the wall time until the X server maps the game's window, and the CPU
# time its process has used by then (all threads; from /proc's schedstat, to
# the millisecond; the GL question's child is not counted).
# The first run warms the file cache and is not counted. A benchmark, not a
# test: the figures depend on the machine and its load.
# Usage: bench/start_time.sh [BUILD_DIR] [RUNS]
#   BUILD_DIR  a built tree with app/velmoquin, tools/datatool and play/ (default build-rel)
#   RUNS       runs counted (default 5)
# It runs itself under scripts/with-xvfb.sh.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
[ -n "${XVFB_PID:-}" ] || exec bash "$root/scripts/with-xvfb.sh" bash "$0" "$@"
. "$root/scripts/game-window.sh"
bench_start start_time "${1:-$root/build-rel}"
runs=${2:-5}
command -v xev >/dev/null || fail "needs xev"
play_folder "$work" "$data"
printf 'Game = {\n\tOptions = {\n\t\tWindowMode=0\n\t\tMusic=0\n\t}\n\tScores = {\n\t\tTable=""\n\t}\n}\n' >"$work/options.txt"
"$datatool" encrypt --kind options "$work/options.txt" "$work/options.dat" >/dev/null || fail "no options file"

# One start: prints the wall and CPU milliseconds to the window's map.
one() {
  cp "$work/options.dat" "$work/play/velmoquin.dat"
  rm -f "$work/mapped"
  # The first window mapped on this server is the game's.
  rm -f "$work/events"
  mkfifo "$work/events"
  stdbuf -oL xev -root -event substructure >"$work/events" &
  local xev=$!
  ({
    while IFS= read -r line; do
      case $line in MapNotify*) date +%s%N >"$work/mapped"; break ;; esac
    done
    cat >/dev/null
  } <"$work/events") &
  local watcher=$! _
  sleep 0.3  # xev has selected its events
  local t0
  t0=$(date +%s%N)
  (cd "$work/play" && exec "$game") >"$work/game.log" 2>&1 &
  gpid=$!
  local cpu=
  for _ in $(seq 6000); do
    if [ -s "$work/mapped" ]; then
      cpu=$(cat /proc/"$gpid"/task/*/schedstat 2>/dev/null | awk '{ ns += $1 } END { print int(ns / 1e6) }')
      break
    fi
    kill -0 "$gpid" 2>/dev/null || fail "the game ended before its window came up"
    sleep 0.005
  done
  [ -n "$cpu" ] || fail "no window came up"
  local t1
  t1=$(cat "$work/mapped")
  stop_game
  kill "$xev" 2>/dev/null
  wait "$xev" "$watcher" 2>/dev/null
  echo "$(((t1 - t0) / 1000000)) $cpu"
}

one >/dev/null
for i in $(seq "$runs"); do
  read -r wall cpu < <(one)
  printf 'run %d: window after %5d ms, game CPU %4d ms\n' "$i" "$wall" "$cpu"
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
