#!/bin/bash
# Only platform/sdl/ may include or link SDL.
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 1
hits=$(grep -rnE '#[[:space:]]*include[[:space:]]*[<"]SDL|SDL2|SDL_' \
  --include='*.cpp' --include='*.h' --include='*.hpp' --include='CMakeLists.txt' --include='*.cmake' \
  app engine store game text screens audio platform tools tests bench fuzz cmake CMakeLists.txt 2>/dev/null \
  | grep -v '^platform/sdl/' | grep -v '^tests/CMakeLists.txt:.*check-sdl' | grep -v 'VMQ_GAME')
if [ -n "$hits" ]; then
  echo "SDL used outside platform/sdl/:"; echo "$hits"; exit 1
fi
echo "only platform/sdl/ uses SDL"
