// KeptPicture: drawing into the image, checking it still fits, copying it back.
#include "ui/kept_picture.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "ui/pixel_grid.h"

namespace Tindral::ui {

KeptPicture::~KeptPicture() {
  release();
}

void KeptPicture::release() {
  if (image_) cairo_surface_destroy(image_);
  image_ = nullptr;
  ground_.clear();
  stale_ = true;
}

void KeptPicture::setKeeping(bool keeping) {
  keeping_ = keeping;
  if (!keeping) release();
}

namespace {

// The pixels of an image surface from (x, y), width x height; null when the surface is no
// ARGB32 or RGB24 image or the block does not lie inside it.
unsigned char* pixelsAt(cairo_surface_t* surface, int x, int y, int width, int height) {
  if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return nullptr;
  const cairo_format_t format = cairo_image_surface_get_format(surface);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return nullptr;
  if (x < 0 || y < 0 || x + width > cairo_image_surface_get_width(surface) ||
      y + height > cairo_image_surface_get_height(surface))
    return nullptr;
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  if (!data) return nullptr;
  return data + static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(surface) + 4 * x;
}

}  // namespace

bool KeptPicture::paint(CDrawContext* context, const CRect& area, const Drawing& draw) {
  cairo_t* cr = context->cairo();
  const PixelGridPlace place = placeOnPixelGrid(context, area);
  const int width = place.width, height = place.height;
  const double px = place.px, py = place.py;
  const bool plain = place.plain;
  cairo_surface_t* target = cairo_get_group_target(cr);
  double ox = 0, oy = 0;
  cairo_surface_get_device_offset(target, &ox, &oy);
  const int tx = static_cast<int>(px + ox), ty = static_cast<int>(py + oy);
  unsigned char* under =
      keeping_ && plain && width > 1 && height > 1 ? pixelsAt(target, tx, ty, width, height) : nullptr;
  if (!under) {
    release();
    draw(context);
    return false;
  }
  const int targetStride = cairo_image_surface_get_stride(target);

  // The picture holds what lay under the area when it was drawn as well as the drawing, so
  // a copy is the very pixels a direct drawing over the same ground gives (a translucent
  // picture laid over the ground would round differently). It is only copied where the
  // ground in the clip is still what it was; elsewhere the clip leaves the target alone.
  double cx0, cy0, cx1, cy1;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
  cairo_restore(cr);
  const int x0 = std::max(0, static_cast<int>(std::floor(cx0 - px)));
  const int y0 = std::max(0, static_cast<int>(std::floor(cy0 - py)));
  const int x1 = std::min(width, static_cast<int>(std::ceil(cx1 - px)));
  const int y1 = std::min(height, static_cast<int>(std::ceil(cy1 - py)));
  if (x0 >= x1 || y0 >= y1) return false;  // nothing of it is to be painted

  bool current = isKept() && samePixelGrid(scale_, area_, fraction_, place, area);
  if (current) {
    const int groundStride = static_cast<int>(ground_.size()) / height;
    for (int row = y0; row < y1 && current; ++row)
      current = std::memcmp(under + row * targetStride + 4 * x0, ground_.data() + row * groundStride + 4 * x0,
                            static_cast<size_t>(4 * (x1 - x0))) == 0;
  }
  if (!current) {
    release();
    image_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(image_) != CAIRO_STATUS_SUCCESS) {
      release();
      draw(context);
      return false;
    }
    cairo_surface_flush(image_);
    unsigned char* pixels = cairo_image_surface_get_data(image_);
    const int stride = cairo_image_surface_get_stride(image_);
    ground_.assign(static_cast<size_t>(stride) * height, 0);
    for (int row = 0; row < height; ++row) {
      std::memcpy(pixels + row * stride, under + row * targetStride, static_cast<size_t>(4 * width));
      std::memcpy(ground_.data() + row * stride, under + row * targetStride, static_cast<size_t>(4 * width));
    }
    cairo_surface_mark_dirty(image_);
    drawOnPixelGrid(image_, context, place, area, draw);
    stale_ = false;
    scale_ = place.scale;
    area_ = area;
    fraction_ = place.fraction;
  }

  // Copied pixel for pixel in place of what is there, within the clip in force.
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, image_, px, py);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, px, py, width, height);
  cairo_fill(cr);
  cairo_restore(cr);
  return current;
}

}  // namespace Tindral::ui
