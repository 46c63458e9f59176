// The shared behaviour of the editor's push buttons: a title, a hover highlight that follows
// the pointer, and a left click that reports to the listener without changing the value.
#pragma once

#include <string>

#include "ui/control.h"

namespace Tindral {

class HoverButton : public ui::CControl {
 public:
  HoverButton(const ui::CRect& size, ui::IControlListener* listener, int32_t tag, std::string title)
      : CControl(size, listener, tag), title_(std::move(title)) {}

  const std::string& getTitle() const { return title_; }
  void setTitle(std::string title);
  bool isHovered() const { return hovered_; }

  void onMouseDownEvent(ui::MouseDownEvent& event) override;
  void onMouseEnterEvent(ui::MouseEnterEvent& event) override;
  void onMouseExitEvent(ui::MouseExitEvent& event) override;

 private:
  std::string title_;
  bool hovered_ = false;
};

}  // namespace Tindral
