#!/bin/bash
# The game's first start on an X server without a window manager (run it
# under scripts/with-xvfb.sh): it asks for full screen, which such a server
# never gives, and stays a window. F4, F4 again, then ticking full screen in
# the options and OK, then F4 and F4 again each leave the picture filling
# the window exactly as it did before the step (a picture drawn enlarged and
# cropped differs); the options opened again show the box as they first
# did, unticked, and the options file written at the end says window.
# Each step's picture is kept in OUT/fullscreen_refused/ for review, the
# last also as OUT/fullscreen_refused.png.
# Usage: with-xvfb.sh fullscreen_refused.sh GAME DATATOOL DATA_DIR OUT_DIR
set -u
game=$1 datatool=$2 data=$3 out=$4
here=$(dirname "$0")

# shellcheck source=../../../scripts/game-window.sh
. "$here/../../../scripts/game-window.sh"
script_start "full screen refused test"
need_tools xdotool xwd xwdtopnm pamcut pnmtopng
shots=$out/fullscreen_refused
rm -rf "$shots"
mkdir -p "$shots" || fail "cannot make $shots"

# The built data without an options file: the first start.
play_folder "$work" "$data"
start_game "$game" "$work"

# The window's part of the screen as $work/NAME.ppm, once the window is
# 800 x 600 and two pictures in a row agree; kept as a numbered PNG.
step=1
settled() {
  local cur="$work/$1.ppm" prev="$work/previous.ppm"
  rm -f "$prev"
  for _ in $(seq 75); do
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    if [ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ] &&
      xwd -silent -root | xwdtopnm 2>/dev/null | pamcut -left "$X" -top "$Y" -width 800 -height 600 >"$cur" 2>/dev/null
    then
      if [ -f "$prev" ] && cmp -s "$prev" "$cur"; then
        pnmtopng "$cur" >"$shots/$step-$1.png" 2>/dev/null
        step=$((step + 1))
        return
      fi
      cp "$cur" "$prev"
    fi
    sleep 0.2
  done
  fail "$1: the window (now $WIDTH x $HEIGHT at $X, $Y) never came to rest at 800 x 600"
}
# The picture after a step is the one before it.
same() {
  settled "$2"
  cmp -s "$work/$1.ppm" "$work/$2.ppm" || fail "$2: the picture is not the one before"
}
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1 mousemove --window "$wid" 5 595; }
# after NAME BEFORE: the picture once it has left BEFORE's (a busy game may
# take the click late) and come to rest.
after() {
  for _ in $(seq 75); do
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    xwd -silent -root | xwdtopnm 2>/dev/null | pamcut -left "$X" -top "$Y" -width 800 -height 600 >"$work/now.ppm" 2>/dev/null &&
      ! cmp -s "$work/now.ppm" "$work/$2.ppm" && break
    sleep 0.2
  done
  settled "$1"
}

sleep 1
# Past the intro to the menu; on a busy machine it may have closed by itself.
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$WIDTH" = 400 ] && xdotool key Return
settled menu
xdotool key F4
same menu F4
xdotool key F4
same menu F4-again

click 605 240  # Options
after options menu
click 222 362  # full screen
settled ticked
click 210 482  # OK
after menu-after-options ticked
xdotool key F4
same menu-after-options F4-after-options
xdotool key F4
same menu-after-options F4-again-after-options
# The box says what the window is: as unticked as before.
click 605 240
same options options-again
xdotool key Escape
same menu-after-options menu-at-last
pnmtopng "$work/F4-again-after-options.ppm" >"$out/fullscreen_refused.png" 2>/dev/null || fail "cannot keep the screenshot in $out"

quit_game
"$datatool" decrypt --kind options "$work/play/velmoquin.dat" "$work/saved.txt" >/dev/null 2>&1 ||
  fail "no options file"
grep -q 'WindowMode=0' "$work/saved.txt" || fail "the options say full screen: $(grep WindowMode "$work/saved.txt")"
echo "stayed a window through F4, the options and F4; screenshot $out/fullscreen_refused.png"
