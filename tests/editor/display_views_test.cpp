// The filter, envelope, LFO, delay and reverb pictures: a table of settings per view and
// where each must put its trace, read back from the drawn pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "editor/displays/delay_view.h"
#include "editor/displays/display_layout.h"
#include "editor/displays/env_view.h"
#include "editor/displays/filter_view.h"
#include "editor/displays/lfo_view.h"
#include "editor/displays/reverb_view.h"
#include "editor/palette.h"
#include "tests/editor/display_test_support.h"

namespace Tindral {
namespace {

using ui::CColor;
using ui::CPoint;
using ui::CRect;

// Height of the trace of a t = 0..1 axis in decibels, -36 at the bottom to +18 at the top.
TEST(FilterView, ResponseSitsAtItsLevelInDecibels) {
  constexpr ui::CCoord kW = 160, kH = 112;
  const CRect inner = CRect(test::viewRect(kW, kH)).inset(6, 8);
  struct Case {
    const char* what;
    int32_t type;
    double cutoff, resonance, t, db;
  };
  const std::vector<Case> cases = {
      {"High Pass at 20 kHz held at the lower edge", 3, 20000, 0, 0.05, -36},
      {"", 3, 20000, 0, 0.4, -36},
      {"", 3, 20000, 0, 0.65, -36},  // up to about 2.5 kHz
      {"Low Pass 12 passes 20 Hz at 0 dB", 0, 1000, 0, 0, 0},
      {"Low Pass 24 at 20 kHz is below the range", 1, 1000, 0, 1, -36},
      {"Band Pass at its centre is 0 dB", 2, 20 * std::pow(1000.0, 0.5), 0, 0.5, 0},
      {"High Pass resonant peak clamps at +18 dB", 3, 20 * std::pow(1000.0, 0.5), 1, 0.5, 18},
  };
  for (const Case& c : cases) {
    ParamValues values;
    values.setPlain(ParamId::FilterType, c.type);
    values.setPlain(ParamId::FilterCutoff, c.cutoff);
    values.setPlain(ParamId::FilterResonance, c.resonance);
    auto t = test::drawAlone(kW, kH, [&](CRect r) { return new FilterView(r, &values); });
    const double x = inner.left + inner.getWidth() * c.t;
    const double y = inner.top + inner.getHeight() * (18 - c.db) / 54;
    // Away from the ends, where the stroke's caps and the panel border meet the trace.
    const double column = std::clamp(x, inner.left + 2, inner.right - 2);
    const auto run = test::columnRun(*t, column, static_cast<int>(inner.top) - 4,
                                     static_cast<int>(inner.bottom) + 4, test::magentaCore);
    EXPECT_TRUE(test::runCovers(run, y, 2.5))
        << c.what << " (t " << c.t << "): expected y " << y << ", rows " << run.first << ".." << run.second;
  }
}

TEST(EnvView, SustainHoldsAtItsLevelInTheViewsColour) {
  constexpr ui::CCoord kW = 180, kH = 80;
  const CRect inner = CRect(test::viewRect(kW, kH)).inset(8, 8);
  for (const auto& [colour, env] :
       {std::pair{palette::kCyan, kAmpEnvIds}, std::pair{palette::kMagenta, kModEnvIds}}) {
    for (double sustain : {0.0, 0.3, 1.0}) {
      ParamValues values;
      values.setNormalized(env.attack, 0.2);
      values.setNormalized(env.decay, 0.5);
      values.setPlain(env.sustain, sustain);
      values.setNormalized(env.release, 0.7);
      auto t = test::drawAlone(kW, kH, [&](CRect r) { return new EnvView(r, &values, env, colour); });
      const double a = 0.15 + 0.85 * 0.2, d = 0.15 + 0.85 * 0.5, r = 0.15 + 0.85 * 0.7;
      const double holdMiddle = inner.left + inner.getWidth() * (a + d + 0.3) / (a + d + 0.6 + r);
      const auto core = [&](CColor c) {
        return std::abs(c.red - colour.red) < 30 && std::abs(c.green - colour.green) < 30 &&
               std::abs(c.blue - colour.blue) < 30;
      };
      const auto run = test::columnRun(*t, holdMiddle, static_cast<int>(inner.top) - 4,
                                       static_cast<int>(inner.bottom) + 4, core);
      EXPECT_TRUE(test::runCovers(run, inner.bottom - inner.getHeight() * sustain))
          << "sustain " << sustain << ": rows " << run.first << ".." << run.second;
      // The attack reaches the top.
      const auto peak =
          test::columnRun(*t, inner.left + inner.getWidth() * a / (a + d + 0.6 + r),
                          static_cast<int>(inner.top) - 4, static_cast<int>(inner.bottom) + 4, core);
      EXPECT_TRUE(test::runCovers(peak, inner.top, 2.5)) << "peak rows " << peak.first << ".." << peak.second;
    }
  }
}

TEST(LfoView, EachShapeDrawsItsThreeCycles) {
  constexpr ui::CCoord kW = 186, kH = 80;
  const CRect inner = CRect(test::viewRect(kW, kH)).inset(6, 8);
  const double m = inner.top + inner.getHeight() / 2;
  struct Case {
    int32_t shape;
    double g, value;  // place across the view, value there (-1..1)
  };
  const std::vector<Case> cases = {
      {0, 0.25 / 3, 1},     {0, 1.75 / 3, -1},    // sine: crest and trough of two cycles
      {1, 0.125 / 3, -0.5}, {1, 2.5 / 3, 1},      // triangle
      {2, 0.25 / 3, 0.5},   {2, 1.75 / 3, -0.5},  // saw down
      {3, 0.25 / 3, 1},     {3, 2.75 / 3, -1},    // square
      {4, 0.1 / 3, 0.3},    {4, 2.1 / 3, -0.4},   // the fixed random steps
  };
  for (const Case& c : cases) {
    ParamValues values;
    values.setPlain(ParamId::LfoShape, c.shape);
    auto t = test::drawAlone(kW, kH, [&](CRect r) { return new LfoView(r, &values); });
    const auto run = test::columnRun(*t, inner.left + inner.getWidth() * c.g, static_cast<int>(inner.top) - 4,
                                     static_cast<int>(inner.bottom) + 4, test::cyanCore);
    EXPECT_TRUE(test::runCovers(run, m - inner.getHeight() * c.value * 0.42))
        << "shape " << c.shape << " at " << c.g << ": rows " << run.first << ".." << run.second;
  }
}

// The bars of the echo train, left to right: (centre, top) of each full-colour core.
std::vector<std::pair<int, int>> delayBars(const test::TestFrame& t, const CRect& inner) {
  std::vector<std::pair<int, int>> bars;
  const int y = static_cast<int>(inner.bottom) - 2;
  int start = -1;
  for (int x = static_cast<int>(inner.left) - 6; x <= inner.right + 6; ++x) {
    const bool core = test::cyanCore(t.at(CPoint(x, y))) || test::magentaCore(t.at(CPoint(x, y)));
    if (core && start < 0) start = x;
    if (!core && start >= 0) {
      const int centre = (start + x - 1) / 2;
      const auto run = test::columnRun(t, centre, static_cast<int>(inner.top) - 2, y,
                                       [](CColor c) { return test::cyanCore(c) || test::magentaCore(c); });
      bars.emplace_back(centre, run.first);
      start = -1;
    }
  }
  return bars;
}

TEST(DelayView, EchoTrainFollowsFeedbackAndMix) {
  constexpr ui::CCoord kW = 340, kH = 136;
  const CRect inner = CRect(test::viewRect(kW, kH)).inset(10, 10);
  struct Case {
    double feedback, mix, time;
    std::vector<double> heights;  // of each bar, as a fraction of the inner height
  };
  const std::vector<Case> cases = {
      {0, 0.25, 0.5, {1, 0.25}},                       // no feedback: the dry note and one echo
      {0, 0, 0.5, {1, 0.15}},                          // dry: the echo still shows at 0.15
      {0.5, 0.8, 1, {1, 0.8, 0.4}},                    // 0.38 of the width apart: three fit
      {0.5, 0.4, 0, {1, 0.4, 0.2, 0.1, 0.05, 0.025}},  // stops once below 0.02
  };
  for (const Case& c : cases) {
    ParamValues values;
    values.setPlain(ParamId::DelayFeedback, c.feedback);
    values.setPlain(ParamId::DelayMix, c.mix);
    values.setNormalized(ParamId::DelayTime, c.time);
    auto t = test::drawAlone(kW, kH, [&](CRect r) { return new DelayView(r, &values); });
    const auto bars = delayBars(*t, inner);
    ASSERT_EQ(bars.size(), c.heights.size()) << "feedback " << c.feedback << " mix " << c.mix;
    const double spacing = (0.08 + 0.3 * c.time) * inner.getWidth();
    for (size_t n = 0; n < bars.size(); ++n) {
      EXPECT_NEAR(bars[n].first, inner.left + spacing * n, 1.5) << n;
      EXPECT_NEAR(bars[n].second, inner.bottom - inner.getHeight() * c.heights[n], 1.5) << n;
      // Ping-pong: the sides alternate from cyan.
      const CColor colour = t->at(CPoint(bars[n].first, inner.bottom - 2));
      EXPECT_EQ(test::cyanCore(colour), n % 2 == 0) << n;
    }
  }
}

TEST(ReverbView, BurstDecaysWithSizeAndIsTheSameOnEveryDraw) {
  constexpr ui::CCoord kW = 332, kH = 136;
  const CRect inner = CRect(test::viewRect(kW, kH)).inset(10, 10);
  const double m = inner.top + inner.getHeight() / 2;
  // Mean distance of the trace from the middle over a stretch of columns.
  const auto spread = [&](const test::TestFrame& t, double from, double to) {
    double sum = 0;
    int n = 0;
    for (double x = inner.left + inner.getWidth() * from; x < inner.left + inner.getWidth() * to; x += 1) {
      const auto run = test::columnRun(t, x, static_cast<int>(inner.top) - 4,
                                       static_cast<int>(inner.bottom) + 4, test::magentaCore);
      if (run.first < 0) continue;
      sum += std::max(std::fabs(run.first - m), std::fabs(run.second + 1 - m));
      ++n;
    }
    return n > 0 ? sum / n : 0.0;
  };

  ParamValues hall;
  hall.setPlain(ParamId::ReverbSize, 1);
  hall.setPlain(ParamId::ReverbMix, 1);
  auto first = test::drawAlone(kW, kH, [&](CRect r) { return new ReverbView(r, &hall); });
  auto second = test::drawAlone(kW, kH, [&](CRect r) { return new ReverbView(r, &hall); });
  const auto samePicture = [&] {
    const CRect whole = test::viewRect(kW, kH);
    for (int y = 0; y < whole.bottom + test::kViewOffset; ++y)
      for (int x = 0; x < whole.right + test::kViewOffset; ++x)
        if (first->at(CPoint(x, y)) != second->at(CPoint(x, y))) return false;
    return true;
  };
  EXPECT_TRUE(samePicture());
  first->frame().invalid();  // the same view drawn again
  ASSERT_TRUE(first->window().render());
  EXPECT_TRUE(samePicture());

  // e^(-t): the last fifth spreads about half as far as the first.
  const double early = spread(*first, 0, 0.2), late = spread(*first, 0.8, 1);
  EXPECT_GT(early, 20);
  EXPECT_LT(late, early * 0.7);
  EXPECT_GT(late, early * 0.25);

  // A small room has died away long before the right edge.
  ParamValues room;
  room.setPlain(ParamId::ReverbSize, 0);
  room.setPlain(ParamId::ReverbMix, 1);
  auto small = test::drawAlone(kW, kH, [&](CRect r) { return new ReverbView(r, &room); });
  EXPECT_LT(spread(*small, 0.8, 1), 2);
}

// Drawing leaves every view clean and asks for no further paint, so the editor's timer
// alone decides when the displays repaint; none of them takes the mouse.
TEST(DisplayBoard, ViewsDrawCleanAndNeverInvalidateThemselves) {
  test::TestFrame t(kDisplayBoardSize);
  ParamValues values;
  addDisplayBoard(t.frame(), &values);
  ASSERT_EQ(t.frame().getNbViews(), 9u);
  t.window().renderAll();
  EXPECT_FALSE(t.window().render());
  for (size_t i = 0; i < t.frame().getNbViews(); ++i) {
    ui::CView* view = t.frame().getView(i);
    EXPECT_FALSE(view->isDirty()) << i;
    EXPECT_FALSE(view->getMouseEnabled()) << i;
    view->invalid();
  }
  EXPECT_TRUE(t.window().render());
  EXPECT_FALSE(t.window().render());
}

}  // namespace
}  // namespace Tindral
