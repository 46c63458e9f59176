// Drawing of the filter response.
#include "editor/displays/filter_view.h"

#include <algorithm>
#include <cmath>

#include "editor/draw_helpers.h"
#include "editor/palette.h"
#include "ui/gradient.h"

namespace Tindral {

namespace {

// Draws the filter's response from a formula rather than from audio. drawPicture reads type,
// cutoff and resonance and converts resonance to a quality; addResponse then samples magnitude
// along a logarithmic frequency axis, once for the gradient fill and once for the glowing outline.
constexpr int32_t kPoints = 111;

// Magnitude of the filter type at x = f / fc with quality q.
double magnitude(int32_t type, double x, double q) {
  // At the cutoff x is 1 and d is 1 / q, so Low Pass 12 and Band Pass differ there: q against 1.
  // The extra root for type 1 is a second low-pass stage with a fixed quality of 0.707, so
  // resonance shapes only the first stage.
  const double x2 = x * x;
  const double d = std::sqrt((x / q) * (x / q) + (1 - x2) * (1 - x2));
  switch (type) {
    case 1:
      return 1 / (d * std::sqrt(2 * x2 + (1 - x2) * (1 - x2)));  // Low Pass 24
    case 2:
      return (x / q) / d;  // Band Pass
    case 3:
      return x2 / d;  // High Pass
    default:
      return 1 / d;  // Low Pass 12
  }
}

void addResponse(ui::CGraphicsPath& path, int32_t type, double cutoff, double q, const ui::CRect& inner) {
  for (int32_t i = 0; i < kPoints; ++i) {
    // The 110 is kPoints - 1, so the last point lands on the right edge; keep them in step.
    const double t = i / 110.0;
    const double f = 20 * std::pow(1000.0, t);
    // The tiny addend keeps the logarithm finite for a magnitude of zero. A quality of 33 peaks
    // near 30 dB and is drawn flat at 18.
    const double db = std::clamp(20 * std::log10(magnitude(type, f / cutoff, q) + 1e-9), -36.0, 18.0);
    // 0 dB lies a third of the way down: 18 / 54.
    const ui::CPoint p(inner.left + inner.getWidth() * t, inner.top + inner.getHeight() * (18 - db) / 54);
    if (i == 0)
      path.beginSubpath(p);
    else
      path.addLine(p);
  }
}

}  // namespace

void FilterView::drawPicture(ui::CDrawContext* context) {
  setSmoothDrawing(context);
  const ui::CRect r = getViewSize();
  drawPanel(context, r, 10, 4);
  const ui::CRect inner = ui::CRect(r).inset(6, 8);

  const int32_t type = static_cast<int32_t>(plain(ParamId::FilterType));
  const double cutoff = plain(ParamId::FilterCutoff);
  const double resonance = plain(ParamId::FilterResonance);
  // The cap keeps the divisor at 0.03 or more; a resonance of 1 would divide by zero.
  const double q = 1 / (2 - 2 * std::min(resonance, 0.985));  // 0.5 at none, about 33 at the top

  auto fill = context->createGraphicsPath();
  addResponse(*fill, type, cutoff, q, inner);
  fill->addLine(ui::CPoint(inner.right, inner.bottom));
  fill->addLine(ui::CPoint(inner.left, inner.bottom));
  fill->closeSubpath();
  auto gradient = ui::CGradient::create(0, 1, palette::kMagenta.withAlpha(90), palette::kCyan.withAlpha(10));
  context->fillLinearGradient(fill, *gradient, ui::CPoint(inner.left, inner.top),
                              ui::CPoint(inner.left, inner.bottom));

  auto outline = context->createGraphicsPath();
  addResponse(*outline, type, cutoff, q, inner);
  strokeGlow(context, outline, palette::kMagenta, 1.8);
  setDirty(false);
}

}  // namespace Tindral
