// Shared pieces of the view and frame tests: a view that records what reaches it, and a
// frame open on an offscreen window.
#pragma once

#include "ui/control.h"
#include "ui/draw_context.h"
#include "ui/editor_interface.h"
#include "ui/frame.h"
#include "ui/knob.h"
#include "ui/offscreen_window.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace Tindral::ui::test {

using Log = std::vector<std::string>;

inline std::string at(const CPoint& p) {
  std::ostringstream s;
  s << "(" << p.x << "," << p.y << ")";
  return s.str();
}

// Logs every event as "name:kind(x,y)", counts its draws and its destruction, and fills
// its rectangle (plus `overdraw` pixels around it, to show clipping) in `color`.
class ProbeView : public CView {
 public:
  ProbeView(const CRect& size, Log* log, std::string name, int* destroyed = nullptr)
      : CView(size), log_(log), name_(std::move(name)), destroyed_(destroyed) {}
  ~ProbeView() override {
    if (destroyed_) ++*destroyed_;
  }

  bool consumePress = true;
  bool focusable = false;
  CColor color{255, 0, 0, 255};
  CCoord overdraw = 0;
  int draws = 0;

  void draw(CDrawContext* context) override {
    ++draws;
    CRect r = getViewSize();
    context->setFillColor(color);
    context->drawRect(r.extend(overdraw, overdraw), kDrawFilled);
    setDirty(false);
  }
  void onMouseDownEvent(MouseDownEvent& e) override {
    record("down", e);
    e.consumed = consumePress;
  }
  void onMouseMoveEvent(MouseMoveEvent& e) override { record("move", e, true); }
  void onMouseUpEvent(MouseUpEvent& e) override { record("up", e, true); }
  void onMouseCancelEvent(MouseCancelEvent& e) override { record("cancel", e, true); }
  void onMouseEnterEvent(MouseEnterEvent& e) override { record("enter", e, true); }
  void onMouseExitEvent(MouseExitEvent& e) override { record("exit", e, true); }
  void onMouseWheelEvent(MouseWheelEvent& e) override { record("wheel", e, true); }
  void onKeyboardEvent(KeyboardEvent& e) override {
    if (log_) log_->push_back(name_ + ":key");
    e.consumed = true;
  }
  bool wantsFocus() const override { return focusable; }
  void takeFocus() override {
    if (log_) log_->push_back(name_ + ":takeFocus");
  }
  void looseFocus() override {
    if (log_) log_->push_back(name_ + ":looseFocus");
  }

 private:
  void record(const char* kind, MouseEvent& e, bool consume = false) {
    if (log_) log_->push_back(name_ + ":" + kind + at(e.mousePosition));
    if (consume) e.consumed = true;
  }

  Log* log_;
  std::string name_;
  int* destroyed_;
};

// Records what the controls report, to the listener and to the frame's editor, in one log.
struct EditRecorder : IControlListener, VSTGUIEditorInterface {
  Log log;
  int32_t knobMode = kLinearMode;

  void valueChanged(CControl* c) override {
    std::ostringstream s;
    s << "value " << c->getValue();
    log.push_back(s.str());
  }
  void controlBeginEdit(CControl*) override { log.push_back("listener begin"); }
  void controlEndEdit(CControl*) override { log.push_back("listener end"); }
  int32_t getKnobMode() const override { return knobMode; }
  void beginEdit(int32_t tag) override { log.push_back("editor begin " + std::to_string(tag)); }
  void endEdit(int32_t tag) override { log.push_back("editor end " + std::to_string(tag)); }
};

// A frame of 200 x 100 (unless told otherwise) open on an offscreen window, closed at the end.
class FrameTest : public ::testing::Test {
 protected:
  explicit FrameTest(CRect size = CRect(0, 0, 200, 100), double scale = 1)
      : frame(new CFrame(size, &recorder)) {
    openOffscreen(*frame, scale);
    window = offscreenWindowOf(*frame);
  }
  ~FrameTest() override {
    if (frame) frame->close();
  }

  template <class V>
  V* add(V* view, CViewContainer* into = nullptr) {
    (into ? into : static_cast<CViewContainer*>(frame))->addView(view);
    return view;
  }
  ProbeView* probe(const CRect& r, const std::string& name, CViewContainer* into = nullptr) {
    return add(new ProbeView(r, &log, name), into);
  }

  EditRecorder recorder;
  Log log;
  CFrame* frame;
  OffscreenWindow* window = nullptr;
};

}  // namespace Tindral::ui::test
