#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need; only
# what is missing, so a second run does nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libbullet-dev libtinyxml-dev libvorbis-dev libogg-dev
  libgtk-3-dev libfreetype-dev libpng-dev libjpeg-dev zlib1g-dev fonts-dejavu-core
  libgl-dev libegl-dev libegl1-mesa-dev libgl1-mesa-dri xvfb xauth python3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=""
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
