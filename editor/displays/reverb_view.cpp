// Drawing of the reverb's decay.
#include "editor/displays/reverb_view.h"

#include <cmath>
#include <cstdint>

#include "editor/draw_helpers.h"
#include "editor/palette.h"

namespace Tindral {

void ReverbView::drawPicture(ui::CDrawContext* context) {
  setSmoothDrawing(context);
  const ui::CRect r = getViewSize();
  drawPanel(context, r, 8, 3);
  const ui::CRect inner = ui::CRect(r).inset(10, 10);
  const ui::CCoord w = inner.getWidth();
  const ui::CCoord h = inner.getHeight();

  const double size = plain(ParamId::ReverbSize);
  const double mix = plain(ParamId::ReverbMix);
  const double k = 6 * size - 7;  // decay exponent, -7 (small room) to -1 (long hall)

  // A tiny generator of its own with a fixed seed: the burst is the same on every draw
  // and drawing never touches the engine's random source.
  uint32_t s = 7;
  auto path = context->createGraphicsPath();
  for (int32_t i = 0; i <= 220; ++i) {
    const double t = i / 220.0;
    s = s * 1664525u + 1013904223u;
    const double noise = static_cast<double>((s >> 9) & 1023u);
    const double env = std::exp(k * t);
    const ui::CPoint p(inner.left + w * t,
                       inner.top + h * (0.5 + env * (noise * mix * 0.7125 / 1023 - 0.35625 * mix +
                                                     noise * 0.2375 / 1023 - 0.11875)));
    if (i == 0)
      path->beginSubpath(p);
    else
      path->addLine(p);
  }
  strokeGlow(context, path, palette::kMagenta, 1.1);
  setDirty(false);
}

}  // namespace Tindral
