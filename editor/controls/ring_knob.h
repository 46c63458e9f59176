// The editor's knob: a tick scale, a track ring, a glowing value arc, a cap and a pointer.
// All interaction (drag, fine drag, wheel, Ctrl+click to default) is the base knob's.
#pragma once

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

  ui::CView* newCopy() const override { return new RingKnob(*this); }
  // The scale and the track come from a picture kept per size and scale; the value arc, the
  // cap and the pointer are drawn over it.
  void draw(ui::CDrawContext* context) override;
  // Every part drawn straight into context, as the copies show them.
  void drawDirect(ui::CDrawContext* context);
  // Off: draw draws every part directly (what the kept pictures are compared with).
  void setPicturesKept(bool kept) { scalePicture_.setKeeping(kept); }

 private:
  struct Geometry;
  Geometry geometry() const;
  static void drawScale(ui::CDrawContext* context, const Geometry& g);
  void drawArc(ui::CDrawContext* context, const Geometry& g) const;
  static void drawCap(ui::CDrawContext* context, const Geometry& g);
  void drawPointer(ui::CDrawContext* context, const Geometry& g) const;

  bool bipolar_;
  ui::KeptPicture scalePicture_;  // the ticks and the track
};

}  // namespace Tindral
