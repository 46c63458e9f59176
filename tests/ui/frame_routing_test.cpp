// Mouse and keyboard routing in the frame: the pressed view keeps the drag, enter and exit
// follow the pointer, the wheel goes under the pointer, hooks come before the focus view.
#include "view_test_support.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace Tindral::ui::test {
namespace {

// Two views side by side on a page at (0, 56), over a backdrop that takes no mouse input.
class Routing : public FrameTest {
 protected:
  // The page starts at y = 56, so frame point (20, 70) is (20, 14) in the page and falls in a, and
  // (80, 70) falls in b. The point (150, 70) is on the page but in neither view. The point (150,
  // 20) is above the page, where only the backdrop lies, and since that takes no mouse input it
  // counts as empty.
  Routing() {
    probe(CRect(0, 0, 200, 100), "backdrop")->setMouseEnabled(false);
    page = add(new CViewContainer(CRect(0, 56, 200, 100)));
    a = probe(CRect(10, 4, 50, 40), "a", page);
    b = probe(CRect(60, 4, 100, 40), "b", page);
  }

  CViewContainer* page;
  ProbeView* a;
  ProbeView* b;
};

TEST_F(Routing, ThePressedViewKeepsMovesAndTheReleaseOutsideItself) {
  EXPECT_TRUE(window->mouseDown(CPoint(20, 70)));
  EXPECT_EQ(frame->getMouseDownView(), a);
  // The log has no b:enter for this move: while a button is down, the move goes to a and the view
  // under the pointer is not updated.
  window->mouseMove(CPoint(80, 70), MouseButton::Left);   // over b
  window->mouseMove(CPoint(150, 20), MouseButton::Left);  // over nothing
  // The release counts as handled although nothing lies under the pointer, because it goes to a.
  // Its logged y is 20 - 56 = -36, so a must cope with positions outside its own rectangle.
  EXPECT_TRUE(window->mouseUp(CPoint(150, 20)));
  EXPECT_EQ(frame->getMouseDownView(), nullptr);
  // Positions arrive in the page's coordinates; the pointer's view changes only after
  // the release.
  EXPECT_EQ(log, (Log{"a:enter(20,14)", "a:down(20,14)", "a:move(80,14)", "a:move(150,-36)", "a:up(150,-36)",
                      "a:exit(150,-36)"}));
}

TEST_F(Routing, TheDragLastsUntilEveryButtonIsUp) {
  window->mouseDown(CPoint(20, 70));
  window->mouseDown(CPoint(80, 70), MouseButton::Right);  // over b, but a has the mouse
  // Left began the drag, but Right is still down, so a keeps the mouse. Only the release that
  // leaves no button down ends the drag, and a:exit and b:enter follow it.
  window->mouseUp(CPoint(80, 70), MouseButton::Left);
  EXPECT_EQ(frame->getMouseDownView(), a);
  window->mouseUp(CPoint(80, 70), MouseButton::Right);
  EXPECT_EQ(frame->getMouseDownView(), nullptr);
  EXPECT_EQ(log, (Log{"a:enter(20,14)", "a:down(20,14)", "a:down(80,14)", "a:up(80,14)", "a:up(80,14)",
                      "a:exit(80,14)", "b:enter(80,14)"}));
}

TEST_F(Routing, EnterAndExitFollowThePointerAndLeavingTheWindow) {
  window->mouseMove(CPoint(20, 70));
  window->mouseMove(CPoint(25, 70));
  // One move over a border logs three entries: exit from the old view, enter to the new one, then
  // the move. The exit carries the new position, (80, 14), which is already outside a.
  window->mouseMove(CPoint(80, 70));
  window->mouseMove(CPoint(150, 70));
  window->mouseMove(CPoint(90, 70));
  window->mouseLeave();
  // By now no view is under the pointer, so a second leave logs nothing. The first one gave b its
  // exit at the last known position, (90, 14).
  window->mouseLeave();
  EXPECT_EQ(log,
            (Log{"a:enter(20,14)", "a:move(20,14)", "a:move(25,14)", "a:exit(80,14)", "b:enter(80,14)",
                 "b:move(80,14)", "b:exit(150,14)", "b:enter(90,14)", "b:move(90,14)", "b:exit(90,14)"}));
}

TEST_F(Routing, TheWheelGoesToTheViewUnderThePointer) {
  window->mouseDown(CPoint(20, 70));  // a holds the drag; the wheel still goes under the pointer
  log.clear();
  // The wheel neither moves the pointer's view nor disturbs the drag: b gets the wheel event
  // without an enter, though a still holds the mouse.
  EXPECT_TRUE(window->wheel(CPoint(80, 70), 1));
  EXPECT_FALSE(window->wheel(CPoint(150, 20), 1));
  EXPECT_EQ(log, (Log{"b:wheel(80,14)"}));
  window->mouseUp(CPoint(20, 70));
}

TEST_F(Routing, HiddenAndMouseDisabledViewsAreSkipped) {
  auto* cover = probe(CRect(0, 0, 200, 50), "cover", page);  // above a and b
  // The unary plus turns each lambda into a plain function pointer. Without it the three closures
  // would have three different types and the braced list would have no common element type to
  // deduce.
  for (auto hide : {+[](CView* v) { v->setVisible(false); }, +[](CView* v) { v->setMouseEnabled(false); },
                    +[](CView* v) { v->setAlphaValue(0); }}) {
    hide(cover);
    log.clear();
    window->mouseDown(CPoint(20, 70));
    window->mouseUp(CPoint(20, 70));
    // Only the press is looked for, not the whole log, because whether an enter comes first
    // depends on where the previous round left the pointer.
    EXPECT_NE(std::find(log.begin(), log.end(), "a:down(20,14)"), log.end());
    // All three properties are put back whichever one was changed, so that each round hides the
    // cover for one reason alone.
    cover->setVisible(true);
    cover->setMouseEnabled(true);
    cover->setAlphaValue(1);
  }
}

TEST_F(Routing, AViewThatIgnoresThePressGetsNoDrag) {
  a->consumePress = false;
  EXPECT_FALSE(window->mouseDown(CPoint(20, 70)));
  EXPECT_EQ(frame->getMouseDownView(), nullptr);
  // With no drag held, the pointer's view changes at once: a gets its exit on this move instead of
  // after the release, and neither the move nor the release reaches it.
  window->mouseMove(CPoint(150, 70), MouseButton::Left);
  window->mouseUp(CPoint(150, 70));
  EXPECT_EQ(log, (Log{"a:enter(20,14)", "a:down(20,14)", "a:exit(150,14)"}));
}

TEST_F(Routing, AViewRemovedOrHiddenDuringADragGetsACancelAndNothingAfter) {
  int destroyed = 0;
  auto* doomed = add(new ProbeView(CRect(120, 4, 160, 40), &log, "doomed", &destroyed), page);
  window->mouseDown(CPoint(130, 70));
  // Removal in mid drag sends the cancel and then the exit, both at the last known position (130,
  // 14), before the view is destroyed. The frame must drop its own references here, or destroyed
  // would still be 0.
  page->removeView(doomed);
  EXPECT_EQ(destroyed, 1) << "the frame let go of its reference";
  window->mouseMove(CPoint(135, 70), MouseButton::Left);
  window->mouseUp(CPoint(135, 70));
  EXPECT_EQ(log, (Log{"doomed:enter(130,14)", "doomed:down(130,14)", "doomed:cancel(130,14)",
                      "doomed:exit(130,14)"}));

  log.clear();
  window->mouseDown(CPoint(20, 70));
  page->setVisible(false);  // hiding the page hides a
  // With its page hidden a can no longer be hit, so this move and the release add nothing to the
  // log, not even a new enter.
  window->mouseMove(CPoint(25, 70), MouseButton::Left);
  window->mouseUp(CPoint(25, 70));
  EXPECT_EQ(log, (Log{"a:enter(20,14)", "a:down(20,14)", "a:cancel(20,14)", "a:exit(20,14)"}));
}

// Removes itself from its container when pressed.
class SelfRemovingView : public ProbeView {
 public:
  using ProbeView::ProbeView;
  // The base handler runs first because removeView drops the container's reference and may leave
  // no object to work on. Nothing after that call may touch a member.
  void onMouseDownEvent(MouseDownEvent& e) override {
    ProbeView::onMouseDownEvent(e);
    getParentView()->removeView(this);
  }
};

TEST_F(Routing, AViewRemovingItselfOnPressIsNotKeptAsTheDragTarget) {
  int destroyed = 0;
  add(new SelfRemovingView(CRect(120, 4, 160, 40), &log, "gone", &destroyed), page);
  // The press still counts as handled although its view is gone when the call returns. The frame
  // has to notice this before it stores a drag target, which is why the log has an exit but no
  // cancel.
  EXPECT_TRUE(window->mouseDown(CPoint(130, 70)));
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(frame->getMouseDownView(), nullptr);
  window->mouseMove(CPoint(131, 70), MouseButton::Left);
  window->mouseUp(CPoint(131, 70));
  EXPECT_EQ(log, (Log{"gone:enter(130,14)", "gone:down(130,14)", "gone:exit(130,14)"}));
}

// Logs and consumes (or not) key events; may unregister itself on its first event.
struct Hook : IKeyboardHook {
  Hook(Log& l, std::string n, bool c) : log(l), name(std::move(n)), consume(c) {}
  void onKeyboardEvent(KeyboardEvent& e, CFrame* frame) override {
    log.push_back(name);
    if (unregisterOnce) {
      // The flag is cleared first, so the hook unregisters on one event only. Using members after
      // unregistering is fine because the test owns the hook; the frame is just given its address.
      unregisterOnce = false;
      frame->unregisterKeyboardHook(this);
    }
    e.consumed = consume;
  }
  Log& log;
  std::string name;
  bool consume;
  bool unregisterOnce = false;
};

TEST_F(Routing, KeysGoToTheHooksInOrderThenToTheFocusView) {
  Hook first(log, "first", false);
  Hook second(log, "second", false);
  frame->registerKeyboardHook(&first);
  frame->registerKeyboardHook(&second);
  frame->registerKeyboardHook(&first);  // once only
  a->focusable = true;
  frame->setFocusView(a);
  // Drops the a:takeFocus entry that setting the focus has just logged.
  log.clear();

  EXPECT_TRUE(window->keyDown('q'));
  EXPECT_EQ(log, (Log{"first", "second", "a:key"}));

  log.clear();
  second.consume = true;
  EXPECT_TRUE(window->keyDown('q'));
  EXPECT_EQ(log, (Log{"first", "second"})) << "a consuming hook stops the event";

  log.clear();
  // The hook leaves the list while the frame is walking it. The second hook must still get that
  // same event, giving "first", "second"; the next event then gives only "second". That hook still
  // consumes, so a sees neither key.
  first.unregisterOnce = true;
  window->keyUp('q');
  window->keyUp('q');
  EXPECT_EQ(log, (Log{"first", "second", "second"}));

  // Both hooks are locals, while the frame belongs to the fixture and outlives this body, so
  // neither may stay registered. With no hook and no focus view left, the key goes unhandled.
  frame->unregisterKeyboardHook(&second);
  frame->setFocusView(nullptr);
  EXPECT_FALSE(window->keyDown('q'));
}

TEST_F(Routing, FocusMovesWithLooseAndTakeAndAsksTheWindowForTheKeyboard) {
  frame->setFocusView(a);
  EXPECT_TRUE(window->hasKeyboardFocus());
  // Moving the focus directly from a to b keeps the window's keyboard. The old view is told before
  // the new one, so two views never hold the focus at once.
  frame->setFocusView(b);
  EXPECT_TRUE(window->hasKeyboardFocus());
  frame->setFocusView(nullptr);
  EXPECT_FALSE(window->hasKeyboardFocus());
  EXPECT_EQ(log, (Log{"a:takeFocus", "a:looseFocus", "b:takeFocus", "b:looseFocus"}));

  auto* loose = new CView(CRect(0, 0, 5, 5));
  frame->setFocusView(loose);
  EXPECT_EQ(frame->getFocusView(), nullptr) << "a view outside the frame cannot take the focus";
  // No container ever took this view, so the test still has to release its own reference.
  loose->forget();
}

TEST_F(Routing, APressElsewhereAndHidingOrRemovingTheFocusViewDropTheFocus) {
  frame->setFocusView(a);
  window->mouseDown(CPoint(25, 70));  // on the focus view itself
  window->mouseUp(CPoint(25, 70));
  EXPECT_EQ(frame->getFocusView(), a);
  log.clear();
  // The log fixes the order: the pointer's exit and enter, then looseFocus, then the press itself.
  // When b handles the press, a has therefore already finished. As b does not take the focus, none
  // is left afterwards.
  window->mouseDown(CPoint(80, 70));
  window->mouseUp(CPoint(80, 70));
  EXPECT_EQ(frame->getFocusView(), nullptr);
  // The focus goes before the press is delivered.
  EXPECT_EQ(log, (Log{"a:exit(80,14)", "b:enter(80,14)", "a:looseFocus", "b:down(80,14)", "b:up(80,14)"}));

  frame->setFocusView(a);
  window->mouseDown(CPoint(150, 20));  // over no view at all
  EXPECT_EQ(frame->getFocusView(), nullptr);
  window->mouseUp(CPoint(150, 20));

  frame->setFocusView(b);
  // The focus view is b, but it is its page that gets hidden. Focus has to be dropped for a hidden
  // ancestor too, and the window gives the keyboard back.
  page->setVisible(false);
  EXPECT_EQ(frame->getFocusView(), nullptr);
  EXPECT_FALSE(window->hasKeyboardFocus());
  page->setVisible(true);

  frame->setFocusView(b);
  page->removeView(b);
  EXPECT_EQ(frame->getFocusView(), nullptr);
  EXPECT_FALSE(window->keyDown('q'));
}

// Closes its frame from one of its handlers (a window's own close button, say).
class ClosingView : public ProbeView {
 public:
  using ProbeView::ProbeView;
  // Names the handler that closes the frame: "down", "up" or "exit". Other text, such as "key",
  // matches none of them.
  std::string closeOn;
  void onMouseDownEvent(MouseDownEvent& e) override {
    ProbeView::onMouseDownEvent(e);
    closeIf("down");
  }
  void onMouseUpEvent(MouseUpEvent& e) override {
    ProbeView::onMouseUpEvent(e);
    closeIf("up");
  }
  void onMouseExitEvent(MouseExitEvent& e) override {
    ProbeView::onMouseExitEvent(e);
    closeIf("exit");
  }

