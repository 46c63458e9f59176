// The editor open on an offscreen window over a real, initialized controller in a fresh home
// folder, with a component handler that records what the host would receive.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "editor/zel_editor.h"
#include "tests/plugin/controller_test_support.h"
#include "ui/frame.h"
#include "ui/offscreen_window.h"
#include "ui/text_label.h"

namespace Tindral::test {

class EditorTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    if (HasFatalFailure()) return;
    handler_ = Steinberg::owned(new RecordingHandler());
    controller_->setComponentHandler(handler_);
    editor_ = Steinberg::owned(new ZelEditor(*controller_, EditorContext{}, controller_.get()));
    ASSERT_TRUE(editor_->open(nullptr, ui::PlatformType::kOffscreen));
    window_ = ui::offscreenWindowOf(*editor_->getFrame());
    ASSERT_NE(window_, nullptr);
    window_->renderAll();
  }
  void TearDown() override {
    if (editor_ && editor_->getFrame()) editor_->close();
    editor_ = nullptr;
    if (controller_) controller_->setComponentHandler(nullptr);
    handler_ = nullptr;
    ControllerTest::TearDown();
  }

  ui::CPoint centreOf(const ui::CView& view) const { return view.getFrameRect().getCenter(); }
  ui::CControl& control(int32_t id) const {
    ui::CControl* c = editor_->getControl(id);
    EXPECT_NE(c, nullptr) << id;
    return *c;
  }
  std::string valueText(int32_t id) const;
  // The controller's own text for a normalized value of id.
  std::string controllerText(int32_t id, double v) const {
    Steinberg::Vst::String128 text{};
    controller_->getParamStringByValue(static_cast<Steinberg::Vst::ParamID>(id), v, text);
    std::string out;
    for (int i = 0; text[i] != 0; ++i) out.push_back(static_cast<char>(text[i]));
    return out;
  }
  void click(const ui::CView& view, ui::Modifiers mods = {}) {
    window_->mouseDown(centreOf(view), ui::MouseButton::Left, mods);
    window_->mouseUp(centreOf(view), ui::MouseButton::Left, mods);
  }
  // The edits the host received, as "b24 p24 e24".
  std::string editLog() const {
    std::string out;
    for (const auto& e : handler_->edits) {
      if (!out.empty()) out += ' ';
      out += e.kind + std::to_string(e.id);
    }
    return out;
  }
  // Where test pictures go: the build folder under ctest, else the temporary folder.
  static std::string picturePath(const std::string& name) {
    const char* dir = std::getenv("TINDRAL_BUILD_DIR");
    return (dir && *dir ? std::string(dir) : std::filesystem::temp_directory_path().string()) + "/" + name;
  }

  Steinberg::IPtr<RecordingHandler> handler_;
  Steinberg::IPtr<ZelEditor> editor_;
  ui::OffscreenWindow* window_ = nullptr;
};

inline std::string EditorTest::valueText(int32_t id) const {
  ui::CTextLabel* label = editor_->getValueLabel(id);
  EXPECT_NE(label, nullptr) << id;
  return label ? label->getText() : std::string();
}

}  // namespace Tindral::test
