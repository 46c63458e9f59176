// The refresh and the edits made through controls repaint only the displays whose picture
// reads a changed parameter. After every change the window must hold exactly the pixels a
// full repaint gives, which shows that no display that should have changed was left stale.
#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/params.h"
#include "tests/editor/zel_editor_fixture.h"
#include "ui/view_container.h"

namespace Tindral::test {
namespace {

using namespace ParamId;

class EditorRefreshTest : public EditorTest {
 protected:
  std::vector<unsigned char> pixels() const {
    cairo_surface_t* surface = window_->surface();
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const size_t size = static_cast<size_t>(cairo_image_surface_get_stride(surface)) *
                        static_cast<size_t>(cairo_image_surface_get_height(surface));
    return {data, data + size};
  }

  // Paints what was invalidated, then repaints everything and expects no byte to move.
  void expectSameAsFullRepaint(const std::string& step) {
    window_->render();
    const std::vector<unsigned char> incremental = pixels();
    window_->renderAll();
    const std::vector<unsigned char> full = pixels();
    ASSERT_EQ(incremental.size(), full.size());
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < full.size(); ++i)
      if (incremental[i] != full[i] && differing++ == 0) first = i;
    const auto stride = static_cast<size_t>(cairo_image_surface_get_stride(window_->surface()));
    EXPECT_EQ(differing, 0u) << step << ": first at pixel (" << (first % stride) / 4 << ", " << first / stride
                             << ")";
  }

  // The page whose container holds the control of id; -1 for the header.
  int32_t pageOf(int32_t id) const {
    const ui::CView* parent = control(id).getParentView();
    const auto& pages = editor_->getPages();
    for (size_t i = 0; i < pages.size(); ++i)
      if (pages[i] == parent) return static_cast<int32_t>(i);
    return -1;
  }

  static double moved(double v) { return v > 0.5 ? v - 0.45 : v + 0.45; }
};

TEST_F(EditorRefreshTest, EveryAutomatedParameterLeavesTheWindowAsAFullRepaintWould) {
  for (int32_t id = 0; id < kParamCount; ++id) {
    if (!editor_->getControl(id)) continue;
    const int32_t page = pageOf(id);
    if (page >= 0 && page != editor_->getCurrentTab()) {
      editor_->selectTab(page);
      window_->renderAll();
    }
    set(id, moved(value(id)));
    expectSameAsFullRepaint(paramSpec(id).name);
  }
}

TEST_F(EditorRefreshTest, SeveralChangesInOneRefreshAndChangesOnHiddenPages) {
  // Two displays' parameters and a plain knob's at once.
  set(OscBPosition, 0.8);
  set(FilterCutoff, 0.2);
  set(OscALevel, 0.1);
  expectSameAsFullRepaint("three at once");

  // The Heat and delay pictures change while their pages are hidden, then each is shown.
  set(HeatMix, 0.9);
  set(HeatMidCurve, 1.0);
  set(DelayMix, 0.05);
  expectSameAsFullRepaint("hidden pages");
  for (int32_t page : {2, 1, 0}) {
    editor_->selectTab(page);
    expectSameAsFullRepaint("page " + std::to_string(page));
  }

  // A preset changes almost everything.
  controller_->loadPreset(5);
  expectSameAsFullRepaint("preset 5");
}

TEST_F(EditorRefreshTest, EditsThroughControlsRepaintWhatTheyChange) {
  // A knob drag, step by step, on a display's parameter and on a plain one.
  for (int32_t id : {OscAPosition, FilterResonance, ModRelease, AmpSustain, OscAUnison}) {
    const ui::CPoint centre = centreOf(control(id));
    window_->mouseDown(centre);
    for (int step = 1; step <= 3; ++step) {
      window_->mouseMove(ui::CPoint(centre.x, centre.y - 12 * step), ui::MouseButton::Left);
      expectSameAsFullRepaint(std::string(paramSpec(id).name) + " drag " + std::to_string(step));
    }
    window_->mouseUp(ui::CPoint(centre.x, centre.y - 36));
    expectSameAsFullRepaint(std::string(paramSpec(id).name) + " released");
  }
  // A toggle turns oscillator B's picture on.
  click(control(OscBOn));
  expectSameAsFullRepaint("Osc B on");
  // Ctrl+click resets the cutoff to its default.
  click(control(FilterCutoff), ui::ModifierKey::Control);
  expectSameAsFullRepaint("cutoff default");
}

}  // namespace
}  // namespace Tindral::test
