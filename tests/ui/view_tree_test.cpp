// The view tree: ownership by reference count, coordinates of nested containers, hit tests,
// and the run loop each view reaches through its frame.
#include "view_test_support.h"

#include "ui/poll_run_loop.h"
#include "ui/timer.h"

namespace Tindral::ui::test {
namespace {

// Checks who owns views and frames, and how coordinates, hit tests, run loops and copies work
// through nested containers. Ownership is read from counters: ProbeView and this frame add one to
// an int on the test's stack when they are destroyed, so a test can tell a released object from
// one still held. Frames are made with new and given up with close(), which drops the creator's
// reference. The later tests share the small tree that PageGeometry builds on the offscreen frame
// of FrameTest.
class CountedFrame : public CFrame {
 public:
  CountedFrame(int* destroyed) : CFrame(CRect(0, 0, 100, 100), nullptr), destroyed_(destroyed) {}
  ~CountedFrame() override { ++*destroyed_; }

 private:
  int* destroyed_;
};

TEST(ViewTree, ContainersOwnTheirViewsAndRemovalReleasesThem) {
  int destroyed = 0;
  CViewContainer container(CRect(0, 0, 100, 100));
  auto* a = new ProbeView(CRect(0, 0, 10, 10), nullptr, "a", &destroyed);
  auto* b = new ProbeView(CRect(0, 0, 10, 10), nullptr, "b", &destroyed);
  auto* c = new ProbeView(CRect(0, 0, 10, 10), nullptr, "c", &destroyed);
  ASSERT_TRUE(container.addView(a));
  ASSERT_TRUE(container.addView(b));
  ASSERT_TRUE(container.addView(c));
  EXPECT_EQ(a->getNbReference(), 1);  // adopted, not added to
  EXPECT_FALSE(container.addView(a)) << "a view has one parent";

  // This takes b to two references. Removal drops the container's one, so only a is destroyed by
  // the two removals, and b goes when forget() takes its count from 1 to 0.
  b->remember();  // someone else still holds b
  EXPECT_TRUE(container.removeView(a));
  EXPECT_TRUE(container.removeView(b));
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(b->getNbReference(), 1);
  EXPECT_EQ(b->getParentView(), nullptr);
  b->forget();
  EXPECT_EQ(destroyed, 2);

  EXPECT_TRUE(container.removeView(c, false));  // the reference goes back to the caller
  EXPECT_EQ(destroyed, 2);
  // c is still alive here, because the removal with false left its one reference in place. It is
  // no longer a child, so a second removal is refused and releases nothing.
  EXPECT_FALSE(container.removeView(c));
  c->forget();
  EXPECT_EQ(destroyed, 3);
  EXPECT_EQ(container.getNbViews(), 0u);
}

TEST(ViewTree, ClosingTheFrameDeletesTheWholeTreeAndTheFrame) {
  int views = 0;
  int frames = 0;
  auto* frame = new CountedFrame(&frames);
  ASSERT_TRUE(openOffscreen(*frame));
  auto* page = new CViewContainer(CRect(0, 10, 100, 100));
  frame->addView(page);
  page->addView(new ProbeView(CRect(0, 0, 10, 10), nullptr, "a", &views));
  frame->addView(new ProbeView(CRect(0, 0, 10, 10), nullptr, "b", &views));
  auto* inner = new CViewContainer(CRect(0, 0, 50, 50));
  inner->addView(new ProbeView(CRect(0, 0, 10, 10), nullptr, "c", &views));
  page->addView(inner);  // a subtree built before it was added

  // The probes sit at three depths: b in the frame, a in the page, c in the container inside the
  // page. After this call the frame pointer dangles, so only the counters may be read.
  frame->close();
  EXPECT_EQ(views, 3);
  EXPECT_EQ(frames, 1);
}

TEST(ViewTree, ViewsAndTheirTimersRunOnTheLoopOfTheirOwnFrame) {
  // Two frames in one process, each opened on its own loop (two editors, two host loops).
  auto loopA = std::make_shared<PollRunLoop>(), loopB = std::make_shared<PollRunLoop>();
  auto* frameA = new CFrame(CRect(0, 0, 50, 50), nullptr);
  auto* frameB = new CFrame(CRect(0, 0, 50, 50), nullptr);
  auto* viewA = new CView(CRect(0, 0, 10, 10));
  auto* viewB = new CView(CRect(0, 0, 10, 10));
  EXPECT_EQ(viewA->getRunLoop(), nullptr);  // not in a frame yet
  frameA->addView(viewA);
  frameB->addView(viewB);
  // The views joined their frames before either loop was given, so a view has to find its loop
  // through the frame when asked rather than keep what it saw on being added.
  ASSERT_TRUE(openOffscreen(*frameA, 1, loopA));
  ASSERT_TRUE(openOffscreen(*frameB, 1, loopB));
  EXPECT_EQ(viewA->getRunLoop(), loopA);
  EXPECT_EQ(viewB->getRunLoop(), loopB);

  int ticksA = 0, ticksB = 0;
  CVSTGUITimer timerA(
      viewA->getRunLoop(), [&](CVSTGUITimer*) { ++ticksA; }, 1);
  CVSTGUITimer timerB(
      viewB->getRunLoop(), [&](CVSTGUITimer*) { ++ticksB; }, 1);
  EXPECT_EQ(loopA->timerCount(), 1u);
  EXPECT_EQ(loopB->timerCount(), 1u);
  // Only loopA is driven. timerB is registered and due as well, but nothing runs loopB, so ticksB
  // has to stay 0.
  ASSERT_TRUE(loopA->runUntil([&] { return ticksA >= 2; }, 1000));
  EXPECT_EQ(ticksB, 0);

  frameA->close();
  frameB->close();
  EXPECT_TRUE(timerA.isRunning());  // a timer keeps its loop; its owner stops it
}

TEST(ViewTree, AFrameSomeoneRememberedOutlivesCloseWithoutItsViews) {
  int views = 0;
  int frames = 0;
  auto* frame = new CountedFrame(&frames);
  openOffscreen(*frame);
  frame->addView(new ProbeView(CRect(0, 0, 10, 10), nullptr, "a", &views));
  // The extra reference keeps the frame valid through both close() calls and the reads after them.
  // Without it the first close would delete the frame and the second would run on freed memory.
  frame->remember();
  frame->close();
  frame->close();  // only the first close acts
  EXPECT_EQ(views, 1);
  EXPECT_EQ(frames, 0);
  EXPECT_FALSE(frame->isOpen());
  EXPECT_EQ(frame->getNbViews(), 0u);
  frame->forget();
  EXPECT_EQ(frames, 1);
}

TEST(ViewTree, ViewsAddedToAnAttachedTreeKnowTheirFrameUntilRemoved) {
  // This frame is never opened, so being attached depends on being in a frame's tree, not on
  // having a window.
  CFrame* frame = new CFrame(CRect(0, 0, 100, 100), nullptr);
  auto* page = new CViewContainer(CRect(0, 56, 100, 100));
  auto* early = new CView(CRect(0, 0, 5, 5));
  page->addView(early);
  EXPECT_FALSE(early->isAttached());
  frame->addView(page);
  EXPECT_EQ(early->getFrame(), frame);
  auto* late = new CView(CRect(0, 0, 5, 5));
  page->addView(late);
  EXPECT_EQ(late->getFrame(), frame);

  // Removal releases the container's reference. Without this one the page would be deleted along
  // with early and late, and the two checks below would read freed views.
  page->remember();
  frame->removeView(page);
  EXPECT_FALSE(early->isAttached());
  EXPECT_FALSE(late->isAttached());
  page->forget();
  frame->close();
}

// A page at (0, 56) as the editor lays them out, with a control at (10, 10, 30, 30) on it.
class PageGeometry : public FrameTest {
 protected:
  // Order matters: the backdrop goes in first and fills the frame, and the page is added over its
  // lower part, from y 56 to 100. Where the page has nothing to hit, a test falls through to the
  // backdrop.
  PageGeometry() {
    backdrop = probe(CRect(0, 0, 200, 100), "backdrop");
    page = add(new CViewContainer(CRect(0, 56, 200, 100)));
    page->setTransparency(true);
    control = probe(CRect(10, 10, 30, 30), "control", page);
  }

