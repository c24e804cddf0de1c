#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer, and
# runs each one for a bounded time and memory. Not part of CI.
# Usage: fuzz/run.sh [seconds per target (60)]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
bash scripts/install-deps.sh --test
if ! command -v clang++ > /dev/null; then
  echo "clang is missing: apt-get install clang (it brings libFuzzer)" >&2
  exit 1
fi
build=build-fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DKORVANTEL_SANITIZE=ON -DKORVANTEL_TESTS=OFF -DKORVANTEL_FUZZ=ON
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Runs one target over its corpus folder (new inputs are added there); findings go to
# $build/findings/<target>/.
run_target() {
  local target=$1 corpus=$2
  mkdir -p "$build/findings/$target"
  "$build/fuzz/$target" "$corpus" -max_total_time="$seconds" -rss_limit_mb=2048 \
    -malloc_limit_mb=1024 -timeout=20 -max_len=16384 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$target/"
}

# MP3 import: seeded with small files of the lame program (tagged, untagged, mono at 22,050 Hz,
# behind an ID3v2 tag).
cmake --build "$build" -j 3 --target Mp3ImportFuzzer
mp3_corpus=$build/corpus/mp3-import
if [[ ! -d $mp3_corpus ]]; then
  mkdir -p "$mp3_corpus"
  seed=$(mktemp -d)
  sox -n -r 44100 -c 2 -b 16 -e signed "$seed/stereo.wav" synth 0.2 sine 440 sine 660
  sox -n -r 22050 -c 1 -b 16 -e signed "$seed/mono.wav" synth 0.2 sine 1000
  lame --quiet -b 128 "$seed/stereo.wav" "$mp3_corpus/tagged.mp3"
  lame --quiet -t -b 64 -m s "$seed/stereo.wav" "$mp3_corpus/untagged.mp3"
  lame --quiet -b 32 -m m "$seed/mono.wav" "$mp3_corpus/mono.mp3"
  { printf 'ID3\3\0\0\0\0\0\20'; head -c 16 /dev/zero; cat "$mp3_corpus/untagged.mp3"; } \
    > "$mp3_corpus/id3.mp3"
  rm -r "$seed"
fi
run_target Mp3ImportFuzzer "$mp3_corpus"
