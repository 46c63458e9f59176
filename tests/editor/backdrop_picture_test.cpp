// The backdrop's kept picture shows exactly the pixels of drawing it directly, at whole and
// fractional scales, offset inside a container, shared between backdrops and in partial
// repaints.
#include <gtest/gtest.h>

#include "editor/backdrop.h"
#include "tests/editor/editor_test_support.h"
#include "ui/view_container.h"

namespace Tindral::test {
namespace {

// The reference: a backdrop that never keeps a picture.
class DirectBackdrop : public Backdrop {
 public:
  using Backdrop::Backdrop;
  void draw(ui::CDrawContext* context) override { drawDirect(context); }
};

int differingPixels(TestFrame& a, TestFrame& b) {
  int differing = 0;
  for (int y = 0; y < a.window().pixelHeight(); ++y)
    for (int x = 0; x < a.window().pixelWidth(); ++x)
      differing += !(a.window().pixel(x, y) == b.window().pixel(x, y));
  return differing;
}

TEST(BackdropPicture, CopiesAreThePixelsOfDrawingDirectly) {
  struct Case {
    double scale;
    ui::CPoint inset;  // the backdrop inside a container at this offset
  };
  // The picture is shared by every backdrop of a scale and size in the process, so the cases
  // that repeat a scale elsewhere in the window copy a picture another backdrop drew.
  for (const Case c : {Case{1, {0, 0}}, Case{2, {0, 0}}, Case{1.5, {0, 0}}, Case{1.25, {4, 8}},
                       Case{2, {3, 5}}, Case{1, {7, 3}}}) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << " inset " << c.inset.x << "," << c.inset.y);
    const ui::CRect size(0, 0, 400, 300);
    TestFrame direct(size, c.scale), kept(size, c.scale);
    auto place = [&](TestFrame& f, ui::CView* backdrop) {
      auto* box = new ui::CViewContainer(ui::CRect(c.inset.x, c.inset.y, 400, 300));
      box->setTransparency(true);
      box->addView(backdrop);
      f.add(box);
    };
    place(direct, new DirectBackdrop(ui::CRect(0, 0, 380, 280)));
    auto* backdrop = new Backdrop(ui::CRect(0, 0, 380, 280));
    place(kept, backdrop);
    direct.window().renderAll();
    kept.window().renderAll();  // draws the picture and copies it
    EXPECT_EQ(differingPixels(direct, kept), 0);

    // A partial repaint copies from the kept picture and still shows the whole drawing's
    // pixels. (Drawn directly, a clipped repaint of the gradient can land one level off
    // the whole drawing where the rasteriser starts its spans elsewhere; the copy cannot.)
    backdrop->invalidRect(ui::CRect(50, 40, 170, 130));
    kept.window().render();
    EXPECT_EQ(differingPixels(direct, kept), 0);
  }
}

}  // namespace
}  // namespace Tindral::test
