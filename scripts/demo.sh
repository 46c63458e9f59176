#!/usr/bin/env bash
# Renders a short demo of Tindral to out/demo.wav with the built tindral-render: one phrase
# played with the default sound, with a wide unison sound and with several factory presets,
# joined one after the other in a single file (tindral-render --append).
set -euo pipefail

build="${1:-build}"
tool="$build/tindral-render"
if [ ! -x "$tool" ]; then
  echo "demo: $tool not found; build first (make build)" >&2
  exit 1
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
outdir="$root/out"
mkdir -p "$outdir"
phrase="$outdir/demo-phrase.mid"
demo="$outdir/demo.wav"

# The phrase as a type 0 MIDI file, 480 ticks per quarter note at the default 120 bpm:
# C4 E4 G4 C5 as eighth notes, then the C major chord for a half note.
bytes() { printf "$(printf '%s' "$1" | sed 's/\(..\)/\\x\1/g')"; }
track="00903C64 815C803C00 14904064 815C804000 14904364 815C804300 14904864 815C804800"
track+=" 14903C50 00904050 00904350 8740803C00 00804000 00804300 00FF2F00"
track="${track// /}"
length=$(printf '%08X' $((${#track} / 2)))
{
  bytes "4D546864000000060000000101E0"  # MThd: type 0, one track, 480 ticks per quarter
  bytes "4D54726B$length$track"
} >"$phrase"

render() { "$tool" --midi "$phrase" --tail 1.5 -o "$demo" "$@" >/dev/null; }

rm -f "$demo"
render
render --append --set "Osc A Unison=7" --set "Osc A Detune=0.4"
for preset in "Zel Dreams" "Heat Reese" "Supersaw Lead" "Bell Keys"; do
  render --append --preset "$preset"
done

seconds=$(( $(stat -c %s "$demo") / 288000 ))  # 48000 frames of 6 bytes per second
echo "Demo written to $demo (about $seconds s: default sound, wide unison, Zel Dreams, Heat Reese, Supersaw Lead, Bell Keys)"
