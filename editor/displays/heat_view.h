// The Heat stage: each band's transfer curve over the identity line, the band split on a
// logarithmic bar, and whether Heat is on.
#pragma once

#include "editor/displays/display_panel.h"

namespace Tindral {

class HeatView : public DisplayView {
 public:
  HeatView(const ui::CRect& size, const ParamReader* reader) : DisplayView(size, reader) {}

  ui::CView* newCopy() const override { return new HeatView(*this); }
  void drawPicture(ui::CDrawContext* context) override;
};

}  // namespace Tindral
