#!/bin/bash
# The library folders include one way, lowest first:
#   platform
#   engine, store   (side by side)
#   text, audio     (side by side)
#   game
#   screens
#   app, tools      (side by side; tools reaches below screens only)
# A file may include its own folder and the folders below it, always from
# the include root ("engine/obitmap.h"). Usage: check-layers.sh SOURCE_DIR
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 1

folders="platform engine store text audio game screens app tools"
# The backends' own tests stand above everything, like tests/.
grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' --include='*.h' --include='*.cpp' $folders \
  | grep -vE '^platform/[^/]+/tests/' \
  | awk '
BEGIN {
  split("platform 0 engine 1 store 1 text 2 audio 2 game 3 screens 4 app 5 tools 5", r, " ")
  for (i = 1; i in r; i += 2) rank[r[i]] = r[i + 1]
  reach["platform"] = ""
  reach["engine"] = reach["store"] = "platform"
  reach["text"] = reach["audio"] = "platform engine store"
  reach["game"] = "platform engine store text audio"
  reach["screens"] = reach["tools"] = "platform engine store text audio game"
  reach["app"] = "platform engine store text audio game screens"
}
{
  split($0, f, ":")
  folder = f[1]; sub(/\/.*/, "", folder)
  path = $0; sub(/^[^"]*"/, "", path); sub(/".*/, "", path)
  target = (index(path, "/") ? substr(path, 1, index(path, "/") - 1) : "")
  if (target == folder || (target != "" && index(" " reach[folder] " ", " " target " "))) next
  if (!(target in rank)) rule = "not a library folder below " folder "/ (include from the root, only what lies below)"
  else if (rank[target] > rank[folder]) rule = "points up: " target "/ stands above " folder "/"
  else if (rank[target] == rank[folder]) rule = "points sideways: " target "/ stands beside " folder "/"
  else rule = folder "/ reaches only below screens/"
  printf "%s:%s: includes \"%s\": %s\n", f[1], f[2], path, rule
  bad = 1
}
END {
  if (bad) { print "includes point against the layers"; exit 1 }
  print "every include points down the layers"
}'
