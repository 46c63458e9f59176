#!/usr/bin/env bash
# scripts/install.sh into a scratch home: the bundles, the program, its menu entry naming the
# installed program, and the icon; a second install replaces them; nothing built is an error.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build=${1:?build folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

HOME="$work/home" XDG_DATA_HOME= "$root/scripts/install.sh" "$build" >"$work/out"
home="$work/home"
[ -x "$home/.local/bin/TindralApp" ] || fail "program not installed"
[ -f "$home/.vst3/Tindral.vst3/Contents/x86_64-linux/Tindral.so" ] || fail "bundle not installed"
for f in Tindral.so manifest.ttl Tindral.ttl presets.ttl; do
  cmp -s "$build/Tindral.lv2/$f" "$home/.lv2/Tindral.lv2/$f" || fail "Tindral.lv2/$f not installed"
done
entry="$home/.local/share/applications/tindral-app.desktop"
[ -f "$entry" ] || fail "no desktop entry"
grep -qx "Exec=\"$home/.local/bin/TindralApp\"" "$entry" || fail "Exec does not name the installed program"
grep -qx 'Icon=tindral' "$entry" || fail "no icon in the entry"
[ -f "$home/.local/share/icons/hicolor/scalable/apps/tindral.svg" ] || fail "no icon file"
if command -v desktop-file-validate >/dev/null 2>&1; then desktop-file-validate "$entry" || fail "invalid entry"; fi
cmp -s "$build/TindralApp" "$home/.local/bin/TindralApp" || fail "installed program differs"

HOME="$home" XDG_DATA_HOME= "$root/scripts/install.sh" "$build" >/dev/null || fail "a second install failed"
[ -z "$(find "$home" -name '.*.new')" ] || fail "temporary files left behind"

if HOME="$home" "$root/scripts/install.sh" "$work/nothing" 2>/dev/null; then fail "an unbuilt tree installed"; fi
echo "install test passed"
