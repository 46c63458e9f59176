// One turn of the mouse wheel (or a run of arrow keys) on a control as one edit: the
// gesture begins on the first notch and ends a short while after the last, so the host
// records one change however many notches it took.
#pragma once

#include <cstdint>

#include "ui/shared_pointer.h"
#include "ui/timer.h"

namespace Tindral {

namespace ui {
class CControl;
}

class WheelGesture {
 public:
  // How long after the last notch the gesture ends.
  static constexpr uint32_t kEndDelayMs = 300;

  WheelGesture() = default;
  // A copy (of a control) starts outside any gesture.
  WheelGesture(const WheelGesture&) {}
  WheelGesture& operator=(const WheelGesture&) = delete;

  // Sets control to normalized as a step of the open gesture (beginning one first), reports
  // the change when the value moved, and restarts the end timer on the control's run loop.
  // Without a run loop (an offscreen frame) each step is a gesture of its own.
  void step(ui::CControl& control, float normalized);
  // Ends an open gesture now (the control is removed, or a drag begins).
  void finish();
  bool isOpen() const { return control_ != nullptr; }

 private:
  ui::CControl* control_ = nullptr;
  ui::SharedPointer<ui::CVSTGUITimer> timer_;
};

}  // namespace Tindral
