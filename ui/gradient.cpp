// Colour stops of a gradient, kept in order of offset.
#include "ui/gradient.h"

#include <algorithm>

namespace Tindral::ui {

SharedPointer<CGradient> CGradient::create(double start0, double start1, const CColor& c0, const CColor& c1) {
  auto g = makeOwned<CGradient>();
  g->addColorStop(start0, c0);
  g->addColorStop(start1, c1);
  return g;
}

void CGradient::addColorStop(double offset, const CColor& color) {
  // NaN would break the ordering; it counts as the start.
  offset = offset >= 0 ? std::min(offset, 1.0) : 0.0;
  const auto at = std::upper_bound(stops_.begin(), stops_.end(), offset,
                                   [](double o, const ColorStop& s) { return o < s.offset; });
  stops_.insert(at, ColorStop{offset, color});
}

}  // namespace Tindral::ui
