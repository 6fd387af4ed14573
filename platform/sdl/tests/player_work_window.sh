#!/bin/bash
# What the player made, in the real game in a window on an X server of its
# own (run it under scripts/with-xvfb.sh):
#  1. a game saved on level 3 with 7 lives and a total of 1234, then Play,
#     Esc, Back, Esc, Exit: the file still holds level 3; started again, Load
#     brings back level 3 with 7 lives (as the status line shows them) and
#     the total;
#  2. Esc, arrows in the menu and Back leave the tank standing where it was;
#  3. a finished game's top-ten row, with the name typed for it, is still in
#     the table after a Load.
# Every step's picture is kept as OUT/player_work_STEPS_NAME.png for review
# (STEPS the steps asked for, so that two runs at once keep their own).
# STEP... chooses among saved-game, keys and top-ten (keys needs saved-game
# before it); the default is all three.
# Usage: with-xvfb.sh player_work_window.sh GAME DATATOOL DATA_DIR OUT_DIR [STEP...]
set -u
game=$1 datatool=$2 data=$3 out=$4
shift 4
parts=" ${*:-saved-game keys top-ten} "
part() { [[ $parts == *" $1 "* ]]; }
shots=player_work_$(echo ${*:-all} | tr ' ' -)
here=$(dirname "$0")

# shellcheck source=../../../scripts/game-window.sh
. "$here/../../../scripts/game-window.sh"
script_start "player work test"
need_tools xdotool xwd xwdtopnm pamcut pnmtopng ppmtopgm pamarith pamsumm

# The menu's buttons, where the window's 800 x 600 picture has them.
menu_play="195 124" menu_load="195 240" menu_save="195 298" menu_top10="605 298"
menu_back="360 488" menu_exit="360 546"

# The window's picture as $work/NAME.ppm, kept as OUT/$shots_NAME.png;
# false while the window is between two sizes.
try_shot() {
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  xwd -silent -root | xwdtopnm 2>/dev/null | pamcut -left "$X" -top "$Y" -width "$WIDTH" -height "$HEIGHT" \
    >"$work/$1.ppm" 2>/dev/null && pnmtopng "$work/$1.ppm" >"$out/${shots}_$1.png" 2>/dev/null
}
shot() { try_shot "$1" || fail "$1: no screenshot"; }
# cut NAME PART LEFT TOP WIDTH HEIGHT: a part of a picture, as $work/NAME-PART.ppm.
cut() { pamcut -left "$3" -top "$4" -width "$5" -height "$6" "$work/$1.ppm" >"$work/$1-$2.ppm" 2>/dev/null; }
# The status line's lives and level digits of a picture.
status() {
  cut "$1" lives 60 2 44 18
  cut "$1" level 414 2 56 18
}
# The mean difference of two pictures of one size, 0 to 1.
difference() { pamarith -difference "$work/$1.ppm" "$work/$2.ppm" | pamsumm -mean -normalize -brief; }
# The column of the game screen's side buttons, which a dialog's frame never
# covers: the battle shows its buttons there, a dialog (sliding or at rest)
# its backdrop, as $work/backdrop-column.ppm holds it from the first menu.
column() { cut "$1" column 780 0 20 85; }
over_dialog() { column "$1" && cmp -s "$work/$1-column.ppm" "$work/backdrop-column.ppm"; }
# at_rest NAME TRIES [menu]: true once the window is 800 x 600 and two
# pictures in a row agree (with menu, pictures of a dialog only), within
# TRIES pictures 0.2 s apart; the last is NAME.
at_rest() {
  local prev=
  for _ in $(seq "$2"); do
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    if [ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ] && try_shot "$1" && { [ -z "${3:-}" ] || over_dialog "$1"; }; then
      [ -n "$prev" ] && cmp -s "$work/$1.ppm" "$work/$prev.ppm" && return 0
      cp "$work/$1.ppm" "$work/$1-before.ppm"
      prev=$1-before
    fi
    sleep 0.2
  done
  return 1
}
# A settled dialog or menu.
settled() { at_rest "$1" 75 || fail "$1: the window never came to rest at 800 x 600"; }
# after NAME BEFORE: settled once the window has left BEFORE's picture (a
# busy game may take a key or click late).
after() {
  for _ in $(seq 75); do
    try_shot "$1" && ! cmp -s "$work/$1.ppm" "$work/$2.ppm" && break
    sleep 0.2
  done
  settled "$1"
}
# in_battle NAME: once the battle shows (its side buttons, no dialog's
# backdrop) and its status line agrees in two pictures in a row, however
# long a busy machine takes; the last picture is NAME.
in_battle() {
  local prev=
  for _ in $(seq 150); do
    if try_shot "$1" && ! over_dialog "$1"; then
      status "$1"
      if [ -n "$prev" ] && cmp -s "$work/$1-lives.ppm" "$work/$prev-lives.ppm" &&
        cmp -s "$work/$1-level.ppm" "$work/$prev-level.ppm"; then return; fi
      cp "$work/$1-lives.ppm" "$work/$1-before-lives.ppm"
      cp "$work/$1-level.ppm" "$work/$1-before-level.ppm"
      prev=$1-before
    fi
    sleep 0.2
  done
  fail "$1: the battle never showed"
}
# still_tank NAME: the middle of the tank's cell once two pictures in a row
# show it alike (a dialog's frame sliding over it, or a tank driving
# through, does not), as $work/NAME-tank.ppm. The middle leaves out the
# shield's corners and sparkles, which come and go; a tank gone from it
# differs by about 0.17, one standing by about 0.01.
still_tank() {
  local prev=
  for _ in $(seq 50); do
    if try_shot "$1" && ! over_dialog "$1" && cut "$1" tank 110 122 36 36; then
      [ -n "$prev" ] && awk -v d="$(difference "$1-tank" "$prev")" 'BEGIN { exit !(d < 0.02) }' && return
      cp "$work/$1-tank.ppm" "$work/$1-before-tank.ppm"
      prev=$1-before-tank
    fi
    sleep 0.3
  done
}
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1 mousemove --window "$wid" 5 595; }
# esc_to_menu NAME: Esc in the battle until the menu has come to rest. An Esc
# that comes while the menu still slides out reaches the menu, where Esc
# does nothing.
esc_to_menu() {
  for _ in $(seq 5); do
    xdotool key Escape
    at_rest "$1" 25 menu && return
  done
  fail "$1: Esc brought no menu to rest"
}
# What the options file says, as text.
options() {
  "$datatool" decrypt --kind options "$work/play/velmoquin.dat" "$work/options-now.txt" >/dev/null 2>&1 ||
    fail "the options file does not decipher"
  cat "$work/options-now.txt"
}

