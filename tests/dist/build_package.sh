#!/usr/bin/env bash
# BUILD OUT: the package as `make package` builds it, from the build folder BUILD, into OUT
# (a folder of its own, so the one in BUILD is left alone).
set -euo pipefail
build=${1:?build folder} out=${2:?output folder}
if ! command -v dpkg-shlibdeps >/dev/null 2>&1; then
  echo "SKIP: dpkg-shlibdeps is missing (package dpkg-dev; scripts/setup.sh installs it)"
  exit 77
fi
rm -rf "$out"
mkdir -p "$out"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || {
  cat "$out/cpack.log" >&2
  exit 1
}
ls "$out"/tindral_*.deb
