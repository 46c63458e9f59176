// Painting through the frame: only what was invalidated is drawn, children are translated
// and clipped, hidden views are skipped, and the scale factor scales the whole picture.
#include "view_test_support.h"

#include "ui/dirty_region.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>

namespace Tindral::ui::test {
namespace {

constexpr CColor kBackground{0, 0, 255, 255};
constexpr CColor kRed{255, 0, 0, 255};
constexpr CColor kGreen{0, 255, 0, 255};

class Painting : public FrameTest {
 protected:
  Painting() {
    frame->setBackgroundColor(kBackground);
    left = probe(CRect(0, 0, 50, 50), "left");
    right = probe(CRect(100, 0, 150, 50), "right");
    page = add(new CViewContainer(CRect(0, 56, 200, 100)));
    page->setTransparency(true);
    onPage = probe(CRect(10, 4, 30, 24), "onPage", page);
    onPage->color = kGreen;
    window->renderAll();
    resetCounts();
  }
  void resetCounts() { left->draws = right->draws = onPage->draws = 0; }

  ProbeView* left;
  ProbeView* right;
  CViewContainer* page;
  ProbeView* onPage;
};

TEST_F(Painting, OnlyTheInvalidatedAreaIsRepainted) {
  EXPECT_FALSE(window->render()) << "nothing is dirty after a full paint";
  left->invalid();
  EXPECT_TRUE(left->isDirty());
  EXPECT_EQ(frame->getDirtyRect(), CRect(0, 0, 50, 50));
  EXPECT_TRUE(window->render());
  EXPECT_EQ(left->draws, 1);
  EXPECT_EQ(right->draws + onPage->draws, 0);
  EXPECT_FALSE(left->isDirty());
  EXPECT_TRUE(frame->getDirtyRect().isEmpty());

  resetCounts();
  onPage->invalid();
  EXPECT_EQ(frame->getDirtyRect(), CRect(10, 60, 30, 80)) << "a page child's area in frame coordinates";
  window->render();
  EXPECT_EQ(onPage->draws, 1);
  EXPECT_EQ(left->draws + right->draws, 0);

  resetCounts();
  left->invalidRect(CRect(40, 40, 110, 45));  // meets both top views
  window->render();
  EXPECT_EQ(left->draws, 1);
  EXPECT_EQ(right->draws, 1);
  EXPECT_EQ(onPage->draws, 0);

  resetCounts();
  page->setVisible(false);
  window->render();
  onPage->invalid();  // a hidden page asks for nothing
  EXPECT_FALSE(window->render());
  EXPECT_EQ(onPage->draws, 0);
}

TEST_F(Painting, FarApartRepaintsDrawOnlyTheirOwnAreas) {
  // Two corners of the frame: the view between them is not drawn.
  left->invalid();
  onPage->invalidRect(CRect(150, 30, 160, 40));  // frame (150, 86) .. (160, 96), right of onPage
  EXPECT_EQ(window->getDirtyRect(), CRect(0, 0, 160, 96));
  window->render();
  EXPECT_EQ(left->draws, 1);
  EXPECT_EQ(right->draws + onPage->draws, 0);
}

TEST(DirtyRegion, KeepsSeparateRectanglesAndMergesThoseThatMeet) {
  DirtyRegion region;
  region.add(CRect());
  EXPECT_TRUE(region.isEmpty());
  region.add(CRect(0, 0, 10, 10));
  region.add(CRect(50, 0, 60, 10));
  EXPECT_EQ(region.rects().size(), 2u);
  // Touching the first and overlapping the second: all three become one.
  region.add(CRect(10, 5, 55, 8));
  ASSERT_EQ(region.rects().size(), 1u);
  EXPECT_EQ(region.rects()[0], CRect(0, 0, 60, 10));
  EXPECT_EQ(region.bounds(), CRect(0, 0, 60, 10));

  region.clear();
  for (size_t i = 0; i <= DirtyRegion::kMaxRects; ++i) region.add(CRect(20.0 * i, 0, 20.0 * i + 5, 5));
  ASSERT_EQ(region.rects().size(), 1u);  // too many: their bounds
  EXPECT_EQ(region.rects()[0], CRect(0, 0, 20.0 * DirtyRegion::kMaxRects + 5, 5));
}

TEST_F(Painting, ChildrenAreTranslatedClippedAndHiddenOnesSkipped) {
  onPage->overdraw = 5;  // draws beyond its own rectangle
  window->renderAll();
  EXPECT_EQ(window->pixel(25, 5), kRed);
  EXPECT_EQ(window->pixel(75, 5), kBackground);
  EXPECT_EQ(window->pixel(15, 65), kGreen) << "the page child sits at (10, 60) in the frame";
  EXPECT_EQ(window->pixel(8, 65), kBackground) << "its drawing is clipped to its rectangle";
  EXPECT_EQ(window->pixel(15, 82), kBackground);

  right->setVisible(false);
  left->setAlphaValue(0);
  EXPECT_TRUE(window->render());
  EXPECT_EQ(window->pixel(125, 25), kBackground);
  EXPECT_EQ(window->pixel(25, 25), kBackground);

  left->setAlphaValue(0.5f);
  window->render();
  const CColor half = window->pixel(25, 25);
  EXPECT_NEAR(half.red, 128, 2);
  EXPECT_NEAR(half.blue, 127, 2);
}

TEST_F(Painting, ARemovedViewIsPaintedOver) {
  frame->removeView(right);
  EXPECT_TRUE(window->render());
  EXPECT_EQ(window->pixel(125, 25), kBackground);
}

// A rectangle computed from a NaN or an infinity must not reach cairo: one bad call leaves
// it in an error state that blanks everything drawn after it, in every later paint too.
TEST_F(Painting, APageWithANonFiniteRectangleLeavesTheRestOfTheFramePainting) {
  ProbeView* after = probe(CRect(160, 0, 190, 50), "after");
  window->renderAll();
  for (const CCoord edge : {std::nan(""), -double(INFINITY)}) {
    page->setViewSize(CRect(edge, 56, 200, 100));
    for (ProbeView* v : {after, left}) {
      v->color = v->color == kRed ? kGreen : kRed;
      v->invalid();
      window->render();
      const CPoint c = v->getViewSize().getCenter();
      EXPECT_EQ(window->pixel(static_cast<int>(c.x), static_cast<int>(c.y)), v->color) << edge;
    }
    EXPECT_FALSE(std::isnan(frame->getDirtyRect().left)) << edge;
  }
}

TEST(FrameScale, AFrameAtScaleTwoIsDrawnAtDoubleSize) {
  CFrame* frame = new CFrame(CRect(0, 0, 1000, 640), nullptr);
  frame->setBackgroundColor(kBackground);
  auto* view = new ProbeView(CRect(10, 10, 20, 20), nullptr, "v");
  frame->addView(view);
  ASSERT_TRUE(openOffscreen(*frame, 2));
  OffscreenWindow* window = offscreenWindowOf(*frame);
  EXPECT_EQ(window->pixelWidth(), 2000);
  EXPECT_EQ(window->pixelHeight(), 1280);
  window->render();
  EXPECT_EQ(window->pixel(20, 20), kRed);
  EXPECT_EQ(window->pixel(39, 39), kRed);
  EXPECT_EQ(window->pixel(40, 40), kBackground);
  EXPECT_EQ(window->pixel(19, 19), kBackground);

  // Changing the scale of an open frame resizes the surface and repaints everything;
  // input stays in frame coordinates.
  frame->setScaleFactor(1.5);
  frame->setScaleFactor(0);  // ignored
  EXPECT_EQ(frame->getScaleFactor(), 1.5);
  EXPECT_EQ(window->pixelWidth(), 1500);
  EXPECT_TRUE(window->render());
  EXPECT_EQ(window->pixel(16, 16), kRed);
  EXPECT_EQ(window->pixel(31, 31), kBackground);
  EXPECT_EQ(frame->findMouseTarget(CPoint(15, 15)), view);
  frame->close();
}

TEST(OffscreenWindowOutput, WritesAPngOfTheFrame) {
  CFrame* frame = new CFrame(CRect(0, 0, 40, 30), nullptr);
  frame->setBackgroundColor(kRed);
  openOffscreen(*frame);
  OffscreenWindow* window = offscreenWindowOf(*frame);
  window->render();
  const std::string path = ::testing::TempDir() + "offscreen_frame.png";
  ASSERT_TRUE(window->writePng(path));
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  EXPECT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(png), 40);
  EXPECT_EQ(cairo_image_surface_get_height(png), 30);
  cairo_surface_destroy(png);
  std::remove(path.c_str());
  EXPECT_FALSE(window->writePng("/nonexistent-folder/x.png"));
  EXPECT_EQ(window->pixel(-1, 0), kTransparentCColor);
  EXPECT_EQ(window->pixel(40, 0), kTransparentCColor);
  frame->close();
}

}  // namespace
}  // namespace Tindral::ui::test
