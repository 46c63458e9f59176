// The reverb's decay: a fixed noise burst whose envelope follows the size and whose
// height follows the mix.
#pragma once

#include "editor/displays/display_panel.h"

namespace Tindral {

class ReverbView : public DisplayView {
 public:
  ReverbView(const ui::CRect& size, const ParamReader* reader) : DisplayView(size, reader) {}

  ui::CView* newCopy() const override { return new ReverbView(*this); }
  void drawPicture(ui::CDrawContext* context) override;
};

}  // namespace Tindral
