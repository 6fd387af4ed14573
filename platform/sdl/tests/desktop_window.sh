#!/bin/bash
# The game's window on a desktop with a window manager (openbox), on an X
# server of its own (run it under scripts/with-xvfb.sh; VMQ_XVFB_SCREEN sets
# the screen's size):
#  placement: F4 on the intro and F4 at the menu leave an 800 x 600 window
#    in the middle of the screen; a window the desktop moved stays where it
#    was put through F4 twice, and through F3 and the desktop's restore;
#  small-screen: on a screen smaller than 800 x 600 the window's top-left
#    corner is on the screen.
# The last picture is kept as OUT/desktop_window_PART.png.
# Usage: with-xvfb.sh desktop_window.sh GAME DATATOOL DATA_DIR OUT_DIR PART
set -u
game=$1 datatool=$2 data=$3 out=$4 part=$5
here=$(dirname "$0")

# shellcheck source=../../../scripts/game-window.sh
. "$here/../../../scripts/game-window.sh"
wm=
script_start "desktop window test ($part)" wm
need_tools xdotool openbox xwd xwdtopnm pnmtopng

openbox >"$work/openbox.log" 2>&1 &
wm=$!
# The manager is up once it names itself on the root window.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

# A window, no sound: the start does not go full screen by itself.
play_folder "$work" "$data"
printf 'Game = {\n\tOptions = {\n\t\tWindowMode=0\n\t\tSound=0\n\t}\n\tScores = {\n\t\tTable=""\n\t}\n}\n' \
  >"$work/options.txt"
"$datatool" encrypt --kind options "$work/options.txt" "$work/play/velmoquin.dat" >/dev/null ||
  fail "cannot write the options file"
eval "$(xdotool getdisplaygeometry --shell)"
screen_w=$WIDTH screen_h=$HEIGHT

# place W H X Y WHAT: waits until the window is W x H at X, Y in two looks
# in a row, 10 s at most (a busy machine and the manager take their time).
place() {
  local seen=0
  for _ in $(seq 50); do
    eval "$(xdotool getwindowgeometry --shell "$wid" 2>/dev/null)"
    if [ "$WIDTH $HEIGHT $X $Y" = "$1 $2 $3 $4" ]; then
      seen=$((seen + 1))
      [ $seen -ge 2 ] && return
    else
      seen=0
    fi
    sleep 0.2
  done
  fail "$5: the window is $WIDTH x $HEIGHT at $X, $Y, not $1 x $2 at $3, $4"
}
# visible yes|no WHAT: waits until the window is shown, or minimised.
visible() {
  for _ in $(seq 50); do
    if xdotool search --onlyvisible --name '^Velmoquin$' 2>/dev/null | grep -qx "$wid"; then
      [ "$1" = yes ] && return
    else
      [ "$1" = no ] && return
    fi
    sleep 0.2
  done
  fail "$2: the window is not $([ "$1" = yes ] && echo shown || echo minimised)"
}
keep_shot() { xwd -silent -root | xwdtopnm 2>/dev/null | pnmtopng >"$out/desktop_window_$part.png" 2>/dev/null; }
middle_x=$(((screen_w - 800) / 2)) middle_y=$(((screen_h - 600) / 2))

start_game "$game" "$work"
case $part in
  placement)
    place 400 400 $(((screen_w - 400) / 2)) $(((screen_h - 400) / 2)) "the intro"
    sleep 1
    xdotool key F4
    place "$screen_w" "$screen_h" 0 0 "F4 on the intro"
    xdotool key Return
    sleep 3  # the menu slides in
    xdotool key F4
    place 800 600 "$middle_x" "$middle_y" "F4 at the menu"
    echo "F4 on the intro and at the menu: 800 x 600 at $middle_x, $middle_y"
    xdotool windowmove "$wid" 50 60
    place 800 600 50 60 "the desktop's move"
    xdotool key F4
    place "$screen_w" "$screen_h" 0 0 "F4 after the move"
    xdotool key F4
    place 800 600 50 60 "F4 twice after the move"
    echo "moved to 50, 60: there after F4 twice"
    xdotool windowmove "$wid" 70 80
    place 800 600 70 80 "the second move"
    xdotool key F3
    visible no "F3"
    xdotool windowactivate "$wid" 2>/dev/null
    visible yes "the restore"
    place 800 600 70 80 "F3 and the restore after the move"
    echo "moved to 70, 80: there after F3 and the restore"
    ;;
  small-screen)
    [ "$screen_w" -lt 800 ] && [ "$screen_h" -lt 600 ] || fail "the screen is $screen_w x $screen_h"
    place 400 400 $(((screen_w - 400) / 2)) $(((screen_h - 400) / 2)) "the intro"
    xdotool key Return
    place 800 600 0 0 "the menu"
    echo "on $screen_w x $screen_h: 800 x 600 at 0, 0"
    ;;
  *) fail "no part $part" ;;
esac
keep_shot
quit_game
