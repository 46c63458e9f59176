#!/bin/bash
# Instructions per frame and per audio second of one benchmark scenario, in the steady
# state: the user-space instructions of tindral-bench-frames at BLOCKS blocks minus those
# at 0 blocks, over BLOCKS x 256 frames, the median of RUNS pairs, pinned to one CPU.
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
count() {
  perf stat -x, -e instructions:u taskset -c "$cpu" "$bin" "$scenario" "$1" ${extra[@]+"${extra[@]}"} 2>&1 >/dev/null |
    awk -F, '/instructions/ {print $1}'
}
per=()
for ((i = 0; i < runs; ++i)); do
  base=$(count 0)
  full=$(count "$blocks")
  per+=("$(( (full - base) / (blocks * 256) ))")
done
median=$(printf '%s\n' "${per[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
echo "$scenario: $median instructions per frame (runs: ${per[*]}), $(( median * 48000 )) per audio second at 48 kHz"
