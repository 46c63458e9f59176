#!/usr/bin/env bash
# Tries Tindral in Ardour 7 without a window: installs the build's bundles into a scratch
# home, indexes the VST 3, and for each format builds a session (make_session.lua), checks
# the take is not silent and brightens with the cutoff sweep, reopens it (check_session.lua)
# and records a second take after reopening (roll_session.lua). Needs Debian's `ardour`;
# nothing in `make test` calls it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build=${1:-"$here/../../build"}
work=${TRY_WORK:-$(mktemp -d /tmp/try-ardour.XXXXXX)}
export HOME="$work/home"
mkdir -p "$HOME/.lv2" "$HOME/.vst3" "$HOME/.config/ardour7/scripts"
cp -r "$build/Tindral.lv2" "$HOME/.lv2/"
cp -r "$build/Tindral.vst3" "$HOME/.vst3/"
cp "$here/tindral_try_notes.lua" "$HOME/.config/ardour7/scripts/"

for type in LV2 VST3; do
  # Ardour's first start in a home clears its plug-in cache, and the Lua tool does not scan
  # VST 3 folders itself: the VST 3 is indexed after the LV2 round, with Ardour's scanner.
  if [ $type = VST3 ]; then
    LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f "$HOME/.vst3/Tindral.vst3" | tail -1
  fi
  export TRY_SESSION_DIR="$work/$type" TRY_SESSION_NAME="try-$type" TRY_PLUGIN_TYPE=$type
  export TRY_PRESET=${TRY_PRESET:-Glass Pad}
  echo "== $type: new session, preset, automation, a take"
  ardour7-lua "$here/make_session.lua" 2>&1 | grep -E '^(FOUND|PRESET|CUTOFF|SET|LAST|ROLLED|SAVED)|rror'
  audio="$TRY_SESSION_DIR/interchange/$(basename "$TRY_SESSION_DIR")/audiofiles"
  python3 "$here/analyze_take.py" "$audio/Take1_Capture-1%L.wav"
  echo "== $type: reopened"
  ardour7-lua "$here/check_session.lua" 2>&1 | grep -E '^(INSERT|VALUE|LAST)|rror'
  ardour7-lua "$here/roll_session.lua" 2>&1 | grep -E '^ROLLED|rror'
  python3 "$here/analyze_take.py" "$audio/Take2_Capture-1%L.wav"
done
echo "sessions in $work"
