// Three cycles of the LFO's wave shape.
#pragma once

#include "editor/displays/display_panel.h"

namespace Tindral {

class LfoView : public DisplayView {
 public:
  LfoView(const ui::CRect& size, const ParamReader* reader) : DisplayView(size, reader) {}

  ui::CView* newCopy() const override { return new LfoView(*this); }
  void drawPicture(ui::CDrawContext* context) override;
};

}  // namespace Tindral
