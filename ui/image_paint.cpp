// Painting into cairo images and reading them back.
#include "ui/image_paint.h"

#include "ui/draw_context.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tindral::ui {

// Scale ties the steps here together: an area is widened to device pixel edges, cleared and
// redrawn under a clip of that shape, and single pixels can be read back as plain colours. At
// scale 1.5 a left edge of 1 lies at pixel 1.5, drops to 1 and comes back as about 0.667. Painting
// does not widen the area itself, so that comes first.
CRect toWholePixels(const CRect& area, double scale) {
  return CRect(std::floor(area.left * scale) / scale, std::floor(area.top * scale) / scale,
               std::ceil(area.right * scale) / scale, std::ceil(area.bottom * scale) / scale);
}

void paintImageArea(cairo_surface_t* image, PlatformWindowListener& listener, const CRect& area,
                    double scale) {
  cairo_t* cr = cairo_create(image);
  cairo_scale(cr, scale, scale);
  cairo_rectangle(cr, area.left, area.top, area.getWidth(), area.getHeight());
  cairo_clip(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  // Back to normal blending, or the listener's shapes would erase instead of paint.
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  {
    // The inner scope ends the context before its cairo_t is destroyed.
    CDrawContext context(cr, scale);
    listener.platformDraw(context, area);
  }
  cairo_destroy(cr);
  cairo_surface_flush(image);
}

CColor imagePixel(cairo_surface_t* image, int x, int y) {
  if (!image || cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) return kTransparentCColor;
  if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(image) ||
      y >= cairo_image_surface_get_height(image))
    return kTransparentCColor;
  cairo_surface_flush(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  uint32_t p;
  std::memcpy(&p, data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4, 4);
  const uint32_t a = p >> 24;
  if (a == 0) return kTransparentCColor;
  // Cairo stores premultiplied alpha; undo it with rounding.
  const auto channel = [a](uint32_t v) {
    // With a = 128, a stored 64 gives (16320 + 64) / 128 = 128; the cap holds a channel larger
    // than its alpha to 255.
    return static_cast<uint8_t>(std::min<uint32_t>(255, (v * 255 + a / 2) / a));
  };
  return CColor(channel((p >> 16) & 0xFF), channel((p >> 8) & 0xFF), channel(p & 0xFF),
                static_cast<uint8_t>(a));
}

}  // namespace Tindral::ui
