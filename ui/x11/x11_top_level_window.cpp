// X11TopLevelWindow: size hints, title, icon, close protocol, activation, focus hand-over.
#include "ui/x11/x11_top_level_window.h"

#include "model/utf8.h"
#include "ui/image_paint.h"

#include <cairo.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace Tindral::ui {

namespace {

constexpr uint32_t kDrainIntervalMs = 50;

// WM_NORMAL_HINTS (ICCCM WM_SIZE_HINTS): 18 cardinals, flags first.
constexpr uint32_t kHintProgramMinSize = 1u << 4;
constexpr uint32_t kHintProgramMaxSize = 1u << 5;
constexpr uint32_t kHintProgramSize = 1u << 3;

void setProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t prop, xcb_atom_t type, uint8_t format,
                 uint32_t count, const void* data) {
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, prop, type, format, count, data);
}

}  // namespace

std::string latin1FromUtf8(std::string_view utf8Text) {
  std::string latin1;
  for (size_t i = 0; i < utf8Text.size();) {
    const char32_t c = utf8::decode(utf8Text, i);
    latin1.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
  }
  return latin1;
}

namespace {

// This machine's name as WM_CLIENT_MACHINE wants it; empty when it cannot be had.
std::string hostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace

X11Icon iconFromSurface(cairo_surface_t* image) {
  X11Icon icon;
  if (!image || cairo_image_surface_get_format(image) != CAIRO_FORMAT_ARGB32) return icon;
  cairo_surface_flush(image);
  int w = cairo_image_surface_get_width(image);
  int h = cairo_image_surface_get_height(image);
  if (!cairo_image_surface_get_data(image) || w <= 0 || h <= 0) return icon;
  icon.width = static_cast<uint32_t>(w);
  icon.height = static_cast<uint32_t>(h);
  icon.argb.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const CColor c = imagePixel(image, x, y);
      icon.argb.push_back((uint32_t{c.alpha} << 24) | (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) |
                          c.blue);
    }
  }
  return icon;
}

std::unique_ptr<X11TopLevelWindow> X11TopLevelWindow::create(std::shared_ptr<RunLoop> loop, CPoint size,
                                                             const std::string& title,
                                                             const std::vector<X11Icon>& icons) {
  if (size.x < 1 || size.y < 1) return nullptr;
  auto events = X11EventSource::open(std::move(loop));
  if (!events) return nullptr;
  std::unique_ptr<X11TopLevelWindow> w(new X11TopLevelWindow(std::move(events)));
  if (!w->createWindow(size, title, icons)) return nullptr;
  return w;
}

X11TopLevelWindow::X11TopLevelWindow(std::unique_ptr<X11EventSource> events)
    : events_(std::move(events)), connection_(events_->connection()) {}

