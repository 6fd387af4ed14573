#!/bin/bash
# The layer check on a small tree of its own: a clean tree that uses every
# form the check must let through passes, and each planted fault fails with
# its file, line and rule. Usage: check_layers_test.sh SOURCE_DIR
set -uo pipefail
check=$1/scripts/check-layers.sh
scratch=$(mktemp -d "${TMPDIR:-/tmp}/check-layers.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# put FILE LINE...: writes the lines into FILE below the current folder.
put() {
  local file=$1
  shift
  mkdir -p "$(dirname "$file")"
  printf '%s\n' "$@" >"$file"
}

clean=$scratch/clean
mkdir -p "$clean" && cd "$clean" || exit 1
put CMakeLists.txt 'add_subdirectory(platform)' 'include(cmake/lib.cmake)'
put cmake/lib.cmake 'function(vmq_library name)' '  add_library(${name} STATIC x.cpp)' \
  '  target_link_libraries(${name} PUBLIC ${ARG_DEPS})' 'endfunction()'
put platform/p.h '#pragma once' '#include <vector>' '#include <fontconfig/fontconfig.h>'
put platform/fonts.cpp '#include "platform/p.h"' '#include <ft2build.h>' '#include FT_FREETYPE_H'
put platform/CMakeLists.txt 'vmq_library(platform PRIVATE_DEPS PkgConfig::FREETYPE2)'
put platform/headless/h.h '#include "platform/p.h"' '#include "platform/headless/h2.h"'
put platform/headless/CMakeLists.txt 'vmq_library(platform_headless DEPS platform)'
put platform/sdl/s.cpp '#include "platform/sdl/s.h"' '#include <SDL.h>'
put platform/sdl/CMakeLists.txt 'vmq_library(platform_sdl DEPS platform PRIVATE_DEPS PkgConfig::SDL2)'
# The backends' own tests stand above everything.
put platform/sdl/tests/t.cpp '#include "screens/s.h"' '#include "app/a.h"'
put platform/sdl/tests/CMakeLists.txt 'add_executable(t t.cpp)' 'target_link_libraries(t PRIVATE app platform_sdl)'
put engine/e.h '#include "platform/p.h"' '#include "engine/./e2.h"' '#include"engine/e3.h"'
put engine/keys.cpp '#define KEY_TEXT "key#9"' '#define EMPTY ""' '#define FOLDER "clp/num.clp"'
put engine/CMakeLists.txt 'vmq_library(engine DEPS platform PRIVATE_DEPS JPEG::JPEG)' \
  'if(NOT KEY MATCHES "^[^\"\\\\]+$") # a quote and a hash: "#"' '  message(FATAL_ERROR "no # (")' 'endif()'
put store/st.h '#include "platform/p.h"'
put store/CMakeLists.txt 'vmq_library(store DEPS platform)'
put text/t.h '#  include <engine/e.h>' '#include "store/st.h"'
put text/CMakeLists.txt 'vmq_library(text DEPS engine)'
put audio/au.cc '#include "engine/e.h"' '#include "audio/au.inc"'
put audio/au.inc '#include "platform/p.h"'
put audio/CMakeLists.txt 'vmq_library(audio DEPS platform engine)'
put game/g.h '#include "text/t.h"' '#include "audio/au.h"' '#include \' '  "store/st.h"'
put game/CMakeLists.txt 'vmq_library(game DEPS platform engine store text)'
put screens/s.h '#include "game/g.h"'
put screens/CMakeLists.txt 'set(deps engine store text game audio)' 'vmq_library(screens DEPS ${deps})'
put app/a.h '#include "screens/s.h"'
put app/main.cpp '#include "platform/sdl/s.h"'
put app/CMakeLists.txt 'add_library(app STATIC a.cpp)' 'target_link_libraries(app PUBLIC screens)' \
  'add_executable(velmoquin main.cpp)' 'target_link_libraries(velmoquin PRIVATE app platform_sdl)'
put tools/tool.h '#include "game/g.h"' '#include "platform/headless/h.h"'
put tools/CMakeLists.txt 'add_library(toollib STATIC a.cpp)' \
  'target_link_libraries(toollib PUBLIC engine $<BUILD_INTERFACE:game> platform_headless PRIVATE PkgConfig::ART)'
put tests/CMakeLists.txt 'add_executable(all all.cpp)' 'target_link_libraries(all PRIVATE app toollib)'

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! out=$(bash "$check" "$clean" 2>&1); then fail "the clean tree is refused:"$'\n'"$out"; fi

# Each case: a name, the line the check must print, and the commands that
# plant the fault in a copy of the clean tree.
planted() {
  local name=$1 want=$2 plant=$3 tree=$scratch/case
  rm -rf "$tree"
  cp -r "$clean" "$tree"
  (cd "$tree" && eval "$plant")
  local out rc
  out=$(bash "$check" "$tree" 2>&1)
  rc=$?
  if [ $rc -eq 0 ]; then
    fail "$name: passed"$'\n'"$out"
  elif ! grep -qF -- "$want" <<<"$out"; then
    fail "$name: no line \"$want\" in"$'\n'"$out"
  fi
}

planted 'angle brackets' 'game/up.hpp:2: includes "screens/s.h": points up: screens/ stands above game/' \
  "put game/up.hpp '#pragma once' '#include <screens/s.h>'"
planted 'a path through another folder' \
  'engine/x.cpp:1: includes "platform/../screens/s.h": points up: screens/ stands above engine/' \
  "put engine/x.cpp '#include \"platform/../screens/s.h\"'"
planted 'a path out of the root' 'engine/x.cpp:1: includes "../screens/s.h": leaves the include root' \
  "put engine/x.cpp '#include \"../screens/s.h\"'"
planted 'a .cc file' 'game/x.cc:1: includes "screens/s.h": points up' "put game/x.cc '#include \"screens/s.h\"'"
planted 'an .inc file' 'text/x.inc:1: includes "game/g.h": points up' "put text/x.inc '#include \"game/g.h\"'"
planted 'include_next' 'game/x.cpp:1: includes "screens/s.h": points up' \
  "put game/x.cpp '#  include_next \"screens/s.h\"'"
planted 'a define that names a path' 'game/x.cpp:1: defines "screens/s.h": points up' \
  "put game/x.cpp '#define SCREEN \"screens/s.h\"' '#include SCREEN'"
planted 'a path in a macro' 'game/x.cpp:1: includes "screens/s.h": points up' \
  "put game/x.cpp '#include STR(screens/s.h)'"
planted 'a continued line' 'game/x.cpp:2: includes "screens/s.h": points up' \
  "put game/x.cpp '// next' '#include \\' '  \"screens/s.h\"'"
planted 'sideways' 'engine/x.cpp:1: includes "store/st.h": points sideways: store/ stands beside engine/' \
  "put engine/x.cpp '#include \"store/st.h\"'"
planted 'the data tool and the screens' 'tools/x.cpp:1: includes "screens/s.h": tools/ reaches only below screens/' \
  "put tools/x.cpp '#include \"screens/s.h\"'"
planted 'not from the root' 'game/x.cpp:1: includes "g.h": not a library folder below game/' \
  "put game/x.cpp '#include \"g.h\"'"
planted 'a backend below the program' \
  'engine/x.cpp:1: includes "platform/headless/h.h": platform/headless/ is a backend: only app/ and tools/ choose one' \
  "put engine/x.cpp '#include \"platform/headless/h.h\"'"
planted 'one backend in the other' 'platform/headless/x.cpp:1: includes "platform/sdl/s.h": platform/sdl/ is a backend' \
  "put platform/headless/x.cpp '#include \"platform/sdl/s.h\"'"
planted 'a library linked up' 'game/CMakeLists.txt:2: game links screens: points up: screens/ stands above game/' \
  "put game/CMakeLists.txt '# the map' 'vmq_library(game DEPS platform engine' '  store text screens)'"
planted 'a link written elsewhere' \
  'tests/CMakeLists.txt:2: engine links text: points up: text/ stands above engine/' \
  "put tests/CMakeLists.txt 'add_executable(all all.cpp)' 'target_link_libraries(engine PUBLIC \$<BUILD_INTERFACE:text>)'"
planted 'a link through a variable' 'store/CMakeLists.txt:3: store links engine: points sideways' \
  "put store/CMakeLists.txt 'vmq_library(store DEPS platform)' 'set(more engine)' 'target_link_libraries(store PRIVATE \${more})'"
planted 'a backend linked below the program' \
  'screens/CMakeLists.txt:2: screens links platform_headless: platform/headless/ is a backend' \
  "put screens/CMakeLists.txt 'vmq_library(screens DEPS engine)' 'target_link_libraries(screens PRIVATE platform_headless)'"

if [ $failures -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "the layer check passes the clean tree and refuses every planted fault"
