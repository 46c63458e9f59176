// A drawing kept as an image at the device scale and copied back while what it shows is
// unchanged: the display views and the knobs' fixed parts draw through one of these.
#pragma once

#include <functional>
#include <vector>

#include "ui/draw_context.h"
#include "ui/geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace Tindral::ui {

// The image covers area at the scale and the fraction of a device pixel where area's corner
// fell when it was drawn, so a copy lands on the very pixel grid a direct drawing would. It
// holds the ground under the area as well (the target's pixels when it was drawn): the
// picture is drawn afresh when the scale, the area or its fraction changes, when the ground
// in the clip is no longer the same, or after invalidate. Where the target is no image
// surface, or the context is rotated, skewed or faded (global alpha), the drawing goes
// straight to the context.
// Copying a kept picture does not copy the image. User-interface thread only.
class KeptPicture {
 public:
  using Drawing = std::function<void(CDrawContext* context)>;

  KeptPicture() = default;
  KeptPicture(const KeptPicture& other) : keeping_(other.keeping_) {}
  KeptPicture& operator=(const KeptPicture&) = delete;
  ~KeptPicture();

  // Copies the picture of area (in the context's current coordinates) into context, first
  // drawing it with draw when it is missing or stale. draw must stay within what the
  // picture of area shows: anything it paints outside area is cut off. Returns true when
  // the picture was copied without drawing.
  bool paint(CDrawContext* context, const CRect& area, const Drawing& draw);
  // The next paint draws afresh.
  void invalidate() { stale_ = true; }
  // Drops the image (the next paint draws afresh).
  void release();
  bool isKept() const { return image_ != nullptr && !stale_; }
  // Off: every paint draws straight into the context and nothing is kept (for comparing a
  // copy with the drawing it stands for).
  void setKeeping(bool keeping);
  bool isKeeping() const { return keeping_; }

 private:
  cairo_surface_t* image_ = nullptr;
  bool stale_ = true;
  bool keeping_ = true;
  double scale_ = 0;
  CRect area_;
  CPoint fraction_;                    // where area's corner fell within its device pixel
  std::vector<unsigned char> ground_;  // the target's pixels under the picture when drawn
};

}  // namespace Tindral::ui
