// The editor's push button: a rounded box with a centred title that lights under the pointer.
#pragma once

#include "editor/controls/hover_button.h"

namespace Tindral {

class ZelButton : public HoverButton {
 public:
  using HoverButton::HoverButton;

  ui::CView* newCopy() const override { return new ZelButton(*this); }
  void draw(ui::CDrawContext* context) override;
};

}  // namespace Tindral
