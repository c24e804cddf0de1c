#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them; arguments go to the copy benchmark
# (megabytes, rounds).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANTEL_BENCH=ON \
  -DKORVANTEL_TESTS=OFF
cmake --build build-bench -j "$(nproc)" --target copy_sound_bench
./build-bench/bench/copy_sound_bench "$@"
