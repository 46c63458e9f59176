// Drawing of the envelope shape.
#include "editor/displays/env_view.h"

#include <cmath>

#include "editor/draw_helpers.h"
#include "ui/gradient.h"

namespace Tindral {

namespace {

// Draws the envelope as one outline built twice: once closed into a gradient fill, once left open
// for the glowing stroke. drawPicture turns three knob positions into relative widths, and
// addEnvelope stretches their sum across the panel. Parameters are read through norm and plain, so
// the base class can tell when the kept picture is stale.
constexpr int32_t kCurveSteps = 24;

struct Shape {
  double a, d, hold, r, total, sustain;
};

// Appends the envelope to path, from the lower left corner of inner.
void addEnvelope(ui::CGraphicsPath& path, const Shape& s, const ui::CRect& inner) {
  // With all three knobs at 0.5 each time is 0.575 and total is 2.325, so the attack peak lies at
  // about 25% of the width.
  const auto x = [&](double u) { return inner.left + inner.getWidth() * u / s.total; };
  const auto y = [&](double level) { return inner.bottom - inner.getHeight() * level; };
  path.beginSubpath(ui::CPoint(inner.left, inner.bottom));
  path.addLine(ui::CPoint(x(s.a), inner.top));
  for (int32_t k = 1; k <= kCurveSteps; ++k) {
    const double q = static_cast<double>(k) / kCurveSteps;
    // At q = 1, exp(-5) still leaves about 0.7% of the drop above sustain; the hold line absorbs
    // it.
    path.addLine(ui::CPoint(x(s.a + q * s.d), y(std::exp(-5 * q) * (1 - s.sustain) + s.sustain)));
  }
  path.addLine(ui::CPoint(x(s.a + s.d + s.hold), y(s.sustain)));
  for (int32_t k = 1; k <= kCurveSteps; ++k) {
    const double q = static_cast<double>(k) / kCurveSteps;
    path.addLine(ui::CPoint(x(s.a + s.d + s.hold + q * s.r), y(std::exp(-5 * q) * s.sustain)));
  }
}

}  // namespace

void EnvView::drawPicture(ui::CDrawContext* context) {
  setSmoothDrawing(context);
  const ui::CRect r = getViewSize();
  drawPanel(context, r, 6, 3);
  const ui::CRect inner = ui::CRect(r).inset(8, 8);

  // The times are the knobs' normalized positions: the picture keeps its proportions
  // readable from the shortest to the longest times.
  Shape s{};
  // The 0.15 floor leaves a visible segment for a knob at zero.
  s.a = 0.15 + 0.85 * norm(env_.attack);
  s.d = 0.15 + 0.85 * norm(env_.decay);
  s.hold = 0.6;
  s.r = 0.15 + 0.85 * norm(env_.release);
  s.total = s.a + s.d + s.hold + s.r;
  s.sustain = plain(env_.sustain);

  auto fill = context->createGraphicsPath();
  addEnvelope(*fill, s, inner);
  // The release stops just above the bottom edge, so the corner is added before closing.
  fill->addLine(ui::CPoint(inner.right, inner.bottom));
  fill->closeSubpath();
  auto gradient = ui::CGradient::create(0, 1, colour_.withAlpha(110), colour_.withAlpha(8));
  context->fillLinearGradient(fill, *gradient, ui::CPoint(inner.left, inner.top),
                              ui::CPoint(inner.left, inner.bottom));

  auto outline = context->createGraphicsPath();
  addEnvelope(*outline, s, inner);
  strokeGlow(context, outline, colour_, 1.6);
  setDirty(false);
}

}  // namespace Tindral
