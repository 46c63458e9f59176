// A knob turned by dragging, by the wheel, and reset to its default by Ctrl+click.
#pragma once

#include "ui/control.h"

namespace Tindral::ui {

enum { kCircularMode = 0, kRelativCircularMode = 1, kLinearMode = 2 };

class CKnob : public CControl {
 public:
  CKnob(const CRect& size, IControlListener* listener, int32_t tag);
  // A copy is not dragging.
  CKnob(const CKnob& other);

  // Pixels of drag that cover the whole range (200 by default).
  void setKnobRange(float range) { knobRange_ = range > 0 ? range : knobRange_; }
  float getKnobRange() const { return knobRange_; }
  // With Shift held a drag is this many times finer (10).
  void setZoomFactor(float factor) { zoomFactor_ = factor > 0 ? factor : zoomFactor_; }
  float getZoomFactor() const { return zoomFactor_; }
  bool isDragging() const { return dragging_; }

  // A plain circle with a pointer; the editor's knobs draw their own.
  void draw(CDrawContext* context) override;
  CView* newCopy() const override;

  void onMouseDownEvent(MouseDownEvent& event) override;
  void onMouseMoveEvent(MouseMoveEvent& event) override;
  void onMouseUpEvent(MouseUpEvent& event) override;
  void onMouseCancelEvent(MouseCancelEvent& event) override;
  void onMouseWheelEvent(MouseWheelEvent& event) override;

 private:
  void endDrag();

  float knobRange_ = 200;
  float zoomFactor_ = 10;
  CPoint dragStart_;
  float dragStartValue_ = 0;
  bool dragFine_ = false;
  bool dragging_ = false;
};

}  // namespace Tindral::ui
