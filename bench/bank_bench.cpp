// Wavetable bank: the one-time build from nothing, and the bilinear read the voices run.
#include <benchmark/benchmark.h>

#include "engine/wavetable_bank.h"

namespace {

using Tindral::WavetableBank;

void BM_BankBuild(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<WavetableBank> bank = WavetableBank::build();
    benchmark::DoNotOptimize(bank.get());
  }
}
BENCHMARK(BM_BankBuild)->Unit(benchmark::kMillisecond);

// 256 reads: a full load of 16 voices x 2 oscillators x 8 unison copies for one frame.
void BM_BankRead256(benchmark::State& state) {
  const WavetableBank& bank = WavetableBank::instance();
  double phase[256];
  for (int i = 0; i < 256; ++i) phase[i] = i / 256.0;
  for (auto _ : state) {
    float sum = 0.0f;
    for (int i = 0; i < 256; ++i) {
      sum += bank.read(i & 7, 0.3f, phase[i], (i >> 3) % 11);
      phase[i] += 0.01;
      if (phase[i] >= 1.0) phase[i] -= 1.0;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_BankRead256);

}  // namespace
