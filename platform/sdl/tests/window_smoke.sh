#!/bin/bash
# The game in a real window: on an X server of its own (run it under
# scripts/with-xvfb.sh), with SDL's dummy sound driver, it starts on the
# built data in a window (Xvfb has no window manager to give a full screen
# its place), shows the intro, then on a key the game with the menu over
# it, leaves the menu by Back, drives the tank and fires, has no GL library
# in its process once its GL question is answered, and ends on Alt+F4 with
# code 0. The window's picture is kept as
# OUT/window_smoke.png for review; a window that stays black fails the test.
# Usage: with-xvfb.sh window_smoke.sh GAME DATATOOL DATA_DIR OUT_DIR
set -u
game=$1 datatool=$2 data=$3 out=$4
here=$(dirname "$0")

# shellcheck source=../../../scripts/game-window.sh
. "$here/../../../scripts/game-window.sh"
script_start "window smoke test"
need_tools xdotool xwd xwdtopnm pamcut pnmtopng ppmtopgm pamsumm

# The built data, with an options file of its own that asks for a window.
play_folder "$work" "$data"
printf 'Game = {\n\tOptions = {\n\t\tWindowMode=0\n\t}\n\tScores = {\n\t\tTable=""\n\t}\n}\n' >"$work/options.txt"
"$datatool" encrypt --kind options "$work/options.txt" "$work/play/velmoquin.dat" || fail "cannot write the options file"

start=$(date +%s%N)
start_game "$game" "$work"
echo "window up after $((($(date +%s%N) - start) / 1000000)) ms"
# The intro closes by itself after 7 s of the game's time, which runs on
# while a busy machine takes the screenshots below: its size is read first.
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$WIDTH" = 400 ] && [ "$HEIGHT" = 400 ] || fail "the intro's window is $WIDTH x $HEIGHT, not 400 x 400"

# The screen's picture cut to the window (a window's own picture may come in
# another pixel layout), and how bright it is (0 to 1).
shot() {
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  xwd -silent -root | xwdtopnm 2>/dev/null | pamcut -left "$X" -top "$Y" -width "$WIDTH" -height "$HEIGHT" \
    >"$work/shot.ppm" || fail "no screenshot"
  ppmtopgm "$work/shot.ppm" | pamsumm -mean -normalize -brief
}
bright() { awk -v m="$1" 'BEGIN { exit !(m > 0.05) }'; }

# The game draws its first frame with the window; give a slow build time.
for _ in $(seq 100); do mean=$(shot); bright "$mean" && break; sleep 0.2; done
bright "$mean" || fail "the intro stays black"

# A key ends the intro, unless it has ended by itself; either way the game
# screen comes at 800 x 600.
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$WIDTH" = 400 ] && xdotool key Return
for _ in $(seq 100); do
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  [ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ] && break
  sleep 0.1
done
[ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ] || fail "the window is $WIDTH x $HEIGHT, not 800 x 600"
for _ in $(seq 100); do mean=$(shot); bright "$mean" && break; sleep 0.2; done
bright "$mean" || fail "the game screen stays black"

# The menu opens over the game. Once it is at rest (two pictures alike),
# Back leaves it, and the battle shows once the column of the game's side
# buttons no longer shows the menu's backdrop: only then do keys reach the
# tank.
column() { pamcut -left 780 -top 0 -width 20 -height 85 "$work/shot.ppm" >"$work/$1.ppm" 2>/dev/null; }
rested=
for _ in $(seq 75); do
  shot >/dev/null
  [ -f "$work/menu.ppm" ] && cmp -s "$work/shot.ppm" "$work/menu.ppm" && { rested=1; break; }
  cp "$work/shot.ppm" "$work/menu.ppm"
  sleep 0.2
done
[ -n "$rested" ] || fail "the menu never came to rest"
column backdrop
xdotool mousemove --window "$wid" 360 488 click 1 mousemove --window "$wid" 5 595
for _ in $(seq 150); do
  shot >/dev/null
  column now
  cmp -s "$work/now.ppm" "$work/backdrop.ppm" || break
  sleep 0.2
done
cmp -s "$work/now.ppm" "$work/backdrop.ppm" && fail "Back did not leave the menu"

hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }
keys() { xdotool key --delay 60 "$@"; }
hold Down 0.6        # out of the Base
hold Right 0.4
keys space space     # the gun
sleep 0.5
kill -0 "$gpid" 2>/dev/null || fail "the game ended before Alt+F4"
mean=$(shot)
pnmtopng "$work/shot.ppm" >"$out/window_smoke.png" 2>/dev/null || fail "cannot keep the screenshot in $out"
echo "screenshot $out/window_smoke.png: the window at $X, $Y, mean brightness $mean"
bright "$mean" || fail "the window went black"

# The GL question's child has answered (Xvfb has no GPU: GL in software)
# and ended, and nothing of the GL stack it loaded came into the game.
question_over() {
  local child
  for child in $(cat /proc/"$gpid"/task/*/children 2>/dev/null); do
    [ "$(sed 's/.*) //' "/proc/$child/stat" 2>/dev/null | cut -c1)" = Z ] || return 1
  done
}
for _ in $(seq 300); do question_over && break; sleep 0.1; done
question_over || fail "the GL question's child is still running"
gl=$(grep -oE '[^ ]*(libGL|libEGL|libLLVM|_dri\.so|libgallium|libglapi)[^ ]*$' "/proc/$gpid/maps" | sort -u)
[ -z "$gl" ] || fail "GL libraries in the game's process: $gl"

quit_game
# At its end the game writes every option.
"$datatool" decrypt --kind options "$work/play/velmoquin.dat" "$work/saved.txt" >/dev/null 2>&1 &&
  grep -q 'Sound=' "$work/saved.txt" || fail "the options were not saved"
echo "ended with code 0"
