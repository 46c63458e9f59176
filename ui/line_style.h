// How strokes end and join: the cap and join of a line style.
#pragma once

namespace Tindral::ui {

class CLineStyle {
 public:
  enum LineCap { kLineCapButt, kLineCapRound, kLineCapSquare };
  enum LineJoin { kLineJoinMiter, kLineJoinRound, kLineJoinBevel };

  constexpr CLineStyle(LineCap cap = kLineCapButt, LineJoin join = kLineJoinMiter) : cap_(cap), join_(join) {}

  constexpr LineCap getLineCap() const { return cap_; }
  constexpr LineJoin getLineJoin() const { return join_; }
  constexpr void setLineCap(LineCap cap) { cap_ = cap; }
  constexpr void setLineJoin(LineJoin join) { join_ = join; }

  friend constexpr bool operator==(const CLineStyle& a, const CLineStyle& b) = default;

 private:
  LineCap cap_;
  LineJoin join_;
};

// Butt caps and mitred joins.
inline constexpr CLineStyle kLineSolid{};

}  // namespace Tindral::ui
