#!/usr/bin/env bash
# The bundle must load on a Linux desktop without development packages: the shared
# libraries it needs are only the C and C++ runtimes and, for the editor, cairo, fontconfig,
# xcb and xkbcommon (a sanitizer build adds its runtimes). FFTW is linked in, and none of
# its symbols (or any other but the entry points) is exported. The second argument names
# the entry points, the VST 3 module's three by default.
set -euo pipefail
module=$1
entries=${2:-GetPluginFactory ModuleEntry ModuleExit}
allowed='^(libc\.so\.6|libm\.so\.6|libstdc\+\+\.so\.6|libgcc_s\.so\.1|ld-linux-x86-64\.so\.2|libpthread\.so\.0|libdl\.so\.2|librt\.so\.1|libcairo\.so\.2|libfontconfig\.so\.1|libxcb[a-z0-9-]*\.so\.[0-9]+|libxkbcommon(-x11)?\.so\.0)$'
[ "${TINDRAL_SANITIZE:-OFF}" = ON ] && allowed="${allowed%)\$}|libasan\.so\.[0-9]+|libubsan\.so\.[0-9]+)\$"
needed=$(readelf -d "$module" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || { echo "no NEEDED entries read from $module" >&2; exit 1; }
unexpected=$(grep -Ev "$allowed" <<<"$needed" || true)
if [ -n "$unexpected" ]; then
  echo "$module needs libraries a desktop may not have:" >&2
  echo "$unexpected" >&2
  exit 1
fi
exported=$(nm -D --defined-only "$module" | awk '{ print $3 }' | sort | tr '\n' ' ')
if [ "$exported" != "$entries " ]; then
  echo "$module exports more than its entry points: $exported" >&2
  exit 1
fi
echo "$module needs only: $(tr '\n' ' ' <<<"$needed")"
