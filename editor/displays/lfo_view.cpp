// Drawing of the LFO wave.
#include "editor/displays/lfo_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "editor/draw_helpers.h"
#include "editor/palette.h"

namespace Tindral {

namespace {

constexpr int32_t kPoints = 201;
// The picture of the random shape: a fixed walk of four steps per cycle, so it does not
// flicker from one repaint to the next.
constexpr double kRandomSteps[12] = {0.3, -0.7, 0.9, -0.2, 0.5, -0.9, 0.1, 0.7, -0.4, 0.6, -0.1, 0.8};

// The wave at p cycles from the start (0 <= p <= 3).
double lfoValue(int32_t shape, double p) {
  const double phi = p - std::floor(p);
  switch (shape) {
    case 1:
      return phi >= 0.5 ? 3 - 4 * phi : 4 * phi - 1;  // Triangle
    case 2:
      return 1 - 2 * phi;  // Saw Down
    case 3:
      return phi >= 0.5 ? -1 : 1;  // Square
    case 4:
      return kRandomSteps[std::min(static_cast<int32_t>(4 * p), 11)];
    default:
      return std::sin(2 * std::numbers::pi * phi);  // Sine
  }
}

}  // namespace

void LfoView::drawPicture(ui::CDrawContext* context) {
  setSmoothDrawing(context);
  const ui::CRect r = getViewSize();
  drawPanel(context, r, 8, 2);
  const ui::CRect inner = ui::CRect(r).inset(6, 8);
  const ui::CCoord m = inner.top + inner.getHeight() / 2;

  const int32_t shape = static_cast<int32_t>(plain(ParamId::LfoShape));
  auto path = context->createGraphicsPath();
  for (int32_t i = 0; i < kPoints; ++i) {
    const double g = i / 200.0;
    const ui::CPoint p(inner.left + inner.getWidth() * g,
                       m - inner.getHeight() * lfoValue(shape, 3 * g) * 0.42);
    if (i == 0)
      path->beginSubpath(p);
    else
      path->addLine(p);
  }
  strokeGlow(context, path, palette::kCyan, 1.6);
  setDirty(false);
}

}  // namespace Tindral
