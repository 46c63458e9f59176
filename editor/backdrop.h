// The frame-wide background: a diagonal gradient, a dot grid and the darker header band.
#pragma once

#include "ui/view.h"

namespace Tindral {

class Backdrop : public ui::CView {
 public:
  explicit Backdrop(const ui::CRect& size) : CView(size) {}

  ui::CView* newCopy() const override { return new Backdrop(*this); }
  void draw(ui::CDrawContext* context) override;
};

}  // namespace Tindral
