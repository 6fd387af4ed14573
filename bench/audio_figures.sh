#!/bin/bash
# The real game's sound, as SDL's disk audio driver writes it, on an X server
# of its own. A benchmark, not a test: the figures come from a real run.
#   gap   a playlist of one song, left playing at the settled menu: the
#         silences between the end of one play of it and the next, and how
#         loud the sound was in its last 5 ms before each fall to digital
#         silence (a play cut off shows as a loud end)
#   clip  a minute of battle (the tank drives and fires) with music and
#         effects at the default volumes: samples at full scale
#   quit  Alt+F4 at the menu while music plays, RUNS times: how long from
#         the key to the end of the program, and its exit code
#   lost  15 s with the disk driver writing to /dev/full, a device that
#         fails at once and at every opening: a battle driven and fired in,
#         then Alt+F4; the exit code and what the game said of its sound
# Usage: bench/audio_figures.sh [BUILD_DIR] [gap|clip|quit|lost|all] [RUNS]
#   BUILD_DIR  a built tree with app/velmoquin, tools/datatool and play/ (default build-rel)
#   RUNS       Alt+F4 runs (default 20)
# Environment: SONG names the song of the gap, a shipped one or the path of
# any MIDI file (default the shortest shipped one); VMQ_KEEP=DIR keeps the
# sound written (16-bit stereo raw) there.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
[ -n "${XVFB_PID:-}" ] || exec bash "$root/scripts/with-xvfb.sh" bash "$0" "$@"
. "$root/scripts/game-window.sh"
bench_start audio_figures "${1:-$root/build-rel}"
what=${2:-all}
runs=${3:-20}

export SDL_AUDIODRIVER=disk
rate=44100 frame=4  # the game opens its device at 44100 Hz, 16-bit stereo

