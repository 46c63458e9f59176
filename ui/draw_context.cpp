// The cairo drawing behind CDrawContext: state stack, pixel snapping, paths and text.
#include "ui/draw_context.h"

#include "model/utf8.h"
#include "ui/font_resolver.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Tindral::ui {

namespace {

constexpr double kDegrees = std::numbers::pi / 180.0;
constexpr CCoord kDefaultFontSize = 12;

}  // namespace

CDrawContext::CDrawContext(cairo_t* cr, double scaleFactor) : cr_(cr), scaleFactor_(scaleFactor) {
  // Everything set here is undone by the matching restore in the destructor.
  cairo_save(cr_);
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
  baseClip_ = {x1, y1, x2, y2};
  state_.clip = baseClip_;
  setDrawMode(state_.drawMode);
  setLineWidth(state_.lineWidth);
  setLineStyle(state_.lineStyle);
}

CDrawContext::~CDrawContext() {
  while (!stack_.empty()) restoreGlobalState();
  cairo_new_path(cr_);
  cairo_restore(cr_);
}

void CDrawContext::setDrawMode(CDrawMode mode) {
  state_.drawMode = mode;
  cairo_set_antialias(cr_, mode.antiAliasing() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void CDrawContext::setLineWidth(CCoord width) {
  state_.lineWidth = width;
  cairo_set_line_width(cr_, width >= 0 ? width : 0);  // NaN and negatives draw hairlines
}

void CDrawContext::setLineStyle(const CLineStyle& style) {
  state_.lineStyle = style;
  switch (style.getLineCap()) {
    case CLineStyle::kLineCapButt:
      cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
      break;
    case CLineStyle::kLineCapRound:
      cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
      break;
    case CLineStyle::kLineCapSquare:
      cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
      break;
  }
  switch (style.getLineJoin()) {
    case CLineStyle::kLineJoinMiter:
      cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
      break;
    case CLineStyle::kLineJoinRound:
      cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
      break;
    case CLineStyle::kLineJoinBevel:
      cairo_set_line_join(cr_, CAIRO_LINE_JOIN_BEVEL);
      break;
  }
}

void CDrawContext::setGlobalAlpha(float alpha) {
  state_.globalAlpha = alpha >= 0 ? std::min(alpha, 1.0f) : 0.0f;
}

void CDrawContext::saveGlobalState() {
  stack_.push_back(state_);
  cairo_save(cr_);
}

void CDrawContext::restoreGlobalState() {
  if (stack_.empty()) return;  // an unmatched cairo_restore would put cr into an error state
  state_ = std::move(stack_.back());
  stack_.pop_back();
  cairo_restore(cr_);
}

void CDrawContext::setClipRect(const CRect& clip) {
  CRect c = clip;
  c.offset(state_.offset);
  c.bound(baseClip_);
  state_.clip = c;
  cairo_reset_clip(cr_);
  cairo_new_path(cr_);
  cairo_rectangle(cr_, c.left - state_.offset.x, c.top - state_.offset.y, c.getWidth(), c.getHeight());
  cairo_clip(cr_);
}

CRect CDrawContext::getClipRect() const {
  CRect c = state_.clip;
  return c.offset(-state_.offset.x, -state_.offset.y);
}

void CDrawContext::translate(const CPoint& offset) {
  // A non-finite offset would leave cairo's matrix singular and blank the rest of the frame.
  if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return;
  cairo_translate(cr_, offset.x, offset.y);
  state_.offset += offset;
}

void CDrawContext::setSource(const CColor& c) {
  cairo_set_source_rgba(cr_, c.red / 255.0, c.green / 255.0, c.blue / 255.0,
                        c.alpha / 255.0 * state_.globalAlpha);
}

// Snapping happens in device pixels, so it holds at any scale factor and translation.
CPoint CDrawContext::alignToPixel(const CPoint& p) const {
  double x = p.x, y = p.y;
  cairo_user_to_device(cr_, &x, &y);
  x = std::floor(x + 0.5);
  y = std::floor(y + 0.5);
  cairo_device_to_user(cr_, &x, &y);
  return {x, y};
}

CRect CDrawContext::alignToPixel(const CRect& r) const {
  const CPoint a = alignToPixel(r.getTopLeft());
  const CPoint b = alignToPixel(r.getBottomRight());
  return {a.x, a.y, b.x, b.y};
}

// A stroke an odd number of device pixels wide covers whole pixels only when it runs
// along pixel centres.
bool CDrawContext::strokeOnPixelCentres() const {
  double w = state_.lineWidth, zero = 0;
  cairo_user_to_device_distance(cr_, &w, &zero);
  const double devicePixels = std::floor(std::hypot(w, zero) + 0.5);
  return std::fmod(devicePixels, 2.0) == 1.0;
}

namespace {

// Half a device pixel in user units.
double halfPixel(cairo_t* cr) {
  double dx = 1, dy = 0;
  cairo_user_to_device_distance(cr, &dx, &dy);
  const double scale = std::hypot(dx, dy);
  return scale > 0 ? 0.5 / scale : 0.5;
}

// The arc of the ellipse inscribed in r; nothing for a degenerate or infinite ellipse or
// angle, which would otherwise put cairo into an error state (a singular matrix) or loop
// for long (an infinite radius never ends).
void appendArc(cairo_t* cr, const CRect& r, double startDegrees, double endDegrees, bool clockwise) {
  const double w = r.getWidth(), h = r.getHeight();
  if (!(w > 0 && h > 0) || !std::isfinite(w) || !std::isfinite(h) || !std::isfinite(startDegrees) ||
      !std::isfinite(endDegrees))
    return;
  const double a0 = startDegrees * kDegrees, a1 = endDegrees * kDegrees;
  const CPoint c = r.getCenter();
  auto arc = clockwise ? cairo_arc : cairo_arc_negative;
  if (w == h) {
    arc(cr, c.x, c.y, w / 2, a0, a1);
    return;
  }
  cairo_matrix_t saved;
  cairo_get_matrix(cr, &saved);
  cairo_translate(cr, c.x, c.y);
  cairo_scale(cr, w / 2, h / 2);
  arc(cr, 0, 0, 1, a0, a1);
  cairo_set_matrix(cr, &saved);
}

void appendEllipse(cairo_t* cr, const CRect& r) {
  cairo_new_sub_path(cr);
  appendArc(cr, r, 0, 360, true);
  cairo_close_path(cr);
}

void appendRoundRect(cairo_t* cr, const CRect& r, CCoord radius) {
  // The corners are arcs: an infinite rectangle (and so radius) is drawn as nothing.
  if (!std::isfinite(r.getWidth()) || !std::isfinite(r.getHeight()) || !std::isfinite(radius)) return;
  cairo_new_sub_path(cr);
  cairo_arc(cr, r.right - radius, r.top + radius, radius, -90 * kDegrees, 0);
  cairo_arc(cr, r.right - radius, r.bottom - radius, radius, 0, 90 * kDegrees);
  cairo_arc(cr, r.left + radius, r.bottom - radius, radius, 90 * kDegrees, 180 * kDegrees);
  cairo_arc(cr, r.left + radius, r.top + radius, radius, 180 * kDegrees, 270 * kDegrees);
  cairo_close_path(cr);
}

}  // namespace

void CDrawContext::appendPath(const CGraphicsPath& path) {
  using Type = CGraphicsPath::Element::Type;
  bool open = false;  // is a subpath open that an arc would join with a line?
  for (const auto& e : path.elements()) {
    switch (e.type) {
      case Type::kBeginSubpath:
        cairo_move_to(cr_, e.point.x, e.point.y);
        open = true;
        break;
      case Type::kLine:
        cairo_line_to(cr_, e.point.x, e.point.y);
        open = true;
        break;
      case Type::kArc:
        if (!open) cairo_new_sub_path(cr_);
        appendArc(cr_, e.rect, e.startAngle, e.endAngle, e.clockwise);
        open = cairo_has_current_point(cr_);
        break;
      case Type::kEllipse:
        appendEllipse(cr_, e.rect);
        open = false;
        break;
      case Type::kRect:
        cairo_rectangle(cr_, e.rect.left, e.rect.top, e.rect.getWidth(), e.rect.getHeight());
        open = false;
        break;
      case Type::kRoundRect:
        appendRoundRect(cr_, e.rect, e.radius);
        open = false;
        break;
      case Type::kClose:
        cairo_close_path(cr_);
        open = false;
        break;
    }
  }
}

void CDrawContext::drawLine(const CPoint& a, const CPoint& b) {
  CPoint p = a, q = b;
  if (state_.drawMode.integralMode()) {
    p = alignToPixel(p);
    q = alignToPixel(q);
    if (strokeOnPixelCentres()) {
      // Move across the line only, so that its length stays whole pixels.
      const double h = halfPixel(cr_);
      const bool vertical = p.x == q.x, horizontal = p.y == q.y;
      if (!horizontal || vertical) {
        p.x += h;
        q.x += h;
      }
      if (!vertical || horizontal) {
        p.y += h;
        q.y += h;
      }
    }
  }
  cairo_new_path(cr_);
  cairo_move_to(cr_, p.x, p.y);
  cairo_line_to(cr_, q.x, q.y);
  setSource(state_.frameColor);
  cairo_stroke(cr_);
}

void CDrawContext::rectPath(const CRect& r, CDrawStyle style) {
  CRect s = r;
  if (state_.drawMode.integralMode()) {
    s = alignToPixel(s);
    // An outline lies on the outermost pixels inside the rectangle.
    if (style == kDrawStroked && strokeOnPixelCentres()) {
      const double h = halfPixel(cr_);
      s.inset(h, h);
    }
  }
  cairo_new_path(cr_);
  cairo_rectangle(cr_, s.left, s.top, s.getWidth(), s.getHeight());
}

void CDrawContext::ellipsePath(const CRect& r) {
  cairo_new_path(cr_);
  appendEllipse(cr_, r);
}

void CDrawContext::paint(CDrawStyle style) {
  if (style == kDrawFilled) {
    setSource(state_.fillColor);
    cairo_fill(cr_);
  } else {
    setSource(state_.frameColor);
    cairo_stroke(cr_);
  }
}

void CDrawContext::drawRect(const CRect& r, CDrawStyle style) {
  if (style != kDrawStroked) {
    rectPath(r, kDrawFilled);
    paint(kDrawFilled);
  }
  if (style != kDrawFilled) {
    rectPath(r, kDrawStroked);
    paint(kDrawStroked);
  }
}

void CDrawContext::drawEllipse(const CRect& r, CDrawStyle style) {
  CRect s = r;
  if (state_.drawMode.integralMode()) s = alignToPixel(s);
  if (style != kDrawStroked) {
    ellipsePath(s);
    paint(kDrawFilled);
  }
  if (style != kDrawFilled) {
    CRect o = s;
    if (state_.drawMode.integralMode() && strokeOnPixelCentres()) {
      const double h = halfPixel(cr_);
      o.inset(h, h);
    }
    ellipsePath(o);
    paint(kDrawStroked);
  }
}

void CDrawContext::drawPoint(const CPoint& p, const CColor& color) {
  double x = p.x, y = p.y;
  if (state_.drawMode.integralMode()) {
    cairo_user_to_device(cr_, &x, &y);
    x = std::floor(x);
    y = std::floor(y);
    cairo_device_to_user(cr_, &x, &y);
  }
  cairo_new_path(cr_);
  cairo_rectangle(cr_, x, y, 1, 1);
  setSource(color);
  cairo_fill(cr_);
}

SharedPointer<CGraphicsPath> CDrawContext::createGraphicsPath() {
  return makeOwned<CGraphicsPath>();
}

void CDrawContext::drawGraphicsPath(CGraphicsPath* path, PathDrawMode mode) {
  if (!path) return;
  cairo_new_path(cr_);
  appendPath(*path);
  if (mode == kPathStroked) {
    setSource(state_.frameColor);
    cairo_stroke(cr_);
    return;
  }
  cairo_set_fill_rule(cr_, mode == kPathFilledEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  setSource(state_.fillColor);
  cairo_fill(cr_);
}

namespace {

// How far, in user units, the stroke of cr's current path reaches beyond the path's own
// bounds with cr's line width, cap, join and miter limit: half the width, more where a cap
// is square or a miter join sticks out. Read from the flattened path, so exact for arcs too.
double strokeReach(cairo_t* cr) {
  const double half = cairo_get_line_width(cr) / 2;
  double reach = cairo_get_line_cap(cr) == CAIRO_LINE_CAP_SQUARE ? std::numbers::sqrt2 : 1.0;
  if (cairo_get_line_join(cr) != CAIRO_LINE_JOIN_MITER) return half * reach;
  const double limit = cairo_get_miter_limit(cr);
  cairo_path_t* flat = cairo_copy_path_flat(cr);
  if (flat->status != CAIRO_STATUS_SUCCESS) {
    cairo_path_destroy(flat);
    return half * std::max(reach, limit);
  }
  // The miter at a join whose segments turn by an angle theta reaches 1 / sin(theta / 2)
  // half widths; beyond the limit cairo bevels it instead (half a width).
  double ux = 0, uy = 0;  // the direction of the last segment, zero at a subpath's start
  double first[2] = {0, 0}, firstDirection[2] = {0, 0}, last[2] = {0, 0};
  const auto join = [&](double vx, double vy) {
    if (ux == 0 && uy == 0) return;
    const double sinHalf = std::sqrt(std::max(0.0, (1 + ux * vx + uy * vy) / 2));
    const double ratio = sinHalf > 0 ? 1 / sinHalf : limit + 1;
    if (ratio <= limit * 1.01) reach = std::max(reach, ratio);
  };
  for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
    const cairo_path_data_t& d = flat->data[i];
    if (d.header.type == CAIRO_PATH_MOVE_TO) {
      first[0] = last[0] = d.header.length > 1 ? flat->data[i + 1].point.x : 0;
      first[1] = last[1] = d.header.length > 1 ? flat->data[i + 1].point.y : 0;
      ux = uy = 0;
      firstDirection[0] = firstDirection[1] = 0;
      continue;
    }
    double px = first[0], py = first[1];  // CAIRO_PATH_CLOSE_PATH goes back to the start
    if (d.header.type == CAIRO_PATH_LINE_TO) {
      px = flat->data[i + 1].point.x;
      py = flat->data[i + 1].point.y;
    }
    const double dx = px - last[0], dy = py - last[1];
    const double length = std::hypot(dx, dy);
    if (length > 0) {
      const double vx = dx / length, vy = dy / length;
      join(vx, vy);
      if (firstDirection[0] == 0 && firstDirection[1] == 0) {
        firstDirection[0] = vx;
        firstDirection[1] = vy;
      }
      ux = vx;
      uy = vy;
    }
    last[0] = px;
    last[1] = py;
    if (d.header.type == CAIRO_PATH_CLOSE_PATH) join(firstDirection[0], firstDirection[1]);
  }
  cairo_path_destroy(flat);
  return half * reach;
}

}  // namespace

void CDrawContext::strokeGraphicsPathMasked(CGraphicsPath* path) {
  if (!path) return;
  if (!strokeMasks_ || (state_.frameColor.alpha == 255 && state_.globalAlpha == 1)) {
    drawGraphicsPath(path, kPathStroked);
    return;
  }
  cairo_new_path(cr_);
  appendPath(*path);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  cairo_path_extents(cr_, &x0, &y0, &x1, &y1);
  const double reach = strokeReach(cr_);
  // The box the stroke may touch, in whole pixels of the target (whose device offset may
  // hold a fraction): a clip on whole pixels keeps both drawings on cairo's fast paths, and
  // two pixels of margin leave its edge where the stroke covers nothing.
  cairo_surface_t* target = cairo_get_group_target(cr_);
  double ox = 0, oy = 0;
  cairo_surface_get_device_offset(target, &ox, &oy);
  double bx0 = INFINITY, by0 = INFINITY, bx1 = -INFINITY, by1 = -INFINITY;
  for (const double cx : {x0 - reach, x1 + reach})
    for (const double cy : {y0 - reach, y1 + reach}) {
      double dx = cx, dy = cy;
      cairo_user_to_device(cr_, &dx, &dy);
      bx0 = std::min(bx0, dx);
      by0 = std::min(by0, dy);
      bx1 = std::max(bx1, dx);
      by1 = std::max(by1, dy);
    }
  if (!std::isfinite(bx0) || !std::isfinite(by0) || !std::isfinite(bx1) || !std::isfinite(by1)) {
    setSource(state_.frameColor);
    cairo_stroke(cr_);
    return;
  }
  bx0 = std::floor(bx0 + ox) - 2 - ox;
  by0 = std::floor(by0 + oy) - 2 - oy;
  bx1 = std::ceil(bx1 + ox) + 2 - ox;
  by1 = std::ceil(by1 + oy) + 2 - oy;

  cairo_save(cr_);
  cairo_matrix_t matrix;
  cairo_get_matrix(cr_, &matrix);
  cairo_identity_matrix(cr_);
  cairo_new_path(cr_);
  cairo_rectangle(cr_, bx0, by0, bx1 - bx0, by1 - by0);
  cairo_clip(cr_);
  cairo_set_matrix(cr_, &matrix);
  cairo_push_group_with_content(cr_, CAIRO_CONTENT_ALPHA);
  cairo_set_source_rgba(cr_, 0, 0, 0, 1);
  appendPath(*path);
  cairo_stroke(cr_);
  cairo_pattern_t* coverage = cairo_pop_group(cr_);
  setSource(state_.frameColor);
  cairo_mask(cr_, coverage);
  cairo_pattern_destroy(coverage);
  cairo_restore(cr_);
}

void CDrawContext::fillLinearGradient(CGraphicsPath* path, const CGradient& gradient,
                                      const CPoint& startPoint, const CPoint& endPoint, bool evenOdd) {
  if (!path) return;
  cairo_pattern_t* pattern = cairo_pattern_create_linear(startPoint.x, startPoint.y, endPoint.x, endPoint.y);
  for (const auto& stop : gradient.getColorStops()) {
    const CColor& c = stop.color;
    cairo_pattern_add_color_stop_rgba(pattern, stop.offset, c.red / 255.0, c.green / 255.0, c.blue / 255.0,
                                      c.alpha / 255.0 * state_.globalAlpha);
  }
  cairo_new_path(cr_);
  appendPath(*path);
  cairo_set_fill_rule(cr_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  cairo_set_source(cr_, pattern);
  cairo_fill(cr_);
  cairo_pattern_destroy(pattern);
}

// Selects the current font into cairo; false when it cannot be drawn (a size of zero or
// less would make cairo's font matrix singular and break the whole context).
bool CDrawContext::selectFont() {
  const CFontDesc* font = state_.font.get();
  const CCoord size = font ? font->getSize() : kDefaultFontSize;
  if (!(size > 0) || !std::isfinite(size)) return false;
  const int32_t style = font ? font->getStyle() : kNormalFace;
  const std::string& family =
      font ? font->getResolvedFamily() : FontResolver::instance().resolve(FontResolver::kFallbackFamily);
  cairo_select_font_face(cr_, family.c_str(),
                         (style & kItalicFace) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                         (style & kBoldFace) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr_, size);
  return true;
}

namespace {

// The text cairo is given: the string itself when valid, else a repaired copy in `scratch`.
const char* drawableText(const std::string& utf8, std::string& scratch) {
  if (utf8::isValid(utf8)) return utf8.c_str();
  scratch = utf8::repaired(utf8);
  return scratch.c_str();
}

}  // namespace

void CDrawContext::drawString(const std::string& utf8, const CPoint& baselineStart) {
  if (utf8.empty() || !selectFont()) return;
  std::string scratch;
  const char* text = drawableText(utf8, scratch);
  cairo_new_path(cr_);
  cairo_move_to(cr_, baselineStart.x, baselineStart.y);
  setSource(state_.fontColor);
  cairo_show_text(cr_, text);
  cairo_new_path(cr_);
}

void CDrawContext::drawString(const std::string& utf8, const CRect& r, CHoriTxtAlign align) {
  if (utf8.empty() || r.isEmpty() || !selectFont()) return;
  std::string scratch;
  const char* text = drawableText(utf8, scratch);
  cairo_font_extents_t fe;
  cairo_font_extents(cr_, &fe);
  CCoord x = r.left;
  if (align != kLeftText) {
    cairo_text_extents_t te;
    cairo_text_extents(cr_, text, &te);
    x = align == kCenterText ? r.left + (r.getWidth() - te.x_advance) / 2 : r.right - te.x_advance;
  }
  const CCoord y = r.top + r.getHeight() / 2 + (fe.ascent - fe.descent) / 2;
  cairo_save(cr_);
  cairo_new_path(cr_);
  cairo_rectangle(cr_, r.left, r.top, r.getWidth(), r.getHeight());
  cairo_clip(cr_);
  cairo_move_to(cr_, x, y);
  setSource(state_.fontColor);
  cairo_show_text(cr_, text);
  cairo_new_path(cr_);
  cairo_restore(cr_);
}

CCoord CDrawContext::getStringWidth(const std::string& utf8) {
  if (utf8.empty() || !selectFont()) return 0;
  std::string scratch;
  cairo_text_extents_t te;
  cairo_text_extents(cr_, drawableText(utf8, scratch), &te);
  return te.x_advance;
}

}  // namespace Tindral::ui
