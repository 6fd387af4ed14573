#!/bin/bash
# The library folders include and link one way, lowest first:
#   platform
#   engine, store   (side by side)
#   text, audio     (side by side)
#   game
#   screens
#   app, tools      (side by side; tools reaches below screens only)
# A file may include its own folder and the folders below it, always from
# the include root ("engine/obitmap.h"), and a library may link only the
# libraries of those folders. The backends (platform/sdl/, platform/headless/)
# are chosen by app/ and tools/ alone.
#
# From the sources: every include form (quotes, angle brackets, include_next
# and import, a macro and the defines that name a path), every C and C++
# source kind, paths as the compiler resolves them (platform/../screens/ is
# screens/), and the libraries every CMake file links to a library target.
# With a build folder, also what that build resolved, however it came to
# it (a macro defined by CMake, a forced include, a link through a variable
# or a property): every file the compiler read for each object (its
# dependency records, file links resolved), and every target's links as
# CMake resolves them (its graphviz link graph, with the file API telling
# where each link is made, from a configure of the tree in a scratch folder
# with the build's settings).
# Usage: check-layers.sh SOURCE_DIR [BUILD_DIR]   (BUILD_DIR: a Ninja build, built)
root=${1:-$(dirname "$0")/..}
build=${2:-}
scripts=$(cd "$(dirname "$0")" && pwd)
if [ -n "$build" ] && ! build=$(cd "$build" 2>/dev/null && pwd); then
  echo "check-layers: no build folder $2"
  exit 1
fi
cd "$root" || exit 1

folders="platform engine store text audio game screens app tools"

# The rank and reach of each folder, and how a path is judged; shared by
# both checks below.
rules='
function setup(   r, i) {
  split("platform 0 engine 1 store 1 text 2 audio 2 game 3 screens 4 app 5 tools 5", r, " ")
  for (i = 1; i in r; i += 2) rank[r[i]] = r[i + 1]
  reach["platform"] = ""
  reach["engine"] = reach["store"] = "platform"
  reach["text"] = reach["audio"] = "platform engine store"
  reach["game"] = "platform engine store text audio"
  reach["screens"] = reach["tools"] = "platform engine store text audio game"
  reach["app"] = "platform engine store text audio game screens"
}
# The path with ".", ".." and repeated slashes resolved; ".." when it
# climbs out of the root.
function normal(p,   n, part, out, depth, i) {
  n = split(p, part, "/")
  depth = 0
  for (i = 1; i <= n; i++) {
    if (part[i] == "" || part[i] == ".") continue
    if (part[i] == "..") { if (depth == 0) return ".."; depth--; continue }
    out[++depth] = part[i]
  }
  p = ""
  for (i = 1; i <= depth; i++) p = p (i > 1 ? "/" : "") out[i]
  return p
}
# The backend a path lies in ("platform/sdl"), or "".
function backend(p) {
  if (p ~ /^platform\/(sdl|headless)(\/|$)/) { sub(/^platform\//, "", p); sub(/\/.*/, "", p); return "platform/" p }
  return ""
}
# Why the folder (and backend) may not use the target folder (and backend),
# or "" when it may.
function why(folder, own, target, tback) {
  if (tback != "" && tback != own && folder != "app" && folder != "tools")
    return tback "/ is a backend: only app/ and tools/ choose one"
  if (target == folder || (target != "" && index(" " reach[folder] " ", " " target " "))) return ""
  if (!(target in rank)) return "not a library folder below " folder "/ (include from the root, only what lies below)"
  if (rank[target] > rank[folder]) return "points up: " target "/ stands above " folder "/"
  if (rank[target] == rank[folder]) return "points sideways: " target "/ stands beside " folder "/"
  return folder "/ reaches only below screens/"
}
'

# Includes. The backends' own tests stand above everything, like tests/.
files=$(find $folders -type f \( -name '*.h' -o -name '*.hh' -o -name '*.hpp' -o -name '*.hxx' -o -name '*.h++' \
  -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.cxx' -o -name '*.c++' -o -name '*.C' -o -name '*.H' \
  -o -name '*.inc' -o -name '*.inl' -o -name '*.ipp' -o -name '*.tpp' -o -name '*.tcc' -o -name '*.ixx' \
  -o -name '*.cppm' -o -name '*.mpp' \) -not -path 'platform/*/tests/*' | sort)

# shellcheck disable=SC2086
awk "$rules"'
BEGIN { setup() }
FNR == 1 { held = ""; heldAt = 0 }
{
  line = $0
  # A directive continued on the next line is read as one.
  if (held != "") { line = held line } else heldAt = FNR
  if (line ~ /\\$/) { held = substr(line, 1, length(line) - 1); next }
  held = ""
  if (line !~ /^[ \t]*#[ \t]*(include|include_next|import|define)([ \t"<]|$)/) next
  directive = line; sub(/^[ \t]*#[ \t]*/, "", directive)
  rest = directive; sub(/^[a-z_]*/, "", rest); sub(/^[ \t]*/, "", rest)
  isDefine = directive ~ /^define/
  if (isDefine) { sub(/^[A-Za-z0-9_]+(\([^)]*\))?[ \t]*/, "", rest) }
  n = 0
  if (rest ~ /^"/) { p = substr(rest, 2); sub(/".*/, "", p); paths[++n] = p; kind = "quote" }
  else if (rest ~ /^</) { p = substr(rest, 2); sub(/>.*/, "", p); paths[++n] = p; kind = "angle" }
  else {
    # A macro: every word in it that looks like a path is judged; a macro
    # that names a path is judged where it is defined.
    kind = "word"
    s = rest
    while (match(s, /[A-Za-z0-9_.+-]*\/[A-Za-z0-9_.\/+-]*/)) {
      paths[++n] = substr(s, RSTART, RLENGTH)
      s = substr(s, RSTART + RLENGTH)
    }
  }
  folder = FILENAME; sub(/\/.*/, "", folder)
  own = backend(FILENAME)
  for (i = 1; i <= n; i++) {
    p = paths[i]
    q = normal(p)
    target = q; sub(/\/.*/, "", target)
    if (index(q, "/") == 0) target = ""
    # A system header in angle brackets, or a define or macro word that is
    # no path of ours, is left alone.
    ours = target in rank || q == ".."
    if (!ours && (kind != "quote" || isDefine)) continue
    rule = (q == ".." ? "leaves the include root" : why(folder, own, target, backend(q)))
    if (rule == "") continue
    printf "%s:%s: %s \"%s\": %s\n", FILENAME, heldAt, (isDefine ? "defines" : "includes"), p, rule
    bad = 1
  }
}
END {
  if (bad) { print "includes point against the layers"; exit 1 }
  print "every include points down the layers"
}' $files
includes=$?

