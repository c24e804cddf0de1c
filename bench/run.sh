#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them, or only those named:
#   bench/run.sh [copy_sound_bench|digest_bench|ogg_wav_bench|mp3_bench|editor_bench|effects_bench ...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANTEL_BENCH=ON \
  -DKORVANTEL_TESTS=OFF
cmake --build build-bench -j 4
benches=("$@")
if ((${#benches[@]} == 0)); then
  benches=(copy_sound_bench digest_bench ogg_wav_bench mp3_bench editor_bench effects_bench)
fi
for bench in "${benches[@]}"; do
  echo "== $bench (load average before: $(cut -d' ' -f1-3 /proc/loadavg))"
  "./build-bench/bench/$bench"
  echo "   (load average after: $(cut -d' ' -f1-3 /proc/loadavg))"
done
