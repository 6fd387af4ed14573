#!/bin/bash
# How much of a core the real game takes under Xvfb: at the settled main
# menu, in a paused battle and in a running battle where the tank drives and
# fires. Prints the game's share (all its threads, user and system time from
# /proc) and, beside it, the X server's, and the game's resident memory at
# the end of each measurement. A benchmark, not a test: the figures depend
# on the machine.
# Usage: bench/cpu_share.sh [BUILD_DIR] [SECONDS]
#   BUILD_DIR  a built tree with app/velmoquin, tools/datatool and play/ (default build-rel)
#   SECONDS    length of each measurement (default 5)
# It runs itself under scripts/with-xvfb.sh. Environment: SDL_RENDER_DRIVER,
# SDL_FRAMEBUFFER_ACCELERATION and SDL_AUDIODRIVER (default dummy) reach
# the game; VMQ_MUSIC=1 plays music (off by default: synthesizing it is a
# cost of its own); VMQ_FULLSCREEN=1 starts in full screen; VMQ_SHOTS=DIR
# keeps a screenshot of each stage there; VMQ_LEVEL=FILE plays that level
# file as the first standard level (the battle of the last two stages).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
# On an X server of its own, whose share is shown beside the game's.
[ -n "${XVFB_PID:-}" ] || exec bash "$root/scripts/with-xvfb.sh" bash "$0" "$@"
. "$root/scripts/game-window.sh"
bench_start cpu_share "${1:-$root/build-rel}"
span=${2:-5}

play_folder "$work" "$data"
if [ -n "${VMQ_LEVEL:-}" ]; then
  rm "$work/play/maps" && mkdir "$work/play/maps" && ln -s "$data"/maps/* "$work/play/maps/" &&
    rm "$work/play/maps/map001.cfg" && cp "$VMQ_LEVEL" "$work/play/maps/map001.cfg" ||
    fail "cannot put $VMQ_LEVEL in the place of level 1"
fi
printf 'Game = {\n\tOptions = {\n\t\tWindowMode=%d\n\t\tMusic=%d\n\t}\n\tScores = {\n\t\tTable=""\n\t}\n}\n' \
  "$([ "${VMQ_FULLSCREEN:-0}" = 1 ] && echo 1 || echo 0)" "$([ "${VMQ_MUSIC:-0}" = 1 ] && echo 1 || echo 0)" \
  >"$work/options.txt"
"$datatool" encrypt --kind options "$work/options.txt" "$work/play/velmoquin.dat" >/dev/null || fail "no options file"
start_game "$game" "$work"

# Clock ticks of user and system time of a process, all threads together.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
hz=$(getconf CLK_TCK)
# Share of one core, in per cent, that the game and the X server take over
# the next $span seconds.
measure() {
  [ -n "${VMQ_SHOTS:-}" ] && xwd -silent -root | xwdtopnm 2>/dev/null | pnmtopng >"$VMQ_SHOTS/${1// /_}.png" 2>/dev/null
  local g0 x0 t0 g1 x1 t1
  g0=$(ticks "$gpid") x0=$(ticks "$XVFB_PID") t0=$(date +%s%N)
  sleep "$span"
  g1=$(ticks "$gpid") x1=$(ticks "$XVFB_PID") t1=$(date +%s%N)
  kill -0 "$gpid" 2>/dev/null || fail "the game ended during: $1"
  local kb
  kb=$(awk '/^VmRSS:/ { print $2 }' "/proc/$gpid/status" 2>/dev/null)
  awk -v what="$1" -v g=$((g1 - g0)) -v x=$((x1 - x0)) -v ns=$((t1 - t0)) -v hz="$hz" -v kb="${kb:-0}" 'BEGIN {
    s = ns / 1e9
    printf "%-16s game %5.1f %%   X server %5.1f %%   resident %4.0f MB\n", what, 100 * g / hz / s, 100 * x / hz / s, kb / 1024 }'
}

sleep 3
xdotool key Return   # past the intro; the menu slides in over the game
sleep 4
measure "settled menu"
xdotool mousemove --window "$wid" 360 488 click 1   # the menu's Back: to the battle
sleep 2
xdotool key Pause
sleep 2
measure "paused battle"
xdotool key space    # any key goes on
sleep 1
# The tank drives a square and fires while the robots come out.
(
  while :; do
    for dir in Down Right Up Left; do
      xdotool keydown "$dir"; sleep 0.4; xdotool key space; sleep 0.4; xdotool keyup "$dir"
    done
  done
) >/dev/null 2>&1 &
driver=$!
sleep 3
measure "running battle"
kill "$driver" 2>/dev/null
mode=window
[ "${VMQ_FULLSCREEN:-0}" = 1 ] && mode="full screen"
echo "renderer: ${SDL_RENDER_DRIVER:-as the game chooses}; started in: $mode; music $([ "${VMQ_MUSIC:-0}" = 1 ] && echo on || echo off)"