# Links. Targets are defined in the library folders; a link to one of them
# is judged by the folder of the target that links, whichever CMake file
# writes it.
cmakes=$(find . -path ./build -prune -o -path './build-*' -prune -o -path './.git' -prune -o \
  -type f \( -name CMakeLists.txt -o -name '*.cmake' \) -print | sed 's|^\./||' | sort)
# shellcheck disable=SC2086
awk "$rules"'
BEGIN { setup() }
# One file as a list of commands: name, arguments, line; comments dropped,
# variables set earlier in the file put in, others dropped.
FNR == 1 { flush(); text = ""; file = FILENAME }
{
  line = $0; out = ""; quoted = 0
  for (i = 1; i <= length(line); i++) {
    c = substr(line, i, 1)
    if (c == "\\") { out = out substr(line, i, 2); i++; continue }
    if (c == "\"") quoted = !quoted
    if (c == "#" && !quoted) break
    out = out c
  }
  text = text out "\n"
}
END {
  flush()
  for (k = 1; k <= links; k++) {
    t = linkTarget[k]; l = linkLib[k]
    if (!(t in home) || !(l in home) || t == l) continue
    folder = home[t]; sub(/\/.*/, "", folder)
    lfolder = home[l]; sub(/\/.*/, "", lfolder)
    rule = why(folder, backend(home[t]), lfolder, backend(home[l]))
    if (rule == "") continue
    printf "%s:%s: %s links %s: %s\n", linkFile[k], linkLine[k], t, l, rule
    bad = 1
  }
  if (bad) { print "libraries link against the layers"; exit 1 }
  print "every library links down the layers"
}
function flush(   pos, lineNo, name, depth, args, c, start, dir, at) {
  if (file == "") return
  dir = file; sub(/\/?[^\/]*$/, "", dir)
  delete vars
  lineNo = 1
  pos = 1
  while (pos <= length(text)) {
    c = substr(text, pos, 1)
    if (c == "\n") { lineNo++; pos++; continue }
    if (c !~ /[A-Za-z_]/) { pos++; continue }
    start = pos
    while (pos <= length(text) && substr(text, pos, 1) ~ /[A-Za-z0-9_]/) pos++
    name = tolower(substr(text, start, pos - start))
    at = lineNo
    while (pos <= length(text) && substr(text, pos, 1) ~ /[ \t]/) pos++
    if (substr(text, pos, 1) != "(") continue
    depth = 0; args = ""
    for (; pos <= length(text); pos++) {
      c = substr(text, pos, 1)
      if (c == "\n") lineNo++
      if (c == "(") { depth++; if (depth == 1) continue }
      if (c == ")") { depth--; if (depth == 0) { pos++; break } }
      args = args c
    }
    command(name, args, at, dir)
  }
  file = ""
}
function expand(s,   out, v) {
  out = ""
  while (match(s, /\$\{[A-Za-z0-9_]+\}/)) {
    v = substr(s, RSTART + 2, RLENGTH - 3)
    out = out substr(s, 1, RSTART - 1) " " (v in vars ? vars[v] : "") " "
    s = substr(s, RSTART + RLENGTH)
  }
  return out s
}
function command(name, args, at, dir,   w, n, i, words, first, top) {
  args = expand(args)
  gsub(/[\"\t\n]/, " ", args)
  n = split(args, w, " ")
  if (n == 0) return
  if (name == "set") { words = ""; for (i = 2; i <= n; i++) words = words " " w[i]; vars[w[1]] = words; return }
  first = w[1]
  if (name == "vmq_library" || name == "add_library" || name == "add_executable") {
    if (dir != "" && !(first in home)) {
      top = dir; sub(/\/.*/, "", top)
      if (top in rank && dir !~ /^platform\/[^\/]+\/tests/) home[first] = dir
    }
    if (name == "add_library" && w[2] == "ALIAS") link(first, w[3], at)
    if (name == "vmq_library") for (i = 2; i <= n; i++) link(first, w[i], at)
    return
  }
  if (name == "target_link_libraries") for (i = 2; i <= n; i++) link(first, w[i], at)
}
# Every name in a link word, generator expressions included, as a link.
function link(t, word, at,   part, m, j) {
  m = split(word, part, /[$<>:,;]+/)
  for (j = 1; j <= m; j++) {
    if (part[j] == "") continue
    links++
    linkTarget[links] = t; linkLib[links] = part[j]; linkFile[links] = file; linkLine[links] = at
  }
}' $cmakes
linked=$?

[ -n "$build" ] || { [ $includes -eq 0 ] && [ $linked -eq 0 ]; exit; }

# What the build resolved.
if [ ! -f "$build/build.ninja" ] || [ ! -f "$build/CMakeCache.txt" ]; then
  echo "check-layers: $build is no Ninja build of CMake"
  exit 1
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/check-layers.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT

# The targets and their links: the tree configured afresh with the build's
# settings (its cache, less CMake's own entries) for CMake's link graph and
# its file API.
settings=()
while IFS= read -r entry; do settings+=("-D$entry"); done \
  < <(grep -E '^[A-Za-z0-9_.+-]+:(BOOL|STRING|PATH|FILEPATH|UNINITIALIZED)=' "$build/CMakeCache.txt")
graph=$scratch/graph
mkdir -p "$graph/.cmake/api/v1/query" && : >"$graph/.cmake/api/v1/query/codemodel-v2"
printf '%s\n' 'set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)' 'set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)' \
  >"$graph/CMakeGraphVizOptions.cmake"
if ! cmake --graphviz="$scratch/links.dot" -S . -B "$graph" -G Ninja "${settings[@]}" >"$scratch/configure.log" 2>&1; then
  echo "check-layers: the tree does not configure with the settings of $build:"
  cat "$scratch/configure.log"
  exit 1
fi
cmake -DREPLY="$graph/.cmake/api/v1/reply" -DOUT="$scratch/targets.txt" -P "$scripts/layer-graph.cmake" || exit 1

# Every file each object of the build read, from the compiler's dependency
# records, with its real path (links resolved).
ninja -C "$build" -t targets all | awk -F': ' '$2 ~ /_COMPILER__/ { print $1 }' >"$scratch/objects.txt"
if [ ! -s "$scratch/objects.txt" ]; then
  echo "check-layers: $build compiles nothing"
  exit 1
fi
tr '\n' '\0' <"$scratch/objects.txt" | xargs -0 ninja -C "$build" -t deps >"$scratch/deps.txt" || exit 1
awk '/^    / { p = substr($0, 5); if (!seen[p]++) print p }' "$scratch/deps.txt" >"$scratch/read.txt"
(cd "$build" && tr '\n' '\0' <"$scratch/read.txt" | xargs -0 -r realpath -m --) >"$scratch/real.txt" || exit 1
paste "$scratch/read.txt" "$scratch/real.txt" >"$scratch/paths.txt"

awk -v root="$(pwd -P)" -v build="$(cd "$build" && pwd -P)" "$rules"'
BEGIN { setup(); FS = "\t" }
FILENAME == ARGV[1] {
  if ($1 == "target") { home[$2] = $3; defined[$2] = $4 }
  if ($1 == "place") place[$2, $3] = $4
  next
}
# The links, one edge a line: "node1" -> "node0"  // b -> a
FILENAME == ARGV[2] {
  if (match($0, /\/\/ .* -> .*$/)) {
    edge = substr($0, RSTART + 3); split(edge, ends, / -> /)
    out[ends[1]] = out[ends[1]] SUBSEP ends[2]
  }
  next
}
FILENAME == ARGV[3] { real[$1] = $2; next }
# "OBJECT: #deps N, ..." or "OBJECT: deps not found", then the files read,
# the source first.
/^[^ ]/ {
  object = $0; sub(/: (#deps |deps not found).*/, "", object)
  if ($0 ~ /: deps not found/) { unbuilt++; if (unbuilt == 1) firstUnbuilt = object; target = ""; next }
  first = 1
  target = object
  if (!sub(/.*CMakeFiles\//, "", target) || !sub(/\.dir\/.*/, "", target)) target = ""
  judged = target in home && library(home[target])
  next
}
/^    / && target != "" {
  p = real[substr($0, 5)]
  ours = index(p, root "/") == 1 && index(p, build "/") != 1
  q = substr(p, length(root) + 2)
  if (first) { source = ours ? q : object; first = 0 }
  # Files of the system and those the build made are left alone.
  if (!ours) next
  if (!judged || seen[target, q]++) next
  rule = why(folder(home[target]), backend(home[target]), folder(q), backend(q))
  if (rule == "") next
  printf "%s: compiled into %s, reads \"%s\": %s\n", source, target, q, rule
  bad = 1
}
END {
  for (t in home) if (library(home[t])) { delete passed; links(t, t, "") }
  if (unbuilt) { printf "objects of the build not built yet: %d (%s): build it first\n", unbuilt, firstUnbuilt; bad = 1 }
  if (bad) { print "the build reads or links against the layers"; exit 1 }
  print "what the build compiles and links points down the layers"
}
# Judges what from links, going on through what the layers do not know (an
# interface library passes on what it links).
function links(t, from, via,   n, to, i, l, rule) {
  n = split(out[from], to, SUBSEP)
  for (i = 2; i <= n; i++) {
    l = to[i]
    if (!(l in home)) { if (!passed[l]++) links(t, l, via == "" ? l : via); continue }
    if (l == t) continue
    rule = why(folder(home[t]), backend(home[t]), folder(home[l]), backend(home[l]))
    if (rule == "") continue
    printf "%s: %s links %s%s as built: %s\n", ((t, l) in place ? place[t, l] : defined[t] " (defines " t ")"), t, l,
      (via == "" ? "" : " through " via), rule
    bad = 1
  }
}
# The library folder of a path ("" when it is none), and whether a target
# of that folder is held to the layers (the tests of a backend are not).
function folder(p) { if (index(p, "/") == 0) return (p in rank) ? p : ""; sub(/\/.*/, "", p); return p }
function library(dir) { return folder(dir) in rank && dir !~ /^platform\/[^\/]+\/tests(\/|$)/ }
' "$scratch/targets.txt" "$scratch/links.dot" "$scratch/paths.txt" "$scratch/deps.txt"
resolved=$?

[ $includes -eq 0 ] && [ $linked -eq 0 ] && [ $resolved -eq 0 ]
