// Controls: value with range and default, edit brackets to the listener and the editor.
#include "ui/control.h"

#include "ui/frame.h"

#include <algorithm>
#include <cmath>

namespace Tindral::ui {

// Holds a clamped value and reports edits to it. setValue only stores the value and marks the view
// dirty; whoever changes it announces that through valueChanged, between beginEdit and endEdit. A
// counter lets the brackets nest, so the listener and the editor hear just the outermost pair.
CControl::CControl(const CRect& size, IControlListener* listener, int32_t tag)
    : CView(size), listener_(listener), tag_(tag) {}

CControl::CControl(const CControl& other)
    : CView(other),
      listener_(other.listener_),
      tag_(other.tag_),
      value_(other.value_),
      min_(other.min_),
      max_(other.max_),
      defaultValue_(other.defaultValue_),
      wheelInc_(other.wheelInc_) {}

void CControl::setValue(float value) {
  if (std::isnan(value)) return;
  // Ordering the bounds first lets a reversed range work: min 1 and max 0 still clamp to 0..1.
  value = std::min(std::max(value, std::min(min_, max_)), std::max(min_, max_));
  if (value == value_) return;
  value_ = value;
  setDirty(true);
}

void CControl::setValueNormalized(float normalized) {
  if (std::isnan(normalized)) return;
  normalized = std::clamp(normalized, 0.0f, 1.0f);
  setValue(min_ + normalized * (max_ - min_));
}

float CControl::getValueNormalized() const {
  const float range = max_ - min_;
  // With min equal to max the division would give NaN or infinity.
  if (range == 0) return 0;
  return (value_ - min_) / range;
}

void CControl::beginEdit() {
  if (editCount_++ > 0) return;
  if (listener_) listener_->controlBeginEdit(this);
  if (CFrame* frame = getFrame())
    if (VSTGUIEditorInterface* editor = frame->getEditor()) editor->beginEdit(tag_);
}

void CControl::endEdit() {
  if (editCount_ == 0) return;
  if (--editCount_ > 0) return;
  // The editor hears the end before the listener, the reverse of beginEdit.
  if (CFrame* frame = getFrame())
    if (VSTGUIEditorInterface* editor = frame->getEditor()) editor->endEdit(tag_);
  if (listener_) listener_->controlEndEdit(this);
}

void CControl::valueChanged() {
  if (listener_) listener_->valueChanged(this);
}

bool CControl::checkDefaultValue(const Modifiers& modifiers) {
  if (!modifiers.is(ModifierKey::Control)) return false;
  beginEdit();
  const float old = getValue();
  setValue(getDefaultValue());
  // Compared by reading back, since setValue may have clamped the default.
  if (getValue() != old) valueChanged();
  invalid();
  endEdit();
  return true;
}

}  // namespace Tindral::ui
