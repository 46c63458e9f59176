// Translucent strokes laid through alpha masks show, on every gallery board and at whole and
// fractional scales, the pixels of stroking each shape on its own within 4 of 255 levels.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "editor/controls/control_gallery.h"
#include "editor/controls/ring_knob.h"
#include "editor/displays/display_gallery.h"
#include "editor/displays/display_panel.h"
#include "ui/draw_context.h"
#include "ui/frame.h"
#include "ui/image_paint.h"
#include "ui/offscreen_window.h"

namespace Tindral {
namespace {

void forEachView(ui::CViewContainer& container, const std::function<void(ui::CView*)>& visit) {
  for (size_t i = 0; i < container.getNbViews(); ++i) {
    ui::CView* view = container.getView(i);
    visit(view);
    if (auto* inner = dynamic_cast<ui::CViewContainer*>(view)) forEachView(*inner, visit);
  }
}

// Every view draws directly, so that each drawing below is a drawing, not a copy.
void keepNothing(ui::CFrame& frame) {
  forEachView(frame, [](ui::CView* view) {
    if (auto* display = dynamic_cast<DisplayView*>(view))
      display->setPictureKept(false);
    else if (auto* knob = dynamic_cast<RingKnob*>(view))
      knob->setPicturesKept(false);
  });
}

// The whole frame drawn into an image of its own, with or without stroke masks.
struct Drawing {
  Drawing(ui::CFrame& frame, double scale, bool masks) {
    const ui::CRect size = frame.getViewSize();
    image =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil(size.getWidth() * scale)),
                                   static_cast<int>(std::ceil(size.getHeight() * scale)));
    cairo_t* cr = cairo_create(image);
    cairo_scale(cr, scale, scale);
    {
      ui::CDrawContext context(cr, scale);
      context.setStrokeMasks(masks);
      frame.platformDraw(context, ui::CRect(0, 0, size.getWidth(), size.getHeight()));
    }
    cairo_destroy(cr);
    cairo_surface_flush(image);
  }
  ~Drawing() { cairo_surface_destroy(image); }
  cairo_surface_t* image;
};

int worstDifference(const Drawing& a, const Drawing& b) {
  int worst = 0;
  for (int y = 0; y < cairo_image_surface_get_height(a.image); ++y)
    for (int x = 0; x < cairo_image_surface_get_width(a.image); ++x) {
      const ui::CColor p = ui::imagePixel(a.image, x, y), q = ui::imagePixel(b.image, x, y);
      worst = std::max({worst, std::abs(p.red - q.red), std::abs(p.green - q.green),
                        std::abs(p.blue - q.blue), std::abs(p.alpha - q.alpha)});
    }
  return worst;
}

bool differs(const Drawing& a, const Drawing& b) {
  const int h = cairo_image_surface_get_height(a.image);
  const size_t bytes = static_cast<size_t>(cairo_image_surface_get_stride(a.image)) * h;
  return std::memcmp(cairo_image_surface_get_data(a.image), cairo_image_surface_get_data(b.image), bytes) !=
         0;
}

constexpr double kScales[] = {1.0, 1.5, 2.0};
constexpr int kBound = 4;

TEST(StrokeMaskFidelity, DisplayBoardsWithinFourLevelsOfEachShapeAlone) {
  bool anyDiffers = false;
  for (const double scale : kScales) {
    for (DisplayGalleryBoard& board : displayGalleryBoards()) {
      SCOPED_TRACE(testing::Message() << board.file << " at scale " << scale);
      ui::CFrame* frame = makeDisplayGalleryFrame(board.values, board.title);
      ui::openOffscreen(*frame, scale);
      keepNothing(*frame);
      const Drawing masked(*frame, scale, true), alone(*frame, scale, false);
      EXPECT_LE(worstDifference(masked, alone), kBound);
      anyDiffers = anyDiffers || differs(masked, alone);
      frame->close();
    }
  }
  // Both drawings ran their own way: were they byte for byte alike, the masks were not used.
  EXPECT_TRUE(anyDiffers);
}

TEST(StrokeMaskFidelity, ControlBoardsWithinFourLevelsOfEachShapeAlone) {
  for (const double scale : kScales) {
    for (const ControlGalleryScene& scene : controlGalleryScenes()) {
      SCOPED_TRACE(testing::Message() << scene.file << " at scale " << scale);
      auto* frame = new ui::CFrame(scene.size, nullptr);
      ui::openOffscreen(*frame, scale);
      scene.build(*frame, *ui::offscreenWindowOf(*frame));
      keepNothing(*frame);
      const Drawing masked(*frame, scale, true), alone(*frame, scale, false);
      EXPECT_LE(worstDifference(masked, alone), kBound);
      frame->close();
    }
  }
}

}  // namespace
}  // namespace Tindral
