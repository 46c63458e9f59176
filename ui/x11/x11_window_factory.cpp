// x11WindowFactory: a frame's window as a child of an X window id.
#include "ui/x11/x11_window_factory.h"

#include "ui/x11/x11_child_window.h"

#include <cstdint>

namespace Tindral::ui {

namespace {

class X11WindowFactory : public PlatformWindowFactory {
 public:
  std::unique_ptr<PlatformWindow> createWindow(PlatformWindowListener& listener, void* parent,
                                               PlatformType type, CPoint size, double scale,
                                               const std::shared_ptr<RunLoop>& loop,
                                               bool keepsKeyboard) const override {
    if (type != PlatformType::kX11EmbedWindowID) return nullptr;
    // The host hands over an X window id in a pointer-sized value.
    auto id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(parent));
    return X11ChildWindow::create(listener, loop, id, size, scale, keepsKeyboard);
  }
};

}  // namespace

const PlatformWindowFactory& x11WindowFactory() {
  static const X11WindowFactory factory{};
  return factory;
}

}  // namespace Tindral::ui