  ProbeView* backdrop;
  CViewContainer* page;
  ProbeView* control;
};

TEST_F(PageGeometry, ConvertsBetweenViewAndFrameCoordinates) {
  CPoint p(10, 10);
  // The page's top is added to y: 10 + 56 = 66. The point is converted in place, so the next line
  // starts from (10, 66) and gets back to (10, 10).
  EXPECT_EQ(control->localToFrame(p), CPoint(10, 66));
  EXPECT_EQ(control->frameToLocal(p), CPoint(10, 10));
  EXPECT_EQ(control->getFrameRect(), CRect(10, 66, 30, 86));
  CPoint top(0, 56);
  EXPECT_EQ(page->localToFrame(top), CPoint(0, 56)) << "the page's own rectangle is in frame coordinates";

  auto* nested = add(new CViewContainer(CRect(100, 5, 150, 40)), page);
  auto* deep = probe(CRect(2, 3, 12, 13), "deep", nested);
  CPoint q(2, 3);
  // Each container on the way up adds its origin: x is 2 + 100 + 0 = 102 and y is 3 + 5 + 56 = 64.
  // The origin of the deep view itself is not added, since a view's local points are in its
  // parent's coordinates.
  EXPECT_EQ(deep->localToFrame(q), CPoint(102, 64));
}

TEST_F(PageGeometry, HitTestsDescendIntoPagesAndPassOverEmptyParts) {
  struct Case {
    CPoint where;
    bool deep;
    CView* expected;
  };
  // In frame coordinates the control covers (10, 66) to (30, 86). A deep search goes down to it,
  // while a shallow one stops at the frame's direct child, the page. The pair (29.9, 85.9) and
  // (30, 86) pins the edge: the first is inside, the second already belongs to the backdrop.
  const Case cases[] = {
      {CPoint(15, 70), true, control},     {CPoint(15, 70), false, page},
      {CPoint(15, 20), true, backdrop},     // above the page
      {CPoint(50, 70), true, backdrop},     // on the page, beside the control
      {CPoint(29.9, 85.9), true, control},  // right and bottom edges are outside
      {CPoint(30, 86), true, backdrop},
  };
  for (const Case& c : cases)
    EXPECT_EQ(frame->getViewAt(c.where, c.deep), c.expected) << at(c.where) << " deep " << c.deep;
  EXPECT_EQ(frame->findMouseTarget(CPoint(15, 70)), control);
}

TEST_F(PageGeometry, HiddenTransparentAndMouseDisabledViewsAreNotHit) {
  const CPoint over(15, 70);
  // Each setting is put back before the next is tried, so every miss has a single cause.
  control->setMouseEnabled(false);
  EXPECT_EQ(frame->findMouseTarget(over), backdrop);
  EXPECT_EQ(frame->getViewAt(over, true), control) << "hit tests without the mouse filter still see it";
  control->setMouseEnabled(true);

  control->setAlphaValue(0);
  EXPECT_EQ(frame->findMouseTarget(over), backdrop);
  control->setAlphaValue(1);

  page->setVisible(false);
  EXPECT_EQ(frame->findMouseTarget(over), backdrop);
  page->setVisible(true);

  backdrop->setMouseEnabled(false);
  // The point lies above the page, where only the backdrop could be hit. With that disabled the
  // answer is null, not the frame itself.
  EXPECT_EQ(frame->findMouseTarget(CPoint(50, 20)), nullptr);
}

TEST(ViewTree, ACopyOfAContainerCopiesItsChildren) {
  CViewContainer original(CRect(0, 0, 50, 50));
  original.setBackgroundColor(CColor(1, 2, 3));
  auto* child = new CKnob(CRect(1, 1, 9, 9), nullptr, 7);
  child->setValue(0.25f);
  original.addView(child);

  // newCopy() hands over a reference, and false makes the pointer adopt it without adding another.
  // Adding one would leave the copy alive after the test.
  SharedPointer<CView> copy(original.newCopy(), false);
  auto* container = static_cast<CViewContainer*>(copy.get());
  ASSERT_EQ(container->getNbViews(), 1u);
  auto* knob = dynamic_cast<CKnob*>(container->getView(0));
  ASSERT_NE(knob, nullptr);
  EXPECT_NE(knob, child);
  // The copied knob must point at the new container. A parent pointer copied as it stood would
  // still lead to the original.
  EXPECT_EQ(knob->getParentView(), container);
  EXPECT_EQ(knob->getTag(), 7);
  EXPECT_EQ(knob->getValue(), 0.25f);
  EXPECT_EQ(container->getBackgroundColor(), CColor(1, 2, 3));
}

}  // namespace
}  // namespace Tindral::ui::test
