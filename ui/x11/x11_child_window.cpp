// X11ChildWindow: window creation, XEMBED info, event translation, painting, focus.
#include "ui/x11/x11_child_window.h"

#include "ui/image_paint.h"

#include <cairo-xcb.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace Tindral::ui {

namespace {

// Repaints that do not come straight out of event handling (timers, host calls) are
// flushed at display rate, by a timer that runs only while a region waits to be painted.
constexpr uint32_t kPaintIntervalMs = 16;

constexpr uint32_t kEventMask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                                XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
                                XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

constexpr uint16_t kButtonMasks = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3;

MouseButtons buttonsFromXState(uint16_t state) {
  MouseButtons b;
  if (state & XCB_BUTTON_MASK_1) b.add(MouseButton::Left);
  if (state & XCB_BUTTON_MASK_2) b.add(MouseButton::Middle);
  if (state & XCB_BUTTON_MASK_3) b.add(MouseButton::Right);
  return b;
}

MouseButton buttonFromDetail(uint8_t detail) {
  switch (detail) {
    case 1:
      return MouseButton::Left;
    case 2:
      return MouseButton::Middle;
    case 3:
      return MouseButton::Right;
    default:
      return MouseButton::None;
  }
}

int pixels(double frameCoord, double scale) {
  return std::max(1, static_cast<int>(std::ceil(frameCoord * scale - 1e-9)));
}

// Focus events that mean the window itself gained or lost the keyboard (not the pointer
// root shuffles, not the transient ones of a grab).
bool isRealFocusChange(const xcb_focus_in_event_t* e) {
  if (e->mode == XCB_NOTIFY_MODE_GRAB || e->mode == XCB_NOTIFY_MODE_UNGRAB) return false;
  return e->detail != XCB_NOTIFY_DETAIL_POINTER && e->detail != XCB_NOTIFY_DETAIL_POINTER_ROOT &&
         e->detail != XCB_NOTIFY_DETAIL_NONE && e->detail != XCB_NOTIFY_DETAIL_INFERIOR;
}

}  // namespace

std::unique_ptr<X11ChildWindow> X11ChildWindow::create(PlatformWindowListener& listener,
                                                       std::shared_ptr<RunLoop> loop, uint32_t parent,
                                                       CPoint size, double scale) {
  if (parent == XCB_WINDOW_NONE || size.x <= 0 || size.y <= 0) return nullptr;
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
  auto events = X11EventSource::open(std::move(loop));
  if (!events) return nullptr;
  std::unique_ptr<X11ChildWindow> w(new X11ChildWindow(listener, std::move(events), size, scale));
  if (!w->createWindow(parent)) return nullptr;
  return w;
}

X11ChildWindow::X11ChildWindow(PlatformWindowListener& listener, std::unique_ptr<X11EventSource> events,
                               CPoint size, double scale)
    : listener_(listener),
      events_(std::move(events)),
      connection_(events_->connection()),
      size_(size),
      scale_(scale) {
  updatePixelSize();
}

bool X11ChildWindow::createWindow(uint32_t parent) {
  xcb_connection_t* c = connection_->get();
  xcb_screen_t* screen = connection_->screenOfWindow(parent);
  if (!screen) return false;  // not a window of this display
  visual_ = X11Connection::visualType(screen, screen->root_visual);
  if (!visual_) return false;
  parent_ = parent;

  // Depth, visual and colormap are the screen's, given explicitly, so that a parent of
  // another depth (an ARGB host window) does not make the creation fail.
  window_ = xcb_generate_id(c);
  const uint32_t values[] = {screen->black_pixel, screen->black_pixel, kEventMask, screen->default_colormap};
  auto created = xcb_create_window_checked(
      c, screen->root_depth, window_, parent, 0, 0, static_cast<uint16_t>(pixelWidth_),
      static_cast<uint16_t>(pixelHeight_), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
      XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP, values);
  if (auto* error = xcb_request_check(c, created)) {
    std::free(error);
    window_ = 0;
    return false;
  }

  // XEMBED: version 0, not asking the embedder to map us (we map ourselves). A host reads
  // this as soon as attached returns, so it is checked in before we go on.
  xcb_atom_t xembedInfo = connection_->atom("_XEMBED_INFO");
  const uint32_t info[] = {0, 0};
  auto prop =
      xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, window_, xembedInfo, xembedInfo, 32, 2, info);
  if (auto* error = xcb_request_check(c, prop)) {
    std::free(error);
    return false;
  }

  keyboard_.init(c);
  xcb_map_window(c, window_);

  surface_ = cairo_xcb_surface_create(c, window_, visual_, pixelWidth_, pixelHeight_);
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) return false;
  xcb_flush(c);

  // Repaints are flushed after each batch of events and, through the drain timer, at
  // display rate while anything is dirty.
  return events_->start(
      kPaintIntervalMs, [this](const xcb_generic_event_t& event) { dispatch(&event); },
      [this] { paintDirty(); }, [this] { windowGone_ = true; }, [this] { return !dirty_.isEmpty(); });
}

