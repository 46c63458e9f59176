// The filter's frequency response from 20 Hz to 20 kHz, -36 to +18 dB, for its type,
// cutoff and resonance.
#pragma once

#include "editor/displays/display_panel.h"

namespace Tindral {

class FilterView : public DisplayView {
 public:
  FilterView(const ui::CRect& size, const ParamReader* reader) : DisplayView(size, reader) {}

  ui::CView* newCopy() const override { return new FilterView(*this); }
  void drawPicture(ui::CDrawContext* context) override;
};

}  // namespace Tindral
