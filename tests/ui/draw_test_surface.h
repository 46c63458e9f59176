// An image surface with a draw context over it, and pixel reading, for the drawing tests.
#pragma once

#include "ui/draw_context.h"
#include "ui/image_paint.h"

#include <cairo.h>

#include <memory>

namespace Tindral::ui::test {

class DrawSurface {
 public:
  // Transparent pixels; with scale != 1 the context draws in frame coordinates scaled up.
  explicit DrawSurface(int width = 64, int height = 64, double scale = 1)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
        cr_(cairo_create(surface_)) {
    cairo_scale(cr_, scale, scale);
    context_ = std::make_unique<CDrawContext>(cr_, scale);
  }
  ~DrawSurface() {
    context_.reset();
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  DrawSurface(const DrawSurface&) = delete;
  DrawSurface& operator=(const DrawSurface&) = delete;

  CDrawContext& context() { return *context_; }
  cairo_t* cairo() { return cr_; }
  cairo_status_t status() { return cairo_status(cr_); }

  void fill(const CColor& c) {
    cairo_save(cr_);
    cairo_set_source_rgba(cr_, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr_);
    cairo_restore(cr_);
  }

  // Unpremultiplied colour of a surface pixel.
  CColor pixel(int x, int y) { return imagePixel(surface_, x, y); }
  uint8_t alpha(int x, int y) { return pixel(x, y).alpha; }
  bool painted(int x, int y) { return alpha(x, y) > 0; }

  int width() const { return cairo_image_surface_get_width(surface_); }
  int height() const { return cairo_image_surface_get_height(surface_); }

 private:
  cairo_surface_t* surface_;
  cairo_t* cr_;
  std::unique_ptr<CDrawContext> context_;
};

}  // namespace Tindral::ui::test
