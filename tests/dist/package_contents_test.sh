#!/usr/bin/env bash
# DEB BUILD: every file of the package in its place, owned by root, nothing from the build
# folder (no build paths, no run paths), and dependencies that dpkg-shlibdeps computed.
set -euo pipefail
deb=$(ls "${1:?package folder}"/tindral_*.deb 2>/dev/null) || { echo "SKIP: no package was built"; exit 77; }
build=${2:?build folder}
fail() { echo "FAIL: $*" >&2; exit 1; }

listing=$(dpkg-deb --contents "$deb")
files=$(awk '{print $NF}' <<<"$listing" | sed 's|^\./|/|')
expect=(
  /usr/lib/vst3/Tindral.vst3/Contents/x86_64-linux/Tindral.so
  /usr/lib/vst3/Tindral.vst3/Contents/Resources/moduleinfo.json
  /usr/bin/TindralApp
  /usr/bin/tindral-render
  /usr/share/applications/tindral-app.desktop
  /usr/share/icons/hicolor/scalable/apps/tindral.svg
  /usr/share/metainfo/example.brellic.Tindral.metainfo.xml
  /usr/share/man/man1/tindral-render.1.gz
  /usr/share/man/man1/TindralApp.1.gz
  /usr/share/doc/tindral/copyright
  /usr/share/doc/tindral/changelog.gz
)
for size in 16 24 32 48 64 128 256; do expect+=("/usr/share/icons/hicolor/${size}x${size}/apps/tindral.png"); done
if [ -f "$build/Tindral.lv2/manifest.ttl" ]; then
  expect+=(/usr/lib/lv2/Tindral.lv2/manifest.ttl /usr/lib/lv2/Tindral.lv2/TindralUI.so)
fi
for f in "${expect[@]}"; do grep -qxF "$f" <<<"$files" || fail "$f is not in the package"; done

regular=$(awk '$1 !~ /^d/ {print $NF}' <<<"$listing" | sed 's|^\./|/|')
bad=$(grep -vE '^/usr/(bin|lib/vst3|lib/lv2|share/(applications|icons/hicolor|metainfo|man/man1|doc/tindral))/' <<<"$regular" || true)
[ -z "$bad" ] || fail "files outside the expected folders: $bad"
grep -E '\.(o|a|cmake|ninja|log)$|CMakeFiles|/tests?/' <<<"$files" && fail "build files in the package"
awk '$2 != "root/root" {print}' <<<"$listing" | grep . && fail "files not owned by root"

# Depends lists the shared libraries' packages (dpkg-shlibdeps), with versions.
depends=$(dpkg-deb --field "$deb" Depends)
for lib in libc6 libstdc++6 libcairo2 libasound2; do
  [[ ", $depends" == *", $lib (>= "* ]] || fail "Depends lacks $lib: $depends"
done

# The binaries carry no run path and no path into the build folder.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work"
build_abs=$(cd "$build" && pwd)
for f in usr/bin/TindralApp usr/bin/tindral-render usr/lib/vst3/Tindral.vst3/Contents/x86_64-linux/Tindral.so; do
  readelf -d "$work/$f" | grep -qE 'RPATH|RUNPATH' && fail "$f has a run path"
  grep -qF "$build_abs" "$work/$f" && fail "$f names the build folder"
  file -b "$work/$f" 2>/dev/null | grep -q 'not stripped' && fail "$f is not stripped"
done
# One version everywhere: the package, its changelog, the plug-in's classes, the
# metainfo's latest release and the manual pages.
version=$(dpkg-deb --field "$deb" Version)
[ "$(zcat "$work/usr/share/doc/tindral/changelog.gz" | head -1 | sed -E 's/^tindral \(([^)]*)\).*/\1/')" = "$version" ] ||
  fail "the changelog's latest entry is not $version"
grep -q "\"Version\": \"$version\"" "$work/usr/lib/vst3/Tindral.vst3/Contents/Resources/moduleinfo.json" ||
  fail "moduleinfo.json is not version $version"
grep -q "<release version=\"$version\"" "$work/usr/share/metainfo/example.brellic.Tindral.metainfo.xml" ||
  fail "the metainfo's release is not $version"
for page in "$work"/usr/share/man/man1/*.1.gz; do
  zcat "$page" | grep -q "^\.TH .* \"Tindral $version\"" || fail "$(basename "$page") is not for version $version"
done
echo "package contents: $(wc -l <<<"$files") entries; Depends: $depends"
