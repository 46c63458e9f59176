// A recorded vector path (lines, elliptic arcs, ellipses, rectangles, round rectangles)
// that a draw context replays into cairo when it fills or strokes it.
#pragma once

#include "ui/geometry.h"
#include "ui/shared_pointer.h"

#include <vector>

namespace Tindral::ui {

class CGraphicsPath : public ReferenceCounted {
 public:
  struct Element {
    enum class Type { kBeginSubpath, kLine, kArc, kEllipse, kRect, kRoundRect, kClose };
    Type type = Type::kClose;
    CPoint point;           // kBeginSubpath, kLine
    CRect rect;             // kArc (the ellipse the arc lies on), kEllipse, kRect, kRoundRect
    double startAngle = 0;  // kArc, degrees
    double endAngle = 0;    // kArc, degrees
    CCoord radius = 0;      // kRoundRect
    bool clockwise = true;  // kArc
  };

  CGraphicsPath() = default;

  // Opens a new subpath at p.
  void beginSubpath(const CPoint& p);
  // A straight line from the current point to p (from p itself when the path has no point yet).
  void addLine(const CPoint& p);
  // The arc of the ellipse inscribed in r from startAngle to endAngle, in degrees with 0
  // pointing right and angles growing clockwise on screen. clockwise = false runs the other
  // way. The sweep is not normalised: 300 to 600 clockwise is 300 degrees long. Without an
  // open subpath the arc starts one at its start point; otherwise a line joins the current
  // point to the arc's start.
  void addArc(const CRect& r, double startAngle, double endAngle, bool clockwise);
  // Closed subpaths of their own; afterwards no subpath is open.
  void addEllipse(const CRect& r);
  void addRect(const CRect& r);
  // Corner radius clamped to half the smaller side.
  void addRoundRect(const CRect& r, CCoord radius);
  void closeSubpath();

  // Bounds of every point the path passes through (empty for an empty path).
  CRect getBoundingBox() const;
  bool isEmpty() const { return elements_.empty(); }
  void clear() { elements_.clear(); }

  const std::vector<Element>& elements() const { return elements_; }

 private:
  std::vector<Element> elements_;
};

}  // namespace Tindral::ui
