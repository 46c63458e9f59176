// A page tab: a slanted button that is lit while its page is shown.
#pragma once

#include "editor/controls/hover_button.h"

namespace Tindral {

class TabButton : public HoverButton {
 public:
  using HoverButton::HoverButton;

  // Set only by the editor's page selection.
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);

  ui::CView* newCopy() const override { return new TabButton(*this); }
  void draw(ui::CDrawContext* context) override;

 private:
  bool selected_ = false;
};

}  // namespace Tindral
