#!/bin/bash
# Runs a command on an X server of its own (Xvfb, 1024 x 768 unless
# VMQ_XVFB_SCREEN says otherwise, no window manager), with SDL's dummy sound
# driver unless another is set. The command finds the server's process id in
# XVFB_PID.
# Usage: scripts/with-xvfb.sh COMMAND [ARGS...]
set -u
command -v Xvfb >/dev/null || { echo "skipped: Xvfb is not installed (scripts/dev.sh installs it)"; exit 77; }
work=$(mktemp -d)
xpid=
cleanup() {
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# The first free display, which the server names itself. -noreset: the
# server would reset as its last client goes and refuse the next one for a
# moment, so a test that opens the display again right after closing it
# found none (one in four under load).
Xvfb -displayfd 3 -screen 0 "${VMQ_XVFB_SCREEN:-1024x768}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xpid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")" XVFB_PID=$xpid SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# Named is not yet always taking clients on a loaded machine: a game that
# cannot reach it would find no display.
if command -v xdotool >/dev/null; then
  for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done
fi
# A sanitizer build still stops at any memory fault, but leaves leaks to the
# headless suites: the X, session bus and GL libraries leak on their own.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
"$@"
