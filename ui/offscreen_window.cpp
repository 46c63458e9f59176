// The offscreen window: an ARGB image the frame paints into, PNG output, pixel reads and
// synthetic input through the same listener calls a real window makes.
#include "ui/offscreen_window.h"

#include "model/utf8.h"
#include "ui/frame.h"
#include "ui/image_paint.h"

#include <cairo.h>

#include <cmath>
#include <memory>

namespace Tindral::ui {

namespace {

// Surface pixels for a length in frame coordinates; a hair of rounding error is forgiven.
int pixelsFor(CCoord length, double scale) {
  // The small subtraction keeps noise from adding a pixel: 300.0000001 stays 300, while 300.25
  // still takes 301.
  const double p = std::ceil(length * scale - 1e-6);
  // A zero, negative or NaN length ends up as 0, so NaN never reaches the cast.
  return p > 0 ? static_cast<int>(p) : 0;
}

}  // namespace

// A scale that is zero, negative, infinite or NaN falls back to 1. The whole window starts dirty,
// so the first render paints all of it.
OffscreenWindow::OffscreenWindow(PlatformWindowListener& listener, CPoint size, double scale)
    : listener_(listener), size_(size), scale_(scale > 0 && std::isfinite(scale) ? scale : 1) {
  createSurface();
  dirty_.clear();
  dirty_.add(CRect(0, 0, size_.x, size_.y));
}

OffscreenWindow::~OffscreenWindow() {
  cairo_surface_destroy(surface_);
}

// Replaces the image using the current size_ and scale_, so both must be set before the call. The
// new image starts out transparent and keeps nothing of the old one, which is why callers then
// mark the whole window dirty.
void OffscreenWindow::createSurface() {
  if (surface_) cairo_surface_destroy(surface_);
  surface_ =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelsFor(size_.x, scale_), pixelsFor(size_.y, scale_));
}

int OffscreenWindow::pixelWidth() const {
  return cairo_image_surface_get_width(surface_);
}

int OffscreenWindow::pixelHeight() const {
  return cairo_image_surface_get_height(surface_);
}

// Only records the part of rect inside the window; nothing is drawn until render or renderAll.
void OffscreenWindow::invalidRect(const CRect& rect) {
  CRect r = rect;
  r.bound(CRect(0, 0, size_.x, size_.y));
  dirty_.add(r);
}

void OffscreenWindow::setScaleFactor(double scale) {
  // Written as !(scale > 0) so that NaN is refused too. A refused or unchanged scale leaves the
  // image and the pending areas as they were.
  if (!(scale > 0) || !std::isfinite(scale) || scale == scale_) return;
  scale_ = scale;
  createSurface();
  dirty_.clear();
  dirty_.add(CRect(0, 0, size_.x, size_.y));
}

void OffscreenWindow::paint(const CRect& area) {
  // Cairo reports a failed creation through the surface's status, not through a null pointer.
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) return;
  CRect r = area;
  r.bound(CRect(0, 0, size_.x, size_.y));
  if (r.isEmpty()) return;
  paintImageArea(surface_, listener_, toWholePixels(r, scale_), scale_);
  // Counts painted rectangles, not render calls: a render over three separate non-empty areas adds
  // three.
  ++paintCount_;
}

bool OffscreenWindow::render() {
  if (dirty_.isEmpty()) return false;
  // Each rectangle on its own; what the paint itself invalidates waits for the next one.
  const std::vector<CRect> areas = dirty_.rects();
  // Must come before the loop: clearing afterwards would discard what invalidRect adds while the
  // areas are painted.
  dirty_.clear();
  for (const CRect& area : areas) paint(area);
  return true;
}

// The full paint covers whatever was pending, so that is dropped first; areas invalidated during
// the paint stay for the next render.
void OffscreenWindow::renderAll() {
  dirty_.clear();
  paint(CRect(0, 0, size_.x, size_.y));
}

// Saves the image as it stands, without painting pending areas first.
bool OffscreenWindow::writePng(const std::string& path) const {
  return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

CColor OffscreenWindow::pixel(int x, int y) const {
  return imagePixel(surface_, x, y);
}

bool OffscreenWindow::mouseDown(CPoint where, MouseButtons buttons, Modifiers mods) {
  MouseDownEvent e(where, buttons, mods);
  listener_.platformMouseDown(e);
  return e.consumed;
}

bool OffscreenWindow::mouseMove(CPoint where, MouseButtons buttons, Modifiers mods) {
  MouseMoveEvent e(where, buttons, mods);
  listener_.platformMouseMove(e);
  return e.consumed;
}

bool OffscreenWindow::mouseUp(CPoint where, MouseButtons buttons, Modifiers mods) {
  MouseUpEvent e(where, buttons, mods);
  listener_.platformMouseUp(e);
  return e.consumed;
}

bool OffscreenWindow::wheel(CPoint where, double deltaY, Modifiers mods) {
  MouseWheelEvent e(where, {}, mods);
  e.deltaY = deltaY;
  listener_.platformMouseWheel(e);
  return e.consumed;
}

void OffscreenWindow::mouseLeave() {
  listener_.platformMouseExited();
}

void OffscreenWindow::focusChanged(bool hasFocus) {
  listener_.platformFocusChanged(hasFocus);
}

bool OffscreenWindow::keyDown(char32_t character, VirtualKey virt, Modifiers mods, bool repeat) {
  KeyboardEvent e;
  e.type = KeyboardEvent::Type::KeyDown;
  e.character = character;
  e.virt = virt;
  e.modifiers = mods;
  e.isRepeat = repeat;
  listener_.platformKeyboardEvent(e);
  return e.consumed;
}

bool OffscreenWindow::key(KeyboardEvent event) {
  // The event is the caller's copy; without this reset, one sent before could report an old
  // consumed flag as its result.
  event.consumed = false;
  listener_.platformKeyboardEvent(event);
  return event.consumed;
}

bool OffscreenWindow::keyUp(char32_t character, VirtualKey virt, Modifiers mods) {
  KeyboardEvent e;
  e.type = KeyboardEvent::Type::KeyUp;
  e.character = character;
  e.virt = virt;
  e.modifiers = mods;
  listener_.platformKeyboardEvent(e);
  return e.consumed;
}

bool OffscreenWindow::typeText(const std::string& utf8) {
  bool allConsumed = true;
  // decode moves i past the bytes it read, so the loop has no step of its own. Empty text returns
  // true.
  for (size_t i = 0; i < utf8.size();) {
    const char32_t c = utf8::decode(utf8, i);
    const VirtualKey virt = c == U' ' ? VirtualKey::Space : VirtualKey::None;
    // keyDown stands left of && so that the key is still sent after an earlier one was not
    // consumed.
    allConsumed = keyDown(c, virt) && allConsumed;
    keyUp(c, virt);
  }
  return allConsumed;
}

// An open frame is refused before its scale is touched. The window takes the scale read back from
// the frame, so the two agree.
bool openOffscreen(CFrame& frame, double scale, std::shared_ptr<RunLoop> runLoop) {
  if (frame.isOpen()) return false;
  frame.setScaleFactor(scale);
  const CRect& size = frame.getViewSize();
  return frame.open(std::make_unique<OffscreenWindow>(frame, CPoint(size.getWidth(), size.getHeight()),
                                                      frame.getScaleFactor()),
                    std::move(runLoop));
}

OffscreenWindow* offscreenWindowOf(CFrame& frame) {
  // The cast also yields null when the frame has no window.
  return dynamic_cast<OffscreenWindow*>(frame.getPlatformWindow());
}

}  // namespace Tindral::ui
