#!/usr/bin/env bash
# Installs for the current user: the plug-in bundles into ~/.vst3/ and ~/.lv2/, and the standalone
# program into ~/.local/bin/ with a desktop entry and an icon, so it appears in the
# desktop's menu. Installs only what was built; says what it did.
set -euo pipefail
build=${1:-build}
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
if [ -z "${HOME:-}" ]; then
  echo "install: HOME is not set" >&2
  exit 1
fi
bundle="$build/Tindral.vst3"
lv2_bundle="$build/Tindral.lv2"
program="$build/TindralApp"
if [ ! -d "$bundle" ] && [ ! -d "$lv2_bundle" ] && [ ! -x "$program" ]; then
  echo "install: none of $bundle, $lv2_bundle and $program has been built" >&2
  exit 1
fi

if [ -d "$bundle" ]; then
  dest="$HOME/.vst3"
  mkdir -p "$dest"
  rm -rf "$dest/Tindral.vst3"
  cp -r "$bundle" "$dest/"
  echo "Installed Tindral.vst3 into $dest/Tindral.vst3"
fi

if [ -d "$lv2_bundle" ]; then
  dest="$HOME/.lv2"
  mkdir -p "$dest"
  rm -rf "$dest/Tindral.lv2"
  cp -r "$lv2_bundle" "$dest/"
  echo "Installed Tindral.lv2 into $dest/Tindral.lv2"
fi

if [ -x "$program" ]; then
  data="${XDG_DATA_HOME:-$HOME/.local/share}"
  bin="$HOME/.local/bin"
  mkdir -p "$bin" "$data/applications" "$data/icons/hicolor/scalable/apps"
  # Copied beside the old one and renamed over it, so a running program keeps its file.
  cp "$program" "$bin/.TindralApp.new"
  mv -f "$bin/.TindralApp.new" "$bin/TindralApp"
  cp "$source_dir/app/tindral.svg" "$data/icons/hicolor/scalable/apps/tindral.svg"
  # The menu entry names the installed program by its full path: ~/.local/bin is not on
  # every desktop session's PATH.
  sed "s|^Exec=TindralApp$|Exec=\"$bin/TindralApp\"|" "$source_dir/app/TindralApp.desktop" \
    >"$data/applications/.tindral-app.desktop.new"
  mv -f "$data/applications/.tindral-app.desktop.new" "$data/applications/tindral-app.desktop"
  if command -v update-desktop-database >/dev/null 2>&1; then
    update-desktop-database -q "$data/applications" || true
  fi
  echo "Installed TindralApp into $bin/TindralApp, with a menu entry ($data/applications/tindral-app.desktop)"
fi
