// The area of a window waiting to be repainted, as a few rectangles rather than their
// bounding box: a knob in one corner and a display in the other repaint just those two.
#pragma once

#include "ui/geometry.h"

#include <cstddef>
#include <vector>

namespace Tindral::ui {

class DirtyRegion {
 public:
  // At most this many rectangles are kept; one more merges them all into their bounds.
  static constexpr size_t kMaxRects = 16;

  // Empty rectangles are ignored. One that overlaps or touches a kept rectangle is merged
  // with it (and the result with any it then meets), so the rectangles never overlap.
  void add(const CRect& rect);
  void clear() { rects_.clear(); }
  bool isEmpty() const { return rects_.empty(); }
  const std::vector<CRect>& rects() const { return rects_; }
  // The bounding box of everything (empty when nothing is dirty).
  CRect bounds() const;

 private:
  std::vector<CRect> rects_;
};

}  // namespace Tindral::ui
