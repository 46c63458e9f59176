// The frame: repaint collection, drawing from the platform window, mouse and keyboard
// routing, the focus view and the window's life.
#include "ui/frame.h"

#include "ui/draw_context.h"
#include "ui/knob.h"
#include "ui/offscreen_window.h"

#include <algorithm>
#include <cmath>

namespace Tindral::ui {

namespace {

// The event with its position moved from frame coordinates into the view's own space.
template <class Event>
Event eventFor(const CView& view, const MouseEvent& from) {
  Event e(from.mousePosition, from.buttonState, from.modifiers);
  view.frameToLocal(e.mousePosition);
  return e;
}

}  // namespace

CFrame::CFrame(const CRect& size, VSTGUIEditorInterface* editor) : CViewContainer(size), editor_(editor) {
  setFrame(this);
}

CFrame::~CFrame() {
  closeWindowAndViews();
}

bool CFrame::open(std::unique_ptr<PlatformWindow> window, std::shared_ptr<RunLoop> runLoop) {
  if (closed_ || window_ || !window) return false;
  window_ = std::move(window);
  runLoop_ = std::move(runLoop);
  window_->setScaleFactor(scale_);
  keyboardFocusAsked_ = false;
  if (focusView_) {
    keyboardFocusAsked_ = true;
    window_->setKeyboardFocus(true);
  }
  invalid();
  return true;
}

bool CFrame::open(void* parent, PlatformType type, const FrameConfig& config) {
  if (isOpen()) return false;
  if (type == PlatformType::kOffscreen) return openOffscreen(*this, getScaleFactor(), config.runLoop);
  if (!config.windowFactory) return false;
  const CRect& r = getViewSize();
  auto window = config.windowFactory->createWindow(*this, parent, type, CPoint(r.getWidth(), r.getHeight()),
                                                   getScaleFactor(), config.runLoop, config.keepsKeyboard);
  return window && open(std::move(window), config.runLoop);
}

void CFrame::closeWindowAndViews() {
  // Hand the keyboard back and end any drag while the window and the views still exist.
  setFocusView(nullptr);
  if (mouseDownView_) releaseView(mouseDownView_.get());
  mouseOverView_ = nullptr;
  window_.reset();
  removeAll();
  runLoop_.reset();
  hooks_.clear();
  focusView_ = nullptr;
  mouseDownView_ = nullptr;
  mouseOverView_ = nullptr;
}

void CFrame::close() {
  if (closed_) return;
  closed_ = true;
  closeWindowAndViews();
  forget();  // may delete this frame: nothing after it
}

void CFrame::registerKeyboardHook(IKeyboardHook* hook) {
  if (hook && std::find(hooks_.begin(), hooks_.end(), hook) == hooks_.end()) hooks_.push_back(hook);
}

void CFrame::unregisterKeyboardHook(IKeyboardHook* hook) {
  hooks_.erase(std::remove(hooks_.begin(), hooks_.end(), hook), hooks_.end());
}

void CFrame::setFocusView(CView* view) {
  if (view == focusView_.get()) return;
  // Only a shown view of this frame can hold the focus.
  if (view && (view->getFrame() != this || !view->isShownInFrame() || view == this)) return;
  SharedPointer<CView> old = focusView_;
  focusView_ = view;
  if (old) old->looseFocus();
  // looseFocus may have moved the focus elsewhere; then that choice stands.
  if (focusView_.get() == view && view) view->takeFocus();
  const bool want = focusView_ != nullptr;
  if (window_ && want != keyboardFocusAsked_) {
    keyboardFocusAsked_ = want;
    window_->setKeyboardFocus(want);
  }
}

void CFrame::setScaleFactor(double scale) {
  if (!(scale > 0) || !std::isfinite(scale) || scale == scale_) return;
  scale_ = scale;
  if (window_) window_->setScaleFactor(scale);
  invalid();
}

int32_t CFrame::getKnobMode() const {
  return editor_ ? editor_->getKnobMode() : kCircularMode;
}

void CFrame::invalidFrameRect(const CRect& rect) {
  CRect r = rect;
  r.bound(CRect(0, 0, getViewSize().getWidth(), getViewSize().getHeight()));
  if (r.isEmpty()) return;
  dirtyRect_.unite(r);
  if (window_) window_->invalidRect(r);
}

CView* CFrame::findMouseTarget(const CPoint& framePoint) const {
  return childAt(framePoint, true, true);
}

void CFrame::onViewHidden(CView* view) {
  releaseView(view);
}

void CFrame::onViewRemoved(CView* view) {
  releaseView(view);
}

void CFrame::releaseView(CView* view) {
  if (focusView_ && focusView_->isDescendantOf(view)) setFocusView(nullptr);
  if (mouseDownView_ && mouseDownView_->isDescendantOf(view)) {
    SharedPointer<CView> target = std::move(mouseDownView_);
    mouseDownView_ = nullptr;
    auto e = eventFor<MouseCancelEvent>(*target, MouseEvent(lastMousePosition_, heldButtons_));
    target->onMouseCancelEvent(e);
  }
  if (mouseOverView_ && mouseOverView_->isDescendantOf(view)) {
    SharedPointer<CView> over = std::move(mouseOverView_);
    mouseOverView_ = nullptr;
    auto e = eventFor<MouseExitEvent>(*over, MouseEvent(lastMousePosition_, heldButtons_));
    over->onMouseExitEvent(e);
  }
}

void CFrame::updateMouseOver(const CPoint& framePoint, const MouseEvent& from) {
  SharedPointer<CView> now = findMouseTarget(framePoint);
  if (now == mouseOverView_) return;
  SharedPointer<CView> old = mouseOverView_;
  mouseOverView_ = now;
  if (old) {
    auto e = eventFor<MouseExitEvent>(*old, from);
    old->onMouseExitEvent(e);
  }
  // The exit handler may have changed the tree; enter only a view still under the pointer.
  if (now && mouseOverView_ == now && now->getFrame() == this) {
    auto e = eventFor<MouseEnterEvent>(*now, from);
    now->onMouseEnterEvent(e);
  }
}

void CFrame::platformDraw(CDrawContext& context, const CRect& dirtyRect) {
  dirtyRect_ = CRect();
  CRect area = dirtyRect;
  area.bound(CRect(0, 0, getViewSize().getWidth(), getViewSize().getHeight()));
  if (area.isEmpty()) return;
  context.saveGlobalState();
  context.setClipRect(area);
  drawRect(&context, area);
  context.restoreGlobalState();
}

void CFrame::drawRect(CDrawContext* context, const CRect& updateRect) {
  // The frame's children are laid out in frame coordinates: no translation.
  drawBackground(context, updateRect);
  drawChildren(context, updateRect);
  setDirty(false);
}

// Each platform entry below holds a reference of its own: a handler may close the frame,
// which drops the frame's own reference, while the routing after the handler still uses it.
void CFrame::platformMouseDown(MouseDownEvent& event) {
  const SharedPointer<CFrame> self(this);
  lastMousePosition_ = event.mousePosition;
  SharedPointer<CView> target = mouseDownView_;
  const bool dragging = target != nullptr;
  if (!dragging) {
    updateMouseOver(event.mousePosition, event);
    target = findMouseTarget(event.mousePosition);
    if (focusView_ && focusView_ != target) {
      setFocusView(nullptr);
      // Losing the focus can change the tree (an entry that reports its text).
      target = findMouseTarget(event.mousePosition);
    }
  }
  heldButtons_.add(event.buttonState);
  if (!target) return;
  auto e = eventFor<MouseDownEvent>(*target, event);
  target->onMouseDownEvent(e);
  event.consumed = e.consumed;
  // A view that used the press keeps the mouse until all buttons are up, unless its own
  // handler hid or removed it.
  if (!dragging && e.consumed && target->getFrame() == this && target->isShownInFrame())
    mouseDownView_ = target;
}

void CFrame::platformMouseMove(MouseMoveEvent& event) {
  const SharedPointer<CFrame> self(this);
  lastMousePosition_ = event.mousePosition;
  if (SharedPointer<CView> target = mouseDownView_) {
    auto e = eventFor<MouseMoveEvent>(*target, event);
    target->onMouseMoveEvent(e);
    event.consumed = e.consumed;
    return;
  }
  updateMouseOver(event.mousePosition, event);
  if (SharedPointer<CView> over = mouseOverView_) {
    auto e = eventFor<MouseMoveEvent>(*over, event);
    over->onMouseMoveEvent(e);
    event.consumed = e.consumed;
  }
}

void CFrame::platformMouseUp(MouseUpEvent& event) {
  const SharedPointer<CFrame> self(this);
  lastMousePosition_ = event.mousePosition;
  // An up without a button is taken as the release of all of them.
  if (event.buttonState.empty())
    heldButtons_.clear();
  else
    heldButtons_.remove(event.buttonState);
  if (SharedPointer<CView> target = mouseDownView_) {
    // Let go before the last up: a view that removes itself on release gets no cancel.
    if (heldButtons_.empty()) mouseDownView_ = nullptr;
    auto e = eventFor<MouseUpEvent>(*target, event);
    target->onMouseUpEvent(e);
    event.consumed = e.consumed;
  }
  if (heldButtons_.empty()) updateMouseOver(event.mousePosition, event);
}

void CFrame::platformMouseWheel(MouseWheelEvent& event) {
  const SharedPointer<CFrame> self(this);
  lastMousePosition_ = event.mousePosition;
  SharedPointer<CView> target = findMouseTarget(event.mousePosition);
  if (!target) return;
  auto e = eventFor<MouseWheelEvent>(*target, event);
  e.deltaX = event.deltaX;
  e.deltaY = event.deltaY;
  target->onMouseWheelEvent(e);
  event.consumed = e.consumed;
}

void CFrame::platformMouseExited() {
  const SharedPointer<CFrame> self(this);
  if (SharedPointer<CView> over = mouseOverView_) {
    mouseOverView_ = nullptr;
    auto e = eventFor<MouseExitEvent>(*over, MouseEvent(lastMousePosition_, heldButtons_));
    over->onMouseExitEvent(e);
  }
}

void CFrame::platformKeyboardEvent(KeyboardEvent& event) {
  const SharedPointer<CFrame> self(this);
  // A copy: hooks may unregister themselves (or others) while handling the event.
  const std::vector<IKeyboardHook*> hooks = hooks_;
  for (IKeyboardHook* hook : hooks) {
    if (std::find(hooks_.begin(), hooks_.end(), hook) == hooks_.end()) continue;
    hook->onKeyboardEvent(event, this);
    if (event.consumed) return;
  }
  if (SharedPointer<CView> focus = focusView_) focus->onKeyboardEvent(event);
}

void CFrame::platformFocusChanged(bool hasFocus) {
  const SharedPointer<CFrame> self(this);
  windowHasFocus_ = hasFocus;
  // Keys no longer reach us (the user clicked into the host or another program), so a
  // text entry that is still editing would wait for input that never comes: end it.
  if (!hasFocus && focusView_) setFocusView(nullptr);
}

void CFrame::platformHidden() {
  const SharedPointer<CFrame> self(this);
  if (focusView_) setFocusView(nullptr);
  if (editor_) editor_->frameHidden();
}

}  // namespace Tindral::ui
