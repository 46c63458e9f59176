// The base of everything in a frame: a reference-counted rectangle that draws itself and
// takes mouse and keyboard events.
#pragma once

#include "ui/events.h"
#include "ui/geometry.h"
#include "ui/shared_pointer.h"

#include <memory>

namespace Tindral::ui {

class CDrawContext;
class CFrame;
class CViewContainer;
class RunLoop;

class CView : public ReferenceCounted {
 public:
  // size is given in the parent's coordinates (relative to its top-left corner).
  explicit CView(const CRect& size);
  // A copy has the state of the original but no parent and a reference count of 1.
  CView(const CView& other);
  CView& operator=(const CView&) = delete;
  ~CView() override;

  const CRect& getViewSize() const { return size_; }
  // Repaints the old and the new area unless invalid is false.
  virtual void setViewSize(const CRect& size, bool invalid = true);

  CViewContainer* getParentView() const { return parent_; }
  // The frame this view is attached to, or null.
  CFrame* getFrame() const { return frame_; }
  bool isAttached() const { return frame_ != nullptr; }
  // The run loop of the frame this view is in, for its timers (null when detached or
  // the frame was opened without one).
  std::shared_ptr<RunLoop> getRunLoop() const;

  bool isVisible() const { return visible_; }
  virtual void setVisible(bool visible);
  // 1 by default; 0 hides the view from drawing and hit testing like setVisible(false).
  float getAlphaValue() const { return alpha_; }
  virtual void setAlphaValue(float alpha);
  // Visible and not fully transparent.
  bool isShown() const { return visible_ && alpha_ > 0; }
  bool getMouseEnabled() const { return mouseEnabled_; }
  void setMouseEnabled(bool enabled) { mouseEnabled_ = enabled; }

  bool isDirty() const { return dirty_; }
  void setDirty(bool dirty = true) { dirty_ = dirty; }
  // Marks the view dirty and asks the frame to repaint its rectangle.
  void invalid();
  // Asks the frame to repaint rect, given in the same coordinates as getViewSize().
  void invalidRect(const CRect& rect);

  // Draws the view at getViewSize() in the context's current coordinates; every draw
  // ends by clearing the dirty flag.
  virtual void draw(CDrawContext* context);
  // Called by the container with the area to repaint (in getViewSize()'s coordinates);
  // the context is clipped to it. Views draw themselves whole by default.
  virtual void drawRect(CDrawContext* context, const CRect& updateRect);
  virtual CView* newCopy() const;

  // The defaults leave consumed false.
  virtual void onMouseDownEvent(MouseDownEvent& event);
  virtual void onMouseMoveEvent(MouseMoveEvent& event);
  virtual void onMouseUpEvent(MouseUpEvent& event);
  virtual void onMouseCancelEvent(MouseCancelEvent& event);
  virtual void onMouseEnterEvent(MouseEnterEvent& event);
  virtual void onMouseExitEvent(MouseExitEvent& event);
  virtual void onMouseWheelEvent(MouseWheelEvent& event);
  virtual void onKeyboardEvent(KeyboardEvent& event);

  virtual bool wantsFocus() const { return false; }
  // Called by the frame when the view becomes, or stops being, its focus view.
  virtual void takeFocus() {}
  virtual void looseFocus() {}

  // A point in the view's own coordinate space (its parent's) to frame coordinates and
  // back: every enclosing container below the frame adds its origin.
  CPoint& localToFrame(CPoint& point) const;
  CPoint& frameToLocal(CPoint& point) const;
  // The view's rectangle in frame coordinates.
  CRect getFrameRect() const;
  // True when ancestor is this view or encloses it.
  bool isDescendantOf(const CView* ancestor) const;
  // Visible, not transparent, and so are all its enclosing containers.
  bool isShownInFrame() const;

  // Called by the container when the view is added to an attached container (or the
  // container is attached) and when it is taken out again. Overrides call the base.
  virtual bool attached(CView* parent);
  virtual bool removed(CView* parent);

  virtual bool isContainer() const { return false; }

 protected:
  // Containers and the frame set these.
  void setParentView(CViewContainer* parent) { parent_ = parent; }
  void setFrame(CFrame* frame) { frame_ = frame; }
  friend class CViewContainer;
  friend class CFrame;

 private:
  CRect size_;
  CViewContainer* parent_ = nullptr;
  CFrame* frame_ = nullptr;
  float alpha_ = 1;
  bool visible_ = true;
  bool mouseEnabled_ = true;
  bool dirty_ = false;
};

}  // namespace Tindral::ui
