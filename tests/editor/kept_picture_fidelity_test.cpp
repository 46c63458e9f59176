// The kept pictures of the display views and the knobs show, on every gallery board and at
// whole and fractional scales, the pixels of drawing directly within 1 of 255 levels; and a
// display's picture follows a change of what it reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "editor/controls/control_gallery.h"
#include "editor/controls/ring_knob.h"
#include "editor/displays/display_gallery.h"
#include "editor/displays/display_panel.h"
#include "editor/displays/heat_view.h"
#include "ui/frame.h"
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

// Turns keeping off (the reference) and counts the views that keep pictures.
int setKept(ui::CFrame& frame, bool kept) {
  int keepers = 0;
  forEachView(frame, [&](ui::CView* view) {
    if (auto* display = dynamic_cast<DisplayView*>(view)) {
      display->setPictureKept(kept);
      ++keepers;
    } else if (auto* knob = dynamic_cast<RingKnob*>(view)) {
      knob->setPicturesKept(kept);
      ++keepers;
    }
  });
  return keepers;
}

int worstDifference(ui::OffscreenWindow& a, ui::OffscreenWindow& b) {
  int worst = 0;
  for (int y = 0; y < a.pixelHeight(); ++y)
    for (int x = 0; x < a.pixelWidth(); ++x) {
      const ui::CColor p = a.pixel(x, y), q = b.pixel(x, y);
      worst = std::max({worst, std::abs(p.red - q.red), std::abs(p.green - q.green),
                        std::abs(p.blue - q.blue), std::abs(p.alpha - q.alpha)});
    }
  return worst;
}

// An open frame, closed at the end.
struct OpenFrame {
  OpenFrame(ui::CFrame* f, double scale) : frame(f) {
    ui::openOffscreen(*frame, scale);
    window = ui::offscreenWindowOf(*frame);
  }
  ~OpenFrame() { frame->close(); }
  ui::CFrame* frame;
  ui::OffscreenWindow* window;
};

constexpr double kScales[] = {1.0, 1.5, 2.0};

TEST(KeptPictureFidelity, DisplayBoardsCopyWithinOneLevelAndFollowChanges) {
  for (const double scale : kScales) {
    for (DisplayGalleryBoard& board : displayGalleryBoards()) {
      SCOPED_TRACE(testing::Message() << board.file << " at scale " << scale);
      ParamValues keptValues = board.values, directValues = board.values;
      OpenFrame kept(makeDisplayGalleryFrame(keptValues, board.title), scale);
      OpenFrame direct(makeDisplayGalleryFrame(directValues, board.title), scale);
      EXPECT_EQ(setKept(*direct.frame, false), 9);
      kept.window->renderAll();  // draws the pictures
      kept.window->renderAll();  // copies them
      forEachView(*kept.frame, [](ui::CView* view) {
        if (auto* display = dynamic_cast<DisplayView*>(view)) {
          EXPECT_TRUE(display->isPictureCurrent());
        }
      });
      direct.window->renderAll();
      EXPECT_LE(worstDifference(*kept.window, *direct.window), 1);

      // Every value moves half its range: each picture is drawn afresh, not copied stale.
      for (int32_t id = 0; id < kParamCount; ++id) {
        const double v = board.values.normalized(id) + 0.5;
        keptValues.setNormalized(id, v >= 1 ? v - 1 : v);
        directValues.setNormalized(id, v >= 1 ? v - 1 : v);
      }
      forEachView(*kept.frame, [](ui::CView* view) {
        if (auto* display = dynamic_cast<DisplayView*>(view)) {
          EXPECT_FALSE(display->isPictureCurrent());
        }
      });
      kept.window->renderAll();
      direct.window->renderAll();
      EXPECT_LE(worstDifference(*kept.window, *direct.window), 1);
    }
  }
}

TEST(KeptPictureFidelity, ControlBoardsCopyWithinOneLevel) {
  for (const double scale : kScales) {
    for (const ControlGalleryScene& scene : controlGalleryScenes()) {
      SCOPED_TRACE(testing::Message() << scene.file << " at scale " << scale);
      OpenFrame kept(new ui::CFrame(scene.size, nullptr), scale);
      OpenFrame direct(new ui::CFrame(scene.size, nullptr), scale);
      scene.build(*kept.frame, *kept.window);
      scene.build(*direct.frame, *direct.window);
      setKept(*direct.frame, false);
      kept.window->renderAll();
      kept.window->renderAll();
      direct.window->renderAll();
      EXPECT_LE(worstDifference(*kept.window, *direct.window), 1);
    }
  }
}

// The Heat picture shows whether Heat is mixed in, not how much: a mix moving while on keeps
// it, a mix turned off or on again draws it afresh.
TEST(KeptPictureFidelity, HeatPictureFollowsWhetherHeatIsOn) {
  DisplayGalleryBoard board = displayGalleryBoards().front();
  ParamValues values = board.values;
  values.setPlain(ParamId::HeatMix, 0.3);
  OpenFrame open(makeDisplayGalleryFrame(values, board.title), 1.0);
  HeatView* heat = nullptr;
  forEachView(*open.frame, [&](ui::CView* view) {
    if (auto* h = dynamic_cast<HeatView*>(view)) heat = h;
  });
  ASSERT_NE(heat, nullptr);
  open.window->renderAll();
  ASSERT_TRUE(heat->isPictureCurrent());
  struct Step {
    double mix;
    bool current;
  };
  for (const Step step : {Step{0.7, true}, Step{0.0, false}, Step{0.0005, true}, Step{1.0, false}}) {
    SCOPED_TRACE(testing::Message() << "mix " << step.mix);
    values.setPlain(ParamId::HeatMix, step.mix);
    EXPECT_EQ(heat->isPictureCurrent(), step.current);
    open.window->renderAll();
    EXPECT_TRUE(heat->isPictureCurrent());
  }
}

}  // namespace
}  // namespace Tindral
