// Placing a kept image on the target's device pixels, and drawing into it there.
#include "ui/pixel_grid.h"

#include <cairo.h>

#include <cmath>

namespace Tindral::ui {

namespace {

constexpr double kEpsilon = 1e-9;

}  // namespace

PixelGridPlace placeOnPixelGrid(CDrawContext* context, const CRect& area) {
  cairo_t* cr = context->cairo();
  PixelGridPlace place;
  place.scale = context->getScaleFactor();
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  place.plain = m.xy == 0 && m.yx == 0 && std::fabs(m.xx - place.scale) < kEpsilon &&
                std::fabs(m.yy - place.scale) < kEpsilon && context->getGlobalAlpha() == 1;
  place.width = static_cast<int>(std::ceil(area.getWidth() * place.scale - kEpsilon)) + 1;
  place.height = static_cast<int>(std::ceil(area.getHeight() * place.scale - kEpsilon)) + 1;
  double x = area.left, y = area.top;
  cairo_user_to_device(cr, &x, &y);
  place.px = std::floor(x + kEpsilon);
  place.py = std::floor(y + kEpsilon);
  place.fraction = CPoint(x - place.px, y - place.py);
  return place;
}

bool samePixelGrid(double scale, const CRect& keptArea, const CPoint& fraction, const PixelGridPlace& now,
                   const CRect& area) {
  return scale == now.scale && keptArea == area && std::fabs(fraction.x - now.fraction.x) < 1e-6 &&
         std::fabs(fraction.y - now.fraction.y) < 1e-6;
}

void drawOnPixelGrid(cairo_surface_t* image, CDrawContext* context, const PixelGridPlace& place,
                     const CRect& area, const std::function<void(CDrawContext*)>& draw) {
  // The context's translation, shifted so that area's corner lands at its fraction of
  // pixel (0, 0): the rasteriser then sees the same sub-pixel positions as on the target.
  const CPoint offset = context->getOffset();
  cairo_surface_set_device_offset(image, place.fraction.x - (area.left + offset.x) * place.scale,
                                  place.fraction.y - (area.top + offset.y) * place.scale);
  cairo_t* imageCr = cairo_create(image);
  cairo_scale(imageCr, place.scale, place.scale);
  {
    CDrawContext imageContext(imageCr, place.scale);
    imageContext.setStrokeMasks(context->strokeMasks());
    imageContext.translate(offset);
    draw(&imageContext);
  }
  cairo_destroy(imageCr);
  cairo_surface_set_device_offset(image, 0, 0);
  cairo_surface_flush(image);
}

}  // namespace Tindral::ui
