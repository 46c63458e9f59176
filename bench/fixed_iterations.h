// TINDRAL_BENCH_ITERATIONS=n runs a benchmark exactly n times, so that two runs of different
// lengths under an instruction counter give the instructions of one iteration by difference.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace Tindral::bench {

inline void fixedIterations(benchmark::internal::Benchmark* b) {
  const char* n = std::getenv("TINDRAL_BENCH_ITERATIONS");
  if (n && std::atoll(n) > 0) b->Iterations(std::atoll(n));
}

}  // namespace Tindral::bench
