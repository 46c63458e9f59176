// Containers: ownership of child views, drawing them in the container's space, hit tests.
#include "ui/view_container.h"

#include "ui/draw_context.h"

#include <algorithm>

namespace Tindral::ui {

CViewContainer::CViewContainer(const CRect& size) : CView(size) {}

CViewContainer::CViewContainer(const CViewContainer& other)
    : CView(other), backgroundColor_(other.backgroundColor_), transparent_(other.transparent_) {
  for (const CView* child : other.children_) {
    CView* copy = child->newCopy();
    copy->setParentView(this);
    children_.push_back(copy);
  }
}

CViewContainer::~CViewContainer() {
  removeAll();
}

bool CViewContainer::addView(CView* view) {
  if (!view || view == this || view->getParentView() || view->isAttached()) return false;
  children_.push_back(view);
  view->setParentView(this);
  if (isAttached()) view->attached(this);
  view->invalid();
  return true;
}

bool CViewContainer::removeView(CView* view, bool withForget) {
  auto it = std::find(children_.begin(), children_.end(), view);
  if (it == children_.end()) return false;
  // The removal below can run handlers (a focused entry reporting its text) that remove
  // this very view again; this reference keeps it alive until we are done with it.
  SharedPointer<CView> keep(view);
  view->invalid();
  // Detach first: the frame may still send the view a cancel or take its focus, which
  // needs it in the tree.
  if (view->isAttached()) view->removed(this);
  // The removal above can run code that changes the children, so look the view up again.
  // When a handler took it out meanwhile, that removal already dropped our reference.
  it = std::find(children_.begin(), children_.end(), view);
  if (it == children_.end()) return true;
  children_.erase(it);
  view->setParentView(nullptr);
  if (withForget) view->forget();
  return true;
}

void CViewContainer::removeAll(bool withForget) {
  while (!children_.empty()) removeView(children_.back(), withForget);
}

CView* CViewContainer::getView(size_t index) const {
  return index < children_.size() ? children_[index] : nullptr;
}

bool CViewContainer::hasChild(const CView* view) const {
  return std::find(children_.begin(), children_.end(), view) != children_.end();
}

void CViewContainer::setBackgroundColor(const CColor& color) {
  if (color == backgroundColor_) return;
  backgroundColor_ = color;
  invalid();
}

void CViewContainer::setTransparency(bool transparent) {
  if (transparent == transparent_) return;
  transparent_ = transparent;
  invalid();
}

CView* CViewContainer::getViewAt(const CPoint& point, bool deep, bool mouseEnabledOnly) const {
  CPoint p = point;
  p.offset(-getViewSize().left, -getViewSize().top);
  return childAt(p, deep, mouseEnabledOnly);
}

CView* CViewContainer::childAt(const CPoint& point, bool deep, bool mouseEnabledOnly) const {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    CView* child = *it;
    if (!child->isShown() || (mouseEnabledOnly && !child->getMouseEnabled())) continue;
    if (!child->getViewSize().pointInside(point)) continue;
    if (deep && child->isContainer()) {
      // A container with nothing under the point lets the views beneath it have it.
      if (CView* inner = static_cast<CViewContainer*>(child)->getViewAt(point, true, mouseEnabledOnly))
        return inner;
      continue;
    }
    return child;
  }
  return nullptr;
}

void CViewContainer::drawBackground(CDrawContext* context, const CRect& area) {
  if (transparent_ || backgroundColor_.alpha == 0) return;
  context->setFillColor(backgroundColor_);
  context->drawRect(area, kDrawFilled);
}

void CViewContainer::drawChildren(CDrawContext* context, const CRect& update) {
  // By index: a child's draw must not change the list, but if it does this stays safe.
  for (size_t i = 0; i < children_.size(); ++i) {
    CView* child = children_[i];
    if (!child->isShown()) continue;
    CRect area = child->getViewSize();
    area.bound(update);
    if (area.isEmpty()) continue;
    context->saveGlobalState();
    context->setClipRect(area);
    if (child->getAlphaValue() < 1)
      context->setGlobalAlpha(context->getGlobalAlpha() * child->getAlphaValue());
    child->drawRect(context, area);
    context->restoreGlobalState();
  }
}

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect) {
  CRect area = updateRect;
  area.bound(getViewSize());
  if (!area.isEmpty()) {
    drawBackground(context, area);
    const CPoint origin = getViewSize().getTopLeft();
    context->saveGlobalState();
    context->translate(origin);
    drawChildren(context, area.offset(-origin.x, -origin.y));
    context->restoreGlobalState();
  }
  setDirty(false);
}

void CViewContainer::draw(CDrawContext* context) {
  drawRect(context, getViewSize());
}

CView* CViewContainer::newCopy() const {
  return new CViewContainer(*this);
}

bool CViewContainer::attached(CView* parent) {
  if (!CView::attached(parent)) return false;
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->attached(this);
  return true;
}

bool CViewContainer::removed(CView* parent) {
  if (!isAttached()) return false;
  // A child's removal can run handlers that take children out of this container (and
  // release them): go over a list of our own that keeps every child alive meanwhile.
  const std::vector<SharedPointer<CView>> children(children_.begin(), children_.end());
  for (const auto& child : children)
    if (child->getParentView() == this) child->removed(this);
  return CView::removed(parent);
}

}  // namespace Tindral::ui
