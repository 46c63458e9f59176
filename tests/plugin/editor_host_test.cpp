// The controller as the editor's host: a gesture reaches the host (the component handler)
// as one begin, its performs and one end; values and texts are the parameters' own; and
// every change, whoever makes it, reaches the listeners.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/factory_presets.h"
#include "model/params.h"
#include "plugin/component_state.h"
#include "tests/plugin/controller_test_support.h"

namespace Tindral::test {
namespace {

using namespace Steinberg;

// Records the notices as "c24" (parameter 24 changed) and "presets".
struct NoticeLog : EditorHost::Listener {
  std::vector<std::string> log;
  void parameterChanged(int32_t id) override { log.push_back("c" + std::to_string(id)); }
  void presetsChanged() override { log.push_back("presets"); }
  size_t count(const std::string& entry) const {
    return static_cast<size_t>(std::count(log.begin(), log.end(), entry));
  }
};

class EditorHostTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    if (HasFatalFailure()) return;
    handler_ = owned(new RecordingHandler());
    controller_->setComponentHandler(handler_);
    host().addListener(&notices_);
  }
  void TearDown() override {
    if (controller_) {
      host().removeListener(&notices_);
      controller_->setComponentHandler(nullptr);
    }
    ControllerTest::TearDown();
  }
  // The controller only as the editor sees it.
  EditorHost& host() { return *controller_; }
  std::string editLog() const {
    std::string out;
    for (const auto& e : handler_->edits) {
      if (!out.empty()) out += ' ';
      out += e.kind + std::to_string(e.id);
    }
    return out;
  }

  IPtr<RecordingHandler> handler_;
  NoticeLog notices_;
};

TEST_F(EditorHostTest, AGestureReachesTheHostAsOneBeginItsPerformsAndOneEnd) {
  host().beginGesture(ParamId::FilterCutoff);
  host().performGesture(ParamId::FilterCutoff, 0.4);
  host().performGesture(ParamId::FilterCutoff, 0.3);
  host().endGesture(ParamId::FilterCutoff);
  EXPECT_EQ(editLog(), "b24 p24 p24 e24");
  EXPECT_DOUBLE_EQ(handler_->edits[1].value, 0.4);
  EXPECT_DOUBLE_EQ(handler_->edits[2].value, 0.3);
  // Each value is the controller's before the host hears of it, and is announced.
  EXPECT_DOUBLE_EQ(value(ParamId::FilterCutoff), 0.3);
  EXPECT_DOUBLE_EQ(host().parameterValue(ParamId::FilterCutoff), 0.3);
  EXPECT_EQ(notices_.count("c24"), 2u);

  // Tags that are no parameter (the editor's own buttons, nonsense) reach nobody.
  handler_->edits.clear();
  for (const int32_t tag : {-1, kParamCount, 1000, 1 << 30}) {
    host().beginGesture(tag);
    host().performGesture(tag, 0.5);
    host().endGesture(tag);
  }
  EXPECT_EQ(editLog(), "");
  EXPECT_EQ(host().parameterValue(1000), 0.0);
  EXPECT_EQ(host().parameterText(-1, 0.5), "");
}

TEST_F(EditorHostTest, TextsAreTheParametersOwn) {
  for (const int32_t id :
       {ParamId::FilterCutoff, ParamId::FilterType, ParamId::OscAOctave, ParamId::Volume}) {
    for (const double v : {0.0, 0.37, 1.0}) {
      Vst::String128 wide{};
      ASSERT_EQ(controller_->getParamStringByValue(static_cast<Vst::ParamID>(id), v, wide), kResultOk);
      std::string narrow;
      for (int i = 0; wide[i] != 0; ++i) narrow.push_back(static_cast<char>(wide[i]));
      EXPECT_EQ(host().parameterText(id, v), narrow) << id << " " << v;
      EXPECT_FALSE(narrow.empty());
    }
  }
}

TEST_F(EditorHostTest, EveryWayAValueChangesIsAnnounced) {
  // The host's automation and a restored processor state.
  controller_->setParamNormalized(ParamId::DelayMix, 0.9);
  EXPECT_EQ(notices_.log, (std::vector<std::string>{"c49"}));
  notices_.log.clear();
  auto state = owned(new MemoryStream());
  ASSERT_TRUE(writeComponentState(state, defaultNormalizedValues()));
  state->seek(0, IBStream::kIBSeekSet, nullptr);
  ASSERT_EQ(controller_->setComponentState(state), kResultOk);
  for (int32_t id = 0; id < kParamCount; ++id) EXPECT_EQ(notices_.count("c" + std::to_string(id)), 1u) << id;

  // A preset load: its values, then the selection.
  notices_.log.clear();
  host().loadPreset(5);
  EXPECT_EQ(notices_.log.back(), "presets");
  EXPECT_EQ(notices_.count("presets"), 1u);
  EXPECT_EQ(notices_.count("c24"), 1u);
  EXPECT_EQ(host().currentPreset(), 5);

  // A restored name, a rescan and a save change the list or the selection.
  notices_.log.clear();
  ASSERT_EQ(controller_->setState(streamOf(Bytes().i32(4).text("Init").str())), kResultOk);
  host().rescanPresets();
  std::string message;
  ASSERT_TRUE(host().savePreset("Mine", message));
  EXPECT_EQ(notices_.log, (std::vector<std::string>{"presets", "presets", "presets"}));
  EXPECT_EQ(host().currentPresetName(), "Mine");
  // A save that fails changes nothing and says so to nobody.
  notices_.log.clear();
  EXPECT_FALSE(host().savePreset("", message));
  EXPECT_TRUE(notices_.log.empty());
}

TEST_F(EditorHostTest, ListenersAreToldOnceAndNotAfterTheyLeave) {
  NoticeLog second;
  host().addListener(&second);
  host().addListener(&second);  // once only
  controller_->setParamNormalized(ParamId::Fm, 0.25);
  EXPECT_EQ(second.log, (std::vector<std::string>{"c56"}));
  EXPECT_EQ(notices_.log, (std::vector<std::string>{"c56"}));

  host().removeListener(&second);
  host().removeListener(&second);  // not there any more: nothing happens
  host().removeListener(nullptr);
  host().addListener(nullptr);
  controller_->setParamNormalized(ParamId::Fm, 0.5);
  EXPECT_EQ(second.log.size(), 1u);
  EXPECT_EQ(notices_.log.size(), 2u);
}

}  // namespace
}  // namespace Tindral::test
