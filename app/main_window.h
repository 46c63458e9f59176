// The program's main window: a fixed-size X11 top-level window titled and with an icon,
// the plug-in view (the editor) attached inside it as a host attaches it, closed by the
// window manager's close button or by the display going away.
#pragma once

#include "ui/x11/x11_top_level_window.h"

#include "pluginterfaces/gui/iplugview.h"

#include <functional>
#include <memory>

namespace Tindral {

inline constexpr const char* kWindowTitle = "Tindral  \xC2\xB7  Brellic Studios";

// The window is the view's IPlugFrame as a host's window is: a view that asks to be resized
// (the editor's size was chosen) gets a window of that size.
class MainWindow : public Steinberg::IPlugFrame {
 public:
  // Sized to the view; the view is attached before this returns. Null when there is no
  // X server or the view refuses to attach. UI thread; `loop` drives the window and the
  // editor inside it. onClose runs when the user closes the window and when the
  // connection to the X server breaks.
  static std::unique_ptr<MainWindow> create(std::shared_ptr<ui::RunLoop> loop, Steinberg::IPlugView* view,
                                            std::function<void()> onClose);
  ~MainWindow();  // detaches the view if still attached
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Maps the window and gives the keyboard to the editor.
  void show();
  // Brings the window forward (a second start asked for it).
  void raise();
  // Detaches the view (its `removed`); the window stays until destroyed.
  void detach();
  // True once the view's window has been painted.
  bool painted() const;
  // True once the connection to the X server has broken (the window is gone with it).
  bool displayLost() const { return window_->connectionLost(); }
  uint32_t windowId() const { return window_->windowId(); }

  // IPlugFrame: resizes the window to the view's new size and tells the view.
  Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;
  // Not reference counted: the program owns the window, which outlives its view's frame link.
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }

 private:
  MainWindow(std::unique_ptr<ui::X11TopLevelWindow> window, Steinberg::IPlugView* view);

  std::unique_ptr<ui::X11TopLevelWindow> window_;
  Steinberg::IPlugView* view_;
  bool attached_ = false;
};

}  // namespace Tindral