X11ChildWindow::~X11ChildWindow() {
  *alive_ = false;
  if (surface_) {
    // cairo keeps its per-connection state keyed by the xcb_connection_t pointer; it
    // must be finished before the disconnect, or a later connection that happens to
    // get the same address inherits stale screens.
    cairo_device_t* device = cairo_device_reference(cairo_surface_get_device(surface_));
    cairo_surface_finish(surface_);
    cairo_surface_destroy(surface_);
    if (device) {
      cairo_device_finish(device);
      cairo_device_destroy(device);
    }
  }
  if (window_ && !windowGone_ && !connection_->hasError()) {
    xcb_connection_t* c = connection_->get();
    if (focusTaken_) setKeyboardFocus(false);
    xcb_destroy_window(c, window_);
    // One round trip: the window is gone for every client once close returns.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  }
}

void* X11ChildWindow::nativeHandle() const {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(window_));
}

void X11ChildWindow::updatePixelSize() {
  pixelWidth_ = pixels(size_.x, scale_);
  pixelHeight_ = pixels(size_.y, scale_);
}

void X11ChildWindow::invalidRect(const CRect& rect) {
  CRect r = rect;
  r.bound(CRect(0, 0, size_.x, size_.y));
  if (r.isEmpty()) return;
  dirty_.add(r);
  events_->wake();
}

void X11ChildWindow::setScaleFactor(double scale) {
  if (!(scale > 0) || !std::isfinite(scale) || scale == scale_) return;
  scale_ = scale;
  updatePixelSize();
  if (!windowGone_ && !connection_->hasError()) {
    const uint32_t wh[] = {static_cast<uint32_t>(pixelWidth_), static_cast<uint32_t>(pixelHeight_)};
    xcb_configure_window(connection_->get(), window_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, wh);
    cairo_xcb_surface_set_size(surface_, pixelWidth_, pixelHeight_);
    xcb_flush(connection_->get());
  }
  invalidRect(CRect(0, 0, size_.x, size_.y));
}

void X11ChildWindow::setKeyboardFocus(bool take) {
  if (windowGone_ || connection_->hasError()) return;
  xcb_connection_t* c = connection_->get();
  auto* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
  // Events that came in during the wait sit in xcb's queue: one drain picks them up.
  events_->wake();
  xcb_window_t current = focus ? focus->focus : xcb_window_t{XCB_WINDOW_NONE};
  std::free(focus);

  if (take) {
    if (!focusTaken_) focusBefore_ = current != window_ ? current : xcb_window_t{XCB_WINDOW_NONE};
    focusTaken_ = true;
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window_, XCB_CURRENT_TIME);
    xcb_flush(c);
    return;
  }
  if (!focusTaken_) return;
  focusTaken_ = false;
  // Someone else already took it (the user clicked into the host): leave it there.
  if (current != window_) return;
  // Back to whoever had it, if that window still exists; else to the parent.
  xcb_window_t target = focusBefore_;
  if (target == XCB_WINDOW_NONE || target == XCB_INPUT_FOCUS_POINTER_ROOT) target = parent_;
  auto cookie = xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_PARENT, target, XCB_CURRENT_TIME);
  if (auto* error = xcb_request_check(c, cookie)) {
    std::free(error);
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
  }
  xcb_flush(c);
}

void X11ChildWindow::processEvents() {
  events_->processEvents();
}

