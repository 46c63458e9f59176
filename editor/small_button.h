// SmallButton: a compact push button for the editor's commands (undo, redo, A/B, the
// sizes): a thin rounded box and a small title, lit while its state is on and dimmed while
// it can do nothing (it still takes the click, which then does nothing).
#pragma once

#include "editor/controls/hover_button.h"

namespace Tindral {

class SmallButton : public HoverButton {
 public:
  using HoverButton::HoverButton;

  void setLit(bool lit);
  bool isLit() const { return lit_; }
  void setDimmed(bool dimmed);
  bool isDimmed() const { return dimmed_; }

  ui::CView* newCopy() const override { return new SmallButton(*this); }
  void draw(ui::CDrawContext* context) override;

 private:
  bool lit_ = false;
  bool dimmed_ = false;
};

}  // namespace Tindral
