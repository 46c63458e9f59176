// Shared pieces of the editor control tests: a frame on an offscreen window and a listener
// and editor interface that record what the controls report.
#pragma once

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "ui/control.h"
#include "ui/editor_interface.h"
#include "ui/frame.h"
#include "ui/knob.h"
#include "ui/offscreen_window.h"

namespace Tindral::test {

// Records begin / change / end as the controls report them, with the value at each change.
struct Recorder : ui::IControlListener {
  std::vector<std::string> log;
  std::vector<float> values;
  void valueChanged(ui::CControl* control) override {
    log.push_back("change");
    values.push_back(control->getValue());
  }
  void controlBeginEdit(ui::CControl*) override { log.push_back("begin"); }
  void controlEndEdit(ui::CControl*) override { log.push_back("end"); }
};

// The editor side of a frame: forces the linear knob mode, as the editor does, and records
// the edit brackets it is told of.
struct RecordingEditor : ui::VSTGUIEditorInterface {
  std::vector<std::string> log;
  int32_t getKnobMode() const override { return ui::kLinearMode; }
  void beginEdit(int32_t tag) override { log.push_back("begin " + std::to_string(tag)); }
  void endEdit(int32_t tag) override { log.push_back("end " + std::to_string(tag)); }
};

// A black frame open on an offscreen window; closing it deletes the frame and its views.
class TestFrame {
 public:
  explicit TestFrame(ui::CRect size = ui::CRect(0, 0, 1000, 640), double scale = 1)
      : frame_(new ui::CFrame(size, &editor)) {
    frame_->setBackgroundColor(ui::kBlackCColor);
    ui::openOffscreen(*frame_, scale);
    window_ = ui::offscreenWindowOf(*frame_);
  }
  ~TestFrame() { frame_->close(); }
  TestFrame(const TestFrame&) = delete;
  TestFrame& operator=(const TestFrame&) = delete;

  // Adds a view to the frame (which takes it over) and returns it.
  template <class V>
  V* add(V* view) {
    frame_->addView(view);
    return view;
  }

  ui::CFrame& frame() { return *frame_; }
  ui::OffscreenWindow& window() { return *window_; }
  // A pixel at a point in frame coordinates.
  ui::CColor at(ui::CPoint p) const {
    const double s = window_->getScaleFactor();
    return window_->pixel(static_cast<int>(std::floor(p.x * s)), static_cast<int>(std::floor(p.y * s)));
  }

  RecordingEditor editor;

 private:
  ui::CFrame* frame_;
  ui::OffscreenWindow* window_ = nullptr;
};

inline ui::CPoint polar(ui::CPoint centre, double radius, double degrees) {
  const double a = degrees * std::numbers::pi / 180.0;
  return ui::CPoint(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
}

inline ui::Modifiers mods(ui::ModifierKey key) {
  ui::Modifiers m;
  m.add(key);
  return m;
}

}  // namespace Tindral::test
