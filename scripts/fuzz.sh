#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) and runs each for a bounded
# time from a seed corpus of the tests' fixtures. Usage: scripts/fuzz.sh BUILD_DIR SECONDS
# A crash stops the run with the failing input saved under BUILD_DIR/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-60}
if ! command -v clang++ >/dev/null 2>&1; then
  echo "test-fuzz: skipped, clang++ is not installed (apt-get install clang)"
  exit 0
fi
cmake -S tests/fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build"

seeds="$build/seeds/midi-file"
corpus="$build/corpus/midi-file"  # grows from run to run
rm -rf "$seeds"
mkdir -p "$seeds" "$corpus" "$build/artifacts"
"$build/midi-file-seeds" "$seeds"
log="$build/midi-file-fuzz.log"
echo "test-fuzz: midi-file-fuzz for ${seconds} s (log: $log)"
status=0
"$build/midi-file-fuzz" -max_total_time="$seconds" -max_len=8192 -timeout=10 -print_final_stats=1 \
  -dict=tests/fuzz/midi_file.dict -artifact_prefix="$build/artifacts/" "$corpus" "$seeds" >"$log" 2>&1 || status=$?
# The seeds' coverage, the last coverage reached, the number of runs, and any finding.
grep -E '^#[0-9]+[[:space:]]+INITED' "$log" || true
grep -E '^#[0-9]+[[:space:]]' "$log" | tail -n 1 || true
grep -E '^Done [0-9]+ runs|ERROR|SUMMARY' "$log" || true
if [ "$status" -ne 0 ]; then
  echo "test-fuzz: midi-file-fuzz failed (status $status), see $log" >&2
  exit "$status"
fi
echo "test-fuzz: midi-file-fuzz passed"
