// The on-screen keyboard: key geometry, hit testing with velocity by height, sliding from
// key to key, the lit keys and what it does without the program behind it.
#include <gtest/gtest.h>

#include "editor/keys_view.h"
#include "tests/editor/editor_test_support.h"
#include "tests/editor/test_hooks.h"

namespace Tindral {
namespace {

using test::TestFrame;
using test::TestHooks;
using ui::CPoint;
using ui::CRect;
using Log = std::vector<std::string>;

// The play panel's keyboard: 616 wide (28 per white key), 84 high.
const CRect kKeys(152, 674, 768, 758);

TEST(KeysView, ThreeOctavesAndTheTopCWithBlackKeysOnTheBoundaries) {
  KeysView keys(kKeys, nullptr);
  EXPECT_EQ(keys.getBaseNote(), 48);
  int white = 0, black = 0;
  for (int n = 48; n <= 84; ++n) (KeysView::isBlack(n) ? black : white)++;
  EXPECT_EQ(white, 22);
  EXPECT_EQ(black, 15);

  EXPECT_EQ(keys.keyRect(48), CRect(152, 674, 180, 758));  // C2, the first white key
  EXPECT_EQ(keys.keyRect(50), CRect(180, 674, 208, 758));  // D2
  EXPECT_EQ(keys.keyRect(84), CRect(740, 674, 768, 758));  // C5, the last white key
  const CRect cSharp = keys.keyRect(49);                   // centred on the C|D boundary
  EXPECT_DOUBLE_EQ(cSharp.left, 180 - 0.32 * 28);
  EXPECT_DOUBLE_EQ(cSharp.right, 180 + 0.32 * 28);
  EXPECT_DOUBLE_EQ(cSharp.bottom, 674 + 0.6 * 84);
  EXPECT_DOUBLE_EQ(keys.keyRect(54).left, 152 + 4 * 28 - 0.32 * 28);  // F#2 after C, D, E, F
}

TEST(KeysView, BlackKeysWinOverlapsVelocityGrowsTowardsTheBottomEdge) {
  KeysView keys(kKeys, nullptr);
  EXPECT_EQ(keys.noteAt(CPoint(178, 680)).note, 49);  // over C#, inside C's rectangle too
  EXPECT_EQ(keys.noteAt(CPoint(178, 740)).note, 48);  // below the black key
  EXPECT_EQ(keys.noteAt(CPoint(151, 700)).note, -1);  // left of the keyboard
  EXPECT_EQ(keys.noteAt(CPoint(768, 700)).note, -1);  // the right edge is outside
  EXPECT_EQ(keys.noteAt(CPoint(160, 758)).note, -1);  // the bottom edge is outside

  const KeysView::Hit top = keys.noteAt(CPoint(165, 674.5));
  EXPECT_EQ(top.note, 48);
  EXPECT_GT(top.velocity, 0.35f);
  EXPECT_LT(top.velocity, 0.36f);
  const KeysView::Hit bottom = keys.noteAt(CPoint(165, 757.5));
  EXPECT_GT(bottom.velocity, 0.99f);
  EXPECT_LE(bottom.velocity, 1.0f);
  // A black key reaches full velocity at its own bottom, not the view's.
  EXPECT_GT(keys.noteAt(CPoint(180, 724)).velocity, 0.99f);

  keys.setBaseNote(84);
  EXPECT_EQ(keys.noteAt(CPoint(765, 700)).note, 120);
}

TEST(KeysView, ClickPlaysDragSlidesFromBlackToWhiteAndLeavingReleases) {
  TestFrame t(CRect(0, 0, 1000, 764));
  TestHooks hooks;
  auto* keys = t.add(new KeysView(kKeys, &hooks));

  t.window().mouseDown(CPoint(180, 690));  // C#2
  EXPECT_EQ(keys->getPressedNote(), 49);
  t.window().mouseMove(CPoint(181, 700), ui::MouseButton::Left);  // still C#: nothing new
  t.window().mouseMove(CPoint(195, 740), ui::MouseButton::Left);  // onto D2
  t.window().mouseMove(CPoint(100, 740), ui::MouseButton::Left);  // off the keyboard
  EXPECT_EQ(keys->getPressedNote(), -1);
  t.window().mouseMove(CPoint(195, 740), ui::MouseButton::Left);  // back on: nothing held, nothing new
  t.window().mouseUp(CPoint(195, 740));
  EXPECT_EQ(hooks.noteLog(), (Log{"on 49", "off 49", "on 50", "off 50"}));
  EXPECT_NEAR(hooks.notes[2].velocity, 0.35f + 0.65f * (66.0f / 84.0f), 1e-5f);

  t.window().mouseDown(CPoint(300, 700));
  t.window().mouseUp(CPoint(300, 700));
  EXPECT_EQ(hooks.noteLog().back(), "off " + std::to_string(hooks.notes[4].note));
  EXPECT_EQ(keys->getPressedNote(), -1);
}

TEST(KeysView, HeldNotesLightTheirKeys) {
  TestFrame t(CRect(0, 0, 1000, 764));
  TestHooks hooks;
  t.add(new KeysView(kKeys, &hooks));
  const CPoint dKey(194, 740), dSharpKey(208, 690);
  t.window().renderAll();
  const ui::CColor idleWhite = t.at(dKey), idleBlack = t.at(dSharpKey);
  EXPECT_GT(idleWhite.red, 150);  // pale
  EXPECT_LT(idleBlack.red, 40);   // dark

  hooks.down[50] = hooks.down[51] = true;  // as a MIDI keyboard would hold them
  t.window().renderAll();
  const ui::CColor heldWhite = t.at(dKey), heldBlack = t.at(dSharpKey);
  EXPECT_LT(heldWhite.red, 110);  // cyan
  EXPECT_GT(heldWhite.green, 160);
  EXPECT_GT(heldBlack.red, 180);  // magenta
  EXPECT_LT(heldBlack.green, 110);
}

TEST(KeysView, WithoutTheProgramTheKeysPlayNothing) {
  TestFrame t(CRect(0, 0, 1000, 764));
  auto* keys = t.add(new KeysView(kKeys, nullptr));
  EXPECT_FALSE(t.window().mouseDown(CPoint(200, 700)));
  t.window().mouseUp(CPoint(200, 700));
  EXPECT_EQ(keys->getPressedNote(), -1);
}

}  // namespace
}  // namespace Tindral
