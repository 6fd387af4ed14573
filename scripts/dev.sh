#!/bin/bash
# Set-up, build and run or test. Usage: scripts/dev.sh run | test
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ ninja-build pkg-config clang libsdl2-dev libsdl2-mixer-dev
  libfreetype-dev libfontconfig-dev libjpeg62-turbo-dev libpng-dev zlib1g-dev
  fonts-liberation timgm6mb-soundfont libgtest-dev libgmock-dev libbenchmark-dev
  librsvg2-dev libcairo2-dev xvfb xfonts-base xdotool x11-apps x11-utils openbox netpbm)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

# VMQ_JOBS caps the build and test parallelism (default: every core).
jobs=${VMQ_JOBS:-$(nproc)}
case "${1:-}" in
  run)
    install_missing
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVMQ_TESTS=OFF -DVMQ_BENCH=OFF
    cmake --build build -j "$jobs"
    cd build/play
    exec ../app/velmoquin
    ;;
  test)
    install_missing
    bash scripts/check-sdl.sh .
    # The sources against the layers before building; the tests check what
    # each build then compiled and linked.
    bash scripts/check-layers.sh .
    cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVMQ_SANITIZE=ON
    cmake --build build-test -j "$jobs"
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    ctest --test-dir build-test --output-on-failure -j "$jobs" --timeout 600
    # The same suite optimised and without sanitizers.
    cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DVMQ_BENCH=OFF
    cmake --build build-rel -j "$jobs"
    ctest --test-dir build-rel --output-on-failure -j "$jobs" --timeout 600
    ;;
  *)
    echo "usage: scripts/dev.sh run|test" >&2; exit 2 ;;
esac
