// A drop-down button: shows a text that a function supplies and hands clicks to a handler
// (which normally opens the popup list under it). A right-click goes to a menu handler, and
// where a wheel step is set the wheel steps the value through its choices as one gesture.
#pragma once

#include <functional>
#include <string>

#include "editor/controls/wheel_gesture.h"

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
  void setMenuHandler(ClickHandler handler) { menuHandler_ = std::move(handler); }
  // The normalized distance between two choices; 0 (the default) leaves the wheel alone.
  void setWheelStep(float step) { wheelStep_ = step; }
  // Moves by whole choices (positive: further down the list) inside the wheel gesture.
  void stepBy(int32_t choices);
  bool inWheelGesture() const { return wheel_.isOpen(); }
  // Ends an open wheel gesture now (another edit of the same value begins).
  void endWheelGesture() { wheel_.finish(); }
  // The text the button shows now: empty without a text source.
  std::string getText() const { return textSource_ ? textSource_() : std::string(); }
  bool isHovered() const { return hovered_; }

  ui::CView* newCopy() const override { return new MenuButton(*this); }
  void draw(ui::CDrawContext* context) override;
  // A left click is always taken; without a click handler it does nothing.
  void onMouseDownEvent(ui::MouseDownEvent& event) override;
  void onMouseEnterEvent(ui::MouseEnterEvent& event) override;
  void onMouseExitEvent(ui::MouseExitEvent& event) override;
  // Wheel down steps to the next choice, up to the one before.
  void onMouseWheelEvent(ui::MouseWheelEvent& event) override;
  bool removed(ui::CView* parent) override;

 private:
  TextSource textSource_;
  ClickHandler clickHandler_;
  ClickHandler menuHandler_;
  WheelGesture wheel_;
  float wheelStep_ = 0;
  bool hovered_ = false;
};

}  // namespace Tindral
