#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer, coverage over the whole engine) in
# build-fuzz/ and runs each one for a bounded time and memory. Not part of the test run.
#
#   bash fuzz/run.sh [seconds per target, default 60] [target ...]
#
# Each target keeps its corpus in build-fuzz/corpus/<target>/ (seeded on the first run) and
# leaves any crashing input as build-fuzz/<target>-crash-*. Every target runs, also after one
# has reported; the script fails at the end when any did. fuzz/lsan.supp holds the one leak
# that is the Vorbis library's own.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
if ! command -v clang++ >/dev/null; then
  echo "fuzz/run.sh needs clang (Debian package clang)" >&2
  exit 1
fi

seconds=${1:-60}
shift || true
build=build-fuzz
rss_limit_mb=2048
suppressions="$PWD/fuzz/lsan.supp"
flags="-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer -g"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKORVANTEL_TESTS=OFF -DKORVANTEL_FUZZ=ON \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address" >/dev/null

# run_fuzzer <target> <max input bytes> [asan options]: one bounded run over the target's corpus.
run_fuzzer() {
  local target=$1 max_len=$2 asan_options=${3:-}
  local corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  echo "== $target: ${seconds}s, at most ${rss_limit_mb} MB"
  (cd "$build" && ASAN_OPTIONS="$asan_options" \
    LSAN_OPTIONS="suppressions=$suppressions:print_suppressions=1" \
    "./fuzz/$target" -max_total_time="$seconds" -rss_limit_mb="$rss_limit_mb" \
    -timeout=60 -max_len="$max_len" -print_final_stats=1 -artifact_prefix="$target-" \
    "corpus/$target")
}

# WAV header reader and Ogg Vorbis import: seeds made with sox and oggenc, with fixed seeds.
seed_wav_ogg() {
  local wav="$build/corpus/WavHeaderFuzzer" ogg="$build/corpus/OggImportFuzzer"
  mkdir -p "$wav" "$ogg"
  if [[ -z "$(ls -A "$wav")" ]]; then
    sox -R -n -r 44100 -c 2 -b 16 "$wav/stereo16.wav" synth 0.01 sine 440
    sox -R -n -r 11025 -c 1 -b 8 "$wav/mono8.wav" synth 0.01 sine 440
  fi
  if [[ -z "$(ls -A "$ogg")" ]]; then
    local tmp
    tmp=$(mktemp -d)
    sox -R -n -r 44100 -c 2 -b 16 "$tmp/a.wav" synth 0.2 sine 440 sine 660
    sox -R -n -r 22050 -c 1 -b 16 "$tmp/b.wav" synth 0.2 sine 300
    oggenc -Q -q 0 -s 1 -o "$ogg/stereo44100.ogg" "$tmp/a.wav"
    oggenc -Q -q 0 -s 2 -o "$ogg/mono22050.ogg" "$tmp/b.wav"
    # A chained stream whose second link is cut inside its headers (see fuzz/lsan.supp).
    { cat "$ogg/stereo44100.ogg"; head -c 100 "$ogg/mono22050.ogg"; } > "$ogg/chained-cut.ogg"
    rm -rf "$tmp"
  fi
}

# MP3 import: seeds made with the lame program (tagged, untagged, mono at 22,050 Hz, behind an
# ID3v2 tag).
seed_mp3() {
  local mp3="$build/corpus/Mp3ImportFuzzer"
  mkdir -p "$mp3"
  [[ -z "$(ls -A "$mp3")" ]] || return 0
  local tmp
  tmp=$(mktemp -d)
  sox -R -n -r 44100 -c 2 -b 16 -e signed "$tmp/stereo.wav" synth 0.2 sine 440 sine 660
  sox -R -n -r 22050 -c 1 -b 16 -e signed "$tmp/mono.wav" synth 0.2 sine 1000
  lame --quiet -b 128 "$tmp/stereo.wav" "$mp3/tagged.mp3"
  lame --quiet -t -b 64 -m s "$tmp/stereo.wav" "$mp3/untagged.mp3"
  lame --quiet -b 32 -m m "$tmp/mono.wav" "$mp3/mono.mp3"
  { printf 'ID3\3\0\0\0\0\0\20'; head -c 16 /dev/zero; cat "$mp3/untagged.mp3"; } \
    > "$mp3/id3.mp3"
  rm -rf "$tmp"
}

targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(WavHeaderFuzzer OggImportFuzzer Mp3ImportFuzzer)
fi
cmake --build "$build" -j3 --target "${targets[@]}"

failed=()
for target in "${targets[@]}"; do
  case $target in
    WavHeaderFuzzer) seed_wav_ogg; run_fuzzer WavHeaderFuzzer 4096 || failed+=("$target") ;;
    # Whole allocation stacks: the stripped Vorbis library leaves the fast unwinder short of
    # the entry point that the suppression names.
    OggImportFuzzer) seed_wav_ogg
      run_fuzzer OggImportFuzzer 65536 fast_unwind_on_malloc=0 || failed+=("$target") ;;
    Mp3ImportFuzzer) seed_mp3; run_fuzzer Mp3ImportFuzzer 16384 || failed+=("$target") ;;
    *) echo "unknown fuzz target: $target" >&2; failed+=("$target") ;;
  esac
done
if ((${#failed[@]} > 0)); then
  echo "fuzz targets that reported: ${failed[*]}" >&2
  exit 1
fi
