#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when one is missing. Never prompts.
set -euo pipefail

packages=(
  cmake g++ ninja-build pkg-config
  juce-modules-source-data
  libfftw3-dev
  libcairo2-dev fonts-dejavu-core fonts-dejavu-extra libfontconfig-dev
  libxcb1-dev libx11-xcb-dev libxkbcommon-x11-dev libxcb-xkb-dev
  libasound2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick
  clang-format
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg -s "$p" >/dev/null 2>&1 || ! dpkg -s "$p" 2>/dev/null | grep -q '^Status: install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo -n); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
