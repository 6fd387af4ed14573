#!/bin/bash
# The game with no display at all: no X11 or Wayland display and no video
# driver asked for. SDL then falls back to a driver that shows nothing, where
# the game ran unseen until it was killed; it must say that no display could
# be opened and end at once with a code that tells it failed, writing
# nothing. Asked for by name, that driver is still taken: the game starts and
# writes its options file.
# Usage: no_display.sh GAME DATA_DIR
set -u
game=$1 data=$2
here=$(dirname "$0")

# shellcheck source=../../../scripts/game-window.sh
. "$here/../../../scripts/game-window.sh"
script_start "no display test"
play_folder "$work" "$data"

# A bound only for a game that never ends; a refusal takes well under a second.
(cd "$work/play" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy \
  timeout 60 "$game") >"$work/game.log" 2>&1
code=$?
[ "$code" -ne 124 ] || fail "the game ran on without a display until it was stopped"
[ "$code" -ne 0 ] || fail "the game ended with 0"
grep -q "no display could be opened" "$work/game.log" || fail "no line about the display"
[ -e "$work/play/velmoquin.dat" ] && fail "it wrote an options file"
echo "without a display: ended with $code, saying: $(grep 'no display' "$work/game.log")"

(cd "$work/play" && exec env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  "$game") >"$work/game.log" 2>&1 &
gpid=$!
for _ in $(seq 300); do
  [ -e "$work/play/velmoquin.dat" ] && break
  kill -0 "$gpid" 2>/dev/null || fail "with the offscreen driver asked for, the game ended"
  sleep 0.2
done
[ -e "$work/play/velmoquin.dat" ] || fail "with the offscreen driver asked for, the game wrote no options file"
echo "with SDL_VIDEODRIVER=offscreen: the game started"
