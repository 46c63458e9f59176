// Creating the plug-in as a host's scan does: the first processor and controller of a
// fresh process (module load, wavetable bank build, both initialised), and creations
// once the module is warm. Each run is a new process (tindral-plugin-create), timed from
// inside, so the bank is built every time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/helper_process.h"

namespace {

struct Creation {
  double firstSeconds = 0.0;
  double warmSeconds = 0.0;
  bool ok = false;
};

Creation runHelper() {
  Creation result;
  const auto text =
      Tindral::bench::runHelperProcess({TINDRAL_PLUGIN_CREATE_HELPER, TINDRAL_BUNDLE_BINARY, "10"});
  long long first = 0;
  long long warmNs = 0;
  if (text && std::sscanf(text->c_str(), "%lld %lld", &first, &warmNs) == 2)
    result = {first * 1e-9, warmNs * 1e-9, true};
  return result;
}

// One helper process per iteration; the iteration time is the measurement `seconds` picks.
void timeCreations(benchmark::State& state, double Creation::*seconds) {
  for (auto _ : state) {
    const Creation c = runHelper();
    if (!c.ok) {
      state.SkipWithError("tindral-plugin-create failed");
      return;
    }
    state.SetIterationTime(c.*seconds);
  }
}

// Iteration time: the first creation in a fresh process (target: under 150 ms).
void BM_PluginCreate(benchmark::State& state) {
  timeCreations(state, &Creation::firstSeconds);
}
BENCHMARK(BM_PluginCreate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Iteration time: one more creation once the module is loaded and the bank built.
void BM_PluginCreateWarm(benchmark::State& state) {
  timeCreations(state, &Creation::warmSeconds);
}
BENCHMARK(BM_PluginCreateWarm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
