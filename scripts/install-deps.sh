#!/usr/bin/env bash
# Installs the Debian 12 packages the build (and, with --test, the test oracles) need.
# Does nothing when everything is already there.
set -euo pipefail

build_pkgs=(
  build-essential cmake ninja-build pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev
  libasound2-dev libmp3lame-dev libvorbis-dev libogg-dev libburn-dev
  libcanberra-dev libgtest-dev libgmock-dev libxcb1-dev
)
test_pkgs=(lame vorbis-tools sox alsa-utils libasound2-plugins xauth openssl
  python3 xvfb xdotool xclip openbox imagemagick pulseaudio ffmpeg)

want=("${build_pkgs[@]}")
if [[ "${1:-}" == "--test" ]]; then
  want+=("${test_pkgs[@]}")
fi

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
