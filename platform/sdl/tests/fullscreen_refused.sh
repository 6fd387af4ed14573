#!/bin/bash
# The game's first start on an X server without a window manager (run it
# under with_xvfb.sh): it asks for full screen, which such a server never
# gives, and stays a window. F4, F4 again, then ticking full screen in the
# options and OK, then F4 and F4 again each leave the picture filling the
# window exactly as it did before the step (a picture drawn enlarged and
# cropped differs), and the options file written at the end says window.
# The last picture is kept as OUT/fullscreen_refused.png for review.
# Usage: with_xvfb.sh fullscreen_refused.sh GAME DATATOOL DATA_DIR OUT_DIR
set -u
game=$1 datatool=$2 data=$3 out=$4
for tool in xdotool xwd xwdtopnm pamcut pnmtopng; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed (scripts/dev.sh installs it)"; exit 77; }
done

work=$(mktemp -d)
gpid=
cleanup() {
  if [ -n "$gpid" ]; then
    kill "$gpid" 2>/dev/null
    for _ in $(seq 40); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.05; done
    kill -9 "$gpid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "full screen refused test: $*"; [ -f "$work/game.log" ] && sed 's/^/  game: /' "$work/game.log"; exit 1; }

# The built data without an options file: the first start.
mkdir "$work/play"
for entry in "$data"/*; do
  [ "$(basename "$entry")" = velmoquin.dat ] || ln -s "$entry" "$work/play/"
done
(cd "$work/play" && exec "$game") >"$work/game.log" 2>&1 &
gpid=$!
wid=$(timeout 30 xdotool search --sync --name '^Velmoquin$' | head -n1)
[ -n "$wid" ] || fail "no window came up"
xdotool windowfocus --sync "$wid" 2>/dev/null || true

# The window's part of the screen as $work/NAME.ppm, once two pictures in
# a row agree.
settled() {
  local cur="$work/$1.ppm" prev="$work/previous.ppm"
  rm -f "$prev"
  for _ in $(seq 75); do
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    [ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ] || fail "$1: the window is $WIDTH x $HEIGHT, not 800 x 600"
    xwd -silent -root | xwdtopnm 2>/dev/null | pamcut -left "$X" -top "$Y" -width 800 -height 600 >"$cur" ||
      fail "no screenshot"
    [ -f "$prev" ] && cmp -s "$prev" "$cur" && return
    cp "$cur" "$prev"
    sleep 0.2
  done
  fail "$1: the picture never came to rest"
}
# The picture after a step is the one before it.
same() {
  settled "$2"
  cmp -s "$work/$1.ppm" "$work/$2.ppm" || fail "$2: the picture is not the one before"
}
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1 mousemove --window "$wid" 5 595; }

sleep 1
xdotool key Return  # past the intro to the menu
settled menu
xdotool key F4
same menu F4
xdotool key F4
same menu F4-again

click 605 240  # Options
settled options
click 222 362  # full screen
settled ticked
click 210 482  # OK
settled menu-after-options
xdotool key F4
same menu-after-options F4-after-options
xdotool key F4
same menu-after-options F4-again-after-options
pnmtopng "$work/F4-again-after-options.ppm" >"$out/fullscreen_refused.png" 2>/dev/null || fail "cannot keep the screenshot in $out"

xdotool key alt+F4
for _ in $(seq 200); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$gpid" 2>/dev/null && fail "Alt+F4 did not end the game"
wait "$gpid"
code=$?
gpid=
[ "$code" -eq 0 ] || fail "the game ended with code $code"
"$datatool" decrypt --kind options "$work/play/velmoquin.dat" "$work/saved.txt" >/dev/null 2>&1 ||
  fail "no options file"
grep -q 'WindowMode=0' "$work/saved.txt" || fail "the options say full screen: $(grep WindowMode "$work/saved.txt")"
echo "stayed a window through F4, the options and F4; screenshot $out/fullscreen_refused.png"
