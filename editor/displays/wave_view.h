// The wavetable picture of one oscillator: sixteen faint frames across the table, brighter
// near the current position, the current frame glowing on top, and a caption.
#pragma once

#include <cstdint>
#include <string>

#include "editor/displays/display_panel.h"

namespace Tindral {

class WaveView : public DisplayView {
 public:
  // firstId: the oscillator's first parameter (0 for oscillator A, 10 for B); its on
  // switch, wavetable and position follow it.
  WaveView(const ui::CRect& size, const ParamReader* reader, int32_t firstId)
      : DisplayView(size, reader), firstId_(firstId) {}

  ui::CView* newCopy() const override { return new WaveView(*this); }
  void draw(ui::CDrawContext* context) override;

  int32_t firstId() const { return firstId_; }
  // The alpha of the ghost frame at table position e while the oscillator is at pos.
  static uint8_t ghostAlpha(float e, float pos, bool on);
  // "<table name>   POS <n>%", or "OFF   POS <n>%" while the oscillator is off.
  std::string caption() const;

 private:
  int32_t firstId_;
};

}  // namespace Tindral
