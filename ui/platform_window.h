// The small interface between a frame and the window system (X11 or an offscreen image).
#pragma once

#include "ui/events.h"
#include "ui/geometry.h"
#include "ui/run_loop.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Tindral::ui {

class CDrawContext;

// What the parent handed to CFrame::open is: an X window id, or nothing (an offscreen
// image the size of the frame).
enum class PlatformType { kX11EmbedWindowID, kOffscreen };

// Implemented by CFrame. Everything is in frame coordinates: a backend divides window
// pixels by the scale factor before calling. All calls come on the UI thread.
class PlatformWindowListener {
 public:
  virtual ~PlatformWindowListener() = default;

  // The context is scaled and clipped to dirtyRect already.
  virtual void platformDraw(CDrawContext& context, const CRect& dirtyRect) = 0;
  virtual void platformMouseDown(MouseDownEvent& event) = 0;
  virtual void platformMouseMove(MouseMoveEvent& event) = 0;
  virtual void platformMouseUp(MouseUpEvent& event) = 0;
  virtual void platformMouseWheel(MouseWheelEvent& event) = 0;
  // The pointer left the window.
  virtual void platformMouseExited() = 0;
  virtual void platformKeyboardEvent(KeyboardEvent& event) = 0;
  // The window gained or lost the keyboard focus of the window system.
  virtual void platformFocusChanged(bool hasFocus) = 0;
};

class PlatformWindow {
 public:
  virtual ~PlatformWindow() = default;

  // Schedules a repaint of this area (frame coordinates); repaints are merged.
  virtual void invalidRect(const CRect& rect) = 0;
  // Asks for (true) or gives back (false) the keyboard focus, for typing into a text entry.
  virtual void setKeyboardFocus(bool take) = 0;
  // Window pixels = frame coordinates x scale. Resizes the drawing surface and repaints
  // everything; the current scale again changes nothing.
  virtual void setScaleFactor(double scale) = 0;
  // The X window id, or the cairo surface of an offscreen window.
  virtual void* nativeHandle() const = 0;

  // The desktop's clipboard (X: the CLIPBOARD selection, as UTF-8 text). setClipboardText
  // offers text there until another program (or window) takes the clipboard.
  // requestClipboardText calls done later, on the UI thread, with the clipboard's text, or
  // with none when it is empty, no text or larger than maxBytes; a newer request replaces
  // one still waiting (whose done is then never called). A window without a clipboard
  // answers none at once.
  using ClipboardDone = std::function<void(std::optional<std::string> text)>;
  virtual void setClipboardText(std::string /*text*/) {}
  virtual void requestClipboardText(size_t /*maxBytes*/, ClipboardDone done) { done(std::nullopt); }
};

// Makes window-system windows for frames. The core makes only offscreen windows; a
// back-end layer offers a factory for its platform types (the X11 layer:
// x11WindowFactory()), and whoever opens a frame passes it in the FrameConfig.
class PlatformWindowFactory {
 public:
  virtual ~PlatformWindowFactory() = default;

  // A window for listener, size (frame coordinates) x scale pixels, inside parent as type
  // defines it, whose events run on loop. Null when it cannot be made, or type is not one
  // of this factory's.
  virtual std::unique_ptr<PlatformWindow> createWindow(PlatformWindowListener& listener, void* parent,
                                                       PlatformType type, CPoint size, double scale,
                                                       const std::shared_ptr<RunLoop>& loop) const = 0;
};

}  // namespace Tindral::ui
