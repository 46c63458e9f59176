// A platform window that draws into a cairo image in memory and takes synthetic input:
// for tests, screenshots and headless use.
#pragma once

#include "ui/color.h"
#include "ui/dirty_region.h"
#include "ui/events.h"
#include "ui/platform_window.h"
#include "ui/run_loop.h"

#include <memory>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace Tindral::ui {

class CFrame;

class OffscreenWindow : public PlatformWindow {
 public:
  // size in frame coordinates; the image is size x scale pixels (rounded up).
  OffscreenWindow(PlatformWindowListener& listener, CPoint size, double scale = 1);
  ~OffscreenWindow() override;
  OffscreenWindow(const OffscreenWindow&) = delete;
  OffscreenWindow& operator=(const OffscreenWindow&) = delete;

  void invalidRect(const CRect& rect) override;
  void setKeyboardFocus(bool take) override { keyboardFocus_ = take; }
  void setScaleFactor(double scale) override;
  void* nativeHandle() const override { return surface_; }
  // Each offscreen window has a clipboard of its own, which tests fill and read.
  void setClipboardText(std::string text) override { clipboard_ = std::move(text); }
  void requestClipboardText(size_t maxBytes, ClipboardDone done) override {
    if (done) done(clipboard_ && clipboard_->size() <= maxBytes ? clipboard_ : std::nullopt);
  }
  const std::optional<std::string>& clipboardText() const { return clipboard_; }

  // Paints what was invalidated since the last paint; false (and nothing drawn) when
  // nothing was.
  bool render();
  // Paints the whole window.
  void renderAll();
  bool writePng(const std::string& path) const;
  // Unpremultiplied colour of a surface pixel; transparent outside the image.
  CColor pixel(int x, int y) const;
  cairo_surface_t* surface() const { return surface_; }
  int pixelWidth() const;
  int pixelHeight() const;
  double getScaleFactor() const { return scale_; }
  // The bounds of what waits to be painted.
  CRect getDirtyRect() const { return dirty_.bounds(); }
  bool hasKeyboardFocus() const { return keyboardFocus_; }
  // How many times the frame was asked to paint.
  int getPaintCount() const { return paintCount_; }

  // Synthetic input in frame coordinates, delivered through the listener exactly as a
  // real window delivers it. Each returns whether the event was consumed.
  bool mouseDown(CPoint where, MouseButtons buttons = MouseButton::Left, Modifiers mods = {});
  bool mouseMove(CPoint where, MouseButtons buttons = {}, Modifiers mods = {});
  bool mouseUp(CPoint where, MouseButtons buttons = MouseButton::Left, Modifiers mods = {});
  bool wheel(CPoint where, double deltaY, Modifiers mods = {});
  void mouseLeave();
  void focusChanged(bool hasFocus);
  bool keyDown(char32_t character, VirtualKey virt = VirtualKey::None, Modifiers mods = {},
               bool repeat = false);
  bool keyUp(char32_t character, VirtualKey virt = VirtualKey::None, Modifiers mods = {});
  // Any key event as given, its key position included (a key of another layout).
  bool key(KeyboardEvent event);
  // A key down and up for every character; true when every key down was consumed.
  // An ill-formed UTF-8 sequence is typed as one U+FFFD, as utf8::decode reads it.
  bool typeText(const std::string& utf8);

 private:
  void createSurface();
  void paint(const CRect& area);

  PlatformWindowListener& listener_;
  CPoint size_;
  double scale_;
  cairo_surface_t* surface_ = nullptr;
  DirtyRegion dirty_;
  int paintCount_ = 0;
  bool keyboardFocus_ = false;
  std::optional<std::string> clipboard_;
};

// Opens frame on an offscreen window of its size at this scale (for code that does not
// link the X11 backends); its views' timers run on runLoop, if one is given.
bool openOffscreen(CFrame& frame, double scale = 1, std::shared_ptr<RunLoop> runLoop = nullptr);
// The frame's window when it is an offscreen one, else null.
OffscreenWindow* offscreenWindowOf(CFrame& frame);

}  // namespace Tindral::ui
