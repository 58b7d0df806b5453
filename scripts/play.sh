#!/usr/bin/env bash
# Sets up, builds the programs and the data archive, and starts the launcher,
# which starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

build=build/release
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Release -DZORELS_TESTS=OFF -DZORELS_BENCH=OFF
cmake --build "$build" -j "$(nproc)"

cd "$build/bin"
if [ -x ./portico ]; then
  exec ./portico
fi
exec ./zorels game
