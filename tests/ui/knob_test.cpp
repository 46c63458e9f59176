// Controls and the knob: edit brackets reach the listener and the editor once per gesture;
// drag, fine drag, wheel and Ctrl+click change the value as the knob promises.
#include "view_test_support.h"

#include <limits>

namespace Tindral::ui::test {
namespace {

const Modifiers kShift{ModifierKey::Shift};
const Modifiers kControl{ModifierKey::Control};

TEST(Control, ValuesAreClampedAndNaNIsIgnored) {
  CControl c(CRect(0, 0, 10, 10));
  c.setMin(-1);
  c.setMax(3);
  struct Case {
    float in, out;
  };
  // The cases build on each other: NaN expects -1 because the case before it clamped -4 to -1 and
  // NaN leaves that value alone.
  for (Case k : {Case{2, 2}, Case{5, 3}, Case{-4, -1}, Case{std::numeric_limits<float>::quiet_NaN(), -1}}) {
    c.setValue(k.in);
    EXPECT_EQ(c.getValue(), k.out) << k.in;
  }
  // A quarter of the way from -1 to 3 is -1 + 0.25 * 4 = 0.
  c.setValueNormalized(0.25f);
  EXPECT_EQ(c.getValue(), 0);
  EXPECT_EQ(c.getValueNormalized(), 0.25f);
}

class KnobTest : public FrameTest {
 protected:
  KnobTest() {
    page = add(new CViewContainer(CRect(0, 20, 200, 100)));
    // The recorder stands in as the listener, and 24 is the tag that comes back in entries such as
    // "editor begin 24". The page starts at y = 20, so the knob covers (40, 30) to (80, 70) in the
    // frame.
    knob = add(new CKnob(CRect(40, 10, 80, 50), &recorder, 24), page);
    // Setting a value from code is not a gesture and reports nothing, so each test starts with an
    // empty log.
    knob->setValue(0.5f);
    knob->setDefaultValue(0.25f);
  }
  const Log& calls() const { return recorder.log; }

