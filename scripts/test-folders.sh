#!/bin/bash
# Around a test run. start: empties the folder the tests make their scratch
# folders in (their TMPDIR) and lists the built data folder; check: the
# built data folder must be as listed, since every test plays in a copy of
# its own and a file written into the shared one reaches the tests after it.
# Usage: scripts/test-folders.sh start|check BUILD_DIR
set -euo pipefail
build=$2
tmp=$build/test-tmp
listing() { (cd "$build/play" && find . -printf '%P %y %m %s %i %T@\n' | LC_ALL=C sort); }
case $1 in
  start)
    rm -rf "$tmp"
    mkdir -p "$tmp"
    listing >"$tmp/built-data.list"
    ;;
  check)
    if ! listing | diff "$tmp/built-data.list" - >"$tmp/built-data.diff"; then
      echo "a test changed the built data folder $build/play (name type mode size inode time; < before, > after):"
      cat "$tmp/built-data.diff"
      exit 1
    fi
    echo "the built data folder is as it was before the tests"
    ;;
  *)
    echo "usage: $0 start|check BUILD_DIR" >&2
    exit 2
    ;;
esac
