// The wavetable picture of one oscillator: sixteen faint frames across the table, brighter
// near the current position, the current frame glowing on top, and a caption.
#pragma once

#include <cstdint>
#include <string>

#include "editor/displays/display_panel.h"
#include "model/param_groups.h"

namespace Tindral {

class WaveView : public DisplayView {
 public:
  // osc: the oscillator's ids (kOscAIds or kOscBIds); the view reads its on switch,
  // wavetable and position.
  WaveView(const ui::CRect& size, const ParamReader* reader, const OscIds& osc)
      : DisplayView(size, reader), osc_(osc) {}

  ui::CView* newCopy() const override { return new WaveView(*this); }
  void drawPicture(ui::CDrawContext* context) override;

  const OscIds& osc() const { return osc_; }
  // The alpha of the ghost frame at table position e while the oscillator is at pos.
  static uint8_t ghostAlpha(float e, float pos, bool on);
  // "<table name>   POS <n>%", or "OFF   POS <n>%" while the oscillator is off.
  std::string caption() const;

 private:
  OscIds osc_;
};

}  // namespace Tindral
