// The wheel gesture: begin on the first notch, end kEndDelayMs after the last.
#include "editor/controls/wheel_gesture.h"

#include "ui/control.h"

namespace Tindral {

// Groups successive steps on one control between a single beginEdit and endEdit, with a one-shot
// timer, restarted by each step, calling finish when the steps stop; a step on another control
// finishes the open gesture first.
void WheelGesture::step(ui::CControl& control, float normalized) {
  if (control_ && control_ != &control) finish();
  if (!control_) {
    control_ = &control;
    control.beginEdit();
  }
  const float old = control.getValue();
  control.setValueNormalized(normalized);
  if (control.getValue() != old) control.valueChanged();
  control.invalid();

  auto loop = control.getRunLoop();
  if (!loop) {
    finish();
    return;
  }
  if (!timer_) {
    timer_ = ui::makeOwned<ui::CVSTGUITimer>(
        loop, [this](ui::CVSTGUITimer*) { finish(); }, kEndDelayMs, false);
  }
  timer_->stop();
  timer_->start();
}

void WheelGesture::finish() {
  if (timer_) timer_->stop();
  ui::CControl* control = control_;
  // Cleared before endEdit, so a finish called again from inside it finds no gesture and cannot
  // end the edit twice.
  control_ = nullptr;
  if (control) control->endEdit();
}

}  // namespace Tindral
