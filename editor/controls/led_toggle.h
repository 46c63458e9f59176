// An on/off switch drawn as a small LED with its title; a click flips it inside one edit.
#pragma once

#include <string>

#include "ui/control.h"

namespace Tindral {

class LedToggle : public ui::CControl {
 public:
  LedToggle(const ui::CRect& size, ui::IControlListener* listener, int32_t tag, std::string title)
      : CControl(size, listener, tag), title_(std::move(title)) {}

  const std::string& getTitle() const { return title_; }
  bool isOn() const { return getValue() > 0.5f; }

  ui::CView* newCopy() const override { return new LedToggle(*this); }
  void draw(ui::CDrawContext* context) override;
  void onMouseDownEvent(ui::MouseDownEvent& event) override;

 private:
  std::string title_;
};

}  // namespace Tindral
