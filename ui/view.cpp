// The base view: geometry, visibility, dirty tracking and coordinate conversion.
#include "ui/view.h"

#include "ui/frame.h"
#include "ui/view_container.h"

#include <algorithm>
#include <cmath>

namespace Tindral::ui {

CView::CView(const CRect& size) : size_(size) {}

CView::CView(const CView& other)
    : ReferenceCounted(other),
      size_(other.size_),
      alpha_(other.alpha_),
      visible_(other.visible_),
      mouseEnabled_(other.mouseEnabled_) {}

CView::~CView() = default;

void CView::setViewSize(const CRect& size, bool invalidate) {
  if (size == size_) return;
  if (invalidate) invalid();
  size_ = size;
  if (invalidate) invalid();
}

void CView::setVisible(bool visible) {
  if (visible == visible_) return;
  if (visible) {
    visible_ = true;
    invalid();
    return;
  }
  invalid();  // while still shown, so the area it covered is repainted
  visible_ = false;
  if (frame_) frame_->onViewHidden(this);
}

void CView::setAlphaValue(float alpha) {
  if (std::isnan(alpha)) return;
  alpha = std::clamp(alpha, 0.0f, 1.0f);
  if (alpha == alpha_) return;
  const bool wasShown = isShown();
  if (wasShown) invalid();
  alpha_ = alpha;
  invalid();
  if (wasShown && !isShown() && frame_) frame_->onViewHidden(this);
}

void CView::invalid() {
  dirty_ = true;
  invalidRect(size_);
}

void CView::invalidRect(const CRect& rect) {
  // Views on a hidden page need no repaint: nothing of them is on screen.
  if (!frame_ || !isShownInFrame()) return;
  CRect r = rect;
  for (const CView* c = parent_; c && c->parent_; c = c->parent_) r.offset(c->size_.left, c->size_.top);
  frame_->invalidFrameRect(r);
}

void CView::draw(CDrawContext*) {
  setDirty(false);
}

void CView::drawRect(CDrawContext* context, const CRect&) {
  draw(context);
}

CView* CView::newCopy() const {
  return new CView(*this);
}

void CView::onMouseDownEvent(MouseDownEvent&) {}
void CView::onMouseMoveEvent(MouseMoveEvent&) {}
void CView::onMouseUpEvent(MouseUpEvent&) {}
void CView::onMouseCancelEvent(MouseCancelEvent&) {}
void CView::onMouseEnterEvent(MouseEnterEvent&) {}
void CView::onMouseExitEvent(MouseExitEvent&) {}
void CView::onMouseWheelEvent(MouseWheelEvent&) {}
void CView::onKeyboardEvent(KeyboardEvent&) {}

CPoint& CView::localToFrame(CPoint& point) const {
  // The root (the frame) lays its children out in its own coordinates, so its origin
  // does not count.
  for (const CView* c = parent_; c && c->parent_; c = c->parent_) point.offset(c->size_.left, c->size_.top);
  return point;
}

CPoint& CView::frameToLocal(CPoint& point) const {
  for (const CView* c = parent_; c && c->parent_; c = c->parent_) point.offset(-c->size_.left, -c->size_.top);
  return point;
}

std::shared_ptr<RunLoop> CView::getRunLoop() const {
  return frame_ ? frame_->getRunLoop() : nullptr;
}

CRect CView::getFrameRect() const {
  CPoint topLeft = size_.getTopLeft();
  localToFrame(topLeft);
  CRect r = size_;
  return r.moveTo(topLeft);
}

bool CView::isDescendantOf(const CView* ancestor) const {
  for (const CView* v = this; v; v = v->parent_)
    if (v == ancestor) return true;
  return false;
}

bool CView::isShownInFrame() const {
  for (const CView* v = this; v; v = v->parent_)
    if (!v->isShown()) return false;
  return true;
}

bool CView::attached(CView* parent) {
  if (frame_ || !parent || !parent->getFrame()) return false;
  frame_ = parent->getFrame();
  return true;
}

bool CView::removed(CView*) {
  if (!frame_) return false;
  // The frame lets go of the view (focus, drag, pointer) while it is still in the tree.
  frame_->onViewRemoved(this);
  frame_ = nullptr;
  return true;
}

}  // namespace Tindral::ui
