// A thin vertical line between sections.
#pragma once

#include "ui/view.h"

namespace Tindral {

class Divider : public ui::CView {
 public:
  explicit Divider(const ui::CRect& size) : CView(size) {}

  ui::CView* newCopy() const override { return new Divider(*this); }
  // Draws in whatever draw mode is in force.
  void draw(ui::CDrawContext* context) override;
};

}  // namespace Tindral