 private:
  void closeIf(const char* kind) {
    // Closing may destroy the frame and this view with it, so each handler calls this last, after
    // the base class has logged.
    if (closeOn == kind) getFrame()->close();
  }
};

struct CountedFrame : CFrame {
  CountedFrame(int& destroyed) : CFrame(CRect(0, 0, 100, 100), nullptr), destroyed_(destroyed) {}
  ~CountedFrame() override { ++destroyed_; }
  // Refers to a counter owned by the test, which can still be read once the frame is gone.
  int& destroyed_;
};

// Closes the frame without consuming the key, so routing goes on after it.
struct ClosingHook : IKeyboardHook {
  void onKeyboardEvent(KeyboardEvent&, CFrame* frame) override { frame->close(); }
};

TEST(FrameClosedByAHandler, RoutingStopsQuietlyAndEverythingIsReleased) {
  // Both points are inside the 100 by 100 frame, but only the first is inside the 50 by 50 view,
  // so moving from one to the other causes an exit.
  const CPoint in(10, 10), out(80, 80);
  const std::vector<std::pair<std::string, std::function<void(OffscreenWindow&)>>> cases{
      {"down", [&](OffscreenWindow& w) { w.mouseDown(in); }},
      {"up",
       [&](OffscreenWindow& w) {
         w.mouseDown(in);
         w.mouseUp(in);
       }},
      {"exit",
       [&](OffscreenWindow& w) {
         w.mouseMove(in);
         w.mouseMove(out);
       }},
      {"key", [&](OffscreenWindow& w) { w.keyDown('k'); }},
  };
  for (const auto& [kind, act] : cases) {
    int framesGone = 0, viewsGone = 0;
    // Declared before the frame is made and alive until the round ends, so the frame never holds
    // the address of a dead hook.
    ClosingHook hook;
    auto* frame = new CountedFrame(framesGone);  // its own reference is the only one
    openOffscreen(*frame);
    auto* view = new ClosingView(CRect(0, 0, 50, 50), nullptr, "v", &viewsGone);
    view->closeOn = kind;
    frame->addView(view);
    if (kind == "key") frame->registerKeyboardHook(&hook);
    // The frame closes while its window is still inside the routing call. From here on frame and
    // view must not be used; only the counters are read, and 1 in each means released, and
    // released once.
    act(*offscreenWindowOf(*frame));
    EXPECT_EQ(viewsGone, 1) << kind;
    EXPECT_EQ(framesGone, 1) << kind;
  }
}

}  // namespace
}  // namespace Tindral::ui::test
