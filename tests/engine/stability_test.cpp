// Every factory preset stays finite and within full scale at every supported rate, played
// as single notes over the keyboard and as a chord, and the engine falls idle afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "engine/engine.h"
#include "model/factory_presets.h"
#include "model/params.h"

namespace Tindral {
namespace {

constexpr int32_t kBlock = 512;

class StabilityTest : public ::testing::TestWithParam<std::tuple<double, size_t>> {
 protected:
  // Renders `seconds` and checks every sample; returns false once a sample fails.
  bool play(double seconds) {
    const int64_t frames = static_cast<int64_t>(seconds * engine_.sampleRate());
    for (int64_t done = 0; done < frames; done += kBlock) {
      engine_.render(left_.data(), right_.data(), kBlock);
      for (int32_t i = 0; i < kBlock; ++i) {
        if (!(std::fabs(left_[i]) <= 1.0f) || !(std::fabs(right_[i]) <= 1.0f)) {
          ADD_FAILURE() << "sample " << (done + i) << " is " << left_[i] << ", " << right_[i];
          return false;
        }
        peak_ = std::max({peak_, std::fabs(left_[i]), std::fabs(right_[i])});
      }
    }
    return true;
  }

  Engine engine_;
  float peak_ = 0.0f;
  std::vector<float> left_ = std::vector<float>(kBlock);
  std::vector<float> right_ = std::vector<float>(kBlock);
};

TEST_P(StabilityTest, FiniteWithinFullScaleAndFallsIdle) {
  const auto [rate, index] = GetParam();
  const FactoryPreset& preset = factoryPresets()[index];
  engine_.setSampleRate(rate);
  const std::array<double, kParamCount> normalized = factoryPresetValues(preset);
  for (int32_t id = 0; id < kParamCount; ++id) {
    if (!kParamSpecs[id].performance) engine_.setParam(id, toPlain(kParamSpecs[id], normalized[id]));
  }

  // Single notes from the bottom of the keyboard to the top, each released before the next.
  for (int32_t note = 24; note <= 108; note += 6) {
    engine_.noteOn(note, 1.0f, -1);
    ASSERT_TRUE(play(0.06)) << "note " << note;
    engine_.noteOff(note, -1);
    ASSERT_TRUE(play(0.02)) << "note " << note;
  }
  // A wide chord at full velocity.
  const int32_t chord[] = {24, 36, 48, 55, 60, 64, 67, 72, 79, 84, 96, 108};
  for (int32_t note : chord) engine_.noteOn(note, 1.0f, -1);
  ASSERT_TRUE(play(0.4));
  for (int32_t note : chord) engine_.noteOff(note, -1);
  EXPECT_GT(peak_, 0.01f) << "the preset made no sound";

  // Release tails, echoes and reverb die away; then four seconds of silence make it idle.
  double seconds = 0.0;
  while (!engine_.isIdle() && seconds < 60.0) {
    ASSERT_TRUE(play(0.5));
    seconds += 0.5;
  }
  EXPECT_TRUE(engine_.isIdle()) << "still sounding after " << seconds << " s";
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<double, size_t>>& info) {
  const auto [rate, index] = info.param;
  std::string name = std::to_string(static_cast<int>(rate)) + "_" + std::to_string(index) + "_";
  for (const char* c = factoryPresets()[index].name; *c != '\0'; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  }
  return name;
}

// One case per rate and preset, so the test runner can spread them over cores.
INSTANTIATE_TEST_SUITE_P(Presets, StabilityTest,
                         ::testing::Combine(::testing::Values(44100.0, 48000.0, 96000.0, 192000.0),
                                            ::testing::Range(size_t{0}, factoryPresets().size())),
                         caseName);

}  // namespace
}  // namespace Tindral
