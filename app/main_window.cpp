// MainWindow: the top-level window around the editor's child window.
#include "app/main_window.h"

#include "app/app_icon.h"
#include "ui/vst/vstgui_editor.h"
#include "ui/x11/x11_child_window.h"

namespace Tindral {

using namespace Steinberg;

// The view is borrowed, not owned: it must stay alive until detach() has run, at the latest in the
// destructor. Every failure returns null with the view left without this window as its frame.
std::unique_ptr<MainWindow> MainWindow::create(std::shared_ptr<ui::RunLoop> loop, IPlugView* view,
                                               std::function<void()> onClose) {
  if (!view || !loop) return nullptr;
  ViewRect size;
  if (view->getSize(&size) != kResultTrue || size.getWidth() < 1 || size.getHeight() < 1) return nullptr;
  // The program attaches without a host frame: the editor runs on the program's loop.
  if (auto* editor = dynamic_cast<ui::VSTGUIEditor*>(view)) editor->setProgramRunLoop(loop);
  auto top = ui::X11TopLevelWindow::create(loop, ui::CPoint(size.getWidth(), size.getHeight()), kWindowTitle,
                                           appIcons());
  if (!top) return nullptr;
  top->setCloseCallback(std::move(onClose));
  std::unique_ptr<MainWindow> window(new MainWindow(std::move(top), view));
  // The frame is set before attaching, so the view can already reach it, for instance to ask for a
  // resize, while `attached` runs.
  view->setFrame(window.get());
  if (view->attached(window->window_->parentHandle(), kPlatformTypeX11EmbedWindowID) != kResultTrue) {
    // The window is destroyed on return, so the view must not keep a pointer to it. `attached_` is
    // still false, so the destructor does not call `removed` on a view that never attached.
    view->setFrame(nullptr);
    return nullptr;
  }
  window->attached_ = true;
  return window;
}

MainWindow::MainWindow(std::unique_ptr<ui::X11TopLevelWindow> window, IPlugView* view)
    : window_(std::move(window)), view_(view) {}

MainWindow::~MainWindow() {
  // Runs before the members are destroyed, so the view leaves its parent window while `window_`
  // still exists.
  detach();
}

void MainWindow::show() {
  window_->show();
  window_->focusFirstChild();
}

void MainWindow::raise() {
  window_->activate();
  window_->focusFirstChild();
}

void MainWindow::detach() {
  if (!attached_) return;
  // Cleared before the view is called, so a second or nested detach() returns at once and
  // `removed` runs once.
  attached_ = false;
  view_->removed();
  view_->setFrame(nullptr);
}

tresult PLUGIN_API MainWindow::resizeView(IPlugView* view, ViewRect* newSize) {
  if (!view || !newSize || newSize->getWidth() < 1 || newSize->getHeight() < 1) return kInvalidArgument;
  // The outer window takes the new size first, then the view is told; the caller gets the view's
  // own result.
  window_->resize(ui::CPoint(newSize->getWidth(), newSize->getHeight()));
  return view->onSize(newSize);
}

tresult PLUGIN_API MainWindow::queryInterface(const TUID iid, void** obj) {
  // No run loop is offered: the editor runs on the program's own (setProgramRunLoop).
  if (FUnknownPrivate::iidEqual(iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
    *obj = static_cast<IPlugFrame*>(this);
    // The pointer is handed out without addRef because the count is a constant 1 and release()
    // frees nothing.
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

// Each step may come up null, for a view of another type, or an editor without a frame or X11
// child window; the answer is then false.
bool MainWindow::painted() const {
  auto* editor = dynamic_cast<ui::VSTGUIEditor*>(view_);
  ui::CFrame* frame = editor ? editor->getFrame() : nullptr;
  auto* child = frame ? dynamic_cast<ui::X11ChildWindow*>(frame->getPlatformWindow()) : nullptr;
  return child && child->paintCount() > 0;
}

}  // namespace Tindral
