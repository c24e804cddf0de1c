#!/usr/bin/env bash
# Takes the README's pictures anew: builds the program, runs the black-box journey on a private
# X server and copies the pictures it takes into docs/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
cmake -S . -B build-shots -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANTEL_TESTS=OFF
cmake --build build-shots -j "$(nproc)" --target korvantel
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
python3 tests/e2e/korvantel_e2e.py build-shots/app/korvantel journey "$shots"
mkdir -p docs
for picture in main-window-recording editor-selection export-dialog burn-dialog; do
  if [[ -f "$shots/$picture.png" ]]; then
    cp "$shots/$picture.png" "docs/$picture.png"
  fi
done
ls -l docs
