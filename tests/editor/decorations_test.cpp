// The backdrop's gradient, dot grid and header band, and a section's lit and unlit dot.
#include <gtest/gtest.h>

#include "editor/backdrop.h"
#include "editor/palette.h"
#include "editor/section.h"
#include "tests/editor/editor_test_support.h"

namespace Tindral {
namespace {

using test::TestFrame;
using ui::CColor;
using ui::CPoint;
using ui::CRect;

int brightness(CColor c) {
  return c.red + c.green + c.blue;
}

TEST(Backdrop, GradientDotsAndHeaderBand) {
  TestFrame t(CRect(0, 0, 300, 200));
  t.add(new Backdrop(CRect(0, 0, 300, 200)));
  t.window().renderAll();

  const CColor end = t.at(CPoint(299, 199));
  EXPECT_NEAR(end.red, palette::kBackgroundLow.red, 2);
  EXPECT_NEAR(end.blue, palette::kBackgroundLow.blue, 2);
  // Dots one pixel wide every 14 pixels from (10, 10).
  for (CPoint dot : {CPoint(10, 66), CPoint(24, 80), CPoint(290, 178)}) {
    EXPECT_GT(brightness(t.at(dot)), brightness(t.at(CPoint(dot.x + 1, dot.y))) + 6) << dot.x << "," << dot.y;
    EXPECT_GT(brightness(t.at(dot)), brightness(t.at(CPoint(dot.x, dot.y - 1))) + 6) << dot.x << "," << dot.y;
  }
  EXPECT_EQ(brightness(t.at(CPoint(17, 66))), brightness(t.at(CPoint(18, 66))));
  // The band over the top 52 rows is darker; the line under it is the brightest row.
  EXPECT_LT(brightness(t.at(CPoint(150, 45))), brightness(t.at(CPoint(150, 60))) - 10);
  EXPECT_GT(brightness(t.at(CPoint(150, 52))), brightness(t.at(CPoint(150, 53))) + 20);
  EXPECT_GT(brightness(t.at(CPoint(150, 52))), brightness(t.at(CPoint(150, 51))) + 20);
}

// Hosts may ask for fractional content scales; each dot must still cover whole device
// pixels, as a snapped rectangle fill puts it, rather than smear over a pixel's edge.
TEST(Backdrop, DotsCoverWholeDevicePixelsAtFractionalScale) {
  TestFrame t(CRect(0, 0, 100, 100), 1.5);
  t.add(new Backdrop(CRect(0, 0, 100, 100)));
  t.window().renderAll();
  // The dot at (24, 66) spans device pixels 36..37 by 99..100 (24 * 1.5 = 36, 25 * 1.5 = 37.5
  // snaps to 38; 66 * 1.5 = 99, 67 * 1.5 = 100.5 snaps to 101).
  const int full = brightness(t.window().pixel(36, 99));
  const int background = brightness(t.window().pixel(39, 99));
  ASSERT_GT(full, background + 20);
  for (auto [x, y] : {std::pair{37, 99}, {36, 100}, {37, 100}}) {
    EXPECT_NEAR(brightness(t.window().pixel(x, y)), full, 3) << x << "," << y;
  }
  EXPECT_NEAR(brightness(t.window().pixel(38, 101)), background, 3);
}

TEST(Section, DotIsCyanAndGlowsWhenLitAndIsADimBulletOtherwise) {
  TestFrame t(CRect(0, 0, 400, 40));
  t.add(new Section(CRect(10, 5, 190, 31), "LIT", true));
  auto* unlit = t.add(new Section(CRect(210, 5, 390, 31), "UNLIT", false));
  t.window().renderAll();
  const CColor lit = t.at(CPoint(15.5, 14.5));
  EXPECT_GT(lit.green, 230);
  EXPECT_LT(lit.red, 120);
  const CColor dim = t.at(CPoint(215.5, 14.5));
  EXPECT_NEAR(dim.red, palette::kTextDim.red, 25);
  EXPECT_LT(dim.green, 200);
  EXPECT_EQ(unlit->getTitle(), "UNLIT");
  // Only the lit dot glows; the unlit one is a plain bullet, unlike a switch's lamp.
  EXPECT_GT(t.at(CPoint(15.5, 8.5)).green, t.at(CPoint(215.5, 8.5)).green + 20);
  // Underline and end marks.
  EXPECT_GT(t.at(CPoint(100, 27)).green, 20);
  EXPECT_GT(t.at(CPoint(189, 24.5)).green, 80);  // the half inside the view
}

}  // namespace
}  // namespace Tindral
