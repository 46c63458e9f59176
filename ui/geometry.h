// Points and rectangles of the view toolkit, in pixels (y grows downwards).
#pragma once

#include <algorithm>
#include <cmath>

namespace Tindral::ui {

using CCoord = double;

struct CPoint {
  CCoord x = 0;
  CCoord y = 0;

  constexpr CPoint() = default;
  constexpr CPoint(CCoord px, CCoord py) : x(px), y(py) {}

  CPoint& offset(CCoord dx, CCoord dy) {
    x += dx;
    y += dy;
    return *this;
  }
  CPoint& operator+=(const CPoint& o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  CPoint& operator-=(const CPoint& o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  friend CPoint operator+(CPoint a, const CPoint& b) { return a += b; }
  friend CPoint operator-(CPoint a, const CPoint& b) { return a -= b; }
  friend bool operator==(const CPoint& a, const CPoint& b) = default;
};

struct CRect {
  CCoord left = 0;
  CCoord top = 0;
  CCoord right = 0;
  CCoord bottom = 0;

  constexpr CRect() = default;
  constexpr CRect(CCoord l, CCoord t, CCoord r, CCoord b) : left(l), top(t), right(r), bottom(b) {}

  CCoord getWidth() const { return right - left; }
  CCoord getHeight() const { return bottom - top; }
  CPoint getTopLeft() const { return {left, top}; }
  CPoint getBottomRight() const { return {right, bottom}; }
  CPoint getCenter() const { return {left + getWidth() / 2, top + getHeight() / 2}; }
  CRect& setWidth(CCoord w) {
    right = left + w;
    return *this;
  }
  CRect& setHeight(CCoord h) {
    bottom = top + h;
    return *this;
  }

  CRect& offset(CCoord dx, CCoord dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
    return *this;
  }
  CRect& offset(const CPoint& d) { return offset(d.x, d.y); }
  CRect& moveTo(const CPoint& p) { return offset(p.x - left, p.y - top); }
  CRect& inset(CCoord dx, CCoord dy) {
    left += dx;
    right -= dx;
    top += dy;
    bottom -= dy;
    return *this;
  }
  CRect& extend(CCoord dx, CCoord dy) { return inset(-dx, -dy); }

  // Left and top edges belong to the rectangle, right and bottom do not.
  bool pointInside(const CPoint& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  // A rectangle with a NaN edge is empty too, so it is never drawn or repainted.
  bool isEmpty() const { return !(left < right && top < bottom); }
  bool rectOverlap(const CRect& o) const {
    return !isEmpty() && !o.isEmpty() && left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
  // Intersection; an empty rectangle when the two do not meet.
  CRect& bound(const CRect& o) {
    left = std::max(left, o.left);
    top = std::max(top, o.top);
    right = std::max(left, std::min(right, o.right));
    bottom = std::max(top, std::min(bottom, o.bottom));
    return *this;
  }
  // Smallest rectangle holding both; an empty operand adds nothing.
  CRect& unite(const CRect& o) {
    if (o.isEmpty()) return *this;
    if (isEmpty()) return *this = o;
    left = std::min(left, o.left);
    top = std::min(top, o.top);
    right = std::max(right, o.right);
    bottom = std::max(bottom, o.bottom);
    return *this;
  }
  // Grows outwards to whole pixels.
  CRect& makeIntegral() {
    left = std::floor(left);
    top = std::floor(top);
    right = std::ceil(right);
    bottom = std::ceil(bottom);
    return *this;
  }
  friend bool operator==(const CRect& a, const CRect& b) = default;
};

}  // namespace Tindral::ui
