#!/bin/bash
# Instructions per frame and per audio second of one benchmark scenario, in the steady
# state: the user-space instructions of tindral-bench-frames at BLOCKS blocks minus those
# at 0 blocks, over BLOCKS x 256 frames, the median of RUNS pairs, pinned to one CPU.
# Counted by perf where the machine has a hardware counter, else by valgrind's callgrind
# (exact, so one run is enough, and slower: fewer blocks serve).
# usage: scripts/count-instructions.sh SCENARIO [BUILD] [CPU] [RUNS] [BLOCKS] [ID=VALUE ...]
set -euo pipefail
scenario=${1:?scenario: full-load, voices, peer-chord or idle}
build=${2:-build}
cpu=${3:-2}
runs=${4:-5}
blocks=${5:-2000}
shift $(( $# < 5 ? $# : 5 ))
extra=("$@")
bin=$build/bench/tindral-bench-frames
if perf stat -x, -e instructions:u true 2>&1 >/dev/null | grep -q '^[0-9]'; then
  count() {
    perf stat -x, -e instructions:u taskset -c "$cpu" "$bin" "$scenario" "$1" ${extra[@]+"${extra[@]}"} 2>&1 >/dev/null |
      awk -F, '/instructions/ {print $1}'
  }
else
  command -v valgrind >/dev/null || { echo "neither a perf counter nor valgrind here" >&2; exit 1; }
  runs=1
  (( blocks > 200 )) && blocks=200
  count() {
    local out
    out=$(mktemp)
    valgrind --tool=callgrind --callgrind-out-file="$out" "$bin" "$scenario" "$1" ${extra[@]+"${extra[@]}"} \
      >/dev/null 2>&1
    awk '/^summary:/ {print $2}' "$out"
    rm -f "$out"
  }
fi
per=()
for ((i = 0; i < runs; ++i)); do
  base=$(count 0)
  full=$(count "$blocks")
  per+=("$(( (full - base) / (blocks * 256) ))")
done
median=$(printf '%s\n' "${per[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
echo "$scenario: $median instructions per frame (runs: ${per[*]}), $(( median * 48000 )) per audio second at 48 kHz"
