// Pieces shared by the tests that drive one engine stage directly: the plain parameter
// values a stage reads, all at their defaults, and the peak of a signal.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "model/params.h"

namespace Tindral::test {

// Plain (not normalized) values indexed by parameter id, as Heat and Effects read them.
using PlainParams = PlainValues;

inline PlainParams plainDefaults() {
  return defaultPlainValues();
}

// The largest magnitude in [from, to) of v (the end clipped to v's size).
inline float maxAbs(const std::vector<float>& v, size_t from = 0, size_t to = SIZE_MAX) {
  float m = 0.0f;
  for (size_t i = from; i < std::min(to, v.size()); ++i) m = std::max(m, std::fabs(v[i]));
  return m;
}

}  // namespace Tindral::test
