// The editor's knob: a tick scale, a track ring, a glowing value arc, a cap and a pointer.
// All interaction (drag, fine drag, wheel, Ctrl+click to default) is the base knob's.
#pragma once

#include "ui/knob.h"

namespace Tindral {

class RingKnob : public ui::CKnob {
 public:
  RingKnob(const ui::CRect& size, ui::IControlListener* listener, int32_t tag, bool bipolar = false)
      : CKnob(size, listener, tag), bipolar_(bipolar) {}

  // A bipolar knob grows its arc from the top, in magenta; a unipolar one from the lower left.
  bool isBipolar() const { return bipolar_; }
  void setBipolar(bool bipolar);

  ui::CView* newCopy() const override { return new RingKnob(*this); }
  void draw(ui::CDrawContext* context) override;

 private:
  bool bipolar_;
};

}  // namespace Tindral
