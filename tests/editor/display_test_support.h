// Shared pieces of the display view tests: one view drawn alone on an offscreen frame,
// and column scans of its pixels.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "editor/param_values.h"
#include "tests/editor/editor_test_support.h"

namespace Tindral::test {

// Offset of every view from the frame's corner, so that a view drawing at its own origin
// instead of its rectangle shows.
inline constexpr ui::CCoord kViewOffset = 20;

// The view's rectangle at the editor's size w x h, placed at the offset.
inline ui::CRect viewRect(ui::CCoord w, ui::CCoord h) {
  return ui::CRect(kViewOffset, kViewOffset, kViewOffset + w, kViewOffset + h);
}

// Draws a view (made by make from its rectangle) alone on a black frame.
template <class Make>
std::unique_ptr<TestFrame> drawAlone(ui::CCoord w, ui::CCoord h, Make make) {
  auto frame = std::make_unique<TestFrame>(ui::CRect(0, 0, w + 2 * kViewOffset, h + 2 * kViewOffset));
  frame->add(make(viewRect(w, h)));
  frame->window().renderAll();
  return frame;
}

using PixelTest = std::function<bool(ui::CColor)>;

// The first and last row (frame coordinates) between y0 and y1 at which column x passes
// the test; {-1, -1} when none does.
inline std::pair<int, int> columnRun(const TestFrame& t, ui::CCoord x, int y0, int y1,
                                     const PixelTest& test) {
  std::pair<int, int> run{-1, -1};
  for (int y = y0; y <= y1; ++y) {
    if (!test(t.at(ui::CPoint(x, y)))) continue;
    if (run.first < 0) run.first = y;
    run.second = y;
  }
  return run;
}

// The core colours of the strokes (well above any glow or ghost frame).
inline bool cyanCore(ui::CColor c) {
  return c.green > 200 && c.red < 170;
}
inline bool magentaCore(ui::CColor c) {
  return c.red > 190 && c.green < 150 && c.blue > 160;
}
inline bool orangeCore(ui::CColor c) {
  return c.red > 200 && c.green > 80 && c.green < 180 && c.blue < 110;
}
inline bool bright(ui::CColor c) {
  return c.red + c.green + c.blue > 300;
}

}  // namespace Tindral::test

namespace Tindral::test {

// Whether the pixel rows of run (y to y + 1 each) come within tolerance of the height y.
inline bool runCovers(std::pair<int, int> run, double y, double tolerance = 1.5) {
  return run.first >= 0 && y >= run.first - tolerance && y <= run.second + 1 + tolerance;
}

}  // namespace Tindral::test
