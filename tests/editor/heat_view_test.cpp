// The Heat picture: the engine's band curves as curve and drive change, the dimmed curves
// and state text with the mix at 0, and the band split bar.
#include <gtest/gtest.h>

#include <cmath>

#include "editor/displays/heat_view.h"
#include "engine/heat.h"
#include "tests/editor/display_test_support.h"

namespace Tindral {
namespace {

using ui::CColor;
using ui::CPoint;
using ui::CRect;

constexpr ui::CCoord kW = 452, kH = 228;  // the editor's size

std::unique_ptr<test::TestFrame> drawHeat(const ParamValues& values) {
  return test::drawAlone(kW, kH, [&](CRect r) { return new HeatView(r, &values); });
}

CRect plotArea() {
  const CRect r = test::viewRect(kW, kH);
  return CRect(r.left + 14, r.top + 12, r.right - 14, r.bottom - 46);
}

// The low band alone (the others at level 0 lie flat on the middle line): its orange curve
// passes where heatCurve puts it for each curve and drive.
TEST(HeatView, LowBandCurveIsTheEnginesCurveForEachCurveAndDrive) {
  const CRect plot = plotArea();
  const double pm = plot.top + plot.getHeight() / 2;
  struct Case {
    int32_t curve;
    double drive;
  };
  for (const Case c : {Case{0, 1}, Case{0, 24}, Case{1, 6}, Case{2, 3}, Case{3, 2}, Case{3, 9}}) {
    ParamValues values;
    values.setPlain(ParamId::HeatMix, 1);
    values.setPlain(ParamId::HeatMidLevel, 0);
    values.setPlain(ParamId::HeatHighLevel, 0);
    values.setPlain(ParamId::HeatLowCurve, c.curve);
    values.setPlain(ParamId::HeatLowDrive, c.drive);
    auto t = drawHeat(values);
    const double drive = values.plain(ParamId::HeatLowDrive);
    for (int i : {8, 33, 52, 75, 97, 115}) {
      const double x = i / 60.0 - 1;
      const double y = pm - heatCurve(c.curve, drive, x) * plot.getHeight() * 0.48;
      if (std::fabs(y - pm) < 3) continue;  // under the flat bands
      const auto run =
          test::columnRun(*t, plot.left + (x + 1) / 2 * plot.getWidth(), static_cast<int>(plot.top) - 4,
                          static_cast<int>(plot.bottom) + 4, test::orangeCore);
      EXPECT_TRUE(test::runCovers(run, y))
          << "curve " << c.curve << " drive " << c.drive << " x " << x << ": expected y " << y
          << ", orange rows " << run.first << ".." << run.second;
    }
  }
}

// Text pixels in the stretch of the state line past where "HEAT ON" ends.
int textPastHeatOn(const test::TestFrame& t) {
  const CRect r = test::viewRect(kW, kH);
  int n = 0;
  for (int y = static_cast<int>(r.top + 12); y <= r.top + 23; ++y)
    for (int x = static_cast<int>(r.left + 70); x < r.left + 170; ++x)
      n += test::bright(t.at(CPoint(x, y))) ? 1 : 0;
  return n;
}

TEST(HeatView, MixAtZeroDimsTheCurvesAndAsksForTheMix) {
  ParamValues off;  // Heat mix defaults to 0
  ParamValues on;
  on.setPlain(ParamId::HeatMix, 0.5);
  auto dim = drawHeat(off);
  auto lit = drawHeat(on);

  // The low curve's core at the same point: full orange when on, 110 of 255 when off.
  const CRect plot = plotArea();
  const double pm = plot.top + plot.getHeight() / 2;
  const double x = 0.75;
  const double y = pm - heatCurve(static_cast<int32_t>(on.plain(ParamId::HeatLowCurve)),
                                  on.plain(ParamId::HeatLowDrive), x) *
                            plot.getHeight() * std::min(on.plain(ParamId::HeatLowLevel), 1.0) * 0.48;
  const CPoint core(plot.left + (x + 1) / 2 * plot.getWidth(), y);
  const CColor litCore = lit->at(core), dimCore = dim->at(core);
  EXPECT_GT(litCore.red, 240);
  EXPECT_LT(dimCore.red, 200);
  EXPECT_GT(dimCore.red, 100);  // still shown

  EXPECT_EQ(textPastHeatOn(*lit), 0);
  EXPECT_GT(textPastHeatOn(*dim), 40);
}

// The bar from 20 Hz to 20 kHz on a log axis: the mid/high boundary sits at Split 2, or at
// 1.5 times Split 1 when Split 2 is closer than that.
TEST(HeatView, BandBarBoundariesFollowTheSplits) {
  const CRect r = test::viewRect(kW, kH);
  const double x0 = r.left + 14, x3 = r.right - 14;
  const auto at = [&](double f) { return x0 + std::log(f / 20) / std::log(1000.0) * (x3 - x0); };
  const double barY = r.bottom - 19;
  const auto orangeish = [](CColor c) { return c.red > c.blue + 20 && c.red > c.green + 10; };
  const auto magentaish = [](CColor c) { return c.blue > c.green + 10 && c.red > c.green + 10; };
  const auto cyanish = [](CColor c) { return c.green > c.red + 20; };
  struct Case {
    double split1, split2, lowMid, midHigh;
  };
  for (const Case c : {Case{220, 3200, 220, 3200}, Case{800, 1000, 800, 1200}, Case{600, 1000, 600, 1000}}) {
    ParamValues values;
    values.setPlain(ParamId::HeatSplitLowMid, c.split1);
    values.setPlain(ParamId::HeatSplitMidHigh, c.split2);
    auto t = drawHeat(values);
    const double x1 = at(c.lowMid);
    const double x2 = at(c.midHigh);
    EXPECT_TRUE(orangeish(t->at(CPoint(x1 - 3, barY)))) << c.split1;
    EXPECT_TRUE(magentaish(t->at(CPoint(x1 + 3, barY)))) << c.split1;
    EXPECT_TRUE(magentaish(t->at(CPoint(x2 - 3, barY)))) << c.split2;
    EXPECT_TRUE(cyanish(t->at(CPoint(x2 + 3, barY)))) << c.split2;
  }
}

}  // namespace
}  // namespace Tindral
