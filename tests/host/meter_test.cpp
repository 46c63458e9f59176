// The engine's meters as a host carries them: the processor reports sounding voices, the
// load and voice steals through the output parameter changes of its blocks, the host passes
// them to the controller, and nothing of them enters the state.
#include <gtest/gtest.h>

#include <cstring>

#include "model/params.h"
#include "plugin/meter_params.h"
#include "tests/host/host_fixture.h"

namespace Tindral::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

class Meters : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    if (HasFatalFailure()) return;
    instance_->setup(kTestRate, 4096);
    instance_->start();
    instance_->takeOutputChanges(&output_);
  }
  // One 256-frame block with these notes at its start (velocity 0: a note-off).
  void block(const std::vector<std::pair<int16, float>>& notes = {}) {
    std::vector<float> l(256), r(256);
    EventList events;
    for (const auto& [pitch, velocity] : notes) {
      if (velocity > 0)
        events.noteOn(0, pitch, velocity);
      else
        events.noteOff(0, pitch);
    }
    instance_->process(l.data(), r.data(), 256, nullptr, &events);
  }
  double controllerValue(int32_t id) const {
    return instance_->controller()->getParamNormalized(static_cast<ParamID>(id));
  }

  ParameterChanges output_;
};

TEST_F(Meters, HeldNotesAreCountedAndTheCountFallsWhenTheyEnd) {
  block();
  // The first block reports every meter, the idle engine's included.
  EXPECT_EQ(output_.last(MeterId::Voices), voicesToNormalized(0));
  EXPECT_EQ(output_.last(MeterId::Steals), stealsToNormalized(0));
  ASSERT_TRUE(output_.last(MeterId::Load).has_value());
  EXPECT_GE(*output_.last(MeterId::Load), 0.0);
  EXPECT_LE(*output_.last(MeterId::Load), 1.0);

  block({{60, 0.8f}, {64, 0.8f}, {67, 0.8f}});
  EXPECT_EQ(output_.last(MeterId::Voices), voicesToNormalized(3));
  EXPECT_EQ(voicesFromNormalized(controllerValue(MeterId::Voices)), 3);
  block();
  EXPECT_FALSE(output_.last(MeterId::Voices).has_value()) << "an unchanged count is not sent again";
  EXPECT_EQ(voicesFromNormalized(controllerValue(MeterId::Voices)), 3);

  block({{60, 0.0f}, {64, 0.0f}, {67, 0.0f}});
  for (int i = 0; i < 400; ++i) block();  // two seconds: the releases end
  EXPECT_EQ(voicesFromNormalized(controllerValue(MeterId::Voices)), 0);
  EXPECT_EQ(controllerValue(MeterId::Steals), 0.0) << "no voice was stolen";

  // The state stream holds the sound's 69 parameters and nothing of the meters.
  const std::vector<uint8_t> state = instance_->componentState();
  ASSERT_GE(state.size(), 8u);
  int32_t count = 0;
  std::memcpy(&count, state.data() + 4, 4);
  EXPECT_EQ(count, kParamCount);
}

TEST_F(Meters, ASeventeenthNoteStealsAVoiceAndSaysSo) {
  block();
  std::vector<std::pair<int16, float>> chord;
  for (int16 k = 0; k < kVoiceCount; ++k) chord.emplace_back(static_cast<int16>(40 + k), 0.8f);
  block(chord);
  EXPECT_EQ(voicesFromNormalized(controllerValue(MeterId::Voices)), kVoiceCount);
  EXPECT_EQ(stealsFromNormalized(controllerValue(MeterId::Steals)), 0u);
  block({{80, 0.8f}});
  EXPECT_EQ(output_.last(MeterId::Steals), stealsToNormalized(1));
  EXPECT_EQ(stealsFromNormalized(controllerValue(MeterId::Steals)), 1u);
  EXPECT_EQ(voicesFromNormalized(controllerValue(MeterId::Voices)), kVoiceCount);
}

TEST_F(Meters, TheLoadIsSentAtMostEveryFortyMillisecondsOfAudio) {
  std::vector<std::pair<int16, float>> chord;
  for (int16 k = 0; k < kVoiceCount; ++k) chord.emplace_back(static_cast<int16>(40 + k), 0.8f);
  int sent = 0;
  const int blocks = 375;  // two seconds of 256-frame blocks
  for (int i = 0; i < blocks; ++i) {
    block(i == 0 ? chord : std::vector<std::pair<int16, float>>{});
    if (output_.last(MeterId::Load)) ++sent;
  }
  // 40 ms are 7.5 blocks: at most one in eight after the first.
  EXPECT_LE(sent, 1 + blocks / 8);
  const double load = controllerValue(MeterId::Load);
  EXPECT_GT(load, 0.0) << "sixteen sounding voices cost something";
  EXPECT_LT(load, 1.0);
}

}  // namespace
}  // namespace Tindral::test
