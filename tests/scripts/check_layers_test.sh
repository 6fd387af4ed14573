#!/bin/bash
# The layer check on small trees of its own: a clean tree that uses every
# form the check must let through passes, and each planted fault fails with
# its file, line and rule. The first tree is only read; the second is built,
# and its faults are ways round the sources that only the build shows.
# Usage: check_layers_test.sh SOURCE_DIR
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

# A tree that builds: each folder a library of one small file, the
# backend chosen by the program and the data tool, a header the build
# makes, and tests above everything.
built=$scratch/built
mkdir -p "$built" && cd "$built" || exit 1
put CMakeLists.txt 'cmake_minimum_required(VERSION 3.25)' 'project(layers CXX)' 'include(cmake/lib.cmake)' \
  'foreach(dir platform engine store text audio game screens app tools tests)' '  add_subdirectory(${dir})' 'endforeach()'
put cmake/lib.cmake 'function(vmq_library name)' '  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)' \
  '  add_library(${name} STATIC ${srcs})' \
  '  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})' \
  '  target_link_libraries(${name} PUBLIC ${ARGN})' 'endfunction()'
put platform/p.h '#pragma once' '#include <vector>' 'inline int P() { return 0; }'
put platform/x.cpp '#include "platform/p.h"' 'int PlatformX() { return P(); }'
put platform/CMakeLists.txt 'vmq_library(platform)' 'add_subdirectory(headless)'
put platform/headless/h.h '#pragma once' '#include "platform/p.h"'
put platform/headless/x.cpp '#include "platform/headless/h.h"' 'int HeadlessX() { return P(); }'
put platform/headless/CMakeLists.txt 'vmq_library(platform_headless platform)' 'add_subdirectory(tests)'
put platform/headless/tests/t.cpp '#include "screens/s.h"' 'int main() { return P(); }'
put platform/headless/tests/CMakeLists.txt 'add_executable(headless_test t.cpp)' \
  'target_link_libraries(headless_test PRIVATE screens platform_headless)'
put engine/e.h '#pragma once' '#include "platform/p.h"' '#include "engine/version.h"'
put engine/x.cpp '#include "engine/e.h"' 'int EngineX() { return P() + kVersion; }'
put engine/CMakeLists.txt 'vmq_library(engine platform)' \
  'file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/engine/version.h CONTENT "inline constexpr int kVersion = 1;\n")'
put store/st.h '#pragma once' '#include "platform/p.h"'
put store/x.cpp '#include "store/st.h"' 'int StoreX() { return P(); }'
put store/CMakeLists.txt 'vmq_library(store platform)'
put text/t.h '#pragma once' '#include "engine/e.h"' '#include "store/st.h"'
put text/x.cpp '#include "text/t.h"' 'int TextX() { return P(); }'
put text/CMakeLists.txt 'vmq_library(text engine store)'
put audio/au.h '#pragma once' '#include "engine/e.h"'
put audio/x.cpp '#include "audio/au.h"' 'int AudioX() { return P(); }'
put audio/CMakeLists.txt 'vmq_library(audio engine)'
put game/g.h '#pragma once' '#include "text/t.h"'
put game/x.cpp '#include "game/g.h"' 'int GameX() { return P(); }'
put game/CMakeLists.txt 'vmq_library(game text)'
put screens/s.h '#pragma once' '#include "game/g.h"' '#include "audio/au.h"'
put screens/x.cpp '#include "screens/s.h"' 'int ScreensX() { return P(); }'
put screens/CMakeLists.txt 'vmq_library(screens game audio)'
put app/main.cpp '#include "screens/s.h"' '#include "platform/headless/h.h"' 'int main() { return P(); }'
put app/CMakeLists.txt 'add_executable(program main.cpp)' 'target_link_libraries(program PRIVATE screens platform_headless)'
put tools/x.cpp '#include "game/g.h"' '#include "platform/headless/h.h"' 'int ToolsX() { return P(); }'
put tools/CMakeLists.txt 'vmq_library(toollib game platform_headless)'
put tests/all.cpp '#include "screens/s.h"' '#include "platform/headless/h.h"' 'int main() { return P(); }'
put tests/CMakeLists.txt 'add_executable(suite all.cpp)' 'target_link_libraries(suite PRIVATE screens toollib)'

# build TREE: configures and builds TREE in TREE/build, quietly.
build() {
  { cmake -S "$1" -B "$1/build" -G Ninja && cmake --build "$1/build" -j 2; } >"$scratch/build.log" 2>&1 ||
    { cat "$scratch/build.log"; return 1; }
}

# The cases start from a copy of the built tree, in the same place and with
# the times kept, so that each builds only what it plants.
tree=$scratch/case
cd "$scratch" && rm -rf "$tree" && cp -r "$built" "$tree"
if ! build "$tree"; then
  fail "the built tree does not build"
