// appIcons: a dark rounded tile with a cyan wave over a magenta ring, in the editor's
// colours, drawn with cairo for each size so small icons stay sharp.
#include "app/app_icon.h"

#include "editor/palette.h"

#include <cairo.h>

#include <cmath>

namespace Tindral {

namespace {

// Brings 8-bit channels to cairo's 0..1 range: 255 becomes 1.0.
void setColor(cairo_t* cr, const ui::CColor& c) {
  cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

// Every measure is a fraction of the side s, so one drawing serves all sizes.
void drawIcon(cairo_t* cr, double s) {
  const double r = s * 0.2;
  const double pi = 3.14159265358979323846;
  cairo_new_sub_path(cr);
  // The corners run clockwise from the top right, as cairo's y axis points down and -pi/2 is up.
  // Cairo joins each arc to the next with a straight edge.
  cairo_arc(cr, s - r, r, r, -pi / 2, 0);
  cairo_arc(cr, s - r, s - r, r, 0, pi / 2);
  cairo_arc(cr, r, s - r, r, pi / 2, pi);
  cairo_arc(cr, r, r, r, pi, 1.5 * pi);
  cairo_close_path(cr);
  cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, s, s);
  const ui::CColor top = palette::kBackground;
  const ui::CColor bottom = palette::kBackgroundLow;
  cairo_pattern_add_color_stop_rgb(fill, 0, top.red / 255.0, top.green / 255.0, top.blue / 255.0);
  cairo_pattern_add_color_stop_rgb(fill, 1, bottom.red / 255.0, bottom.green / 255.0, bottom.blue / 255.0);
  cairo_set_source(cr, fill);
  cairo_fill(cr);
  // The context holds its own reference to the pattern, so this one must be given up here.
  cairo_pattern_destroy(fill);

  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  setColor(cr, palette::kMagenta);
  // The floor keeps the ring visible when small: at 16 pixels 0.96 becomes 1.0, while 256 gives
  // 15.36.
  cairo_set_line_width(cr, std::max(1.0, s * 0.06));
  cairo_arc(cr, s / 2, s / 2, s * 0.32, 0, 2 * pi);
  cairo_stroke(cr);

  setColor(cr, palette::kCyan);
  cairo_set_line_width(cr, std::max(1.5, s * 0.08));
  const int steps = 48;
  // The end is included, so 48 steps give 49 points and the wave reaches t = 1, from x = 0.16 s to
  // 0.84 s.
  for (int i = 0; i <= steps; ++i) {
    double t = static_cast<double>(i) / steps;
    double x = s * (0.16 + 0.68 * t);
    // The minus makes the wave rise first: at t = 0.25, y is 0.3 s, above the middle.
    double y = s * (0.5 - 0.2 * std::sin(2 * pi * t));
    if (i == 0)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
  }
  cairo_stroke(cr);
}

}  // namespace

std::vector<ui::X11Icon> appIcons() {
  std::vector<ui::X11Icon> icons;
  for (int size : kIconSizes) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(image);
    drawIcon(cr, size);
    cairo_destroy(cr);
    icons.push_back(ui::iconFromSurface(image));
    cairo_surface_destroy(image);
  }
  return icons;
}

bool writeIconPng(int size, const std::string& path) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(image);
  drawIcon(cr, size);
  cairo_destroy(cr);
  // Cairo returns an error object rather than null when an image cannot be created, so that
  // failure also shows up here as false. The result is kept so the surface is freed either way.
  const bool written = cairo_surface_write_to_png(image, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(image);
  return written;
}

}  // namespace Tindral
