// Colours of the view toolkit: 8-bit red, green, blue and alpha.
#pragma once

#include <cstdint>

namespace Tindral::ui {

struct CColor {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t alpha = 255;

  constexpr CColor() = default;
  constexpr CColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) : red(r), green(g), blue(b), alpha(a) {}

  // The same red, green and blue at another alpha.
  constexpr CColor withAlpha(uint8_t a) const { return {red, green, blue, a}; }
  friend constexpr bool operator==(const CColor& x, const CColor& y) = default;
};

inline constexpr CColor kTransparentCColor{0, 0, 0, 0};
inline constexpr CColor kWhiteCColor{255, 255, 255, 255};
inline constexpr CColor kBlackCColor{0, 0, 0, 255};

}  // namespace Tindral::ui
