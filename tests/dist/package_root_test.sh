#!/usr/bin/env bash
# DEB HOST_TESTS: the package unpacked into a scratch root runs: the programs answer --help,
# the renderer renders, and the test host loads the installed bundle (its factory, its
# moduleinfo.json and a sounding instance).
set -euo pipefail
deb=$(ls "${1:?package folder}"/tindral_*.deb 2>/dev/null) || { echo "SKIP: no package was built"; exit 77; }
host_tests=${2:?test host}
fail() { echo "FAIL: $*" >&2; exit 1; }
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"

"$root/usr/bin/tindral-render" --help | grep -q '^Usage: tindral-render' || fail "tindral-render --help"
"$root/usr/bin/TindralApp" --help | grep -q '^Usage: TindralApp' || fail "TindralApp --help"
"$root/usr/bin/tindral-render" --hold 0.1 --tail 0.2 -o "$root/note.wav" >/dev/null || fail "render failed"
[ "$(head -c 4 "$root/note.wav")" = RIFF ] || fail "no WAV file rendered"

# The test host finds Tindral.vst3 in the folder TINDRAL_BUILD_DIR names.
TINDRAL_BUILD_DIR="$root/usr/lib/vst3" "$host_tests" \
  --gtest_filter='Factory.*:ModuleInfo.*:Module.*:ModuleEntry.*' --gtest_brief=1 || fail "the installed bundle fails in the test host"
echo "scratch root: programs run, bundle loads"
