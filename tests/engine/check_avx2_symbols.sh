#!/usr/bin/env bash
# The AVX2 kernels' object may define only its own functions. Any other symbol it defines
# with external or weak linkage (an inline function or template from a shared header) could
# be the copy the linker keeps for the whole program, and then processors without AVX2
# would crash in code that never asked for it.
set -euo pipefail
archive=$1
member=$(ar t "$archive" | grep 'voice_kernels_avx2' || true)
if [ -z "$member" ]; then
  echo "no AVX2 kernel object in $archive" >&2
  exit 1
fi
object=$(mktemp)
trap 'rm -f "$object"' EXIT
ar p "$archive" "$member" > "$object"
# Mangled names: Tindral::voiceKernels::avx2:: is the prefix _ZN7Tindral12voiceKernels4avx2.
foreign=$(nm --defined-only "$object" \
  | awk '$2 ~ /^[TWVuBDR]$/ { print $3 }' \
  | grep -v '^_ZN7Tindral12voiceKernels4avx2' | c++filt || true)
if [ -n "$foreign" ]; then
  echo "the AVX2 kernel object defines symbols outside its own namespace:" >&2
  echo "$foreign" >&2
  exit 1
fi
echo "AVX2 kernel object defines only its own symbols"
