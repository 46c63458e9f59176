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

mkdir -p "$build/artifacts"

# run_target NAME SEED_FOLDER [LIBFUZZER OPTION ...]: NAME-fuzz for the given time, from the
# seeds and a corpus that grows from run to run.
run_target() {
  local name=$1 seeds=$2
  shift 2
  local corpus="$build/corpus/$name" log="$build/$name-fuzz.log" status=0
  mkdir -p "$corpus"
  echo "test-fuzz: $name-fuzz for ${seconds} s (log: $log)"
  "$build/$name-fuzz" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 "$@" \
    -artifact_prefix="$build/artifacts/" "$corpus" "$seeds" >"$log" 2>&1 || status=$?
  # The seeds' coverage, the last coverage reached, the number of runs, and any finding.
  grep -E '^#[0-9]+[[:space:]]+INITED' "$log" || true
  grep -E '^#[0-9]+[[:space:]]' "$log" | tail -n 1 || true
  grep -E '^Done [0-9]+ runs|ERROR|SUMMARY' "$log" || true
  if [ "$status" -ne 0 ]; then
    echo "test-fuzz: $name-fuzz failed (status $status), see $log" >&2
    exit "$status"
  fi
  echo "test-fuzz: $name-fuzz passed"
}

rm -rf "$build/seeds/midi-file"
mkdir -p "$build/seeds/midi-file"
"$build/midi-file-seeds" "$build/seeds/midi-file"
run_target midi-file "$build/seeds/midi-file" -max_len=8192 -dict=tests/fuzz/midi_file.dict
run_target app-sound tests/fuzz/app_sound_seeds -max_len=4096
run_target small-file tests/fuzz/small_file_seeds -max_len=8192
run_target tuning tests/fuzz/tuning_seeds -max_len=4096
run_target settings-file tests/fuzz/settings_file_seeds -max_len=8192
run_target favourites tests/fuzz/favourites_seeds -max_len=4096
run_target lv2 tests/fuzz/lv2_seeds -max_len=4096
run_target take-recovery tests/fuzz/take_recovery_seeds -max_len=8192
run_target value-text tests/fuzz/value_text_seeds -max_len=256
