// The wavetable picture: ghost frames and the caption when an oscillator is off or on, and
// the bright frame following the engine's bank as table and position move.
#include <gtest/gtest.h>

#include "editor/displays/wave_view.h"
#include "editor/palette.h"
#include "engine/wavetable_bank.h"
#include "tests/editor/display_test_support.h"

namespace Tindral {
namespace {

using test::columnRun;
using ui::CColor;
using ui::CPoint;
using ui::CRect;

constexpr ui::CCoord kW = 222, kH = 136;  // the editor's size

std::unique_ptr<test::TestFrame> drawWave(const ParamValues& values, const OscIds& osc) {
  return test::drawAlone(kW, kH, [&](CRect r) { return new WaveView(r, &values, osc); });
}

// Counts the caption's pixels that pass the test, over the caption's strip of the view.
int captionPixels(const test::TestFrame& t, const test::PixelTest& test) {
  const CRect r = test::viewRect(kW, kH);
  int n = 0;
  for (int y = static_cast<int>(r.bottom - 16); y < r.bottom - 3; ++y)
    for (int x = static_cast<int>(r.left + 8); x < r.right - 8; ++x) n += test(t.at(CPoint(x, y))) ? 1 : 0;
  return n;
}

bool nearColour(CColor c, CColor want, int tolerance) {
  return std::abs(c.red - want.red) <= tolerance && std::abs(c.green - want.green) <= tolerance &&
         std::abs(c.blue - want.blue) <= tolerance;
}

TEST(WaveView, OscillatorOffShowsOnlyFaintFramesAndTheOffCaption) {
  const ParamValues defaults;  // oscillator B is off, at position 0.3
  const WaveView view(CRect(0, 0, kW, kH), &defaults, kOscBIds);
  EXPECT_EQ(view.caption(), "OFF   POS 30%");
  for (int i = 0; i <= 30; i += 2) EXPECT_EQ(WaveView::ghostAlpha(i / 31.0f, 0.3f, false), 14) << i;

  auto off = drawWave(defaults, kOscBIds);
  ParamValues on = defaults;
  on.setPlain(ParamId::OscBOn, 1);
  auto lit = drawWave(on, kOscBIds);

  // No bright frame: nothing in the wave area comes near the cyan the current frame has.
  const CRect inner = CRect(test::viewRect(kW, kH)).inset(10, 12);
  int brightOff = 0, brightOn = 0;
  for (int y = static_cast<int>(inner.top); y < inner.bottom - 4; ++y)
    for (int x = static_cast<int>(inner.left); x < inner.right; ++x) {
      brightOff += test::cyanCore(off->at(CPoint(x, y))) ? 1 : 0;
      brightOn += test::cyanCore(lit->at(CPoint(x, y))) ? 1 : 0;
    }
  EXPECT_EQ(brightOff, 0);
  EXPECT_GT(brightOn, 200);
  // The caption is drawn in text dim when off, in cyan when on.
  const auto dim = [](CColor c) { return nearColour(c, palette::kTextDim, 12); };
  const auto cyan = [](CColor c) { return nearColour(c, palette::kCyan, 12); };
  EXPECT_GT(captionPixels(*off, dim), 20);
  EXPECT_EQ(captionPixels(*off, cyan), 0);
  EXPECT_GT(captionPixels(*lit, cyan), 20);
}

TEST(WaveView, BasicShapesAtZeroCaptionAndFrameAlphas) {
  ParamValues values;
  values.setPlain(ParamId::OscAOn, 1);
  values.setPlain(ParamId::OscAWavetable, 0);
  values.setPlain(ParamId::OscAPosition, 0);
  const WaveView view(CRect(0, 0, kW, kH), &values, kOscAIds);
  EXPECT_EQ(view.caption(), "Basic Shapes   POS 0%");
  // The frame at the position is the brightest ghost; a third of the table away they all
  // fade to the floor.
  EXPECT_EQ(WaveView::ghostAlpha(0, 0, true), 82);
  EXPECT_EQ(WaveView::ghostAlpha(2 / 31.0f, 0, true), 70);
  EXPECT_EQ(WaveView::ghostAlpha(12 / 31.0f, 0, true), 22);
  EXPECT_EQ(WaveView::ghostAlpha(30 / 31.0f, 0, true), 22);
  values.setPlain(ParamId::OscAPosition, 0.994);
  EXPECT_EQ(view.caption(), "Basic Shapes   POS 99%");
  values.setPlain(ParamId::OscAPosition, 0.996);
  EXPECT_EQ(view.caption(), "Basic Shapes   POS 100%");
}

// The bright frame is the engine's own wave: at each sampled column it passes where the
// bank's sample at that phase puts it, for several tables and positions.
TEST(WaveView, BrightFrameFollowsTheBankAsThePositionMoves) {
  const WavetableBank& bank = WavetableBank::instance();
  const CRect inner = CRect(test::viewRect(kW, kH)).inset(10, 12);
  const double m = inner.top + inner.getHeight() / 2;
  struct Case {
    int32_t table;
    float position;
  };
  for (const Case c : {Case{0, 0.0f}, Case{0, 0.35f}, Case{0, 1.0f}, Case{3, 0.5f}, Case{7, 0.8f}}) {
    ParamValues values;
    values.setPlain(ParamId::OscBOn, 1);
    values.setPlain(ParamId::OscBWavetable, c.table);
    values.setPlain(ParamId::OscBPosition, c.position);
    auto t = drawWave(values, kOscBIds);
    const float pos = static_cast<float>(values.plain(ParamId::OscBPosition));
    for (int j : {7, 30, 63, 91, 122}) {
      const double x = inner.left + inner.getWidth() * j / 140.0;
      const double y = m - bank.read(c.table, pos, j / 140.0, 0) * inner.getHeight() * 0.46;
      const auto run = columnRun(*t, x, static_cast<int>(inner.top) - 4, static_cast<int>(inner.bottom) + 4,
                                 test::cyanCore);
      EXPECT_TRUE(test::runCovers(run, y))
          << "table " << c.table << " pos " << c.position << " j " << j << ": expected y " << y
          << ", bright rows " << run.first << ".." << run.second;
    }
  }
}

}  // namespace
}  // namespace Tindral
