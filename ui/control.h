// A view with a value: the listener hears changes and edit brackets, and so does the
// frame's editor.
#pragma once

#include "ui/view.h"

#include <cstdint>

namespace Tindral::ui {

class CControl;

class IControlListener {
 public:
  virtual ~IControlListener() = default;
  virtual void valueChanged(CControl* control) = 0;
  virtual void controlBeginEdit(CControl* control) { (void)control; }
  virtual void controlEndEdit(CControl* control) { (void)control; }
};

class CControl : public CView {
 public:
  CControl(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1);
  // A copy starts outside any edit.
  CControl(const CControl& other);

  // Clamped to min..max; NaN is ignored. Marks the view dirty when the value changes.
  virtual void setValue(float value);
  float getValue() const { return value_; }
  // 0..1 over min..max.
  void setValueNormalized(float normalized);
  float getValueNormalized() const;
  void setMin(float min) { min_ = min; }
  void setMax(float max) { max_ = max; }
  float getMin() const { return min_; }
  float getMax() const { return max_; }
  float getRange() const { return max_ - min_; }
  void setDefaultValue(float value) { defaultValue_ = value; }
  float getDefaultValue() const { return defaultValue_; }
  int32_t getTag() const { return tag_; }
  void setTag(int32_t tag) { tag_ = tag; }
  IControlListener* getListener() const { return listener_; }
  void setListener(IControlListener* listener) { listener_ = listener; }
  float getWheelInc() const { return wheelInc_; }
  void setWheelInc(float inc) { wheelInc_ = inc; }

  // Nestable; the outermost pair tells the listener (controlBeginEdit / controlEndEdit)
  // and the frame's editor (beginEdit(tag) / endEdit(tag)). An unmatched end is ignored.
  void beginEdit();
  void endEdit();
  bool isEditing() const { return editCount_ > 0; }
  int32_t getEditCount() const { return editCount_; }

  // Tells the listener.
  virtual void valueChanged();
  // Control held alone: the default value inside one edit bracket (valueChanged only
  // when the value changed) and true; otherwise false and nothing happens.
  bool checkDefaultValue(const Modifiers& modifiers);

 private:
  IControlListener* listener_;
  int32_t tag_;
  float value_ = 0;
  float min_ = 0;
  float max_ = 1;
  float defaultValue_ = 0.5f;
  float wheelInc_ = 0.1f;
  int32_t editCount_ = 0;
};

}  // namespace Tindral::ui
