# Shell functions for scripts that drive the real game in a window on an X
# server of their own (scripts/with-xvfb.sh). Source it after defining
# fail MESSAGE, which must end the script.

# need_tools TOOL...: skips the test (exit 77) when one is not installed.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed (scripts/dev.sh installs it)"; exit 77; }
  done
}

# play_folder WORK DATA: WORK/play holds links to the built data DATA but no
# options file.
play_folder() {
  mkdir "$1/play" || fail "cannot make $1/play"
  local entry
  for entry in "$2"/*; do
    [ "$(basename "$entry")" = velmoquin.dat ] || ln -s "$entry" "$1/play/"
  done
}

# start_game GAME WORK: runs GAME in WORK/play, its output in WORK/game.log;
# sets gpid and, once the window is up, wid. Up means shown: the window is
# made hidden, at another size, before the game places and shows it.
start_game() {
  (cd "$2/play" && exec "$1") >"$2/game.log" 2>&1 &
  gpid=$!
  # Up to two minutes: a loaded machine starts a sanitizer build slowly.
  # Looked for again and again rather than with --sync: a window that goes
  # away while xdotool walks the tree ends its search with an X error.
  local _
  wid=
  for _ in $(seq 600); do
    wid=$(xdotool search --onlyvisible --name '^Velmoquin$' 2>/dev/null | head -n1)
    [ -n "$wid" ] && break
    kill -0 "$gpid" 2>/dev/null || fail "the game ended before its window came up"
    sleep 0.2
  done
  [ -n "$wid" ] || fail "no window came up"
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
}

# stop_game: ends a game still running, politely and then for sure.
stop_game() {
  [ -n "${gpid:-}" ] || return 0
  kill "$gpid" 2>/dev/null
  for _ in $(seq 40); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.05; done
  kill -9 "$gpid" 2>/dev/null
  gpid=
}

# ended_with CODE WHAT: after WHAT the game ends within 30 s, with CODE.
ended_with() {
  for _ in $(seq 600); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$gpid" 2>/dev/null && fail "$2 did not end the game"
  wait "$gpid"
  local code=$?
  gpid=
  [ "$code" -eq "$1" ] || fail "after $2 the game ended with code $code, not $1"
}

# quit_game: Alt+F4 ends the game, with code 0.
quit_game() {
  xdotool key alt+F4
  ended_with 0 Alt+F4
}

# script_start NAME [VAR...]: a scratch folder as work, and fail MESSAGE,
# which says NAME, the message and the game's log on stderr and exits 1; at
# the exit the process whose pid each VAR holds then is killed, the game
# stopped and work removed.
script_start() {
  work=$(mktemp -d)
  script_name=$1
  shift
  also_stop="$*"
  fail() { echo "$script_name: $*" >&2; [ -f "$work/game.log" ] && sed 's/^/  game: /' "$work/game.log" >&2; exit 1; }
  trap 'for v in $also_stop; do [ -n "${!v}" ] && kill -9 "${!v}" 2>/dev/null; done; stop_game; rm -rf "$work"' EXIT
}

# bench_start NAME BUILD_DIR: for the scripts of bench/, the built tree's
# game, data tool and data as game, datatool and data, and script_start NAME
# with a background driver (its pid in driver) stopped at the exit.
bench_start() {
  local build
  build=$(cd "$2" && pwd) || exit 1
  game=$build/app/velmoquin datatool=$build/tools/datatool data=$build/play
  local f
  for f in "$game" "$datatool"; do [ -x "$f" ] || { echo "not built: $f" >&2; exit 1; }; done
  command -v xdotool >/dev/null || { echo "needs xdotool" >&2; exit 1; }
  driver=
  script_start "$1" driver
}