# An options file with a saved game on level 3 of the standard set, begun
# with 7 lives and a total of 1234 before it; a window and no sound.
cat >"$work/options.txt" <<'EOF'
Game = {
	Options = {
		WindowMode=0
		Sound=0
	}
	Scores = {
		Table=""
	}
}
game = {
	curent="game = {\n\tlivesatstart=7\n\tlives=7\n\tscore=0\n}\n"
	clevel="maps/map003.cfg"
	cstamp="maps/map%03d.cfg"
	cset="standard"
	cscore=1234
}
EOF

# --- 1. The saved game ------------------------------------------------------
if part saved-game; then
play_folder "$work" "$data"
# Level 3 calmed: its turret and one Tower walled over, the other Tower
# walled in, so that no robot comes. The battle runs in real time while the
# script works, as long as a loaded machine makes it, and a robot that shot
# the Base would end the game under the script.
rm "$work/play/maps"
mkdir "$work/play/maps"
cp "$data"/maps/*.cfg "$work/play/maps/"
"$datatool" decrypt --kind level "$data/maps/map003.cfg" "$work/map003.txt" >/dev/null || fail "cannot read level 3"
awk -F'[][]' -v OFS= '/^\tmap=/ {
    n = split($2, cell, ",")
    if (n != 192 || cell[6 * 16 + 7] != 39 || cell[9 * 16 + 5] != 8 || cell[4 * 16 + 13] != 8) exit 1
    cell[6 * 16 + 7] = 1; cell[9 * 16 + 5] = 1
    for (r = 3; r <= 5; r++) for (c = 11; c <= 13; c++) if (r != 4 || c != 12) cell[r * 16 + c + 1] = 1
    line = cell[1]; for (i = 2; i <= n; i++) line = line "," cell[i]
    $0 = "\tmap=[" line "]"
  } !/^\t000[46]x000[69]=/ { print }' "$work/map003.txt" >"$work/calm.txt" || fail "level 3 is not the one this test calms"
"$datatool" encrypt --kind level "$work/calm.txt" "$work/play/maps/map003.cfg" || fail "cannot write level 3"
"$datatool" encrypt --kind options "$work/options.txt" "$work/play/velmoquin.dat" || fail "cannot write the options file"

start_game "$game" "$work"
sleep 1
xdotool key Return  # past the intro to the menu
settled start-menu
column start-menu
cp "$work/start-menu-column.ppm" "$work/backdrop-column.ppm"
# The game's own save of the level 3 it loads.
click $menu_load
in_battle loaded
esc_to_menu save-menu
click $menu_save
in_battle saved
# Play starts a new game on level 1, left by Back; then Exit.
esc_to_menu play-menu
click $menu_play
in_battle new-game
cmp -s "$work/loaded-level.ppm" "$work/new-game-level.ppm" && fail "Play did not start a new game on another level"
esc_to_menu back-menu
click $menu_back
in_battle back
esc_to_menu exit-menu
click $menu_exit
after exit-question exit-menu
xdotool key Return
ended_with 0 Exit
saved=$(options)
grep -q 'clevel="maps/map003.cfg"' <<<"$saved" || fail "the saved game is no longer level 3: $(grep clevel <<<"$saved")"
grep -q 'cscore=1234' <<<"$saved" || fail "the saved game's total is no longer 1234: $(grep cscore <<<"$saved")"
grep -q 'livesatstart=7' <<<"$saved" || fail "the saved game no longer begins with 7 lives: $(grep curent <<<"$saved")"

# The game again, in the same folder: Load brings back what was saved.
start_game "$game" "$work"
sleep 1
xdotool key Return
settled restart-menu
click $menu_load
in_battle reloaded
cmp -s "$work/loaded-lives.ppm" "$work/reloaded-lives.ppm" || fail "the lives shown after the Load differ from those saved"
cmp -s "$work/loaded-level.ppm" "$work/reloaded-level.ppm" || fail "the level shown after the Load differs from the one saved"
echo "a game saved on level 3 outlived Play, Back, Exit and a restart"

# --- 2. Keys between screens -----------------------------------------------
if part keys; then
# The tank stands at the level's start; Esc, arrows that move the menu's
# focus, and Back must leave it there.
still_tank standing
esc_to_menu arrows-menu
xdotool key --delay 80 Down Down Down Up Right Left
click $menu_back
in_battle after-back
sleep 1  # a tank set driving would be on its way
still_tank after-back
moved=$(difference standing-tank after-back-tank)
echo "the tank's cell after Esc, arrows and Back differs by $moved"
awk -v d="$moved" 'BEGIN { exit !(d < 0.05) }' || fail "the tank drove off after Back (its cell differs by $moved)"
fi
quit_game
grep -q 'Score=1234' <<<"$(options)" || fail "the total after the Load is not 1234: $(grep 'Score=' "$work/options-now.txt")"
fi

# --- 3. A finished game's top-ten row ---------------------------------------
# A standard set of two levels, the second without a tower: won at its first
# tick, which ends the game. A saved game on it, loaded from the menu, ends
# at once.
if part top-ten; then
rm -rf "$work/play"
play_folder "$work" "$data"
rm "$work/play/maps"
mkdir "$work/play/maps"
cp "$data/maps/map001.cfg" "$work/play/maps/"
"$datatool" decrypt --kind level "$data/maps/map002.cfg" "$work/map002.txt" >/dev/null || fail "cannot read level 2"
sed -e '/^rparams = {/,/^}/d' -e '/^\tmap=/s/\b8\b/0/g' "$work/map002.txt" >"$work/won.txt"
grep -q '^\tmap=.*\b8\b' "$work/won.txt" && fail "level 2 keeps a tower"
"$datatool" encrypt --kind level "$work/won.txt" "$work/play/maps/map002.cfg" || fail "cannot write the level"
sed -e 's/map003/map002/' -e 's/livesatstart=7/livesatstart=5/' -e 's/lives=7/lives=5/' -e 's/cscore=1234/cscore=0/' \
  "$work/options.txt" >"$work/options-won.txt"
"$datatool" encrypt --kind options "$work/options-won.txt" "$work/play/velmoquin.dat" || fail "cannot write the options file"

start_game "$game" "$work"
sleep 1
xdotool key Return
settled start-menu-2
column start-menu-2
cp "$work/start-menu-2-column.ppm" "$work/backdrop-column.ppm"
click $menu_load
# The game-over dialog has come once its "NEW HIGH SCORE!" line is lit.
lit=
for _ in $(seq 50); do
  if try_shot game-over && cut game-over line 280 195 240 30 &&
    awk -v m="$(ppmtopgm "$work/game-over-line.ppm" | pamsumm -mean -normalize -brief)" 'BEGIN { exit !(m > 0.18) }'
  then lit=1; break; fi
  sleep 0.2
done
[ -n "$lit" ] || fail "the loaded game did not end with a new high score"
settled game-over
# The next Load finds level 2 as the data has it, which goes on.
cp "$data/maps/map002.cfg" "$work/play/maps/map002.cfg"
xdotool key End
for _ in $(seq 9); do xdotool key BackSpace; done  # over "Anonymous"
xdotool type Eve
settled name-typed
xdotool key Return
after top-ten name-typed
xdotool key Return
after menu-after-top-ten top-ten
click $menu_load
in_battle after-load
esc_to_menu menu-after-load
click $menu_top10
after top-ten-after-load menu-after-load
quit_game
table=$(options)
grep -q 'PlayerName="Eve"' <<<"$table" || fail "the typed name is not remembered: $(grep PlayerName <<<"$table")"
grep -q '\\tEve\\t0\\t' <<<"$table" || fail "the finished game's row is not in the table after the Load: $(grep Table <<<"$table")"
echo "a finished game's top-ten row outlived a Load"
fi
echo "pictures in $out/${shots}_*.png"
