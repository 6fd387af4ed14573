#!/bin/bash
# A message box of the real game on an X server (run it under
# scripts/with-xvfb.sh): started in a folder that is not its data folder,
# the game says so in a box titled with its name ("Velmoquin"; it had an
# empty title) whose text is drawn (SDL draws it with the server's core
# fonts: without xfonts-base the box was an empty window). Return closes the
# box and the game ends with 255. The box's picture is left as
# OUT/message_box.png.
# Usage: with-xvfb.sh message_box.sh GAME OUT_DIR
set -u
game=$1 out=$2
here=$(dirname "$0")

# shellcheck source=../../../scripts/game-window.sh
. "$here/../../../scripts/game-window.sh"
script_start "message box test"
need_tools xdotool xwininfo xwd xwdtopnm ppmhist pnmtopng

# A loaded machine's server may take a while to take clients: the game
# would find no display and end before any box.
for _ in $(seq 150); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.2; done
# No data here: the box comes before any window of the game's own.
mkdir "$work/play" || fail "cannot make $work/play"
(cd "$work/play" && exec "$game") >"$work/game.log" 2>&1 &
gpid=$!
box=
for _ in $(seq 600); do
  # Its name is a UTF-8 property, which xdotool's search does not read.
  box=$(xwininfo -root -tree 2>/dev/null | awk '$2 == "\"Velmoquin\":" { print $1; exit }')
  [ -n "$box" ] && break
  kill -0 "$gpid" 2>/dev/null || { wait "$gpid"; fail "the game ended ($?) with no box titled Velmoquin"; }
  sleep 0.2
done
[ -n "$box" ] || fail "no box titled Velmoquin came up"

# The text's colour (SDL's default scheme: 209, 207, 205 on 56, 54, 53):
# a box of two lines of text holds hundreds of such pixels, an empty one none.
text=0
for _ in $(seq 50); do
  if xwd -silent -id "$box" 2>/dev/null | xwdtopnm >"$work/box.ppm" 2>/dev/null; then
    text=$(ppmhist -noheader "$work/box.ppm" 2>/dev/null | awk '$1 == 209 && $2 == 207 && $3 == 205 { print $5 }')
    [ "${text:-0}" -ge 200 ] && break
  fi
  sleep 0.2
done
pnmtopng "$work/box.ppm" >"$out/message_box.png" 2>/dev/null
[ "${text:-0}" -ge 200 ] || fail "the box shows no text (${text:-0} pixels of its colour); see $out/message_box.png"

xdotool key --window "$box" Return 2>/dev/null
ended_with 255 Return
echo "a box titled Velmoquin with ${text} pixels of text; Return ended the game with 255; picture $out/message_box.png"
