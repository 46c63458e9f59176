// The editor's knob: a tick scale, a track ring, a glowing value arc, a cap and a pointer.
// Dragging, fine dragging and Ctrl+click to default are the base knob's; the wheel turns it
// in small steps as one gesture, a double-click asks for a typed value and a right-click for
// the control's menu (both handled by whoever set the handlers).
#pragma once

#include <chrono>
#include <functional>

#include "editor/controls/wheel_gesture.h"
#include "ui/kept_layer.h"
#include "ui/kept_picture.h"
#include "ui/knob.h"

namespace Tindral {

class RingKnob : public ui::CKnob {
 public:
  RingKnob(const ui::CRect& size, ui::IControlListener* listener, int32_t tag, bool bipolar = false)
      : CKnob(size, listener, tag), bipolar_(bipolar) {}

  // A bipolar knob grows its arc from the top, in magenta; a unipolar one from the lower left.
  bool isBipolar() const { return bipolar_; }
  void setBipolar(bool bipolar);

  using Handler = std::function<void(ui::CControl&)>;
  // A double-click (no modifier) on the knob.
  void setTypeHandler(Handler handler) { typeHandler_ = std::move(handler); }
  // A right-click on the knob.
  void setMenuHandler(Handler handler) { menuHandler_ = std::move(handler); }
  // A wheel notch (and an arrow key) moves the value by coarse, with Shift by fine (both
  // normalized; by default the wheel increment and a tenth of it). stepped: the value stays
  // on whole multiples of coarse (whole numbers), with or without Shift.
  void setWheelSteps(float coarse, float fine, bool stepped = false);
  // Turns the knob by notches (positive: up) inside the wheel gesture.
  void stepBy(double notches, bool fine);
  bool inWheelGesture() const { return wheel_.isOpen(); }
  // Ends an open wheel gesture now (another edit of the same value begins).
  void endWheelGesture() { wheel_.finish(); }

  ui::CView* newCopy() const override { return new RingKnob(*this); }
  void onMouseDownEvent(ui::MouseDownEvent& event) override;
  void onMouseMoveEvent(ui::MouseMoveEvent& event) override;
  void onMouseWheelEvent(ui::MouseWheelEvent& event) override;
  // Ends an open wheel gesture while the knob can still report it.
  bool removed(ui::CView* parent) override;
  // The scale and the track come from a picture kept per size and scale; the value arc, the
  // cap and the pointer are drawn over it.
  void draw(ui::CDrawContext* context) override;
  // Every part drawn straight into context, as the copies show them.
  void drawDirect(ui::CDrawContext* context);
  // Off: draw draws every part directly (what the kept pictures are compared with).
  void setPicturesKept(bool kept) {
    scalePicture_.setKeeping(kept);
    capLayer_.setKeeping(kept);
  }

 private:
  struct Geometry;
  Geometry geometry() const;
  static void drawScale(ui::CDrawContext* context, const Geometry& g);
  void drawArc(ui::CDrawContext* context, const Geometry& g) const;
  static void drawCap(ui::CDrawContext* context, const Geometry& g);
  void drawPointer(ui::CDrawContext* context, const Geometry& g) const;

  bool bipolar_;
  ui::KeptPicture scalePicture_;  // the ticks and the track
  ui::KeptLayer capLayer_;        // the cap, laid over the arc's glow
  Handler typeHandler_;
  Handler menuHandler_;
  WheelGesture wheel_;
  float wheelFine_ = 0;  // 0: a tenth of the wheel increment
  bool wheelStepped_ = false;
  std::chrono::steady_clock::time_point lastClick_{};
  ui::CPoint lastClickAt_;
};

}  // namespace Tindral
