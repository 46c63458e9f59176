#!/usr/bin/env bash
# PACKAGE_DIR BUILD: `cmake --install` with a prefix and DESTDIR lays out exactly the files
# the package holds, under that prefix (what packagers of other distributions build on).
set -euo pipefail
deb=$(ls "${1:?package folder}"/tindral_*.deb 2>/dev/null) || { echo "SKIP: no package was built"; exit 77; }
build=${2:?build folder}
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

DESTDIR="$work/stage" cmake --install "$build" --prefix /opt/tindral >"$work/log" || { cat "$work/log"; fail "install failed"; }
installed=$(cd "$work/stage/opt/tindral" && find . -type f | sed 's|^\./||' | sort)
packaged=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $NF}' | sed 's|^\./usr/||' | sort)
[ "$installed" = "$packaged" ] || fail "installed and packaged trees differ: $(diff <(echo "$installed") <(echo "$packaged"))"
[ -z "$(find "$work/stage" -mindepth 1 -maxdepth 1 ! -name opt)" ] || fail "files outside DESTDIR/prefix"
echo "cmake --install: the package's $(wc -l <<<"$installed") files under the prefix"
