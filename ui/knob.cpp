// The knob's gestures: vertical (and horizontal) drag, Shift for fine steps, the wheel,
// Ctrl+click for the default value.
#include "ui/knob.h"

#include "ui/draw_context.h"

#include <algorithm>
#include <cmath>

namespace Tindral::ui {

CKnob::CKnob(const CRect& size, IControlListener* listener, int32_t tag) : CControl(size, listener, tag) {}

CKnob::CKnob(const CKnob& other)
    : CControl(other), knobRange_(other.knobRange_), zoomFactor_(other.zoomFactor_) {}

CView* CKnob::newCopy() const {
  return new CKnob(*this);
}

void CKnob::draw(CDrawContext* context) {
  const CRect r = getViewSize();
  const CCoord s = std::min(r.getWidth(), r.getHeight());
  const CPoint c = r.getCenter();
  const CCoord radius = s / 2 - 1;
  context->setDrawMode(kAntiAliasing | kNonIntegralMode);
  context->setLineWidth(1);
  context->setFrameColor(kWhiteCColor);
  context->drawEllipse(CRect(c.x - radius, c.y - radius, c.x + radius, c.y + radius), kDrawStroked);
  // The pointer sweeps 270 degrees from the lower left over the top to the lower right.
  const double angle = (135.0 + 270.0 * getValueNormalized()) * M_PI / 180.0;
  context->drawLine(c, CPoint(c.x + (radius - 2) * std::cos(angle), c.y + (radius - 2) * std::sin(angle)));
  setDirty(false);
}

void CKnob::onMouseDownEvent(MouseDownEvent& event) {
  if (!event.buttonState.isLeft()) return;
  event.consumed = true;
  if (dragging_) return;
  // Ctrl+click: one bracketed change to the default; the following moves do nothing.
  if (checkDefaultValue(event.modifiers)) return;
  beginEdit();
  dragging_ = true;
  dragStart_ = event.mousePosition;
  dragStartValue_ = getValueNormalized();
  dragFine_ = event.modifiers.has(ModifierKey::Shift);
}

void CKnob::onMouseMoveEvent(MouseMoveEvent& event) {
  if (!dragging_) return;
  event.consumed = true;
  const bool fine = event.modifiers.has(ModifierKey::Shift);
  if (fine != dragFine_) {
    // Re-anchor so the knob does not jump when the step size changes mid-drag.
    dragFine_ = fine;
    dragStart_ = event.mousePosition;
    dragStartValue_ = getValueNormalized();
    return;
  }
  const double range = fine ? double(knobRange_) * zoomFactor_ : double(knobRange_);
  const double delta = (event.mousePosition.x - dragStart_.x) + (dragStart_.y - event.mousePosition.y);
  const float v = std::clamp(dragStartValue_ + static_cast<float>(delta / range), 0.0f, 1.0f);
  const float old = getValue();
  setValueNormalized(v);
  if (getValue() == old) return;
  valueChanged();
  invalid();
}

void CKnob::endDrag() {
  if (!dragging_) return;
  dragging_ = false;
  endEdit();
}

void CKnob::onMouseUpEvent(MouseUpEvent& event) {
  if (!dragging_) return;
  event.consumed = true;
  endDrag();
}

void CKnob::onMouseCancelEvent(MouseCancelEvent& event) {
  if (!dragging_) return;
  event.consumed = true;
  endDrag();
}

void CKnob::onMouseWheelEvent(MouseWheelEvent& event) {
  if (event.deltaY == 0 || std::isnan(event.deltaY)) return;
  event.consumed = true;
  float step = getWheelInc() * static_cast<float>(event.deltaY);
  if (event.modifiers.has(ModifierKey::Shift)) step *= 0.1f;
  const float old = getValue();
  const float v = std::clamp(getValueNormalized() + step, 0.0f, 1.0f);
  if (v == getValueNormalized()) return;  // already at the end it turns towards
  beginEdit();
  setValueNormalized(v);
  if (getValue() != old) valueChanged();
  invalid();
  endEdit();
}

}  // namespace Tindral::ui
