#!/usr/bin/env bash
# scripts/setup.sh against stand-ins for dpkg, id, sudo and apt-get on the PATH: without
# root or a working sudo it says what to install by hand; with root it waits out a held
# package lock and installs only what is missing, upgrading nothing.
set -euo pipefail
setup="$(cd "$(dirname "$0")/../.." && pwd)/scripts/setup.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bin="$work/bin"
mkdir -p "$bin"
fail() { echo "FAIL: $*" >&2; exit 1; }

# Every package is installed but cmake and libfftw3-dev.
cat >"$bin/dpkg" <<'STUB'
#!/bin/sh
case "$2" in cmake|libfftw3-dev) exit 1 ;; esac
echo "Status: install ok installed"
STUB
cat >"$bin/id" <<'STUB'
#!/bin/sh
echo "${FAKE_UID:-0}"
STUB
cat >"$bin/sudo" <<'STUB'
#!/bin/sh
echo "sudo: a password is required" >&2
exit 1
STUB
# apt-get: the lists lock is held for the first two updates; every call is logged.
cat >"$bin/apt-get" <<'STUB'
#!/bin/sh
echo "$*" >>"$APT_LOG"
case " $* " in
  *" update "*)
    count=$(grep -c ' update' "$APT_LOG")
    if [ "$count" -le 2 ]; then
      echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 42 (apt-get)" >&2
      exit 100
    fi ;;
esac
exit 0
STUB
chmod +x "$bin"/*
export PATH="$bin:$PATH" APT_LOG="$work/apt.log" TINDRAL_SETUP_RETRY_PAUSE=0

# No root and no usable sudo: manual instructions, nothing run.
if FAKE_UID=1000 "$setup" >"$work/out" 2>&1; then fail "succeeded without root"; fi
grep -q "install them as root" "$work/out" || fail "no manual instructions: $(cat "$work/out")"
grep -q "apt-get update && apt-get install --no-install-recommends cmake libfftw3-dev" "$work/out" ||
  fail "manual command missing: $(cat "$work/out")"
[ ! -e "$APT_LOG" ] || fail "apt-get ran without rights"

# Root: the held lock is waited out, then only the missing packages are installed.
"$setup" >"$work/out" 2>&1 || fail "setup failed: $(cat "$work/out")"
[ "$(grep -c ' update' "$APT_LOG")" -eq 3 ] || fail "update not retried: $(cat "$APT_LOG")"
install=$(grep ' install ' "$APT_LOG") || fail "nothing installed"
case "$install" in *"--no-upgrade"*) ;; *) fail "install may upgrade: $install" ;; esac
case "$install" in *"DPkg::Lock::Timeout="*) ;; *) fail "install does not wait for the lock: $install" ;; esac
case "$install" in *" cmake libfftw3-dev") ;; *) fail "installs more than the missing packages: $install" ;; esac
if grep -Eq '(^| )(upgrade|dist-upgrade|full-upgrade)( |$)' "$APT_LOG"; then fail "an upgrade ran"; fi
echo "setup.sh: ok"
