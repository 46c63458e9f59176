#!/usr/bin/env bash
# DEB: lintian, Debian's package checker, finds no error in the package (its warnings and
# notes are printed for the reader).
set -euo pipefail
deb=$(ls "${1:?package folder}"/tindral_*.deb 2>/dev/null) || { echo "SKIP: no package was built"; exit 77; }

if ! command -v lintian >/dev/null 2>&1; then
  echo "SKIP: lintian is missing (scripts/setup.sh installs it)"
  exit 77
fi
# Root may run lintian, it only warns about it.
lintian --allow-root --fail-on error --display-info "$deb"
echo "lintian: no errors"
