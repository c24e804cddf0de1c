#!/usr/bin/env bash
# Builds the benchmarks in release mode (build-bench/) and runs every one; each prints its
# figures. Not part of the test run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANTEL_TESTS=OFF \
  -DKORVANTEL_BENCH=ON >/dev/null
cmake --build build-bench -j3
for bench in build-bench/bench/*Bench; do
  echo "== $(basename "$bench")"
  "$bench"
done
