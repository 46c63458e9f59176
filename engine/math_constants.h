// Constants of the engine's arithmetic, defined once so that every stage forms 2 pi x
// phase from the very same double.
#pragma once

#include <numbers>

namespace Tindral {

inline constexpr double kPi = std::numbers::pi;      // 3.141592653589793
inline constexpr double kTwoPi = 6.283185307179586;  // 2 x kPi, exactly (a doubling is exact)

}  // namespace Tindral
