// Where a drawing kept as an image lands on the target's device pixels, and the drawing of
// it there, shared by the kept pictures (opaque, with their ground) and the kept layers
// (transparent, laid over). User-interface thread only.
#pragma once

#include <functional>

#include "ui/draw_context.h"
#include "ui/geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace Tindral::ui {

struct PixelGridPlace {
  bool plain = false;  // a plain scale and shift: the image maps one to one onto pixels
  int width = 0;       // the image's size in device pixels (one more, for the fraction)
  int height = 0;
  double px = 0;  // the device pixel where area's corner falls
  double py = 0;
  CPoint fraction;  // where in that pixel the corner falls
  double scale = 1;
};

// Where an image of area (in the context's current coordinates) goes.
PixelGridPlace placeOnPixelGrid(CDrawContext* context, const CRect& area);

// Whether an image drawn at that scale, area and fraction still lands as `now` places it.
bool samePixelGrid(double scale, const CRect& keptArea, const CPoint& fraction, const PixelGridPlace& now,
                   const CRect& area);

// Runs draw into image (of place's size) so that the rasteriser sees the same sub-pixel
// positions as on the context's target, with the context's stroke settings.
void drawOnPixelGrid(cairo_surface_t* image, CDrawContext* context, const PixelGridPlace& place,
                     const CRect& area, const std::function<void(CDrawContext*)>& draw);

}  // namespace Tindral::ui
