// Graphics paths and gradients: arcs, round rectangles, fill rules, gradient ends, bounds.
#include "draw_test_surface.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Tindral::ui {
namespace {

using test::DrawSurface;

// A 4-px stroke on the circle of radius 20 around (32, 32).
constexpr CRect kRing{12, 12, 52, 52};

void strokeArc(DrawSurface& s, const CRect& r, double from, double to, bool clockwise) {
  CDrawContext& ctx = s.context();
  ctx.setDrawMode(kAntiAliasing | kNonIntegralMode);
  ctx.setFrameColor(kBlackCColor);
  ctx.setLineWidth(4);
  auto path = ctx.createGraphicsPath();
  path->addArc(r, from, to, clockwise);
  ctx.drawGraphicsPath(path, CDrawContext::kPathStroked);
}

TEST(DrawPathTest, ArcsRunClockwiseFromTheStartAngleWithoutNormalising) {
  struct Case {
    double from, to;
    bool clockwise;
    bool right, bottom, left, top;  // the ring at 0, 90, 180 and 270 degrees
  };
  const Case cases[] = {
      {135, 405, true, true, false, true, true},     // 270 degrees over the top
      {300, 600, true, true, true, true, false},     // 300 degrees, open at the top
      {-45, 45, true, true, false, false, false},    // a quarter around the right
      {135, 405, false, false, true, false, false},  // the other way: 90 degrees through the bottom
      {-100, -80, true, false, false, false, true},  // negative angles are as good as any
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << (c.clockwise ? " cw" : " ccw"));
    DrawSurface s;
    strokeArc(s, kRing, c.from, c.to, c.clockwise);
    auto lit = [&](double deg) {
      const double a = deg * M_PI / 180;
      return s.painted(static_cast<int>(32 + 20 * std::cos(a)), static_cast<int>(32 + 20 * std::sin(a)));
    };
    EXPECT_EQ(lit(0), c.right);
    EXPECT_EQ(lit(90), c.bottom);
    EXPECT_EQ(lit(180), c.left);
    EXPECT_EQ(lit(270), c.top);
  }
}

TEST(DrawPathTest, ArcsLieOnTheEllipseInscribedInTheirRect) {
  DrawSurface s(100, 64);
  strokeArc(s, {10, 12, 90, 52}, 0, 180, true);  // lower half of a 80 x 40 ellipse
  EXPECT_TRUE(s.painted(88, 32));
  EXPECT_TRUE(s.painted(50, 51));
  EXPECT_TRUE(s.painted(11, 32));
  EXPECT_FALSE(s.painted(50, 13));
  EXPECT_FALSE(s.painted(50, 32));
  // The stroke width does not shrink with the ellipse's scaling.
  int rows = 0;
  for (int y = 40; y < 64; ++y) rows += s.alpha(50, y) > 128;
  EXPECT_EQ(rows, 4);
}

TEST(DrawPathTest, ArcJoinsAnOpenSubpathButStartsAfreshAfterAClose) {
  auto draw = [](bool closeFirst) {
    auto s = std::make_unique<DrawSurface>();
    CDrawContext& ctx = s->context();
    ctx.setDrawMode(kAntiAliasing | kNonIntegralMode);
    ctx.setFrameColor(kBlackCColor);
    ctx.setLineWidth(2);
    auto path = ctx.createGraphicsPath();
    path->beginSubpath({4, 4});
    path->addLine({4, 10});
    if (closeFirst) path->closeSubpath();
    path->addArc(kRing, 0, 90, true);  // starts at (52, 32)
    ctx.drawGraphicsPath(path, CDrawContext::kPathStroked);
    return s;
  };
  // The joining line from (4, 10) to (52, 32) passes (28, 21).
  EXPECT_TRUE(draw(false)->painted(28, 21));
  EXPECT_FALSE(draw(true)->painted(28, 21));
}

TEST(DrawPathTest, RoundRectCornersAreCutByTheRadius) {
  DrawSurface s;
  CDrawContext& ctx = s.context();
  ctx.setDrawMode(kAntiAliasing | kNonIntegralMode);
  ctx.setFillColor(kBlackCColor);
  auto path = ctx.createGraphicsPath();
  path->addRoundRect({10, 10, 50, 50}, 10);
  ctx.drawGraphicsPath(path);
  EXPECT_EQ(s.alpha(10, 10), 0);
  EXPECT_EQ(s.alpha(11, 11), 0);    // centre 12 px from the corner's circle centre
  EXPECT_EQ(s.alpha(13, 13), 255);  // 9.2 px
  EXPECT_EQ(s.alpha(48, 48), 0);
  EXPECT_EQ(s.alpha(30, 10), 255);
  EXPECT_EQ(s.alpha(10, 30), 255);
  EXPECT_EQ(s.alpha(49, 30), 255);

  // A radius beyond half the side is clamped: a 20 x 20 round rect of radius 100 is a circle.
  DrawSurface c;
  c.context().setDrawMode(kAntiAliasing | kNonIntegralMode);
  c.context().setFillColor(kBlackCColor);
  auto circle = c.context().createGraphicsPath();
  circle->addRoundRect({0, 0, 20, 20}, 100);
  c.context().drawGraphicsPath(circle);
  EXPECT_GT(c.alpha(10, 1), 200);
  EXPECT_EQ(c.alpha(1, 1), 0);
  EXPECT_EQ(c.alpha(10, 10), 255);
}