elif ! out=$(bash "$check" "$tree" "$tree/build" 2>&1); then
  fail "the built tree is refused:"$'\n'"$out"
fi
rm -rf "$built" && mv "$tree" "$built"

# Each case: a name, the line the check must print, the commands that plant
# the fault in a copy of the built tree, and those that change it after the
# build (the tree then configured again, not built).
built_case() {
  local name=$1 want=$2 plant=$3 late=${4:-}
  rm -rf "$tree"
  cp -a "$built" "$tree"
  (cd "$tree" && eval "$plant")
  if ! build "$tree"; then
    fail "$name: the tree does not build"
    return
  fi
  if [ -n "$late" ]; then
    (cd "$tree" && eval "$late") && cmake "$tree/build" >"$scratch/build.log" 2>&1 || fail "$name: no configure"
  fi
  local out
  if out=$(bash "$check" "$tree" "$tree/build" 2>&1); then
    fail "$name: passed"$'\n'"$out"
  elif ! grep -qF -- "$want" <<<"$out"; then
    fail "$name: no line \"$want\" in"$'\n'"$out"
  fi
}

# The ways round the sources.
built_case 'a macro that CMake defines' \
  'game/m.cpp: compiled into game, reads "screens/s.h": points up: screens/ stands above game/' \
  "put game/m.cpp '#include SCREEN'; echo 'target_compile_definitions(game PRIVATE SCREEN=\"screens/s.h\")' >>game/CMakeLists.txt"
built_case 'a forced include' 'engine/x.cpp: compiled into engine, reads "text/t.h": points up: text/ stands above engine/' \
  "echo 'target_compile_options(engine PRIVATE -include \${PROJECT_SOURCE_DIR}/text/t.h)' >>engine/CMakeLists.txt"
built_case 'a link through a variable of another file' \
  'game/CMakeLists.txt (defines game): game links screens as built: points up: screens/ stands above game/' \
  "put cmake/more.cmake 'set(more screens)'
   put game/CMakeLists.txt 'vmq_library(game text)' 'include(\${PROJECT_SOURCE_DIR}/cmake/more.cmake)' \
     'target_link_libraries(game PUBLIC \${more})'"
built_case 'a link set as a property' \
  'store/CMakeLists.txt:2: store links engine as built: points sideways: engine/ stands beside store/' \
  "echo 'set_property(TARGET store APPEND PROPERTY LINK_LIBRARIES engine)' >>store/CMakeLists.txt"
# What the sources show too, seen by the build as well.
built_case 'a header that includes up' 'game/x.cpp: compiled into game, reads "screens/s.h": points up' \
  "put game/g.h '#pragma once' '#include \"text/t.h\"' '#include \"screens/s.h\"'"
built_case 'a library linked up' \
  'engine/CMakeLists.txt (defines engine): engine links text as built: points up: text/ stands above engine/' \
  "echo 'target_link_libraries(engine PUBLIC text)' >>engine/CMakeLists.txt"
built_case 'a backend below the program' \
  'engine/y.cpp: compiled into engine, reads "platform/headless/h.h": platform/headless/ is a backend' \
  "put engine/y.cpp '#include \"platform/headless/h.h\"'"
built_case 'a backend linked below the program' \
  'screens/CMakeLists.txt:2: screens links platform_headless as built: platform/headless/ is a backend' \
  "echo 'target_link_libraries(screens PRIVATE platform_headless)' >>screens/CMakeLists.txt"
# Paths the sources do not tell.
built_case 'a header through a file link' 'engine/y.cpp: compiled into engine, reads "screens/s.h": points up' \
  "ln -s ../screens/s.h engine/s.h; put engine/y.cpp '#include \"engine/s.h\"'"
built_case 'a source of a folder above' 'screens/x.cpp: compiled into engine, reads "screens/x.cpp": points up' \
  "echo 'target_sources(engine PRIVATE \${PROJECT_SOURCE_DIR}/screens/x.cpp)' >>engine/CMakeLists.txt"
built_case 'a link passed on by a library of no files' 'engine links screens through passed as built: points up' \
  "printf '%s\\n' 'add_library(passed INTERFACE)' 'target_link_libraries(passed INTERFACE screens)' \
     'target_link_libraries(engine PUBLIC passed)' >>engine/CMakeLists.txt"
# A build that has not compiled what it holds vouches for nothing.
built_case 'a file not built yet' \
  'objects of the build not built yet: 1 (game/CMakeFiles/game.dir/late.cpp.o): build it first' \
  '' "put game/late.cpp '#include \"screens/s.h\"'"

if [ $failures -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "the layer check passes the clean trees and refuses every planted fault"