# A play folder in $work/play with music on, the volumes as a first start
# leaves them (every line full) and the songs given, shipped ones or paths
# (all shipped ones when none).
prepare() {
  rm -rf "$work/play"
  play_folder "$work" "$data"
  if [ $# -gt 0 ]; then
    rm "$work/play/music"
    mkdir "$work/play/music"
    for song in "$@"; do
      case $song in */*) ln -s "$(realpath "$song")" "$work/play/music/" ;; *) ln -s "$data/music/$song" "$work/play/music/" ;; esac
    done
  fi
  printf 'Game = {\n\tOptions = {\n\t\tWindowMode=0\n\t\tMusic=1\n\t}\n\tScores = {\n\t\tTable=""\n\t}\n}\n' \
    >"$work/options.txt"
  "$datatool" encrypt --kind options "$work/options.txt" "$work/play/velmoquin.dat" >/dev/null ||
    fail "no options file"
}

# Starts the game writing its sound to $work/$1.raw and brings it past the
# intro to the settled menu.
run_game() {
  out=$work/$1.raw
  rm -f "$out"
  export SDL_DISKAUDIOFILE=$out
  start_game "$game" "$work"
  sleep 2
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  [ "$WIDTH" = 400 ] && xdotool key Return  # the intro, unless it closed by itself
  sleep 3
}

bytes() { stat -c %s "$1" 2>/dev/null || echo 0; }

# The loudest sample of the last half second written, of 32768.
recent_peak() {
  local n=$((rate / 2 * frame)) size
  size=$(bytes "$out")
  [ "$size" -gt "$n" ] || { echo 0; return; }
  tail -c "$n" "$out" | od -An -v -td2 -w4 |
    awk '{ for (i = 1; i <= 2; ++i) { v = $i < 0 ? -$i : $i; if (v > m) m = v } } END { print m + 0 }'
}

keep() { [ -n "${VMQ_KEEP:-}" ] && cp "$out" "$VMQ_KEEP/$1.raw"; }

measure_gap() {
  local song seconds
  if [ -n "${SONG:-}" ]; then
    song=$SONG
  else
    song=$(for f in "$data"/music/*.mid; do "$datatool" midi-check "$f"; done |
      sed -n 's|^.*/\([^/]*\.mid\): .* notes, \([0-9.]*\) s .*|\2 \1|p' | sort -n | head -n1 | cut -d' ' -f2)
  fi
  local file=$data/music/$song
  case $song in */*) file=$song ;; esac
  [ -n "$song" ] && [ -f "$file" ] || fail "no song: ${song:-none found}"
  seconds=$("$datatool" midi-check "$file" | sed -n 's|.* notes, \([0-9.]*\) s .*|\1|p')
  prepare "$song"
  run_game gap
  local want=$(( ( ${seconds%.*} + 8 ) * rate * frame ))
  echo "gap: $song, $seconds s, played alone; waiting for $((want / rate / frame)) s of sound"
  for _ in $(seq $(( ${seconds%.*} * 4 + 200 ))); do
    [ "$(bytes "$out")" -ge "$want" ] && break
    kill -0 "$gpid" 2>/dev/null || fail "the game ended"
    sleep 0.5
  done
  quit_game
  keep gap
  # Runs of silence (both channels below -60 dBFS) of at least 10 ms
  # between the first and the last sound: those of 0.1 s or more, and the
  # longest near the end of the first play. Apart, each fall to digital
  # silence (10 ms or more of zeros after sound) and the loudest sample of
  # the 5 ms before it.
  od -An -v -td2 -w4 "$out" | awk -v rate="$rate" -v song="$seconds" '
    function mag(v) { return v < 0 ? -v : v }
    { m = mag($1) > mag($2) ? mag($1) : mag($2); mags[n % 1024] = m
      quiet = m < 33
      if (!quiet) {
        if (heard && n - last > rate / 100) { runs[++r] = (last + 1) / rate " " (n - last - 1) / rate }
        if (!heard) first = n
        heard = 1; last = n
      }
      if (m > 0) {
        nonzero = n
      } else if (heard && n - nonzero == int(rate / 100)) {
        peak = 0
        for (k = nonzero - int(rate / 200) + 1; k <= nonzero; ++k) if (mags[k % 1024] > peak) peak = mags[k % 1024]
        ends[++e] = peak; endsAt[e] = nonzero
      }
      ++n }
    END {
      if (!heard) { print "gap: no sound was written"; exit 1 }
      printf "gap: sound from %.2f s to %.2f s of %.2f s written\n", first / rate, last / rate, n / rate
      between = -1
      for (i = 1; i <= r; ++i) {
        split(runs[i], p, " ")
        late = p[1] - first / rate > 0.9 * song
        if (p[2] >= 0.1 || late)
          printf "gap: silence at %.2f s (%.2f s after the first sound) lasting %.3f s\n", p[1], p[1] - first / rate, p[2]
        if (late && p[2] > between) between = p[2]
      }
      for (i = 1; i <= e; ++i)
        printf "gap: fall to digital silence at %.2f s after a last 5 ms peaking at %d of 32768 (%.1f dBFS)%s\n", endsAt[i] / rate, ends[i],
          20 * log((ends[i] > 0 ? ends[i] : 1) / 32768) / log(10), endsAt[i] == nonzero ? ", the quit" : ""
      if (between < 0) { print "gap: between the two plays no silence of 10 ms or more"; exit 0 }
      printf "gap: between the two plays %.3f s of silence\n", between
    }'
}

measure_clip() {
  prepare
  run_game clip
  xdotool mousemove --window "$wid" 360 488 click 1  # the menu's Back: to the battle
  sleep 1
  local from
  from=$(bytes "$out")
  (
    while :; do
      for dir in Down Right Up Left; do
        xdotool keydown "$dir"; sleep 0.4; xdotool key space; sleep 0.4; xdotool keyup "$dir"
      done
    done
  ) >/dev/null 2>&1 &
  driver=$!
  local want=$((from + 60 * rate * frame))
  for _ in $(seq 400); do
    [ "$(bytes "$out")" -ge "$want" ] && break
    kill -0 "$gpid" 2>/dev/null || fail "the game ended"
    sleep 0.5
  done
  kill "$driver" 2>/dev/null
  driver=
  quit_game
  keep clip
  tail -c +$((from + 1)) "$out" | head -c $((60 * rate * frame)) | od -An -v -td2 -w4 | awk -v rate="$rate" '
    function mag(v) { return v < 0 ? -v : v }
    { for (i = 1; i <= 2; ++i) { v = mag($i); if (v > peak) peak = v; if (v >= 32767) ++clipped; if (v > 16) ++heard } ++n }
    END { printf "clip: %.1f s of battle, peak %.2f dBFS, %d clipped samples, %d samples above -66 dBFS\n",
          n / rate, 20 * log((peak > 0 ? peak : 1) / 32768) / log(10), clipped, heard }'
}

measure_quit() {
  prepare
  local i times=() worst=0
  for i in $(seq "$runs"); do
    run_game "quit$i"
    local peak
    peak=$(recent_peak)
    [ "$peak" -gt 300 ] || fail "run $i: no music is heard (peak $peak)"
    local t0 t1 code
    t0=$(date +%s%N)
    xdotool key alt+F4
    wait "$gpid"
    code=$?
    t1=$(date +%s%N)
    gpid=
    local ms=$(((t1 - t0) / 1000000))
    times+=("$ms")
    [ "$ms" -gt "$worst" ] && worst=$ms
    echo "quit: run $i: ended after $ms ms with code $code (music peak $peak of 32768 just before)"
    rm -f "$out"
  done
  echo "quit: $runs runs, times in ms: ${times[*]}; longest $worst ms"
}

measure_lost() {
  prepare
  export SDL_DISKAUDIOFILE=/dev/full
  local t0=$SECONDS
  start_game "$game" "$work"
  sleep 2
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  [ "$WIDTH" = 400 ] && xdotool key Return
  sleep 1
  xdotool mousemove --window "$wid" 360 488 click 1  # the menu's Back: to the battle, where effects play
  (
    while :; do xdotool keydown Up; sleep 0.3; xdotool key space; sleep 0.3; xdotool keyup Up; done
  ) >/dev/null 2>&1 &
  driver=$!
  while [ $((SECONDS - t0)) -lt 15 ] && kill -0 "$gpid" 2>/dev/null; do sleep 0.5; done
  kill "$driver" 2>/dev/null
  driver=
  kill -0 "$gpid" 2>/dev/null || { wait "$gpid"; local died=$?; gpid=; fail "lost: the game ended by itself with code $died"; }
  quit_game
  echo "lost: ran $((SECONDS - t0)) s on a device lost for good; Alt+F4 ended it with code 0"
  grep '^velmoquin:.*sound' "$work/game.log" | sed 's/^/lost: it said: /'
}

echo "load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
case $what in
  gap) measure_gap ;;
  clip) measure_clip ;;
  quit) measure_quit ;;
  lost) measure_lost ;;
  all) measure_gap; measure_clip; measure_quit; measure_lost ;;
  *) echo "usage: bench/audio_figures.sh [BUILD_DIR] [gap|clip|quit|lost|all] [RUNS]" >&2; exit 2 ;;
esac
echo "load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
