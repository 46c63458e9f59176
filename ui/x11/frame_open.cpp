// CFrame::open(parent, type): picks the platform window for a frame.
#include "ui/frame.h"
#include "ui/offscreen_window.h"
#include "ui/x11/x11_child_window.h"

#include <cstdint>

namespace Tindral::ui {

bool CFrame::open(void* parent, PlatformType type, const FrameConfig& config) {
  if (isOpen()) return false;
  switch (type) {
    case PlatformType::kOffscreen:
      return openOffscreen(*this, getScaleFactor(), config.runLoop);
    case PlatformType::kX11EmbedWindowID: {
      // The host hands over an X window id in a pointer-sized value.
      auto id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(parent));
      const CRect& r = getViewSize();
      auto window = X11ChildWindow::create(*this, config.runLoop, id, CPoint(r.getWidth(), r.getHeight()),
                                           getScaleFactor());
      return window && open(std::move(window), config.runLoop);
    }
  }
  return false;
}

}  // namespace Tindral::ui
