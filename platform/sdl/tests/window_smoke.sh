#!/bin/bash
# The game in a real window: on an X server of its own (Xvfb), with SDL's
# dummy sound driver and its software renderer (Xvfb has no GPU), it starts
# on the built data, switches to a window (F4), drives the tank and fires,
# and ends on Alt+F4 with code 0. The window's picture is kept as
# OUT/window_smoke.png for review; a window that stays black fails the test.
# Usage: window_smoke.sh GAME DATA_DIR OUT_DIR
set -u
game=$1 data=$2 out=$3

for tool in Xvfb xdotool xwd xwdtopnm pamcut pnmtopng ppmtopgm pamsumm; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed (scripts/dev.sh installs it)"; exit 77; }
done

work=$(mktemp -d)
xpid= gpid=
cleanup() {
  # Politely, then for sure: a test that failed must not hang on its way out.
  local pids="$gpid $xpid" p
  for p in $pids; do kill "$p" 2>/dev/null; done
  for _ in $(seq 40); do
    alive=
    for p in $pids; do kill -0 "$p" 2>/dev/null && alive=1; done
    [ -z "$alive" ] && break
    sleep 0.05
  done
  for p in $pids; do kill -9 "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "window smoke test: $*"; [ -f "$work/game.log" ] && sed 's/^/  game: /' "$work/game.log"; exit 1; }

# An X server on the first free display, which it names itself.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xpid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"

# The built data, with an options file of its own.
mkdir "$work/play"
for entry in "$data"/*; do
  [ "$(basename "$entry")" = velmoquin.dat ] || ln -s "$entry" "$work/play/"
done

start=$(date +%s%N)
# A sanitizer build still stops at any memory fault, but leaves leaks to the
# headless suites: the session bus and GL libraries the desktop loads leak
# on their own, some from modules unloaded before the report.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
(cd "$work/play" && SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software exec "$game") >"$work/game.log" 2>&1 &
gpid=$!
wid=$(timeout 30 xdotool search --sync --name '^Velmoquin$' | head -n1)
[ -n "$wid" ] || fail "no window came up"
echo "window up after $((($(date +%s%N) - start) / 1000000)) ms"
xdotool windowfocus --sync "$wid" 2>/dev/null || true

keys() { xdotool key --delay 60 "$@"; }
hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }
sleep 0.3
keys F4              # from full screen to a window
sleep 0.3
hold Down 0.6        # out of the Base
hold Right 0.4
keys space space     # the gun
sleep 0.5
kill -0 "$gpid" 2>/dev/null || fail "the game ended before Alt+F4"

# The screen's picture cut to the window (a window's own picture may come in
# another pixel layout).
wid=$(xdotool search --name '^Velmoquin$' | head -n1)
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ] || fail "the window is $WIDTH x $HEIGHT, not 800 x 600"
xwd -silent -root | xwdtopnm 2>/dev/null | pamcut -left "$X" -top "$Y" -width "$WIDTH" -height "$HEIGHT" \
  >"$work/shot.ppm" || fail "no screenshot"
pnmtopng "$work/shot.ppm" >"$out/window_smoke.png" 2>/dev/null
mean=$(ppmtopgm "$work/shot.ppm" | pamsumm -mean -normalize -brief)
echo "screenshot $out/window_smoke.png: the window at $X, $Y, mean brightness $mean"
awk -v m="$mean" 'BEGIN { exit !(m > 0.05) }' || fail "the window stays black"

keys alt+F4
for _ in $(seq 100); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$gpid" 2>/dev/null && fail "Alt+F4 did not end the game"
wait "$gpid"
code=$?
gpid=
[ "$code" -eq 0 ] || fail "the game ended with code $code"
[ -f "$work/play/velmoquin.dat" ] || fail "no options file was written"
echo "ended with code 0"
