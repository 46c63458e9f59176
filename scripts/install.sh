#!/usr/bin/env bash
# Copies the plug-in bundle into the per-user VST 3 folder.
set -euo pipefail
build=${1:-build}
bundle="$build/Tindral.vst3"
if [ ! -d "$bundle" ]; then
  echo "install: $bundle has not been built" >&2
  exit 1
fi
dest="$HOME/.vst3"
mkdir -p "$dest"
rm -rf "$dest/Tindral.vst3"
cp -r "$bundle" "$dest/"
echo "Installed Tindral.vst3 into $dest/Tindral.vst3"
