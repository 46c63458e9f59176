// KeptLayer: drawing into the transparent image and laying it over the target.
#include "ui/kept_layer.h"

#include <cairo.h>

#include <cmath>

namespace Tindral::ui {

namespace {

constexpr double kEpsilon = 1e-9;

}  // namespace

KeptLayer::~KeptLayer() {
  release();
}

void KeptLayer::release() {
  if (image_) cairo_surface_destroy(image_);
  image_ = nullptr;
  stale_ = true;
}

void KeptLayer::setKeeping(bool keeping) {
  keeping_ = keeping;
  if (!keeping) release();
}

bool KeptLayer::paint(CDrawContext* context, const CRect& area, const Drawing& draw) {
  cairo_t* cr = context->cairo();
  const double scale = context->getScaleFactor();
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  // Only a plain scale and shift maps the image's pixels one to one onto the target's.
  const bool plain = m.xy == 0 && m.yx == 0 && std::fabs(m.xx - scale) < kEpsilon &&
                     std::fabs(m.yy - scale) < kEpsilon && context->getGlobalAlpha() == 1;
  const int width = static_cast<int>(std::ceil(area.getWidth() * scale - kEpsilon)) + 1;
  const int height = static_cast<int>(std::ceil(area.getHeight() * scale - kEpsilon)) + 1;
  if (!keeping_ || !plain || width <= 1 || height <= 1) {
    release();
    draw(context);
    return false;
  }
  double x = area.left, y = area.top;
  cairo_user_to_device(cr, &x, &y);
  const double px = std::floor(x + kEpsilon), py = std::floor(y + kEpsilon);
  const CPoint fraction(x - px, y - py);
  const bool current = isKept() && scale_ == scale && area_ == area &&
                       std::fabs(fraction_.x - fraction.x) < 1e-6 &&
                       std::fabs(fraction_.y - fraction.y) < 1e-6;
  if (!current) {
    release();
    image_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(image_) != CAIRO_STATUS_SUCCESS) {
      release();
      draw(context);
      return false;
    }
    // The context's translation, shifted so that area's corner lands at its fraction of
    // pixel (0, 0): the rasteriser sees the same sub-pixel positions as on the target.
    const CPoint offset = context->getOffset();
    cairo_surface_set_device_offset(image_, fraction.x - (area.left + offset.x) * scale,
                                    fraction.y - (area.top + offset.y) * scale);
    cairo_t* layerCr = cairo_create(image_);
    cairo_scale(layerCr, scale, scale);
    {
      CDrawContext layerContext(layerCr, scale);
      layerContext.setStrokeMasks(context->strokeMasks());
      layerContext.translate(offset);
      draw(&layerContext);
    }
    cairo_destroy(layerCr);
    cairo_surface_set_device_offset(image_, 0, 0);
    cairo_surface_flush(image_);
    stale_ = false;
    scale_ = scale;
    area_ = area;
    fraction_ = fraction;
  }

  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, image_, px, py);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, px, py, width, height);
  cairo_fill(cr);
  cairo_restore(cr);
  return current;
}

}  // namespace Tindral::ui
