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
# are chosen by app/ and tools/ alone. Checked: every include form (quotes,
# angle brackets, include_next and import, a macro and the defines that name
# a path), every C and C++ source kind, paths as the compiler resolves them
# (platform/../screens/ is screens/), and the libraries every CMake file links
# to a library target. Usage: check-layers.sh SOURCE_DIR
root=${1:-$(dirname "$0")/..}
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

[ $includes -eq 0 ] && [ $linked -eq 0 ]
