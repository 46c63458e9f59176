// Drawing of the editor's knob.
#include "editor/controls/ring_knob.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "editor/draw_helpers.h"
#include "editor/palette.h"
#include "ui/gradient.h"
#include "ui/line_style.h"

namespace Tindral {

namespace {

constexpr double kStartAngle = 135;  // lower left, where the scale begins
constexpr double kSweep = 270;       // over the top to the lower right
constexpr ui::CColor kCapTop{28, 48, 56, 255};
constexpr ui::CColor kCapBottom{8, 14, 20, 255};
constexpr ui::CColor kPointerCore{240, 255, 254, 255};

ui::CPoint pointAt(ui::CPoint centre, double radius, double degrees) {
  const double a = degrees * (std::numbers::pi / 180.0);
  return ui::CPoint(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
}

ui::CRect around(ui::CPoint p, double radius) {
  return ui::CRect(p.x - radius, p.y - radius, p.x + radius, p.y + radius);
}

}  // namespace

void RingKnob::setBipolar(bool bipolar) {
  if (bipolar == bipolar_) return;
  bipolar_ = bipolar;
  invalid();
}

void RingKnob::draw(ui::CDrawContext* context) {
  setSmoothDrawing(context);
  const ui::CRect view = getViewSize();
  const double v = getValueNormalized();
  const double s = std::min(view.getWidth(), view.getHeight());
  const ui::CPoint c = view.getCenter();

  // Scale: N + 1 separate ticks; small knobs get fewer so they do not merge into a band.
  const int n = s > 40 ? 28 : 18;
  const double outer = s / 2 - 1;
  const double inner = outer - 2.5;
  // One path for all ticks: they never touch, so one stroke covers the pixels the single
  // strokes would, at a fraction of the cost.
  auto ticks = context->createGraphicsPath();
  for (int i = 0; i <= n; ++i) {
    const double a = kStartAngle + kSweep * i / n;
    ticks->beginSubpath(pointAt(c, outer, a));
    ticks->addLine(pointAt(c, inner, a));
  }
  context->setFrameColor(palette::kCyan.withAlpha(70));
  context->setLineWidth(1);
  context->drawGraphicsPath(ticks, ui::CDrawContext::kPathStroked);

  const ui::CRect ring(c.x - outer + 6, c.y - outer + 6, c.x + outer - 6, c.y + outer - 6);
  const double w = std::max(0.07 * s, 2.0);
  auto track = context->createGraphicsPath();
  track->addArc(ring, kStartAngle, kStartAngle + kSweep, true);
  context->setFrameColor(palette::kTrack);
  context->setLineWidth(w);
  // Round caps stay in force for the value arc as well.
  context->setLineStyle(ui::CLineStyle(ui::CLineStyle::kLineCapRound));
  context->drawGraphicsPath(track, ui::CDrawContext::kPathStroked);

  const double origin = bipolar_ ? 270 : kStartAngle;
  const ui::CColor colour = bipolar_ ? palette::kMagenta : palette::kCyan;
  const double t = kStartAngle + kSweep * v;
  if (std::abs(t - origin) > 0.5) {
    auto arc = context->createGraphicsPath();
    arc->addArc(ring, std::min(origin, t), std::max(origin, t), true);
    strokeGlow(context, arc, colour, w);
  }

  ui::CRect cap = ring;
  cap.inset(w + 3, w + 3);
  auto capPath = context->createGraphicsPath();
  capPath->addEllipse(cap);
  auto gradient = ui::CGradient::create(0, 1, kCapTop, kCapBottom);
  context->fillLinearGradient(capPath, *gradient, cap.getTopLeft(), cap.getBottomRight());
  context->setFrameColor(palette::kCyan.withAlpha(60));
  context->setLineWidth(1);
  context->drawGraphicsPath(capPath, ui::CDrawContext::kPathStroked);

  const ui::CPoint p = pointAt(c, cap.getWidth() / 2 - 3.5, t);
  const double d = std::max(0.045 * s, 1.6);
  context->setFillColor(colour.withAlpha(80));
  context->drawEllipse(around(p, 2 * d), ui::kDrawFilled);
  context->setFillColor(kPointerCore);
  context->drawEllipse(around(p, d), ui::kDrawFilled);
  setDirty(false);
}

}  // namespace Tindral
