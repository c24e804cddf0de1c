#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them; each prints its own figures.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANTEL_TESTS=OFF \
  -DKORVANTEL_BENCH=ON

# MP3 export and import against the lame program
cmake --build build-bench -j 3 --target Mp3Bench
./build-bench/bench/Mp3Bench
