// The engine's random generator: 32-bit xorshift (13, 17, 5) with a fixed seed, and the
// three readings the engine takes from a step. One per engine, never reseeded, so a
// sequence of calls always renders the same samples.
#pragma once

#include <cstdint>

namespace Tindral {

struct Rng {
  static constexpr uint32_t kSeed = 0x12345678u;

  uint32_t state = kSeed;

  uint32_t next() {
    uint32_t x = state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state = x;
    return x;
  }

  // -1..1, in float arithmetic (2^-31 as a float).
  float bipolar() { return static_cast<float>(next()) * 4.656613e-10f - 1.0f; }

  // 0..1: the bipolar reading widened, then mapped in double.
  double unit() { return (static_cast<double>(bipolar()) + 1.0) * 0.5; }

  // -0.5..0.5, in float arithmetic (2^-32 as a float).
  float noise() { return noiseOf(next()); }

  // The noise reading of a state, for draws taken ahead and read in a loop of their own.
  static float noiseOf(uint32_t x) { return static_cast<float>(x) * 2.3283064e-10f - 0.5f; }
};

}  // namespace Tindral
