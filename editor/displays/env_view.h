// An envelope's shape: attack, decay, a held sustain and release, in proportions of the
// knobs rather than seconds, filled with a fading gradient under a glowing outline.
#pragma once

#include <cstdint>

#include "editor/displays/display_panel.h"
#include "model/param_groups.h"
#include "ui/color.h"

namespace Tindral {

class EnvView : public DisplayView {
 public:
  // env: the envelope's ids (kAmpEnvIds or kModEnvIds). colour: cyan for amp, magenta
  // for mod.
  EnvView(const ui::CRect& size, const ParamReader* reader, const EnvIds& env, ui::CColor colour)
      : DisplayView(size, reader), env_(env), colour_(colour) {}

  ui::CView* newCopy() const override { return new EnvView(*this); }
  void drawPicture(ui::CDrawContext* context) override;

  const EnvIds& env() const { return env_; }
  ui::CColor colour() const { return colour_; }

 private:
  EnvIds env_;
  ui::CColor colour_;
};

}  // namespace Tindral
