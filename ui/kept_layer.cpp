// KeptLayer: drawing into the transparent image and laying it over the target.
#include "ui/kept_layer.h"

#include <cairo.h>

#include "ui/pixel_grid.h"

namespace Tindral::ui {

// Painting either reuses the image or rebuilds it, then copies it onto the target. The stale flag
// and the stored scale, area and fraction decide which. The image is freed in release alone, which
// the destructor, switching keeping off and painting itself all go through.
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
  const PixelGridPlace place = placeOnPixelGrid(context, area);
  const int width = place.width, height = place.height;
  const double px = place.px, py = place.py;
  // A picture at most one pixel wide or high is drawn directly too, and any older image is
  // dropped.
  if (!keeping_ || !place.plain || width <= 1 || height <= 1) {
    release();
    draw(context);
    return false;
  }
  const bool current = isKept() && samePixelGrid(scale_, area_, fraction_, place, area);
  if (!current) {
    release();
    image_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(image_) != CAIRO_STATUS_SUCCESS) {
      release();
      draw(context);
      return false;
    }
    drawOnPixelGrid(image_, context, place, area, draw);
    stale_ = false;
    scale_ = place.scale;
    area_ = area;
    fraction_ = place.fraction;
  }

  cairo_save(cr);
  // px and py are device pixels, so the context's own matrix must not apply to them.
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, image_, px, py);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, px, py, width, height);
  cairo_fill(cr);
  cairo_restore(cr);
  // Still false after a rebuild, as it was settled before drawing.
  return current;
}

}  // namespace Tindral::ui
