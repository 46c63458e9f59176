// The toggle, tab, push and drop-down buttons: what a click reports, how hovering follows
// the pointer, and the colours of their states.
#include <gtest/gtest.h>

#include <cstdlib>

#include "editor/controls/led_toggle.h"
#include "editor/controls/menu_button.h"
#include "editor/controls/tab_button.h"
#include "editor/controls/zel_button.h"
#include "editor/palette.h"
#include "tests/editor/editor_test_support.h"

namespace Tindral {
namespace {

using test::TestFrame;
using ui::CColor;
using ui::CPoint;
using ui::CRect;
using Log = std::vector<std::string>;

// Compares the three colour channels one by one and leaves alpha out. The default tolerance of 3
// levels absorbs the rounding of blending and drawing.
void expectNear(CColor actual, CColor expected, int tolerance = 3) {
  EXPECT_NEAR(actual.red, expected.red, tolerance);
  EXPECT_NEAR(actual.green, expected.green, tolerance);
  EXPECT_NEAR(actual.blue, expected.blue, tolerance);
}

// colour at its alpha over black
CColor overBlack(CColor c) {
  // Adding 0.5 before the cast rounds to the nearest level instead of cutting down. For example, a
  // channel of 40 at alpha 230 gives 36.08, so 36.
  auto mix = [&](uint8_t v) { return static_cast<uint8_t>(v * c.alpha / 255.0 + 0.5); };
  return CColor(mix(c.red), mix(c.green), mix(c.blue));
}

// The edit is watched from two sides: the recorder given to the toggle logs begin, change and end,
// while the frame's editor logs begin and end with the toggle's tag, 0.
TEST(LedToggle, LeftClickFlipsTheValueInsideOneEditRightClickDoesNothing) {
  TestFrame t;
  test::Recorder recorder;
  auto* toggle = t.add(new LedToggle(CRect(10, 10, 62, 28), &recorder, 0, "ON"));
  const CPoint led(16, 19);  // centre of the LED

  t.window().renderAll();
  expectNear(t.at(led), CColor(40, 60, 66));

  EXPECT_TRUE(t.window().mouseDown(led));
  t.window().mouseUp(led);
  EXPECT_FLOAT_EQ(toggle->getValue(), 1.f);
  // A plain render() after the first renderAll(), so the new colour shows only if the click itself
  // marked the toggle for repainting.
  t.window().render();
  expectNear(t.at(led), palette::kCyan);

  EXPECT_FALSE(t.window().mouseDown(led, ui::MouseButton::Right));
  t.window().mouseUp(led, ui::MouseButton::Right);
  EXPECT_FLOAT_EQ(toggle->getValue(), 1.f);

  t.window().mouseDown(led);
  t.window().mouseUp(led);
  EXPECT_FLOAT_EQ(toggle->getValue(), 0.f);
  // Two groups for three clicks: the right click between the two left ones must leave no entry,
  // not even an empty begin and end.
  EXPECT_EQ(recorder.log, (Log{"begin", "change", "end", "begin", "change", "end"}));
  EXPECT_EQ(recorder.values, (std::vector<float>{1.f, 0.f}));
  EXPECT_EQ(t.editor.log, (Log{"begin 0", "end 0", "begin 0", "end 0"}));
}

TEST(LedToggle, AHalfValueCountsAsOff) {
  TestFrame t;
  auto* toggle = t.add(new LedToggle(CRect(10, 10, 62, 28), nullptr, 0, "ON"));
  // One click tells how 0.5 is read: taken as off it flips to 1, taken as on it would flip to 0.
  toggle->setValue(0.5f);
  t.window().mouseDown(CPoint(16, 19));
  EXPECT_FLOAT_EQ(toggle->getValue(), 1.f);
}

// Both push buttons report a click without an edit and light up under the pointer.
template <class Button>
class PushButton : public ::testing::Test {};
using PushButtonTypes = ::testing::Types<TabButton, ZelButton>;
// Each TYPED_TEST below runs once per listed type, with TypeParam as the button class, so a type
// added to the list needs the same constructor arguments: rectangle, listener, tag and title.
TYPED_TEST_SUITE(PushButton, PushButtonTypes);

TYPED_TEST(PushButton, ClickReportsWithoutChangingTheValueOrEditing) {
  TestFrame t;
  test::Recorder recorder;
  auto* button = t.add(new TypeParam(CRect(100, 14, 166, 38), &recorder, 1010, "OSC"));
  // A start value that is neither 0 nor 1, so a flip or a reset by the click would be noticed.
  button->setValue(0.3f);
  EXPECT_TRUE(t.window().mouseDown(CPoint(120, 20)));
  t.window().mouseUp(CPoint(120, 20));
  EXPECT_FALSE(t.window().mouseDown(CPoint(120, 20), ui::MouseButton::Right));
  t.window().mouseUp(CPoint(120, 20), ui::MouseButton::Right);
  EXPECT_EQ(recorder.log, Log{"change"});
  EXPECT_FLOAT_EQ(button->getValue(), 0.3f);
  EXPECT_TRUE(t.editor.log.empty());
}

TYPED_TEST(PushButton, HoverFollowsThePointerAndRepaints) {
  TestFrame t;
  auto* button = t.add(new TypeParam(CRect(100, 14, 166, 38), nullptr, 1, "X"));
  t.window().renderAll();
  const CPoint inside(108, 30);  // away from the title
  const CColor idle = t.at(inside);

  t.window().mouseMove(inside);
  EXPECT_TRUE(button->isHovered());
  // The result of render() is checked too: the hover change alone has to cause a repaint, as
  // nothing else has changed since renderAll().
  EXPECT_TRUE(t.window().render());
  const CColor hovered = t.at(inside);
  EXPECT_GT(hovered.green, idle.green + 10);

  t.window().mouseMove(CPoint(300, 300));
  EXPECT_FALSE(button->isHovered());
  EXPECT_TRUE(t.window().render());
  // Exact equality, unlike the margin of 10 above: leaving must bring back the idle pixel with no
  // trace of the highlight.
  EXPECT_EQ(t.at(inside), idle);
}

// The titles are empty so that the pixel read at each tab's centre is fill and not lettering.
TEST(TabButton, FillShowsSelectedHoveredAndIdle) {
  TestFrame t;
  auto* idle = t.add(new TabButton(CRect(0, 0, 66, 24), nullptr, 1010, ""));
  auto* hovered = t.add(new TabButton(CRect(100, 0, 166, 24), nullptr, 1011, ""));
  auto* selected = t.add(new TabButton(CRect(200, 0, 266, 24), nullptr, 1012, ""));
  selected->setSelected(true);
  t.window().mouseMove(CPoint(133, 12));
  ASSERT_TRUE(hovered->isHovered());
  ASSERT_FALSE(idle->isSelected());
  t.window().renderAll();
  expectNear(t.at(CPoint(33, 12)), CColor(0, 0, 0));
  expectNear(t.at(CPoint(133, 12)), overBlack(palette::kCyan.withAlpha(22)));
  expectNear(t.at(CPoint(233, 12)), overBlack(palette::kCyan.withAlpha(50)));
  // The slanted edge: the top left corner lies outside the parallelogram, the bottom left inside.
  expectNear(t.at(CPoint(203, 2.5)), CColor(0, 0, 0));
  EXPECT_GT(t.at(CPoint(203, 21.5)).green, 20);
}

TEST(MenuButton, ClickCallsTheHandlerWithTheButton) {
  TestFrame t;
  auto* button = t.add(new MenuButton(CRect(10, 10, 232, 32), nullptr, 1));
  std::vector<MenuButton*> clicks;
  button->setClickHandler([&](MenuButton* b) { clicks.push_back(b); });
  EXPECT_TRUE(t.window().mouseDown(CPoint(50, 20)));
  t.window().mouseUp(CPoint(50, 20));
  EXPECT_FALSE(t.window().mouseDown(CPoint(50, 20), ui::MouseButton::Right));
  // A single entry shows that press and release together count as one click and that the right
  // press adds none.
  EXPECT_EQ(clicks, std::vector<MenuButton*>{button});
}

TEST(MenuButton, WithoutHandlerIgnoresClicksAndWithoutSourceShowsNoText) {
  TestFrame t(CRect(0, 0, 240, 40));
  auto* bare = t.add(new MenuButton(CRect(10, 10, 232, 32), nullptr, 1));
  // The click is taken, like any left click on the button, and does nothing.
  EXPECT_TRUE(t.window().mouseDown(CPoint(50, 20)));
  t.window().mouseUp(CPoint(50, 20));
  EXPECT_FALSE(t.window().mouseDown(CPoint(50, 20), ui::MouseButton::Right));
  t.window().mouseUp(CPoint(50, 20), ui::MouseButton::Right);
  EXPECT_EQ(bare->getText(), "");

  // The text area of a button without text is as plain as its empty corner.
  t.window().renderAll();
  // The reference pixel lies 4 pixels inside the left edge, on the same row as the scan below, so
  // any shading from top to bottom can't count as a difference.
  const CColor plain = t.at(CPoint(14, 21));
  int differing = 0;
  for (int x = 20; x < 210; ++x) differing += t.at(CPoint(x, 21)) == plain ? 0 : 1;
  EXPECT_EQ(differing, 0);

  bare->setTextSource([] { return std::string("Basic Shapes"); });
  EXPECT_EQ(bare->getText(), "Basic Shapes");
  t.window().render();
  // The count goes on from the 0 checked above, so what it gains here comes from the text.
  for (int x = 20; x < 210; ++x) differing += t.at(CPoint(x, 21)) == plain ? 0 : 1;
  EXPECT_GT(differing, 5);
}

TEST(MenuButton, HoverChangesTheFillAndFollowsThePointer) {
  TestFrame t;
  auto* button = t.add(new MenuButton(CRect(10, 10, 232, 32), nullptr, 1));
  t.window().renderAll();
  // Over black the green channel is 9 here and 36 when hovered, far enough apart that the
  // tolerance of 3 can't confuse the two fills.
  expectNear(t.at(CPoint(14, 21)), overBlack(CColor(4, 12, 16, 200)));
  t.window().mouseMove(CPoint(14, 21));
  EXPECT_TRUE(button->isHovered());
  t.window().render();
  expectNear(t.at(CPoint(14, 21)), overBlack(CColor(14, 40, 46, 230)));
  // The pointer leaves the window without moving to another point in it, so the hover has to end
  // without a further mouse move.
  t.window().mouseLeave();
  EXPECT_FALSE(button->isHovered());
}

}  // namespace
}  // namespace Tindral
