// The knob draws its value arc, scale and colours where they belong, and keeps the base
// knob's drag, fine drag, wheel and Ctrl+click behaviour.
#include <gtest/gtest.h>

#include <algorithm>

#include "editor/controls/ring_knob.h"
#include "editor/palette.h"
#include "tests/editor/editor_test_support.h"

namespace Tindral {
namespace {

using test::polar;
using test::TestFrame;
using ui::CColor;
using ui::CPoint;
using ui::CRect;

// Either channel will do, so that cyan and magenta arcs both count. Levels between this and the
// limit in dark are neither lit nor dark, so a half-covered edge pixel fails both checks.
bool lit(CColor c) {
  return c.green > 200 || c.red > 200;
}
bool dark(CColor c) {
  return std::max({c.red, c.green, c.blue}) < 90;
}

// One knob value with the angles to sample on its ring. The angles run clockwise from the right,
// with 270 at the top.
struct ArcCase {
  const char* name;
  bool bipolar;
  float value;
  std::vector<double> litAngles;   // on the ring, degrees
  std::vector<double> darkAngles;  // empty with noArc: the whole ring must be dark
  bool noArc;
};

TEST(RingKnobDraw, ValueArcCoversExactlyTheRangeFromItsOrigin) {
  // The scale runs from 135 over the top to 405, so unipolar 0.5 ends at 270 and bipolar arcs
  // start there. The samples keep away from that angle, where the arc's round end would blur the
  // answer. At unipolar 1 the dark sample is 90, in the open bottom.
  const std::vector<ArcCase> cases = {
      {"unipolar 0", false, 0.f, {}, {}, true},
      {"unipolar 0.5", false, 0.5f, {180, 225}, {315, 0, 45}, false},
      {"unipolar 1", false, 1.f, {180, 225, 270, 315, 0}, {90}, false},
      {"bipolar 0.5", true, 0.5f, {}, {}, true},
      {"bipolar 0", true, 0.f, {180, 225}, {315, 0}, false},
      {"bipolar 1", true, 1.f, {315, 0}, {180, 225}, false},
  };
  for (const ArcCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestFrame t(CRect(0, 0, 70, 70), 2);
    auto* knob = t.add(new RingKnob(CRect(10, 10, 60, 60), nullptr, 1, c.bipolar));
    knob->setValue(c.value);
    t.window().renderAll();

    const CPoint centre(35, 35);
    // This repeats the knob's own geometry: half of 50, less 1 for the margin and 6 for the scale,
    // gives 18. If the knob's ring moves, the samples miss it until this follows.
    const double ringRadius = 50.0 / 2 - 1 - 6;
    for (double a : c.litAngles) {
      const CColor px = t.at(polar(centre, ringRadius, a));
      // lit accepts both colours; the checks after it tell cyan from magenta.
      EXPECT_TRUE(lit(px)) << "angle " << a;
      // Bipolar arcs are magenta, unipolar ones cyan.
      if (c.bipolar) {
        EXPECT_GT(px.red, 200) << a;
        EXPECT_LT(px.green, 160) << a;
      } else {
        EXPECT_GT(px.green, 200) << a;
        EXPECT_LT(px.red, 160) << a;
      }
    }
    for (double a : c.darkAngles) EXPECT_TRUE(dark(t.at(polar(centre, ringRadius, a)))) << "angle " << a;
    if (c.noArc) {
      for (double a = 0; a < 360; a += 1) {
        // ASSERT stops at the first bad angle, where EXPECT could report up to 360 of them. The
        // bare track has to pass as dark too, so its green must lie above 10 and below 90.
        ASSERT_TRUE(dark(t.at(polar(centre, ringRadius, a)))) << "angle " << a;
      }
      // The track alone is still there: faint, but not the background.
      const CColor track = t.at(polar(centre, ringRadius, 270));
      EXPECT_GT(track.green, 10);
    }
  }
}

TEST(RingKnobDraw, PointerSitsOnTheValueAngleInsideTheCap) {
  TestFrame t(CRect(0, 0, 70, 70), 2);
  auto* knob = t.add(new RingKnob(CRect(10, 10, 60, 60), nullptr, 1));
  // 135 + 270 * 0.5 = 270 degrees, the top, which is a smaller y.
  knob->setValue(0.5f);  // pointer straight up
  t.window().renderAll();
  // Cap radius = ring radius 18 - (w 3.5 + 3) = 11.5; the pointer is 8 from the centre.
  const CColor core = t.at(CPoint(35, 35 - 8));
  // High red tells the pointer's near-white core from the cyan of a unipolar arc.
  EXPECT_GT(core.red, 200);
  EXPECT_GT(core.green, 230);
  const CColor below = t.at(CPoint(35, 35 + 8));  // plain cap on the other side
  EXPECT_LT(below.green, 80);
}

// Counts the separate ticks crossed on a circle through the middle of the scale.
int countTicks(TestFrame& t, CPoint centre, double size) {
  // Half the size less 1 is the outer end of a tick, and 1.25 is half a tick's length of 2.5. A
  // knob of 50 is sampled at 22.75.
  const double radius = size / 2 - 1 - 1.25;
  int ticks = 0;
  bool wasLit = false;
  // Counts each change from unlit to lit. Starting on a tick could split it between the two ends
  // of the walk and count it twice; no tick lies between 45 and 135 degrees.
  for (double a = 90.5; a < 450.5; a += 0.1) {  // start inside the open bottom
    const bool isLit = t.at(polar(centre, radius, a)).green > 30;
    if (isLit && !wasLit) ++ticks;
    wasLit = isLit;
  }
  return ticks;
}

TEST(RingKnobDraw, SmallKnobsHaveNineteenTicksLargerOnesTwentyNine) {
  // 40 and 41 stand on the two sides of the change in tick count.
  const std::vector<std::pair<double, int>> cases = {{30, 19}, {40, 19}, {41, 29}, {50, 29}, {70, 29}};
  for (auto [size, expected] : cases) {
    SCOPED_TRACE(size);
    // The scale of 4 keeps neighbouring ticks apart: at size 41 they are about 3 units from each
    // other, so 12 device pixels, and the green can fall below the limit in between.
    TestFrame t(CRect(0, 0, 80, 80), 4);
    t.add(new RingKnob(CRect(5, 5, 5 + size, 5 + size), nullptr, 1));
    t.window().renderAll();
    EXPECT_EQ(countTicks(t, CPoint(5 + size / 2, 5 + size / 2), size), expected);
  }
}

class RingKnobInput : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two logs see an edit: the recorder is the knob's listener, and the frame's editor notes the
    // edit's begin and end with the tag 24.
    knob = t.add(new RingKnob(CRect(100, 100, 150, 150), &recorder, 24));
    // The default differs from the starting value, so that a reset can be told from no change.
    knob->setDefaultValue(0.25f);
    knob->setValue(0.5f);
  }
  TestFrame t;
  test::Recorder recorder;
  RingKnob* knob = nullptr;
  const CPoint centre{125, 125};
};

