// The editor's knob: its drawing, and the wheel, double-click and right-click.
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

struct RingKnob::Geometry {
  ui::CRect view;
  double s = 0;  // the smaller side
  ui::CPoint c;
  double outer = 0;
  ui::CRect ring;
  double w = 0;  // the track's width
  ui::CRect cap;
};

RingKnob::Geometry RingKnob::geometry() const {
  Geometry g;
  g.view = getViewSize();
  g.s = std::min(g.view.getWidth(), g.view.getHeight());
  g.c = g.view.getCenter();
  g.outer = g.s / 2 - 1;
  g.ring = ui::CRect(g.c.x - g.outer + 6, g.c.y - g.outer + 6, g.c.x + g.outer - 6, g.c.y + g.outer - 6);
  g.w = std::max(0.07 * g.s, 2.0);
  g.cap = g.ring;
  g.cap.inset(g.w + 3, g.w + 3);
  return g;
}

void RingKnob::draw(ui::CDrawContext* context) {
  setSmoothDrawing(context);
  const Geometry g = geometry();
  // The picture depends on nothing but the size, the scale and the ground under the knob,
  // which the kept picture checks itself.
  scalePicture_.paint(context, g.view, [&g](ui::CDrawContext* c) {
    setSmoothDrawing(c);
    drawScale(c, g);
  });
  // The cap lies partly over the arc's glow, so it is kept without its ground and laid over
  // the arc.
  drawArc(context, g);
  capLayer_.paint(context, ui::CRect(g.cap).extend(2, 2), [&g](ui::CDrawContext* c) {
    setSmoothDrawing(c);
    drawCap(c, g);
  });
  drawPointer(context, g);
  setDirty(false);
}

void RingKnob::drawDirect(ui::CDrawContext* context) {
  setSmoothDrawing(context);
  const Geometry g = geometry();
  drawScale(context, g);
  drawArc(context, g);
  drawCap(context, g);
  drawPointer(context, g);
  setDirty(false);
}

void RingKnob::drawScale(ui::CDrawContext* context, const Geometry& g) {
  // Scale: N + 1 separate ticks; small knobs get fewer so they do not merge into a band.
  const int n = g.s > 40 ? 28 : 18;
  const double inner = g.outer - 2.5;
  // One path for all ticks: they never touch, so one stroke covers the pixels the single
  // strokes would, at a fraction of the cost.
  auto ticks = context->createGraphicsPath();
  for (int i = 0; i <= n; ++i) {
    const double a = kStartAngle + kSweep * i / n;
    ticks->beginSubpath(pointAt(g.c, g.outer, a));
    ticks->addLine(pointAt(g.c, inner, a));
  }
  context->setFrameColor(palette::kCyan.withAlpha(70));
  context->setLineWidth(1);
  context->drawGraphicsPath(ticks, ui::CDrawContext::kPathStroked);

  auto track = context->createGraphicsPath();
  track->addArc(g.ring, kStartAngle, kStartAngle + kSweep, true);
  context->setFrameColor(palette::kTrack);
  context->setLineWidth(g.w);
  context->setLineStyle(ui::CLineStyle(ui::CLineStyle::kLineCapRound));
  context->drawGraphicsPath(track, ui::CDrawContext::kPathStroked);
}

void RingKnob::drawArc(ui::CDrawContext* context, const Geometry& g) const {
  const double origin = bipolar_ ? 270 : kStartAngle;
  const ui::CColor colour = bipolar_ ? palette::kMagenta : palette::kCyan;
  const double t = kStartAngle + kSweep * getValueNormalized();
  if (std::abs(t - origin) <= 0.5) return;
  auto arc = context->createGraphicsPath();
  arc->addArc(g.ring, std::min(origin, t), std::max(origin, t), true);
  context->setLineStyle(ui::CLineStyle(ui::CLineStyle::kLineCapRound));
  strokeGlow(context, arc, colour, g.w);
}