TEST(DrawPathTest, EvenOddFillLeavesTheInnerSubpathOpen) {
  for (const auto mode : {CDrawContext::kPathFilled, CDrawContext::kPathFilledEvenOdd}) {
    DrawSurface s;
    CDrawContext& ctx = s.context();
    ctx.setFillColor(kBlackCColor);
    auto path = ctx.createGraphicsPath();
    path->addRect({10, 10, 50, 50});
    path->addEllipse({20, 20, 40, 40});
    ctx.drawGraphicsPath(path, mode);
    EXPECT_EQ(s.alpha(15, 30), 255);
    EXPECT_EQ(s.alpha(30, 30), mode == CDrawContext::kPathFilled ? 255 : 0);
  }
}

TEST(DrawPathTest, LinearGradientHasItsStopColoursAtBothEnds) {
  DrawSurface s(101, 8);
  CDrawContext& ctx = s.context();
  auto path = ctx.createGraphicsPath();
  path->addRect({0, 0, 101, 8});
  auto gradient = CGradient::create(0, 1, CColor(255, 0, 0), CColor(0, 0, 255, 128));
  gradient->addColorStop(0.5, CColor(0, 255, 0));  // added last, ordered by offset
  ctx.fillLinearGradient(path, *gradient, {0.5, 0}, {100.5, 0});
  const CColor start = s.pixel(0, 4), middle = s.pixel(50, 4);
  EXPECT_NEAR(start.red, 255, 2);
  EXPECT_LE(start.blue, 2);
  EXPECT_NEAR(middle.green, 255, 2);
  EXPECT_LE(middle.red + middle.blue, 4);
  const CColor end = s.pixel(100, 4);
  EXPECT_NEAR(end.blue, 255, 2);
  EXPECT_NEAR(end.alpha, 128, 1);
  EXPECT_LE(end.red + end.green, 4);

  // Even-odd applies to gradient fills too.
  DrawSurface e(64, 64);
  auto ring = e.context().createGraphicsPath();
  ring->addRect({0, 0, 64, 64});
  ring->addRect({16, 16, 48, 48});
  e.context().fillLinearGradient(ring, *gradient, {0, 0}, {64, 64}, true);
  EXPECT_EQ(e.alpha(32, 32), 0);
  EXPECT_GT(e.alpha(4, 4), 0);
}

TEST(DrawPathTest, GradientStopsStayOrderedAndInRange) {
  CGradient g;
  g.addColorStop(0.7, CColor(1, 0, 0));
  g.addColorStop(0.2, CColor(2, 0, 0));
  g.addColorStop(0.7, CColor(3, 0, 0));  // after the stop already at 0.7
  g.addColorStop(1.5, CColor(4, 0, 0));
  g.addColorStop(std::nan(""), CColor(5, 0, 0));
  std::vector<std::pair<double, uint8_t>> got;
  for (const auto& stop : g.getColorStops()) got.emplace_back(stop.offset, stop.color.red);
  const std::vector<std::pair<double, uint8_t>> want{{0, 5}, {0.2, 2}, {0.7, 1}, {0.7, 3}, {1, 4}};
  EXPECT_EQ(got, want);
}

TEST(DrawPathTest, BoundingBoxFollowsTheArcNotItsWholeEllipse) {
  CGraphicsPath p;
  EXPECT_TRUE(p.isEmpty());
  EXPECT_TRUE(p.getBoundingBox().isEmpty());

  p.addArc({10, 10, 50, 50}, 135, 405, true);  // over the top: down to 30 + 20 sin 45
  CRect b = p.getBoundingBox();
  EXPECT_DOUBLE_EQ(b.left, 10);
  EXPECT_DOUBLE_EQ(b.top, 10);
  EXPECT_DOUBLE_EQ(b.right, 50);
  EXPECT_NEAR(b.bottom, 30 + 20 * std::sqrt(0.5), 1e-9);

  CGraphicsPath q;
  q.addArc({10, 10, 50, 50}, 135, 45, false);  // the short way, through the bottom
  b = q.getBoundingBox();
  EXPECT_NEAR(b.left, 30 - 20 * std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(b.top, 30 + 20 * std::sqrt(0.5), 1e-9);
  EXPECT_DOUBLE_EQ(b.bottom, 50);

  q.beginSubpath({0, 60});
  q.addRoundRect({40, 40, 70, 55}, 3);
  EXPECT_EQ(q.getBoundingBox(), CRect(0, 40, 70, 60));

  // Angles of any size take a moment; infinite ones draw nothing and add nothing.
  CGraphicsPath far;
  far.addArc({10, 10, 50, 50}, 720 + 135, 720 + 405, true);
  EXPECT_EQ(far.getBoundingBox(), p.getBoundingBox());
  far.addArc({0, 0, 60, 60}, 1e20, 0, true);
  b = far.getBoundingBox();
  EXPECT_GE(b.left, 0);
  EXPECT_LE(b.right, 60);
  CGraphicsPath endless;
  endless.beginSubpath({5, 5});
  endless.addArc({0, 0, 60, 60}, 0, -INFINITY, true);
  endless.addArc({0, 0, 60, 60}, INFINITY, 90, false);
  EXPECT_EQ(endless.getBoundingBox(), CRect(5, 5, 5, 5));
}

}  // namespace
}  // namespace Tindral::ui
