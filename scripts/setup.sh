#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when one is missing. Never prompts,
# never upgrades what is installed, waits for another package manager to finish, and
# without root or a password-less sudo prints what to install by hand.
set -euo pipefail

packages=(
  cmake g++ ninja-build pkg-config
  juce-modules-source-data
  libfftw3-dev
  libcairo2-dev fonts-dejavu-core fonts-dejavu-extra libfontconfig-dev
  libxcb1-dev libx11-xcb-dev libxkbcommon-x11-dev libxcb-xkb-dev
  libasound2-dev jackd2 libjack-jackd2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  lv2-dev libsuil-dev
  xvfb xauth xdotool xclip imagemagick
  lv2-dev liblilv-dev lilv-utils sordi jalv jackd2
  clang-format
  dpkg-dev lintian appstream desktop-file-utils man-db nlohmann-json3-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg -s "$p" 2>/dev/null | grep -q '^Status: install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

# Without root, sudo must work without asking (CI has no terminal); otherwise say what to
# run by hand rather than fail half way.
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    sudo=(sudo -n)
  else
    echo "setup: these packages are missing: ${missing[*]}" >&2
    echo "setup: install them as root (or with sudo), then run make again:" >&2
    echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
fi

# Another package manager (an unattended upgrade, a software centre) may hold apt's locks:
# wait for them instead of failing. apt-get install waits by itself with DPkg::Lock::Timeout;
# apt-get update does not wait for the lists lock, so it is retried while that is taken.
lock_wait=${TINDRAL_SETUP_LOCK_WAIT:-600}
retry_pause=${TINDRAL_SETUP_RETRY_PAUSE:-5}
apt_options=(-q -o "DPkg::Lock::Timeout=$lock_wait")

update() {
  local waited=0 output
  while true; do
    if output=$("${sudo[@]}" apt-get "${apt_options[@]}" update 2>&1); then
      echo "$output"
      return 0
    fi
    if ! grep -q 'Could not get lock' <<<"$output" || [ "$waited" -ge "$lock_wait" ]; then
      echo "$output" >&2
      return 1
    fi
    echo "setup: waiting for another package manager to finish..."
    sleep "$retry_pause"
    waited=$((waited + retry_pause))
  done
}

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
update
# Only the missing packages are named, and --no-upgrade leaves every installed package at
# its version; apt changes nothing else but what these need.
"${sudo[@]}" apt-get "${apt_options[@]}" install -y --no-install-recommends --no-upgrade "${missing[@]}"