void X11ChildWindow::dispatch(const xcb_generic_event_t* event) {
  if (keyboard_.handleXkbEvent(event)) return;
  const double s = scale_;
  switch (event->response_type & 0x7f) {
    case XCB_EXPOSE: {
      auto* e = reinterpret_cast<const xcb_expose_event_t*>(event);
      invalidRect(CRect(e->x / s, e->y / s, (e->x + e->width) / s, (e->y + e->height) / s));
      break;
    }
    case XCB_BUTTON_PRESS: {
      auto* e = reinterpret_cast<const xcb_button_press_event_t*>(event);
      CPoint where(e->event_x / s, e->event_y / s);
      Modifiers mods = modifiersFromXState(e->state);
      if (e->detail >= 4 && e->detail <= 7) {
        // Buttons 4/5 are the wheel turned up/down, 6/7 tilted left/right.
        MouseWheelEvent wheel(where, buttonsFromXState(e->state), mods);
        if (e->detail == 4) wheel.deltaY = 1;
        if (e->detail == 5) wheel.deltaY = -1;
        if (e->detail == 6) wheel.deltaX = -1;
        if (e->detail == 7) wheel.deltaX = 1;
        listener_.platformMouseWheel(wheel);
        break;
      }
      MouseButton b = buttonFromDetail(e->detail);
      if (b == MouseButton::None) break;
      buttonsDown_ |= 1u << e->detail;
      MouseDownEvent down(where, b, mods);
      listener_.platformMouseDown(down);
      break;
    }
    case XCB_BUTTON_RELEASE: {
      auto* e = reinterpret_cast<const xcb_button_release_event_t*>(event);
      MouseButton b = buttonFromDetail(e->detail);
      if (b == MouseButton::None) break;  // wheel buttons release too; nothing to do
      buttonsDown_ &= ~(1u << e->detail);
      MouseUpEvent up(CPoint(e->event_x / s, e->event_y / s), b, modifiersFromXState(e->state));
      std::shared_ptr<bool> alive = alive_;
      listener_.platformMouseUp(up);
      if (!*alive) break;  // the release closed the frame and with it this window
      if (buttonsDown_ == 0 && exitPending_) {
        exitPending_ = false;
        listener_.platformMouseExited();
      }
      break;
    }
    case XCB_MOTION_NOTIFY: {
      auto* e = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
      MouseMoveEvent move(CPoint(e->event_x / s, e->event_y / s), buttonsFromXState(e->state),
                          modifiersFromXState(e->state));
      listener_.platformMouseMove(move);
      break;
    }
    case XCB_ENTER_NOTIFY: {
      auto* e = reinterpret_cast<const xcb_enter_notify_event_t*>(event);
      exitPending_ = false;
      MouseMoveEvent move(CPoint(e->event_x / s, e->event_y / s), buttonsFromXState(e->state),
                          modifiersFromXState(e->state));
      listener_.platformMouseMove(move);
      break;
    }
    case XCB_LEAVE_NOTIFY: {
      auto* e = reinterpret_cast<const xcb_leave_notify_event_t*>(event);
      if (e->mode != XCB_NOTIFY_MODE_NORMAL) break;  // grab bookkeeping, not a real exit
      // During a drag the view keeps the mouse; the exit follows the release.
      if (e->state & kButtonMasks)
        exitPending_ = true;
      else
        listener_.platformMouseExited();
      break;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
      auto* e = reinterpret_cast<const xcb_key_press_event_t*>(event);
      KeyboardEvent key;
      if (keyboard_.translate(e->detail, (event->response_type & 0x7f) == XCB_KEY_PRESS, e->state, key))
        listener_.platformKeyboardEvent(key);
      break;
    }
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: {
      auto* e = reinterpret_cast<const xcb_focus_in_event_t*>(event);
      if (isRealFocusChange(e)) listener_.platformFocusChanged((event->response_type & 0x7f) == XCB_FOCUS_IN);
      break;
    }
    case XCB_DESTROY_NOTIFY: {
      auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
      if (e->window == window_) {
        // The parent was destroyed with us inside: stop drawing into a dead window.
        windowGone_ = true;
        focusTaken_ = false;
      }
      break;
    }
    default:
      break;
  }
}

void X11ChildWindow::paintDirty() {
  if (dirty_.isEmpty() || windowGone_ || !surface_) return;
  const std::vector<CRect> areas = dirty_.rects();
  dirty_.clear();
  for (const CRect& area : areas) paintArea(area);
  cairo_surface_flush(surface_);
  xcb_flush(connection_->get());
}

void X11ChildWindow::paintArea(CRect area) {
  area.bound(CRect(0, 0, size_.x, size_.y));
  if (area.isEmpty()) return;
  area = toWholePixels(area, scale_);

  // The window's pixels that the area covers.
  const int x0 = std::max(0, static_cast<int>(std::lround(area.left * scale_)));
  const int y0 = std::max(0, static_cast<int>(std::lround(area.top * scale_)));
  const int x1 = std::min(pixelWidth_, static_cast<int>(std::lround(area.right * scale_)));
  const int y1 = std::min(pixelHeight_, static_cast<int>(std::lround(area.bottom * scale_)));
  if (x1 <= x0 || y1 <= y0) return;

  // Drawn on our side into an image exactly as the offscreen window draws, then copied to
  // the window in one go: the window never shows a half-painted state, and it shows the
  // very pixels the offscreen tests check (the X server's own renderer rounds edges
  // differently).
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, x1 - x0, y1 - y0);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return;
  }
  cairo_surface_set_device_offset(image, -x0, -y0);
  ++paintCount_;
  paintImageArea(image, listener_, area, scale_);
  cairo_surface_set_device_offset(image, 0, 0);

  cairo_t* window = cairo_create(surface_);
  cairo_set_operator(window, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(window, image, x0, y0);
  cairo_rectangle(window, x0, y0, x1 - x0, y1 - y0);
  cairo_fill(window);
  cairo_destroy(window);
  cairo_surface_destroy(image);
}

}  // namespace Tindral::ui
