// A view holding child views: owns them, draws them in its own coordinate space, finds them
// under a point.
#pragma once

#include "ui/color.h"
#include "ui/view.h"

#include <cstddef>
#include <vector>

namespace Tindral::ui {

class CViewContainer : public CView {
 public:
  explicit CViewContainer(const CRect& size);
  // Copies every child (newCopy) as well.
  CViewContainer(const CViewContainer& other);
  ~CViewContainer() override;

  // Adopts the caller's reference: addView(new X(...)) leaves X owned by the container.
  // Children's rectangles are relative to the container's top-left corner. A view that
  // already has a parent, or null, is refused (false) and the reference stays the caller's.
  bool addView(CView* view);
  // Takes the view out; with withForget the container's reference is dropped (which
  // deletes the view unless someone else remembered it).
  bool removeView(CView* view, bool withForget = true);
  void removeAll(bool withForget = true);
  size_t getNbViews() const { return children_.size(); }
  // Null when out of range. The last child lies on top.
  CView* getView(size_t index) const;
  bool hasChild(const CView* view) const;

  void setBackgroundColor(const CColor& color);
  CColor getBackgroundColor() const { return backgroundColor_; }
  // A transparent container fills no background.
  void setTransparency(bool transparent);
  bool getTransparency() const { return transparent_; }

  // The topmost shown child under point (given in this container's own getViewSize()
  // coordinates). deep: descends into containers and returns the innermost view that is
  // not a container, passing over containers with nothing under the point.
  // mouseEnabledOnly: skips views (and containers) with mouse input disabled.
  CView* getViewAt(const CPoint& point, bool deep = false, bool mouseEnabledOnly = false) const;

  void drawRect(CDrawContext* context, const CRect& updateRect) override;
  void draw(CDrawContext* context) override;
  CView* newCopy() const override;
  bool attached(CView* parent) override;
  bool removed(CView* parent) override;
  bool isContainer() const override { return true; }

 protected:
  // Draws the shown children meeting update, which is given in the children's space.
  void drawChildren(CDrawContext* context, const CRect& update);
  // The child hit test, with point in the children's space.
  CView* childAt(const CPoint& point, bool deep, bool mouseEnabledOnly) const;
  // Fills area with the background colour unless transparent.
  void drawBackground(CDrawContext* context, const CRect& area);

 private:
  std::vector<CView*> children_;  // each holds one reference of ours
  CColor backgroundColor_{kBlackCColor};
  bool transparent_ = false;
};

}  // namespace Tindral::ui
