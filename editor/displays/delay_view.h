// The delay's echo train: the dry note, then each echo as a bar, alternating sides.
#pragma once

#include "editor/displays/display_panel.h"

namespace Tindral {

class DelayView : public DisplayView {
 public:
  DelayView(const ui::CRect& size, const ParamReader* reader) : DisplayView(size, reader) {}

  ui::CView* newCopy() const override { return new DelayView(*this); }
  void drawPicture(ui::CDrawContext* context) override;
};

}  // namespace Tindral