TEST_F(RingKnobInput, VerticalDragCoversTheRangeIn200PixelsAndShiftIsTenTimesFiner) {
  t.window().mouseDown(centre);
  // 20 pixels up out of 200 add 0.1. The button is passed with the move, as the window is not left
  // to remember it.
  t.window().mouseMove(CPoint(125, 105), ui::MouseButton::Left);
  EXPECT_NEAR(knob->getValue(), 0.6f, 1e-5);
  t.window().mouseUp(CPoint(125, 105));
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"begin", "change", "end"}));
  EXPECT_EQ(t.editor.log, (std::vector<std::string>{"begin 24", "end 24"}));

  const auto shift = test::mods(ui::ModifierKey::Shift);
  // Shift is held from the press on, and this drag starts from the 0.6 left by the first one: 20 /
  // 200 / 10 = 0.01 down.
  t.window().mouseDown(centre, ui::MouseButton::Left, shift);
  t.window().mouseMove(CPoint(125, 145), ui::MouseButton::Left, shift);
  t.window().mouseUp(CPoint(125, 145), ui::MouseButton::Left, shift);
  EXPECT_NEAR(knob->getValue(), 0.59f, 1e-5);  // 20 px down at a tenth of the speed
}

TEST_F(RingKnobInput, WheelStepsByTheWheelIncrementInsideOneEdit) {
  // One notch adds 0.1 and with Shift takes off 0.01. Used alone in a frame, the knob closes its
  // edit after each notch, hence two complete brackets in the log.
  EXPECT_TRUE(t.window().wheel(centre, 1));
  EXPECT_NEAR(knob->getValue(), 0.6f, 1e-5);
  t.window().wheel(centre, -1, test::mods(ui::ModifierKey::Shift));
  EXPECT_NEAR(knob->getValue(), 0.59f, 1e-5);
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"begin", "change", "end", "begin", "change", "end"}));
}

TEST_F(RingKnobInput, CtrlClickSetsTheDefaultInOneEditAndStartsNoDrag) {
  const auto ctrl = test::mods(ui::ModifierKey::Control);
  EXPECT_TRUE(t.window().mouseDown(centre, ui::MouseButton::Left, ctrl));
  // Had the press started a drag, these 65 pixels would move the value by 0.325 and add to the
  // log.
  t.window().mouseMove(CPoint(125, 60), ui::MouseButton::Left, ctrl);
  t.window().mouseUp(CPoint(125, 60), ui::MouseButton::Left, ctrl);
  EXPECT_FLOAT_EQ(knob->getValue(), 0.25f);
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"begin", "change", "end"}));
  EXPECT_EQ(t.editor.log, (std::vector<std::string>{"begin 24", "end 24"}));
}

}  // namespace
}  // namespace Tindral
