// Painting a frame's area into a cairo image, shared by every window backend so that they
// all rasterise alike, and reading the image's pixels back.
#pragma once

#include "ui/color.h"
#include "ui/geometry.h"
#include "ui/platform_window.h"

typedef struct _cairo_surface cairo_surface_t;

namespace Tindral::ui {

// area (frame coordinates) grown to whole device pixels at scale, so that no half-covered
// pixel at its edge keeps old content.
CRect toWholePixels(const CRect& area, double scale);

// Clears area of image (frame coordinates, whole device pixels) and has the listener draw
// it at scale. The image may carry a device offset when it covers only part of a window.
void paintImageArea(cairo_surface_t* image, PlatformWindowListener& listener, const CRect& area,
                    double scale);

// The unpremultiplied colour of a pixel of an ARGB32 image; transparent outside it.
CColor imagePixel(cairo_surface_t* image, int x, int y);

}  // namespace Tindral::ui
