// A drawing kept as a transparent image at the device scale and laid over whatever lies
// under it: for fixed shapes drawn over ground that changes (a knob's cap over its arc).
#pragma once

#include <functional>

#include "ui/draw_context.h"
#include "ui/geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace Tindral::ui {

// The image holds the drawing alone, premultiplied and transparent around it, on the pixel
// grid a direct drawing would use (the scale and the fraction of a device pixel where area's
// corner falls). Laying it over the ground rounds differently from drawing the shapes onto
// the ground, by at most a level or two per pixel. It is drawn afresh when the scale, the
// area or its fraction changes, or after invalidate. Where the context is rotated, skewed or
// faded (global alpha), the drawing goes straight to the context.
// Copying a kept layer does not copy the image. User-interface thread only.
class KeptLayer {
 public:
  using Drawing = std::function<void(CDrawContext* context)>;

  KeptLayer() = default;
  KeptLayer(const KeptLayer& other) : keeping_(other.keeping_) {}
  KeptLayer& operator=(const KeptLayer&) = delete;
  ~KeptLayer();

  // Lays the image of area (in the context's current coordinates) over context, first
  // drawing it with draw when it is missing or stale. draw must stay within area. Returns
  // true when the image was laid without drawing.
  bool paint(CDrawContext* context, const CRect& area, const Drawing& draw);
  void invalidate() { stale_ = true; }
  void release();
  bool isKept() const { return image_ != nullptr && !stale_; }
  // Off: every paint draws straight into the context and nothing is kept.
  void setKeeping(bool keeping);

 private:
  cairo_surface_t* image_ = nullptr;
  bool stale_ = true;
  bool keeping_ = true;
  double scale_ = 0;
  CRect area_;
  CPoint fraction_;
};

}  // namespace Tindral::ui
