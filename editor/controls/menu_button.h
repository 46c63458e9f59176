// A drop-down button: shows a text that a function supplies and hands clicks to a handler
// (which normally opens the popup list under it).
#pragma once

#include <functional>
#include <string>

#include "ui/control.h"

namespace Tindral {

class MenuButton : public ui::CControl {
 public:
  using TextSource = std::function<std::string()>;
  using ClickHandler = std::function<void(MenuButton*)>;

  MenuButton(const ui::CRect& size, ui::IControlListener* listener, int32_t tag)
      : CControl(size, listener, tag) {}

  // Asked at every draw, so the text follows whatever it shows without being told.
  void setTextSource(TextSource source);
  void setClickHandler(ClickHandler handler) { clickHandler_ = std::move(handler); }
  // The text the button shows now: empty without a text source.
  std::string getText() const { return textSource_ ? textSource_() : std::string(); }
  bool isHovered() const { return hovered_; }

  ui::CView* newCopy() const override { return new MenuButton(*this); }
  void draw(ui::CDrawContext* context) override;
  // A left click is always taken; without a click handler it does nothing.
  void onMouseDownEvent(ui::MouseDownEvent& event) override;
  void onMouseEnterEvent(ui::MouseEnterEvent& event) override;
  void onMouseExitEvent(ui::MouseExitEvent& event) override;

 private:
  TextSource textSource_;
  ClickHandler clickHandler_;
  bool hovered_ = false;
};

}  // namespace Tindral
