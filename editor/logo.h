// The product mark at the top left: a glowing ring open at the top with a stem, and the name.
#pragma once

#include "ui/view.h"

namespace Tindral {

class Logo : public ui::CView {
 public:
  explicit Logo(const ui::CRect& size) : CView(size) {}

  ui::CView* newCopy() const override { return new Logo(*this); }
  void draw(ui::CDrawContext* context) override;
};

}  // namespace Tindral
