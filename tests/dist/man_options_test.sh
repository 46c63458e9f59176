#!/usr/bin/env bash
# PROGRAM PAGE: every option that `PROGRAM --help` prints is described in the manual page
# PAGE, and every option the page describes is one --help prints, so neither drifts.
set -euo pipefail
program=${1:?program} page=${2:?manual page}
fail() { echo "FAIL: $*" >&2; exit 1; }

help=$("$program" --help) || fail "$program --help failed"
# Options are words starting with - or -- at the start of a help line or after ", ".
options_of() { grep -oE '(^|[ ,[])--?[a-zA-Z][a-zA-Z0-9-]*' | sed -E 's/^[ ,[]//' | sort -u; }
help_options=$(grep -E '^ +-' <<<"$help" | sed -E 's/  +[^-].*$//' | options_of)
[ -n "$help_options" ] || fail "no options found in $program --help"

# The page's source with its escapes undone (\- is a hyphen, \fB.. font changes).
text=$(sed -E 's/\\-/-/g; s/\\f[BIRP]//g' "$page")
# The options the page describes: the first lines of the OPTIONS section's entries.
page_options=$(awk '/^\.SH OPTIONS/{on=1; next} /^\.SH/{on=0} on && prev==".TP"{print} {prev=$0}' <<<"$text" |
  sed -E 's/^\.[A-Z]+ //; s/"//g' | options_of)

missing=$(comm -23 <(echo "$help_options") <(echo "$page_options"))
[ -z "$missing" ] || fail "$(basename "$page") lacks options that --help prints: $(echo $missing)"
extra=$(comm -13 <(echo "$help_options") <(echo "$page_options"))
[ -z "$extra" ] || fail "$(basename "$page") describes options that --help does not print: $(echo $extra)"
echo "$(basename "$page"): $(echo $help_options)"
