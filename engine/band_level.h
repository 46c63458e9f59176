// Choice of the wavetable band level for a played frequency: the lowest level whose
// harmonic limit (1024 >> level) still fits below half the sample rate.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Tindral {

// Level 0..10 for a copy sounding at `frequency` Hz: 0 when 1024 harmonics fit, otherwise
// ceil(log2(1024 / H)) with H the number of harmonics below half the sample rate.
inline int32_t bandLevel(double frequency, double sampleRate) {
  const double harmonics = (0.5 * sampleRate) / std::max(frequency, 1.0);
  if (harmonics >= 1024.0) return 0;
  const double q = 1024.0 / harmonics;
  // Runs per unison copy per voice per chunk, so the logarithm is avoided where the
  // answer is plain: with q = m * 2^e and m well inside (0.5, 1), log2(q) lies strictly
  // between e - 1 and e and its ceiling is e. Near a power of two the exact formula decides.
  int32_t e = 0;
  const double m = std::frexp(q, &e);
  double level;
  if (m > 0.5000001 && m < 1.0 && e <= 11) {  // m < 1 fails for inf and NaN
    level = e;
  } else {
    level = std::ceil(std::log2(q));
  }
  if (!(level > 0.0)) return 0;  // also catches NaN
  return level >= 10.0 ? 10 : static_cast<int32_t>(level);
}

}  // namespace Tindral
