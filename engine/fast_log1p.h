// log(1 + t) for 0 <= t <= 1, the range that ln cosh meets as log1p(exp(-2|u|)).
// With s = t / (2 + t), which lies in 0..1/3, log(1 + t) = 2 atanh(s)
//   = 2 (s + s^3/3 + s^5/5 + ...),
// and the series here stops after s^31. Every term left out is below the one before it
// times s^2 <= 1/9, so the rest is at most 2 s^33/33 x 9/8 < 1.3e-17 at s = 1/3: the
// result is within a few units in the last place of the exact value, with no branch and
// no library call. Both builds perform the same operations, so their results agree.
#pragma once

namespace Tindral {

inline double fastLog1pUnit(double t) {
  const double s = t / (2.0 + t);
  const double z = s * s;
  // 2 / (2k + 1) for k = 1..15, by Horner in z.
  double p = 2.0 / 31.0;
  p = p * z + 2.0 / 29.0;
  p = p * z + 2.0 / 27.0;
  p = p * z + 2.0 / 25.0;
  p = p * z + 2.0 / 23.0;
  p = p * z + 2.0 / 21.0;
  p = p * z + 2.0 / 19.0;
  p = p * z + 2.0 / 17.0;
  p = p * z + 2.0 / 15.0;
  p = p * z + 2.0 / 13.0;
  p = p * z + 2.0 / 11.0;
  p = p * z + 2.0 / 9.0;
  p = p * z + 2.0 / 7.0;
  p = p * z + 2.0 / 5.0;
  p = p * z + 2.0 / 3.0;
  return 2.0 * s + (s * z) * p;
}

}  // namespace Tindral
