// The X11 platform window of a frame: a child of a given parent window (a host's, or the
// standalone program's top-level window), drawn with cairo-xcb.
#pragma once

#include "ui/dirty_region.h"
#include "ui/platform_window.h"
#include "ui/run_loop.h"
#include "ui/x11/x11_clipboard.h"
#include "ui/x11/x11_event_source.h"
#include "ui/x11/x11_keyboard.h"

#include <memory>

typedef struct _cairo_surface cairo_surface_t;

namespace Tindral::ui {

// Embeds as an XEMBED client. It never grabs the keyboard: it takes the input focus only
// when asked (a text entry starts editing) and gives it back afterwards. Events and
// repaints run on the loop given at creation. UI thread only.
class X11ChildWindow : public PlatformWindow {
 public:
  // size in frame coordinates; the window is size x scale pixels. Null when there is no
  // X server, no run loop, or parent is not a window.
  static std::unique_ptr<X11ChildWindow> create(PlatformWindowListener& listener,
                                                std::shared_ptr<RunLoop> loop, uint32_t parent, CPoint size,
                                                double scale = 1);
  ~X11ChildWindow() override;
  X11ChildWindow(const X11ChildWindow&) = delete;
  X11ChildWindow& operator=(const X11ChildWindow&) = delete;

  void invalidRect(const CRect& rect) override;
  void setKeyboardFocus(bool take) override;
  void setScaleFactor(double scale) override;
  // The X window id (not a pointer).
  void* nativeHandle() const override;
  void setClipboardText(std::string text) override;
  void requestClipboardText(size_t maxBytes, ClipboardDone done) override;

  uint32_t windowId() const { return window_; }
  uint32_t parentId() const { return parent_; }
  double getScaleFactor() const { return scale_; }
  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  bool keyboardFocusTaken() const { return focusTaken_; }
  bool detectableAutoRepeat() const { return keyboard_.detectableAutoRepeat(); }
  // How many times the frame was asked to paint.
  int paintCount() const { return paintCount_; }

  // Handles every event waiting on the connection, then paints what is dirty. The run
  // loop calls this; tests may too.
  void processEvents();

 private:
  X11ChildWindow(PlatformWindowListener& listener, std::unique_ptr<X11EventSource> events, CPoint size,
                 double scale);
  bool createWindow(uint32_t parent);
  void dispatch(const xcb_generic_event_t* event);
  void paintDirty();
  // One rectangle of the dirty region: drawn into an image, then copied to the window.
  void paintArea(CRect area);
  void updatePixelSize();

  PlatformWindowListener& listener_;
  std::unique_ptr<X11EventSource> events_;
  X11Connection* connection_;  // the event source's
  X11Keyboard keyboard_;
  std::unique_ptr<X11Clipboard> clipboard_;  // once the window exists
  CPoint size_;
  double scale_;
  int pixelWidth_ = 0;
  int pixelHeight_ = 0;
  uint32_t parent_ = 0;
  uint32_t window_ = 0;
  xcb_visualtype_t* visual_ = nullptr;
  cairo_surface_t* surface_ = nullptr;
  DirtyRegion dirty_;
  int paintCount_ = 0;
  bool windowGone_ = false;  // destroyed by the server with its parent
  bool focusTaken_ = false;
  uint32_t focusBefore_ = 0;  // who had the input focus when we took it
  uint32_t buttonsDown_ = 0;  // X buttons 1-3 held, as a bit mask
  bool exitPending_ = false;  // the pointer left during a drag
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Tindral::ui
