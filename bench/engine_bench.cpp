// Speed of the voices alone at full load (Heat and effects off; the whole pipeline is
// measured in full_load_bench.cpp). `rt_factor` is seconds of audio rendered per second
// of CPU time.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "engine/engine.h"

namespace Tindral {
namespace {

using namespace bench;

// 16 held notes with every voice-side cost on.
void BM_EngineVoicesFullLoad(benchmark::State& state) {
  Engine e;
  e.setSampleRate(kRate);
  setParams(e, kFullVoiceParams);
  holdAllVoices(e);
  renderLoop(state, e);
}
BENCHMARK(BM_EngineVoicesFullLoad);

}  // namespace
}  // namespace Tindral
