// The standalone program's main window: a fixed-size X11 top-level window with a title and
// an icon that holds the editor's child window and passes the keyboard focus on to it.
#pragma once

#include "ui/geometry.h"
#include "ui/run_loop.h"
#include "ui/x11/x11_event_source.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace Tindral::ui {

// One image of the window icon: width x height pixels, each 0xAARRGGBB, not premultiplied.
struct X11Icon {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint32_t> argb;
};

// The icon image of a cairo ARGB32 image surface (cairo stores premultiplied colour).
X11Icon iconFromSurface(cairo_surface_t* image);

// Text for properties of type STRING (Latin-1): characters beyond U+00FF become '?'.
std::string latin1FromUtf8(std::string_view utf8Text);

// UI thread only; events run on the loop given at creation.
class X11TopLevelWindow {
 public:
  // size in pixels. Null when there is no X server or no run loop.
  static std::unique_ptr<X11TopLevelWindow> create(std::shared_ptr<RunLoop> loop, CPoint size,
                                                   const std::string& titleUtf8,
                                                   const std::vector<X11Icon>& icons = {});
  ~X11TopLevelWindow();
  X11TopLevelWindow(const X11TopLevelWindow&) = delete;
  X11TopLevelWindow& operator=(const X11TopLevelWindow&) = delete;

  uint32_t windowId() const { return window_; }
  // The window id as a plug-in view's attached() and CFrame::open take it.
  void* parentHandle() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(window_)); }

  void show();
  // A new fixed size (pixels): the editor was zoomed.
  void resize(CPoint size);
  // Raises the window and asks the window manager to activate it (a second start of the
  // program brings the first one forward this way).
  void activate();
  // Called when the user asks to close the window (the window manager's close button),
  // and once when the connection to the X server breaks (the display went away).
  void setCloseCallback(std::function<void()> onClose) { onClose_ = std::move(onClose); }
  // True once the connection to the X server has broken.
  bool connectionLost() const { return connectionLost_; }
  // Gives the keyboard focus to the first child window (the editor's), if there is one.
  void focusFirstChild();

  // Handles every event waiting on the connection. The run loop calls this.
  void processEvents();

 private:
  explicit X11TopLevelWindow(std::unique_ptr<X11EventSource> events);
  bool createWindow(CPoint size, const std::string& title, const std::vector<X11Icon>& icons);

  void dispatch(const xcb_generic_event_t& event);
  void setFixedSizeHints(uint32_t width, uint32_t height);

  std::unique_ptr<X11EventSource> events_;
  X11Connection* connection_;  // the event source's
  uint32_t window_ = 0;
  uint32_t root_ = 0;
  uint32_t wmProtocols_ = 0;
  uint32_t wmDeleteWindow_ = 0;
  uint32_t netActiveWindow_ = 0;
  bool gone_ = false;
  bool connectionLost_ = false;
  std::function<void()> onClose_;
};

}  // namespace Tindral::ui
