// The root of a view tree: owns the platform window, collects repaints, routes mouse and
// keyboard input, keeps the focus view and the edit link to the editor.
#pragma once

#include "ui/editor_interface.h"
#include "ui/platform_window.h"
#include "ui/run_loop.h"
#include "ui/view_container.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Tindral::ui {

// What a frame is opened with besides its parent.
struct FrameConfig {
  // The loop the frame's window, its views and their timers run on. A window system
  // window needs one; an offscreen frame may go without (its timers then never start).
  std::shared_ptr<RunLoop> runLoop;
  // Makes the window for platform types other than kOffscreen (null: offscreen only).
  const PlatformWindowFactory* windowFactory = nullptr;
  // The window is the program's own and keeps the keyboard (see createWindow).
  bool keepsKeyboard = false;
};

class CFrame : public CViewContainer, public PlatformWindowListener {
 public:
  // size normally starts at (0, 0); frame coordinates are those of its children.
  CFrame(const CRect& size, VSTGUIEditorInterface* editor);
  ~CFrame() override;

  VSTGUIEditorInterface* getEditor() const { return editor_; }
  // Adopts a window created with this frame as its listener and running on runLoop, which
  // the frame then holds for its views. False when already open or window is null.
  bool open(std::unique_ptr<PlatformWindow> window, std::shared_ptr<RunLoop> runLoop = nullptr);
  // kOffscreen makes an offscreen window (parent unused); any other type a window of
  // config.windowFactory inside parent. Either runs on config.runLoop.
  bool open(void* parent, PlatformType type, const FrameConfig& config = {});
  PlatformWindow* getPlatformWindow() const { return window_.get(); }
  // The loop this frame was opened on (null before open, after close, or when opened
  // without one). Views and their timers schedule on it.
  const std::shared_ptr<RunLoop>& getRunLoop() const { return runLoop_; }
  bool isOpen() const { return window_ != nullptr; }
  // Closes the window, removes all views and forgets the frame's own reference: the
  // frame is gone afterwards unless someone else remembered it. Only the first call acts.
  void close();

  // Hooks see key events in registration order before the focus view; a hook is
  // registered once however often it is passed.
  void registerKeyboardHook(IKeyboardHook* hook);
  void unregisterKeyboardHook(IKeyboardHook* hook);

  // The old focus view's looseFocus, then the new one's takeFocus; asks the window for
  // the keyboard focus while there is a focus view and gives it back when there is none.
  void setFocusView(CView* view);
  CView* getFocusView() const { return focusView_.get(); }
  // The view that took the last mouse press and holds the drag (null when none).
  CView* getMouseDownView() const { return mouseDownView_.get(); }
  // The view under the pointer that last got an enter event.
  CView* getMouseOverView() const { return mouseOverView_.get(); }

  // Window pixels = frame coordinates x scale; values that are not positive and finite
  // are ignored.
  void setScaleFactor(double scale);
  double getScaleFactor() const { return scale_; }

  // The editor's knob mode, else the circular mode.
  int32_t getKnobMode() const;

  // Adds a rectangle in frame coordinates to the area to repaint and tells the window.
  void invalidFrameRect(const CRect& rect);
  // What has been invalidated since the last paint (frame coordinates).
  const CRect& getDirtyRect() const { return dirtyRect_; }

  // The view below everything the frame routes to: the topmost shown, mouse-enabled view
  // under a point in frame coordinates that is not a container (null when none).
  CView* findMouseTarget(const CPoint& framePoint) const;

  // Called by views (CView::setVisible, setAlphaValue, removed): a view that stopped
  // being shown or left the frame gives up the focus, the drag and the pointer.
  void onViewHidden(CView* view);
  void onViewRemoved(CView* view);

  // PlatformWindowListener, all in frame coordinates.
  void platformDraw(CDrawContext& context, const CRect& dirtyRect) override;
  void platformMouseDown(MouseDownEvent& event) override;
  void platformMouseMove(MouseMoveEvent& event) override;
  void platformMouseUp(MouseUpEvent& event) override;
  void platformMouseWheel(MouseWheelEvent& event) override;
  void platformMouseExited() override;
  void platformKeyboardEvent(KeyboardEvent& event) override;
  void platformFocusChanged(bool hasFocus) override;
  // Ends the focus view's editing and tells the editor (frameHidden).
  void platformHidden() override;
  bool windowHasFocus() const { return windowHasFocus_; }

  void drawRect(CDrawContext* context, const CRect& updateRect) override;

 private:
  // Drops the focus, the drag (with a cancel) and the pointer from view and its children.
  void releaseView(CView* view);
  // Sends exit to the view that had the pointer and enter to the one that has it now.
  void updateMouseOver(const CPoint& framePoint, const MouseEvent& from);
  void closeWindowAndViews();

  VSTGUIEditorInterface* editor_;
  std::unique_ptr<PlatformWindow> window_;
  std::shared_ptr<RunLoop> runLoop_;
  std::vector<IKeyboardHook*> hooks_;
  SharedPointer<CView> focusView_;
  SharedPointer<CView> mouseDownView_;
  SharedPointer<CView> mouseOverView_;
  MouseButtons heldButtons_;
  CPoint lastMousePosition_;
  CRect dirtyRect_;
  double scale_ = 1;
  bool windowHasFocus_ = false;
  bool keyboardFocusAsked_ = false;
  bool closed_ = false;
};

}  // namespace Tindral::ui
