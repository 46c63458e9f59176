// The knob's drawing shortcut (all ticks stroked as one path) keeps every pixel within 4 of
// 255 levels of drawing each shape on its own, at every size the editor uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "editor/controls/ring_knob.h"
#include "editor/draw_helpers.h"
#include "editor/palette.h"
#include "tests/editor/editor_test_support.h"
#include "ui/gradient.h"
#include "ui/line_style.h"

namespace Tindral {
namespace {

using test::TestFrame;
using ui::CPoint;
using ui::CRect;

// The knob drawn the plain way: every tick its own stroke, the track its own stroke.
class DirectKnob : public RingKnob {
 public:
  using RingKnob::RingKnob;
  // Paints from back to front: ticks, track, value arc, cap, pointer. Since the test compares this
  // with RingKnob pixel by pixel, a change to that knob's sizes, colours or order has to be made
  // here too. Angles are in degrees and run clockwise, because y grows downwards: 135 is lower
  // left, 270 the top and 405 lower right.
  void draw(ui::CDrawContext* context) override {
    setSmoothDrawing(context);
    const CRect view = getViewSize();
    const double v = getValueNormalized();
    const double s = std::min(view.getWidth(), view.getHeight());
    const CPoint c = view.getCenter();
    // The loop below includes both ends, so these give 29 and 19 ticks; a size of exactly 40 still
    // has 19.
    const int n = s > 40 ? 28 : 18;
    const double outer = s / 2 - 1, inner = outer - 2.5;
    context->setFrameColor(palette::kCyan.withAlpha(70));
    context->setLineWidth(1);
    // Each translucent tick is blended by itself, so a pixel touched by the edges of two is
    // blended twice. One path for all ticks blends it once, which is a difference the bound has to
    // allow for.
    for (int i = 0; i <= n; ++i) {
      const double a = 135 + 270.0 * i / n;
      auto tick = context->createGraphicsPath();
      tick->beginSubpath(at(c, outer, a));
      tick->addLine(at(c, inner, a));
      context->drawGraphicsPath(tick, ui::CDrawContext::kPathStroked);
    }
    // The ring's radius is half the size less 7, so 18 for a knob of 50.
    const CRect ring(c.x - outer + 6, c.y - outer + 6, c.x + outer - 6, c.y + outer - 6);
    // A knob of 50 gets 3.5. The floor of 2 takes hold below a size of about 28.6, smaller than
    // any size tested here.
    const double w = std::max(0.07 * s, 2.0);
    auto track = context->createGraphicsPath();
    track->addArc(ring, 135, 405, true);
    context->setFrameColor(palette::kTrack);
    context->setLineWidth(w);
    context->setLineStyle(ui::CLineStyle(ui::CLineStyle::kLineCapRound));
    context->drawGraphicsPath(track, ui::CDrawContext::kPathStroked);

    const double origin = isBipolar() ? 270 : 135;
    const ui::CColor colour = isBipolar() ? palette::kMagenta : palette::kCyan;
    const double t = 135 + 270 * v;
    // At its origin the arc has no length: unipolar at 0 or bipolar at 0.5 leaves t equal to
    // origin and draws nothing.
    if (std::abs(t - origin) > 0.5) {
      auto arc = context->createGraphicsPath();
      // A bipolar value below one half lies before its origin, so the ends are put in rising
      // order: value 0 runs from 135 to 270.
      arc->addArc(ring, std::min(origin, t), std::max(origin, t), true);
      strokeGlow(context, arc, colour, w);
    }
    // For a size of 50 the cap's radius is 18 - 6.5 = 11.5, which puts the pointer 8 from the
    // centre.
    CRect cap = ring;
    cap.inset(w + 3, w + 3);
    auto capPath = context->createGraphicsPath();
    capPath->addEllipse(cap);
    auto gradient = ui::CGradient::create(0, 1, {28, 48, 56, 255}, {8, 14, 20, 255});
    context->fillLinearGradient(capPath, *gradient, cap.getTopLeft(), cap.getBottomRight());
    context->setFrameColor(palette::kCyan.withAlpha(60));
    context->setLineWidth(1);
    context->drawGraphicsPath(capPath, ui::CDrawContext::kPathStroked);
    const CPoint p = at(c, cap.getWidth() / 2 - 3.5, t);
    const double d = std::max(0.045 * s, 1.6);
    context->setFillColor(colour.withAlpha(80));
    context->drawEllipse(CRect(p.x - 2 * d, p.y - 2 * d, p.x + 2 * d, p.y + 2 * d), ui::kDrawFilled);
    context->setFillColor({240, 255, 254, 255});
    context->drawEllipse(CRect(p.x - d, p.y - d, p.x + d, p.y + d), ui::kDrawFilled);
    // The base draw is not called, so the dirty flag has to be cleared here.
    setDirty(false);
  }

 private:
  static CPoint at(CPoint c, double r, double degrees) {
    const double a = degrees * std::numbers::pi / 180;
    return CPoint(c.x + r * std::cos(a), c.y + r * std::sin(a));
  }
};

TEST(RingKnobFidelity, EveryPixelWithinFourLevelsOfTheShapesDrawnOneByOne) {
  for (double scale : {1.0, 1.5, 2.0}) {
    for (double size : {30.0, 32.0, 34.0, 38.0, 40.0, 50.0, 56.0, 60.0, 70.0, 72.0, 96.0}) {
      for (bool bipolar : {false, true}) {
        // 0 and 0.5 include the cases without an arc, for the unipolar and the bipolar knob.
        for (float value : {0.f, 0.37f, 0.5f, 1.f}) {
          SCOPED_TRACE(testing::Message() << "scale " << scale << " size " << size << " bipolar " << bipolar
                                          << " value " << value);
          // The pages place knobs on whole pixels; content scales then put them on whole or
          // half device pixels.
          for (CPoint at : {CPoint(4, 4), CPoint(3, 5), CPoint(3.5, 4.5)}) {
            const CRect where(at.x, at.y, at.x + size, at.y + size);
            // The largest knob, 96 placed at 4 or 5, ends at 101 at most and so fits the frame of
            // 104.
            TestFrame fast(CRect(0, 0, 104, 104), scale), direct(CRect(0, 0, 104, 104), scale);
            fast.add(new RingKnob(where, nullptr, 1, bipolar))->setValue(value);
            direct.add(new DirectKnob(where, nullptr, 1, bipolar))->setValue(value);
            fast.window().renderAll();
            direct.window().renderAll();
            // Holds the largest difference in any single channel of any pixel, not a sum or an
            // average, so one bad pixel is enough to fail.
            int worst = 0;
            for (int y = 0; y < fast.window().pixelHeight(); ++y)
              for (int x = 0; x < fast.window().pixelWidth(); ++x) {
                const ui::CColor a = fast.window().pixel(x, y), b = direct.window().pixel(x, y);
                worst = std::max({worst, std::abs(a.red - b.red), std::abs(a.green - b.green),
                                  std::abs(a.blue - b.blue), std::abs(a.alpha - b.alpha)});
              }
            EXPECT_LE(worst, 4) << "at " << at.x << ", " << at.y;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace Tindral
