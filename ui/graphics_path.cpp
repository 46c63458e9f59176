// Recording of path elements and their bounding box.
#include "ui/graphics_path.h"

#include <cmath>
#include <numbers>

namespace Tindral::ui {

namespace {

using Type = CGraphicsPath::Element::Type;

CPoint pointOnEllipse(const CRect& r, double degrees) {
  const double a = degrees * std::numbers::pi / 180.0;
  const CPoint c = r.getCenter();
  return {c.x + r.getWidth() / 2 * std::cos(a), c.y + r.getHeight() / 2 * std::sin(a)};
}

struct Bounds {
  bool any = false;
  CRect box;

  void add(const CPoint& p) {
    if (!any) {
      box = {p.x, p.y, p.x, p.y};
      any = true;
      return;
    }
    box.left = std::min(box.left, p.x);
    box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x);
    box.bottom = std::max(box.bottom, p.y);
  }
  void add(const CRect& r) {
    add(r.getTopLeft());
    add(r.getBottomRight());
  }
};

// The arc's end points and every axis extreme (multiple of 90 degrees) it sweeps over.
void addArcBounds(Bounds& b, const CGraphicsPath::Element& e) {
  // Such an arc is drawn as nothing (and would never end the loop below).
  if (!std::isfinite(e.startAngle) || !std::isfinite(e.endAngle)) return;
  double from = e.startAngle;
  double to = e.endAngle;
  if (!e.clockwise) std::swap(from, to);
  // The sweep runs upwards from `from`; a sweep of a full turn or more touches all four.
  double sweep = to - from;
  if (sweep < 0) {
    sweep = std::fmod(sweep, 360.0);
    if (sweep < 0) sweep += 360;
  }
  b.add(pointOnEllipse(e.rect, e.startAngle));
  b.add(pointOnEllipse(e.rect, e.endAngle));
  if (sweep >= 360) {
    b.add(e.rect);
    return;
  }
  // Within one turn the extremes are the same points, and angles of any size take only
  // a few steps.
  from = std::fmod(from, 360.0);
  for (double q = std::ceil(from / 90) * 90; q <= from + sweep; q += 90) b.add(pointOnEllipse(e.rect, q));
}

}  // namespace

void CGraphicsPath::beginSubpath(const CPoint& p) {
  Element e;
  e.type = Type::kBeginSubpath;
  e.point = p;
  elements_.push_back(e);
}

void CGraphicsPath::addLine(const CPoint& p) {
  Element e;
  e.type = Type::kLine;
  e.point = p;
  elements_.push_back(e);
}

void CGraphicsPath::addArc(const CRect& r, double startAngle, double endAngle, bool clockwise) {
  Element e;
  e.type = Type::kArc;
  e.rect = r;
  e.startAngle = startAngle;
  e.endAngle = endAngle;
  e.clockwise = clockwise;
  elements_.push_back(e);
}

void CGraphicsPath::addEllipse(const CRect& r) {
  Element e;
  e.type = Type::kEllipse;
  e.rect = r;
  elements_.push_back(e);
}

void CGraphicsPath::addRect(const CRect& r) {
  Element e;
  e.type = Type::kRect;
  e.rect = r;
  elements_.push_back(e);
}

void CGraphicsPath::addRoundRect(const CRect& r, CCoord radius) {
  Element e;
  e.type = Type::kRoundRect;
  e.rect = r;
  e.radius = std::max<CCoord>(0, std::min({radius, r.getWidth() / 2, r.getHeight() / 2}));
  elements_.push_back(e);
}

void CGraphicsPath::closeSubpath() {
  Element e;
  e.type = Type::kClose;
  elements_.push_back(e);
}

CRect CGraphicsPath::getBoundingBox() const {
  Bounds b;
  for (const Element& e : elements_) {
    switch (e.type) {
      case Type::kBeginSubpath:
      case Type::kLine:
        b.add(e.point);
        break;
      case Type::kArc:
        addArcBounds(b, e);
        break;
      case Type::kEllipse:
      case Type::kRect:
      case Type::kRoundRect:
        b.add(e.rect);
        break;
      case Type::kClose:
        break;
    }
  }
  return b.box;
}

}  // namespace Tindral::ui
