// Drawing of the frame-wide background.
#include "editor/backdrop.h"

#include <cairo.h>

#include <cmath>
#include <mutex>
#include <vector>

#include "editor/palette.h"
#include "ui/draw_context.h"
#include "ui/gradient.h"

namespace Tindral {

namespace {
constexpr ui::CColor kDotColour{160, 240, 235, 20};
constexpr ui::CColor kHeaderBand{4, 10, 14, 150};
constexpr ui::CCoord kHeaderHeight = 52;
constexpr ui::CCoord kDotStart = 10;
constexpr ui::CCoord kDotStep = 14;
// The pictures of the whole process, one per scale factor and size: every editor shows the
// same backdrop, so only the first one opened at a scale draws it. A host may open editors
// on more than one thread, hence the lock; cairo counts the references to each image.
struct SharedPictures {
  struct Entry {
    double scale;
    ui::CRect size;
    cairo_surface_t* image;
  };
  static constexpr size_t kMostKept = 4;
  std::mutex mutex;
  std::vector<Entry> entries;
  ~SharedPictures() {
    for (const Entry& e : entries) cairo_surface_destroy(e.image);
  }
};

SharedPictures& sharedPictures() {
  static SharedPictures pictures;
  return pictures;
}

}  // namespace

Backdrop::~Backdrop() {
  releasePicture();
}

void Backdrop::releasePicture() {
  if (picture_) cairo_surface_destroy(picture_);
  picture_ = nullptr;
  pictureScale_ = 0;
}

void Backdrop::draw(ui::CDrawContext* context) {
  cairo_t* cr = context->cairo();
  const double scale = context->getScaleFactor();
  const ui::CRect r = getViewSize();
  // Where the top-left corner falls in device pixels. On whole pixels the picture relative
  // to it is the same wherever the view lies (the dots snap relative to it), so one picture
  // per scale factor and size serves every repaint.
  double x = r.left, y = r.top;
  cairo_user_to_device(cr, &x, &y);
  const double dx = std::round(x), dy = std::round(y);
  const int width = static_cast<int>(std::ceil(r.getWidth() * scale - 1e-9));
  const int height = static_cast<int>(std::ceil(r.getHeight() * scale - 1e-9));
  const bool aligned = std::fabs(x - dx) < 1e-9 && std::fabs(y - dy) < 1e-9 && context->getGlobalAlpha() == 1;
  if (!aligned || width <= 0 || height <= 0) {
    drawDirect(context);
    return;
  }

  if (!picture_ || pictureScale_ != scale || pictureSize_ != r) {
    releasePicture();
    SharedPictures& shared = sharedPictures();
    std::lock_guard lock(shared.mutex);
    for (const SharedPictures::Entry& e : shared.entries)
      if (e.scale == scale && e.size == r) picture_ = cairo_surface_reference(e.image);
  }
  if (!picture_) {
    picture_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // The same translation as the window's, shifted so the corner lands on pixel (0, 0).
    const ui::CPoint offset = context->getOffset();
    cairo_surface_set_device_offset(picture_, -std::round((r.left + offset.x) * scale),
                                    -std::round((r.top + offset.y) * scale));
    cairo_t* pictureCr = cairo_create(picture_);
    cairo_scale(pictureCr, scale, scale);
    {
      ui::CDrawContext pictureContext(pictureCr, scale);
      pictureContext.translate(offset);
      drawDirect(&pictureContext);
    }
    cairo_destroy(pictureCr);
    cairo_surface_set_device_offset(picture_, 0, 0);
    cairo_surface_flush(picture_);
    SharedPictures& shared = sharedPictures();
    std::lock_guard lock(shared.mutex);
    if (shared.entries.size() == SharedPictures::kMostKept) {
      cairo_surface_destroy(shared.entries.front().image);
      shared.entries.erase(shared.entries.begin());
    }
    shared.entries.push_back({scale, r, cairo_surface_reference(picture_)});
  }
  pictureScale_ = scale;
  pictureSize_ = r;

  // Copied pixel for pixel, within the clip the container set.
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, picture_, dx, dy);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, dx, dy, width, height);
  cairo_fill(cr);
  cairo_restore(cr);
  setDirty(false);
}

void Backdrop::drawDirect(ui::CDrawContext* context) {
  // Snapped coordinates keep the 1-pixel dots and the header line crisp.
  context->setDrawMode(ui::CDrawMode(ui::kAntiAliasing));
  const ui::CRect r = getViewSize();

  auto path = context->createGraphicsPath();
  path->addRect(r);
  auto gradient = ui::CGradient::create(0, 1, palette::kBackground, palette::kBackgroundLow);
  context->fillLinearGradient(path, *gradient, r.getTopLeft(), r.getBottomRight());

  // Thousands of dots: one path filled once instead of a fill per dot. The dots never
  // touch, so the pixels are the same as long as each corner is put on the device pixel
  // grid as a snapped rectangle fill puts it (which matters at fractional scales and
  // offsets).
  const double scale = context->getScaleFactor();
  const ui::CPoint offset = context->getOffset();
  auto snap = [scale](ui::CCoord v, ui::CCoord origin) {
    return (std::floor(v * scale + origin * scale + 0.5) - origin * scale) / scale;
  };
  auto dots = context->createGraphicsPath();
  for (ui::CCoord y = r.top + kDotStart; y < r.bottom; y += kDotStep) {
    const ui::CCoord top = snap(y, offset.y), bottom = snap(y + 1, offset.y);
    for (ui::CCoord x = r.left + kDotStart; x < r.right; x += kDotStep) {
      dots->addRect(ui::CRect(snap(x, offset.x), top, snap(x + 1, offset.x), bottom));
    }
  }
  context->setFillColor(kDotColour);
  context->drawGraphicsPath(dots, ui::CDrawContext::kPathFilled);

  context->setFillColor(kHeaderBand);
  context->drawRect(ui::CRect(r.left, r.top, r.right, r.top + kHeaderHeight), ui::kDrawFilled);

  context->setFrameColor(palette::kLine);
  context->setLineWidth(1);
  context->drawLine(ui::CPoint(r.left, r.top + kHeaderHeight), ui::CPoint(r.right, r.top + kHeaderHeight));
  setDirty(false);
}

}  // namespace Tindral
