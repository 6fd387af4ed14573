#!/bin/bash
# However the real game ends, on an X server of its own (run it under
# scripts/with-xvfb.sh), what it writes at its end is written and nothing of
# it stays behind. PART is one of:
#   hangup       SIGHUP (the terminal closed) in the editor ends the game as
#                SIGTERM does: code 0, the options and the open level
#                (custom/map001.cfg) written;
#   display-gone the X server ends under the editor: the same two files are
#                written before the game ends;
#   box-term     SIGTERM with a message box up ends the game, its options
#                written, and the box with it;
#   box-kill     kill -9 with a message box up: the box goes with the game,
#                and a game started at once on the same folder runs;
#   stuck-sound  a sound device whose opening never ends (SDL's disk driver
#                writing into a FIFO nobody reads): the window comes, and
#                Alt+F4 ends the game.
# Usage: with-xvfb.sh way_out_window.sh GAME DATATOOL DATA_DIR PART
set -u
game=$1 datatool=$2 data=$3 part=$4
here=$(dirname "$0")

# shellcheck source=../../../scripts/game-window.sh
. "$here/../../../scripts/game-window.sh"
box=
script_start "way out test ($part)" box
need_tools xdotool

# The built data with a custom set of its own, and an options file asking
# for a window without sound; more options lines may be given.
play_folder "$work" "$data"
rm -f "$work/play/custom"
mkdir "$work/play/custom" || fail "cannot make the custom folder"
options_file() {
  printf 'Game = {\n\tOptions = {\n\t\tWindowMode=0\n\t\tSound=0\n%s\t}\n\tScores = {\n\t\tTable=""\n\t}\n}\n' "${1:-}" \
    >"$work/options.txt"
  "$datatool" encrypt --kind options "$work/options.txt" "$work/play/velmoquin.dat" || fail "cannot write the options file"
}
options() {
  "$datatool" decrypt --kind options "$work/play/velmoquin.dat" "$work/options-now.txt" >/dev/null 2>&1 ||
    fail "the options were not written at the end"
  cat "$work/options-now.txt"
}
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1 mousemove --window "$wid" 5 595; }
# The game's children that still run (a zombie has ended).
live_children() {
  local child
  for child in $(cat /proc/"$gpid"/task/*/children 2>/dev/null); do
    [ "$(sed 's/.*) //' "/proc/$child/stat" 2>/dev/null | cut -c1)" = Z ] || echo "$child"
  done
}
# Once the GL question's child has answered: any child from then on is a box's.
question_over() {
  for _ in $(seq 300); do [ -z "$(live_children)" ] && return; sleep 0.1; done
  fail "the GL question's child is still running"
}
# The editor, through the menu: Editor, then Skip at the question whether
# to save the running game; the intro is left first.
to_editor() {
  sleep 1
  xdotool key Return
  sleep 3
  click 605 182
  sleep 2
  click 390 262
  sleep 2
}
# What the end writes: the options file, taken away before it, comes back,
# and the open level is saved as custom level 1.
written_at_end() {
  [ -f "$work/play/custom/map001.cfg" ] || fail "the editor's open level was not saved"
  options | grep -q 'Sound=0' || fail "the options were not written at the end"
}
# The intro left into a battle on a level the standard set lacks: the game
# says so in a message box, which stays up. Sets box to its process.
box_up() {
  options_file $'\t\tStandardLevelNum=99\n'
  start_game "$game" "$work"
  question_over
  xdotool key Return
  for _ in $(seq 300); do
    box=$(live_children | head -n1)
    [ -n "$box" ] && grep -q 'was not found' "$work/game.log" && return
    kill -0 "$gpid" 2>/dev/null || fail "the game ended before its message box"
    sleep 0.1
  done
  fail "no message box came"
}
# box_gone: the box's process ends within 10 s.
box_gone() {
  for _ in $(seq 100); do kill -0 "$box" 2>/dev/null || { box=; return; }; sleep 0.1; done
  fail "the message box's process $box stays after the game"
}

case $part in
  hangup)
    options_file
    start_game "$game" "$work"
    to_editor
    rm "$work/play/velmoquin.dat"
    kill -HUP "$gpid"
    ended_with 0 SIGHUP
    written_at_end
    ;;
  display-gone)
    options_file
    start_game "$game" "$work"
    to_editor
    rm "$work/play/velmoquin.dat"
    kill "$XVFB_PID"
    ended_with 1 "the X server's end"
    written_at_end
    grep -q 'connection to the X server is lost' "$work/game.log" || fail "the game did not say why it ended"
    ;;
  box-term)
    box_up
    kill -TERM "$gpid"
    ended_with 0 "SIGTERM with a message box up"
    box_gone
    # Written at the end: the start level the box spoke of.
    options | grep -q 'StandardLevelNum=1$' || fail "the options were not written at the end"
    ;;
  box-kill)
    box_up
    kill -9 "$gpid"
    wait "$gpid" 2>/dev/null
    gpid=
    # At once, on the same folder.
    start_game "$game" "$work"
    grep -q 'in use' "$work/game.log" && fail "the folder stayed locked after the game was killed"
    box_gone
    ;;
  stuck-sound)
    options_file
    mkfifo "$work/sound" || fail "cannot make a FIFO"
    export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/sound
    start_game "$game" "$work"
    quit_game
    options | grep -q 'Sound=0' || fail "the options were not written at the end"
    ;;
  *) fail "no such part" ;;
esac
echo "way out ($part): as it should be"