bool X11TopLevelWindow::createWindow(CPoint size, const std::string& title,
                                     const std::vector<X11Icon>& icons) {
  xcb_connection_t* c = connection_->get();
  xcb_screen_t* screen = connection_->defaultScreen();
  if (!screen) return false;
  root_ = screen->root;
  const auto w = static_cast<uint16_t>(std::lround(size.x));
  const auto h = static_cast<uint16_t>(std::lround(size.y));

  window_ = xcb_generate_id(c);
  const uint32_t values[] = {screen->black_pixel,
                             XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE};
  auto cookie = xcb_create_window_checked(c, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, w, h, 0,
                                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  if (auto* error = xcb_request_check(c, cookie)) {
    std::free(error);
    window_ = 0;
    return false;
  }

  // Title: the legacy property, whose type STRING means Latin-1, and the UTF-8 one that
  // window managers show.
  xcb_atom_t utf8 = connection_->atom("UTF8_STRING");
  const std::string legacyTitle = latin1FromUtf8(title);
  setProperty(c, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, static_cast<uint32_t>(legacyTitle.size()),
              legacyTitle.data());
  setProperty(c, window_, connection_->atom("_NET_WM_NAME"), utf8, 8, static_cast<uint32_t>(title.size()),
              title.data());
  // Who owns the window: the process and the machine it runs on (window managers use the
  // pair to end a program that hangs, and only trust the process id with the machine).
  const std::string machine = hostName();
  if (!machine.empty()) {
    setProperty(c, window_, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8,
                static_cast<uint32_t>(machine.size()), machine.data());
    const uint32_t pid = static_cast<uint32_t>(getpid());
    setProperty(c, window_, connection_->atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
  }
  static const char kClass[] = "tindral\0TindralApp";  // WM_CLASS: instance, class
  setProperty(c, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof(kClass), kClass);

  setFixedSizeHints(w, h);

  wmProtocols_ = connection_->atom("WM_PROTOCOLS");
  wmDeleteWindow_ = connection_->atom("WM_DELETE_WINDOW");
  netActiveWindow_ = connection_->atom("_NET_ACTIVE_WINDOW");
  setProperty(c, window_, wmProtocols_, XCB_ATOM_ATOM, 32, 1, &wmDeleteWindow_);

  std::vector<uint32_t> iconData;
  for (const X11Icon& icon : icons) {
    if (icon.argb.size() != static_cast<size_t>(icon.width) * icon.height || icon.width == 0) continue;
    iconData.push_back(icon.width);
    iconData.push_back(icon.height);
    iconData.insert(iconData.end(), icon.argb.begin(), icon.argb.end());
  }
  if (!iconData.empty())
    setProperty(c, window_, connection_->atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, 32,
                static_cast<uint32_t>(iconData.size()), iconData.data());
  xcb_flush(c);

  // Drained on demand only: after a reply waited for outside event handling (the set-up
  // above, focusFirstChild), so an idle window sets no timer.
  const bool started = events_->start(
      kDrainIntervalMs, [this](const xcb_generic_event_t& event) { dispatch(event); }, nullptr,
      [this] {
        // The display went away (the session ended, the server died): for the user the
        // window is closed.
        gone_ = true;
        connectionLost_ = true;
        if (onClose_) onClose_();
      },
      [] { return false; });
  events_->wake();
  return started;
}

X11TopLevelWindow::~X11TopLevelWindow() {
  if (window_ && !gone_ && !connection_->hasError()) {
    xcb_connection_t* c = connection_->get();
    xcb_destroy_window(c, window_);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  }
}

void X11TopLevelWindow::setFixedSizeHints(uint32_t w, uint32_t h) {
  // Fixed size: minimum = maximum = the editor's size.
  uint32_t hints[18] = {};
  hints[0] = kHintProgramSize | kHintProgramMinSize | kHintProgramMaxSize;
  hints[3] = w;
  hints[4] = h;
  hints[5] = hints[7] = w;
  hints[6] = hints[8] = h;
  setProperty(connection_->get(), window_, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
}

void X11TopLevelWindow::resize(CPoint size) {
  if (gone_ || connectionLost_ || size.x < 1 || size.y < 1) return;
  xcb_connection_t* c = connection_->get();
  const auto w = static_cast<uint32_t>(std::lround(size.x));
  const auto h = static_cast<uint32_t>(std::lround(size.y));
  // The hints first: a window manager holds the window to the old ones otherwise.
  setFixedSizeHints(w, h);
  const uint32_t values[] = {w, h};
  xcb_configure_window(c, window_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
  xcb_flush(c);
}

void X11TopLevelWindow::show() {
  if (gone_) return;
  xcb_map_window(connection_->get(), window_);
  xcb_flush(connection_->get());
}

void X11TopLevelWindow::activate() {
  if (gone_) return;
  xcb_connection_t* c = connection_->get();
  xcb_map_window(c, window_);
  const uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(c, window_, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  // EWMH: source indication 1 (an application), timestamp 0, no currently active window.
  xcb_client_message_event_t msg{};
  msg.response_type = XCB_CLIENT_MESSAGE;
  msg.format = 32;
  msg.window = window_;
  msg.type = netActiveWindow_;
  msg.data.data32[0] = 1;
  xcb_send_event(c, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&msg));
  xcb_flush(c);
}

void X11TopLevelWindow::focusFirstChild() {
  if (gone_) return;
  xcb_connection_t* c = connection_->get();
  auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window_), nullptr);
  // Events that come in during this wait and the next sit in xcb's queue: the drain that
  // this arms picks them up.
  events_->wake();
  if (!tree) return;
  if (xcb_query_tree_children_length(tree) > 0) {
    xcb_window_t child = xcb_query_tree_children(tree)[0];
    // Checked, so an unmapped child's refusal ends here instead of in the event queue.
    auto cookie = xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_PARENT, child, XCB_CURRENT_TIME);
    std::free(xcb_request_check(c, cookie));
  }
  std::free(tree);
  xcb_flush(c);
}

void X11TopLevelWindow::processEvents() {
  events_->processEvents();
}

void X11TopLevelWindow::dispatch(const xcb_generic_event_t& event) {
  switch (event.response_type & 0x7f) {
    case XCB_CLIENT_MESSAGE: {
      auto* e = reinterpret_cast<const xcb_client_message_event_t*>(&event);
      if (e->type == wmProtocols_ && e->data.data32[0] == wmDeleteWindow_ && onClose_) onClose_();
      break;
    }
    case XCB_FOCUS_IN: {
      // Focus that lands on this window itself (not on the child inside it) goes on
      // to the editor, so that typing reaches it.
      auto* e = reinterpret_cast<const xcb_focus_in_event_t*>(&event);
      bool onSelf = e->detail == XCB_NOTIFY_DETAIL_ANCESTOR || e->detail == XCB_NOTIFY_DETAIL_NONLINEAR ||
                    e->detail == XCB_NOTIFY_DETAIL_INFERIOR;
      if (onSelf && e->mode != XCB_NOTIFY_MODE_GRAB) focusFirstChild();
      break;
    }
    case XCB_DESTROY_NOTIFY: {
      auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(&event);
      if (e->window == window_) gone_ = true;
      break;
    }
    default:
      break;
  }
}

}  // namespace Tindral::ui
