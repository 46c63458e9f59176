// tindral-bench-frames SCENARIO BLOCKS [ID=VALUE ...]: sets up one of the benchmarks'
// scenarios (bank-build: builds BLOCKS banks) (with any plain parameter values given after it, to see what a
// part costs), renders the 40 untimed blocks they start with, then BLOCKS blocks of 256 frames, and exits.
// Counting a process's instructions at two block counts (scripts/count-instructions.sh)
// gives the instructions per frame of the steady state alone, free of the start-up and of
// the benchmark library's own loop.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "engine/wavetable_bank.h"

int main(int argc, char** argv) {
  using namespace Tindral;
  using namespace Tindral::bench;
  if (argc < 3) {
    std::fprintf(
        stderr,
        "usage: %s full-load|voices|peer-chord[-mpe|-mpe-moving]|idle|bank-build BLOCKS [ID=VALUE ...]\n",
        argv[0]);
    return 2;
  }
  const char* scenario = argv[1];
  if (std::strcmp(scenario, "bank-build") == 0) {  // BLOCKS private banks built from nothing
    const long builds = std::strtol(argv[2], nullptr, 10);
    for (long i = 0; i < builds; ++i) std::printf("%g\n", WavetableBank::build()->read(i % 8, 0.5f, 0.1, 0));
    return 0;
  }
  Engine e;
  // "-mpe": every voice on a member channel, bent and pressed (held still); "-mpe-moving":
  // the values move every block.
  const bool moving = std::strstr(scenario, "-mpe-moving") != nullptr;
  const bool mpe = moving || std::strstr(scenario, "-mpe") != nullptr;
  if (std::strncmp(scenario, "full-load", 9) == 0) {
    setUpFullLoad(e, mpe);
  } else if (std::strcmp(scenario, "voices") == 0) {
    e.setSampleRate(kRate);
    setParams(e, kFullVoiceParams);
    holdAllVoices(e);
  } else if (std::strncmp(scenario, "peer-chord", 10) == 0) {
    setUpPeerChord(e, mpe);
  } else if (std::strcmp(scenario, "idle") == 0) {
    e.setSampleRate(kRate);
  } else {
    std::fprintf(stderr, "unknown scenario: %s\n", scenario);
    return 2;
  }
  for (int i = 3; i < argc; ++i) {
    char* end = nullptr;
    const long id = std::strtol(argv[i], &end, 10);
    if (*end != '=') {
      std::fprintf(stderr, "not ID=VALUE: %s\n", argv[i]);
      return 2;
    }
    e.setParam(static_cast<int32_t>(id), std::strtod(end + 1, nullptr));
  }
  const long blocks = std::strtol(argv[2], nullptr, 10);
  std::vector<float> left(kBlock), right(kBlock);
  float sum = 0.0f;
  for (long i = 0; i < 40 + blocks; ++i) {
    if (moving) expressAllChannels(e, 0.05 * static_cast<double>(i));
    e.render(left.data(), right.data(), kBlock);
    sum += left[0];
  }
  std::printf("%g\n", static_cast<double>(sum));  // keeps the work observable
  return 0;
}
