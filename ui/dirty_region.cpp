// Collecting repaint rectangles.
#include "ui/dirty_region.h"

namespace Tindral::ui {

namespace {
bool meet(const CRect& a, const CRect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}
}  // namespace

void DirtyRegion::add(const CRect& rect) {
  if (rect.isEmpty()) return;
  CRect merged = rect;
  // Absorb every kept rectangle the growing one meets, until it meets none.
  for (bool grew = true; grew;) {
    grew = false;
    for (size_t i = 0; i < rects_.size(); ++i) {
      if (!meet(rects_[i], merged)) continue;
      merged.unite(rects_[i]);
      rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(i));
      grew = true;
      break;
    }
  }
  rects_.push_back(merged);
  if (rects_.size() > kMaxRects) {
    const CRect all = bounds();
    rects_.assign(1, all);
  }
}

CRect DirtyRegion::bounds() const {
  CRect all;
  for (const CRect& r : rects_) all.unite(r);
  return all;
}

}  // namespace Tindral::ui
