#!/usr/bin/env bash
# Tindral.lv2 read by Debian's LV2 tools as a host's scan reads it: sord_validate checks its
# Turtle files against the schemas lv2-dev installs, lv2ls lists it, lv2info shows
# every port and preset. The bundle is copied into a scratch LV2 folder first, so nothing
# else in the build folder is scanned.
set -euo pipefail
bundle=$1
uri=https://brellic.example/plugins/tindral
fail() { echo "FAIL: $*" >&2; exit 1; }
specs=/usr/lib/lv2
[ -d "$specs/core.lv2" ] || fail "the LV2 schemas are not installed in $specs (lv2-dev)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/lv2"
cp -r "$bundle" "$work/lv2/Tindral.lv2"
# Only the schema bundles of the LV2 folder (they carry no binary): the plug-ins that other
# packages install there are neither schemas nor ours to list.
mkdir "$work/specs"
for spec in "$specs"/*.lv2; do
  grep -qs 'binary' "$spec/manifest.ttl" || ln -s "$spec" "$work/specs/"
done

mapfile -t schemas < <(find -L "$work/specs" -name '*.ttl' | sort)
sord_validate "${schemas[@]}" "$work"/lv2/Tindral.lv2/*.ttl >"$work/validate" 2>&1 ||
  { cat "$work/validate" >&2; fail "sord_validate refused the description"; }
grep -q '^Found 0 errors' "$work/validate" || { cat "$work/validate" >&2; fail "sord_validate found errors"; }

export LV2_PATH="$work/lv2:$work/specs"
[ "$(lv2ls)" = "$uri" ] || fail "lv2ls lists: $(lv2ls | tr '\n' ' ')"
lv2info "$uri" >"$work/info" 2>"$work/info-errors" || fail "lv2info failed: $(cat "$work/info-errors")"
[ ! -s "$work/info-errors" ] || fail "lv2info complained: $(cat "$work/info-errors")"
grep -q 'Class: *Instrument Plugin' "$work/info" || fail "not listed as an instrument"
ports=$(grep -c '^	Port [0-9]*:' "$work/info")
[ "$ports" = 73 ] || fail "lv2info shows $ports ports, not 73"
controls=$(grep -c 'lv2core#ControlPort' "$work/info")
[ "$controls" = 69 ] || fail "lv2info shows $controls control ports, not 69"
# The lines under "Presets:" up to the blank line, one preset name each.
presets=$(awk '/^\tPresets:/ { on = 1; next } on && /^$/ { exit } on { print }' "$work/info")
[ "$(grep -c . <<<"$presets")" = 27 ] || fail "lv2info lists $(grep -c . <<<"$presets") presets, not 27"
for preset in Init "Zel Sub Bass" "Wobble Chord"; do
  grep -qx "[[:space:]]*$preset" <<<"$presets" || fail "preset $preset not listed"
done
grep -q 'Symbol: *filter_cutoff' "$work/info" || fail "no filter_cutoff port"
echo "Tindral.lv2 validates; lv2info shows $ports ports and 27 presets"