  CViewContainer* page;
  CKnob* knob;
  const CPoint centre{60, 50};  // in frame coordinates
};

TEST_F(KnobTest, EditBracketsNestAndReachListenerAndEditorOnce) {
  knob->beginEdit();
  knob->beginEdit();
  EXPECT_TRUE(knob->isEditing());
  // Only the outermost pair is reported. The listener hears of the begin before the editor does
  // and of the end after it, so the editor's bracket lies inside the listener's.
  knob->endEdit();
  EXPECT_TRUE(knob->isEditing());
  knob->endEdit();
  knob->endEdit();  // unmatched: ignored
  EXPECT_FALSE(knob->isEditing());
  EXPECT_EQ(calls(), (Log{"listener begin", "editor begin 24", "editor end 24", "listener end"}));
}

TEST_F(KnobTest, DraggingUpAndRightTurnsItOverTwoHundredPixels) {
  window->mouseDown(centre);
  // The full range takes 200 pixels, so 20 up adds 20 / 200 = 0.1 to the 0.5 the drag began with.
  // The 10 to the right then add 0.05.
  window->mouseMove(CPoint(60, 30), MouseButton::Left);  // 20 px up
  EXPECT_FLOAT_EQ(knob->getValue(), 0.6f);
  window->mouseMove(CPoint(70, 30), MouseButton::Left);  // and 10 px right
  EXPECT_FLOAT_EQ(knob->getValue(), 0.65f);
  // Measured from the press this is 10 right and 150 down, 0.5 + (10 - 150) / 200 = -0.2, which is
  // clamped to 0.
  window->mouseMove(CPoint(70, 200), MouseButton::Left);  // far down, out of the knob and window
  EXPECT_EQ(knob->getValue(), 0.0f);
  window->mouseMove(CPoint(70, 210), MouseButton::Left);  // already at the end: no report
  window->mouseUp(CPoint(70, 210));
  EXPECT_EQ(calls(), (Log{"listener begin", "editor begin 24", "value 0.6", "value 0.65", "value 0",
                          "editor end 24", "listener end"}));
  EXPECT_FALSE(knob->isEditing());
}

TEST_F(KnobTest, ShiftDragsTenTimesFinerAndReanchorsWhenShiftChanges) {
  window->mouseDown(centre);
  window->mouseMove(CPoint(60, 30), MouseButton::Left);
  EXPECT_FLOAT_EQ(knob->getValue(), 0.6f);
  // The pointer has not moved, only the modifier has. Without a new anchor the 20 pixels already
  // travelled would be read at the fine scale and the value would fall from 0.6 to 0.51.
  window->mouseMove(CPoint(60, 30), MouseButton::Left, kShift);  // Shift pressed: no jump
  EXPECT_FLOAT_EQ(knob->getValue(), 0.6f);
  // At a tenth of the speed, 20 pixels add 0.01.
  window->mouseMove(CPoint(60, 10), MouseButton::Left, kShift);
  EXPECT_FLOAT_EQ(knob->getValue(), 0.61f);
  // Going back to the coarse scale takes a new anchor as well; 40 pixels counted from the press
  // would give 0.7. The next 10 pixels then add 0.05 to 0.61.
  window->mouseMove(CPoint(60, 10), MouseButton::Left);  // released: no jump back
  EXPECT_FLOAT_EQ(knob->getValue(), 0.61f);
  window->mouseMove(CPoint(60, 0), MouseButton::Left);
  EXPECT_FLOAT_EQ(knob->getValue(), 0.66f);
  window->mouseUp(CPoint(60, 0));

  recorder.log.clear();
  window->mouseDown(centre, MouseButton::Left, kShift);  // fine from the start
  window->mouseMove(CPoint(60, 30), MouseButton::Left, kShift);
  EXPECT_NEAR(knob->getValue(), 0.67f, 1e-6);
  window->mouseUp(CPoint(60, 30));
}

TEST_F(KnobTest, TheWheelStepsByTheWheelIncrementInsideABracket) {
  struct Case {
    double delta;
    Modifiers mods;
    float expected;
  };
  // The cases run on from one another: 0.5 + 0.1, then two steps down to 0.4, then one fine step
  // of 0.01, then 30 steps that stop at 1.
  const Case cases[] = {{1, {}, 0.6f}, {-2, {}, 0.4f}, {1, kShift, 0.41f}, {30, {}, 1.0f}};
  for (const Case& c : cases) {
    recorder.log.clear();
    EXPECT_TRUE(window->wheel(centre, c.delta, c.mods));
    EXPECT_NEAR(knob->getValue(), c.expected, 1e-6) << c.delta;
    ASSERT_EQ(calls().size(), 5u);
    EXPECT_EQ(calls().front(), "listener begin");
    EXPECT_EQ(calls().back(), "listener end");
  }
  recorder.log.clear();
  // A wheel step that changes nothing opens no bracket at all, unlike the Ctrl+click at the
  // default below, which still reports an empty one.
  window->wheel(centre, 1);  // at the top already
  EXPECT_TRUE(calls().empty());
}

TEST_F(KnobTest, CtrlClickSetsTheDefaultInOneBracketAndStartsNoDrag) {
  EXPECT_TRUE(window->mouseDown(centre, MouseButton::Left, kControl));
  // Had the click begun a drag, these 50 pixels upwards would have added 0.25.
  window->mouseMove(CPoint(60, 0), MouseButton::Left, kControl);
  window->mouseUp(CPoint(60, 0), MouseButton::Left, kControl);
  EXPECT_EQ(knob->getValue(), 0.25f);
  EXPECT_EQ(calls(),
            (Log{"listener begin", "editor begin 24", "value 0.25", "editor end 24", "listener end"}));

  recorder.log.clear();
  window->mouseDown(centre, MouseButton::Left, kControl);  // already at the default
  window->mouseUp(centre);
  EXPECT_EQ(calls(), (Log{"listener begin", "editor begin 24", "editor end 24", "listener end"}));

  recorder.log.clear();
  Modifiers controlShift = kControl;
  controlShift.add(ModifierKey::Shift);
  window->mouseDown(centre, MouseButton::Left, controlShift);  // not Control alone: a drag
  // The value is 0.25 before and after, the same as the default, so only the drag state tells a
  // drag from a reset here.
  EXPECT_TRUE(knob->isDragging());
  window->mouseUp(centre);
  EXPECT_EQ(knob->getValue(), 0.25f);
}

TEST_F(KnobTest, AKnobRemovedMidDragStillEndsItsEdit) {
  window->mouseDown(centre);
  window->mouseMove(CPoint(60, 40), MouseButton::Left);
  // The knob must close its bracket while it is being removed, or listener and editor would wait
  // for an end that never comes. The test does not use the knob after this; the entries are in the
  // recorder.
  page->removeView(knob);
  EXPECT_EQ(calls().back(), "listener end");
  EXPECT_EQ(calls().at(calls().size() - 2), "editor end 24");
  window->mouseUp(CPoint(60, 40));
}

TEST_F(KnobTest, OtherButtonsDoNotTurnIt) {
  EXPECT_FALSE(window->mouseDown(centre, MouseButton::Right));
  window->mouseMove(CPoint(60, 0), MouseButton::Right);
  window->mouseUp(CPoint(60, 0), MouseButton::Right);
  EXPECT_EQ(knob->getValue(), 0.5f);
  EXPECT_TRUE(calls().empty());
}

TEST_F(KnobTest, FrameReportsTheEditorsKnobMode) {
  EXPECT_EQ(frame->getKnobMode(), kLinearMode);
  CFrame* plain = new CFrame(CRect(0, 0, 10, 10), nullptr);
  // Without an editor to ask, the frame falls back to circular mode.
  EXPECT_EQ(plain->getKnobMode(), kCircularMode);
  plain->close();
}

}  // namespace
}  // namespace Tindral::ui::test
