// Test fixture: the bundle loaded and one plug-in instance created from it, plus the
// sound-comparison helpers the state and module tests share.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tests/host/plugin_host.h"

namespace Tindral::test {

class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(module_.loaded()) << module_.error();
    instance_ = std::make_unique<PluginInstance>(module_.factory());
    ASSERT_TRUE(instance_->valid()) << instance_->error();
  }
  void TearDown() override { instance_.reset(); }

  std::unique_ptr<PluginInstance> newInstance() {
    auto instance = std::make_unique<PluginInstance>(module_.factory());
    EXPECT_TRUE(instance->valid()) << instance->error();
    return instance;
  }

  PluginModule module_;
  std::unique_ptr<PluginInstance> instance_;
};

constexpr double kTestRate = 48000.0;

// Starts the instance at the test rate if it is not running, lets the master gain settle
// over a second of silence (a fresh engine fades in), then plays one note: 0.3 s with a
// note-off at 0.2 s, in 256-frame blocks.
inline Stereo playNote(PluginInstance& instance, int16_t pitch = 60) {
  if (!instance.running()) {
    instance.setup(kTestRate, 4096);
    instance.start();
  }
  instance.render(static_cast<int32_t>(kTestRate), 256);
  const auto frames = static_cast<int32_t>(0.3 * kTestRate);
  return instance.render(
      frames, 256, {{0, pitch, 0.8f, true}, {static_cast<int32_t>(0.2 * kTestRate), pitch, 0.0f, false}});
}

inline double maxDifference(const Stereo& a, const Stereo& b) {
  if (a.left.size() != b.left.size()) return INFINITY;
  double worst = 0.0;
  for (size_t i = 0; i < a.left.size(); ++i) {
    worst = std::max(worst, static_cast<double>(std::fabs(a.left[i] - b.left[i])));
    worst = std::max(worst, static_cast<double>(std::fabs(a.right[i] - b.right[i])));
  }
  return worst;
}

inline double rms(const std::vector<float>& x) {
  double sum = 0.0;
  for (float v : x) sum += static_cast<double>(v) * v;
  return x.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(x.size()));
}

}  // namespace Tindral::test
