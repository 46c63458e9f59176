// An envelope's shape: attack, decay, a held sustain and release, in proportions of the
// knobs rather than seconds, filled with a fading gradient under a glowing outline.
#pragma once

#include <cstdint>

#include "editor/displays/display_panel.h"
#include "ui/color.h"

namespace Tindral {

class EnvView : public DisplayView {
 public:
  // firstId: the envelope's attack (29 for the amp envelope, 33 for the mod envelope);
  // decay, sustain and release follow it. colour: cyan for amp, magenta for mod.
  EnvView(const ui::CRect& size, const ParamReader* reader, int32_t firstId, ui::CColor colour)
      : DisplayView(size, reader), firstId_(firstId), colour_(colour) {}

  ui::CView* newCopy() const override { return new EnvView(*this); }
  void draw(ui::CDrawContext* context) override;

  int32_t firstId() const { return firstId_; }
  ui::CColor colour() const { return colour_; }

 private:
  int32_t firstId_;
  ui::CColor colour_;
};

}  // namespace Tindral
