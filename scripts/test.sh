#!/usr/bin/env bash
# Sets up, builds every test with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs the whole suite (unit tests, headless runs of the programs, and a
# short smoke of each fuzz target).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
build=build/test
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="-O1 -g" -DCMAKE_C_FLAGS="-O1 -g" \
  -DZORELS_SANITIZE=ON -DZORELS_FUZZ=ON -DZORELS_BENCH=ON
cmake --build "$build" -j "$jobs"

# Leaks fail the tests; scripts/lsan.supp names the system libraries' own
# (CTest passes it to every test, see cmake/zorels.cmake).
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
ctest --test-dir "$build" --output-on-failure -j "$jobs"