void RingKnob::drawCap(ui::CDrawContext* context, const Geometry& g) {
  auto capPath = context->createGraphicsPath();
  capPath->addEllipse(g.cap);
  auto gradient = ui::CGradient::create(0, 1, kCapTop, kCapBottom);
  context->fillLinearGradient(capPath, *gradient, g.cap.getTopLeft(), g.cap.getBottomRight());
  context->setFrameColor(palette::kCyan.withAlpha(60));
  context->setLineWidth(1);
  context->setLineStyle(ui::CLineStyle(ui::CLineStyle::kLineCapRound));
  context->drawGraphicsPath(capPath, ui::CDrawContext::kPathStroked);
}

void RingKnob::drawPointer(ui::CDrawContext* context, const Geometry& g) const {
  const ui::CColor colour = bipolar_ ? palette::kMagenta : palette::kCyan;
  const double t = kStartAngle + kSweep * getValueNormalized();
  const ui::CPoint p = pointAt(g.c, g.cap.getWidth() / 2 - 3.5, t);
  const double d = std::max(0.045 * g.s, 1.6);
  context->setFillColor(colour.withAlpha(80));
  context->drawEllipse(around(p, 2 * d), ui::kDrawFilled);
  context->setFillColor(kPointerCore);
  context->drawEllipse(around(p, d), ui::kDrawFilled);
}

namespace {
// Two presses this close in time and place make a double-click.
constexpr auto kDoubleClickTime = std::chrono::milliseconds(400);
constexpr ui::CCoord kDoubleClickDistance = 4;
}  // namespace

void RingKnob::setWheelSteps(float coarse, float fine, bool stepped) {
  if (coarse > 0) setWheelInc(coarse);
  if (fine > 0) wheelFine_ = fine;
  wheelStepped_ = stepped;
}

void RingKnob::stepBy(double notches, bool fine) {
  const double fineStep = wheelFine_ > 0 ? wheelFine_ : getWheelInc() * 0.1;
  const double step = wheelStepped_ ? getWheelInc() : (fine ? fineStep : getWheelInc());
  double v = std::clamp(getValueNormalized() + step * notches, 0.0, 1.0);
  if (wheelStepped_ && step > 0) v = std::clamp(std::round(v / step) * step, 0.0, 1.0);
  if (static_cast<float>(v) == getValueNormalized() && !wheel_.isOpen()) return;  // at the end already
  wheel_.step(*this, static_cast<float>(v));
}

void RingKnob::onMouseDownEvent(ui::MouseDownEvent& event) {
  if (event.buttonState.isRight() && menuHandler_) {
    event.consumed = true;
    wheel_.finish();
    const Handler handler = menuHandler_;
    handler(*this);
    return;
  }
  if (event.buttonState.isLeft()) {
    wheel_.finish();
    const auto now = std::chrono::steady_clock::now();
    const ui::CPoint d(event.mousePosition.x - lastClickAt_.x, event.mousePosition.y - lastClickAt_.y);
    const bool twice = now - lastClick_ < kDoubleClickTime && std::abs(d.x) <= kDoubleClickDistance &&
                       std::abs(d.y) <= kDoubleClickDistance;
    lastClick_ = now;
    lastClickAt_ = event.mousePosition;
    if (twice && event.modifiers.empty() && typeHandler_ && !isDragging()) {
      event.consumed = true;
      lastClick_ = {};
      const Handler handler = typeHandler_;
      handler(*this);
      return;
    }
  }
  CKnob::onMouseDownEvent(event);
}

void RingKnob::onMouseMoveEvent(ui::MouseMoveEvent& event) {
  // A press that turns into a drag is no click: a press right after a drag is not the
  // second click of a double-click.
  if (isDragging()) {
    const ui::CPoint d(event.mousePosition.x - lastClickAt_.x, event.mousePosition.y - lastClickAt_.y);
    if (std::abs(d.x) > kDoubleClickDistance || std::abs(d.y) > kDoubleClickDistance) lastClick_ = {};
  }
  CKnob::onMouseMoveEvent(event);
}

void RingKnob::onMouseWheelEvent(ui::MouseWheelEvent& event) {
  if (event.deltaY == 0 || std::isnan(event.deltaY) || isDragging()) return;
  event.consumed = true;
  stepBy(event.deltaY, event.modifiers.has(ui::ModifierKey::Shift));
}

bool RingKnob::removed(ui::CView* parent) {
  wheel_.finish();
  return CKnob::removed(parent);
}

}  // namespace Tindral
