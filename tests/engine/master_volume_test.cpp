// The master stage: the smoothed gain starts at 0.5 and settles on the volume, and the
// clipper leaves samples up to 0.9 alone and bends larger ones softly towards 1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/master_volume.h"

namespace Tindral {
namespace {

TEST(MasterVolume, GainStartsAtOneHalfAndSettlesOnTheVolume) {
  MasterVolume m;
  std::vector<float> l(48000, 0.25f), r(48000, -0.25f);
  const double target = std::pow(10.0, -12.0 * 0.05);
  m.process(l.data(), r.data(), 48000, -12.0);
  EXPECT_EQ(l[0], 0.25f * static_cast<float>(0.5 + (target - 0.5) * 0.002));
  EXPECT_EQ(r[0], -l[0]);
  EXPECT_GT(l[1], l[1000]);  // falling towards a gain below 0.5
  EXPECT_NEAR(l.back(), 0.25 * target, 1e-6);
  EXPECT_NEAR(m.gain, target, 1e-9);
}

TEST(MasterVolume, ClipperLeavesSamplesUpToTheKneeUntouched) {
  const float below = std::nextafter(0.9f, 0.0f);
  for (float x : {0.0f, -0.0f, 1e-30f, 0.5f, -0.5f, below, -below, 0.9f, -0.9f}) {
    const float y = MasterVolume::clip(x);
    EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << x;  // the very bits, sign of zero included
  }
}

TEST(MasterVolume, ClipperJoinsTheStraightPartInValueAndSlope) {
  const float above = std::nextafter(0.9f, 1.0f);
  EXPECT_LE(MasterVolume::clip(above) - 0.9f, 2.0f * (above - 0.9f));
  EXPECT_GT(MasterVolume::clip(above), 0.9f);
  const float slope = (MasterVolume::clip(0.901f) - 0.9f) / (0.901f - 0.9f);
  EXPECT_NEAR(slope, 1.0f, 0.01f);
  EXPECT_NEAR(MasterVolume::clip(0.95f), 0.9 + 0.1 * std::tanh(0.5), 1e-6);
  EXPECT_NEAR(MasterVolume::clip(-1.2f), -(0.9 + 0.1 * std::tanh(3.0)), 1e-6);
}

TEST(MasterVolume, ClipperRisesAllTheWayAndNeverPassesOne) {
  float last = MasterVolume::clip(0.9f);
  for (int32_t i = 1; i <= 9100; ++i) {
    const float x = 0.9f + 0.001f * static_cast<float>(i);  // up to 10
    const float y = MasterVolume::clip(x);
    // Strictly rising while the float can still resolve the rise; held at 1 beyond.
    if (last < 0.9999f) {
      EXPECT_GT(y, last) << x;
    } else {
      EXPECT_GE(y, last) << x;
    }
    EXPECT_LE(y, 1.0f) << x;
    EXPECT_EQ(MasterVolume::clip(-x), -y) << x;
    last = y;
  }
  EXPECT_FLOAT_EQ(last, 1.0f);
}

TEST(MasterVolume, ClipperTurnsInfinitiesIntoItsLimitAndNanIntoSilence) {
  EXPECT_EQ(MasterVolume::clip(INFINITY), 1.0f);
  EXPECT_EQ(MasterVolume::clip(-INFINITY), -1.0f);
  EXPECT_EQ(MasterVolume::clip(NAN), 0.0f);
  EXPECT_EQ(MasterVolume::clip(-NAN), 0.0f);
  MasterVolume m;
  m.gain = 1.0;
  float l[2] = {NAN, INFINITY}, r[2] = {-INFINITY, 0.25f};
  EXPECT_EQ(m.process(l, r, 2, 0.0), 1.0f);
  EXPECT_EQ(l[0], 0.0f);
  EXPECT_EQ(r[0], -1.0f);
}

// Harmonics 2 and up against the fundamental, as a fraction of its amplitude, of a block
// holding a whole number of the fundamental's cycles.
double harmonicDistortion(const std::vector<float>& y, int32_t cycles) {
  const int32_t n = static_cast<int32_t>(y.size());
  double fundamental = 0.0, rest = 0.0;
  for (int32_t h = 1; h * cycles < n / 2; ++h) {
    double re = 0.0, im = 0.0;
    for (int32_t i = 0; i < n; ++i) {
      const double w = 6.283185307179586 * h * cycles * i / n;
      re += y[i] * std::cos(w);
      im += y[i] * std::sin(w);
    }
    (h == 1 ? fundamental : rest) += re * re + im * im;
  }
  return std::sqrt(rest / fundamental);
}

TEST(MasterVolume, LouderSineThroughTheMasterStageNeverComesOutQuieterAndDistortsGradually) {
  constexpr int32_t kFrames = 4800;  // 44 cycles of 440 Hz at 48 kHz
  constexpr int32_t kCycles = 44;
  std::vector<float> previous;
  double previousDistortion = 0.0;
  for (int32_t step = 0; step <= 35; ++step) {
    const double level = 0.85 + 0.01 * step;
    std::vector<float> l(kFrames), r(kFrames);
    for (int32_t i = 0; i < kFrames; ++i) {
      l[i] = static_cast<float>(level * std::sin(6.283185307179586 * kCycles * i / kFrames));
      r[i] = -l[i];
    }
    MasterVolume m;
    m.gain = 1.0;  // 0 dB, settled
    m.process(l.data(), r.data(), kFrames, 0.0);
    for (int32_t i = 0; i < kFrames && !previous.empty(); ++i) {
      ASSERT_GE(std::fabs(l[i]), std::fabs(previous[i])) << level << " frame " << i;
    }
    const double distortion = harmonicDistortion(l, kCycles);
    // The old jump at the knee took it from nothing to 8 % between 0.90 and 0.91.
    EXPECT_LT(std::fabs(distortion - previousDistortion), 0.005) << level;
    previous = l;
    previousDistortion = distortion;
  }
  EXPECT_GT(previousDistortion, 0.05);  // at 1.2 the clipper does work: about -23 dB
}

// Frame by frame as the stage is defined: the gain's step, then each channel's clip.
TEST(MasterVolume, BlocksEqualTheFrameByFrameDefinitionWhileAndAfterTheGainSettles) {
  MasterVolume m;
  double gain = m.gain;
  for (int32_t block = 0; block < 100; ++block) {
    std::vector<float> l(257), r(257);
    for (int32_t i = 0; i < 257; ++i) {
      // Mostly quiet, now and then a sample past the knee, a NaN, a negative zero.
      l[i] = 0.6f * std::sin(0.05f * (i + 257 * block)) + (i % 37 == block % 37 ? 0.7f : 0.0f);
      r[i] = i == 100 && block % 30 == 29 ? NAN : (i == 7 ? -0.0f : -0.5f * std::cos(0.03f * i));
    }
    std::vector<float> expectL = l, expectR = r;
    float expectPeak = 0.0f;
    for (int32_t i = 0; i < 257; ++i) {
      gain = gain + (1.0 - gain) * 0.002;
      const float g = static_cast<float>(gain);
      expectL[i] = MasterVolume::clip(expectL[i] * g);
      expectR[i] = MasterVolume::clip(expectR[i] * g);
      expectPeak = std::max(expectPeak, std::max(std::fabs(expectL[i]), std::fabs(expectR[i])));
    }
    const float peak = m.process(l.data(), r.data(), 257, 0.0);
    ASSERT_EQ(peak, expectPeak) << block;
    ASSERT_EQ(std::memcmp(l.data(), expectL.data(), l.size() * sizeof(float)), 0) << block;
    ASSERT_EQ(std::memcmp(r.data(), expectR.data(), r.size() * sizeof(float)), 0) << block;
  }
  EXPECT_EQ(m.gain, gain);
  EXPECT_EQ(gain + (1.0 - gain) * 0.002, gain);  // settled well before the end
}

TEST(MasterVolume, ReportsTheLargestOutputOfBothChannels) {
  MasterVolume m;
  m.gain = 1.0;
  float l[3] = {0.1f, -0.3f, 0.2f}, r[3] = {0.0f, 0.2f, -0.5f};
  const float peak = m.process(l, r, 3, 0.0);
  EXPECT_EQ(peak, std::fabs(r[2]));
}

}  // namespace
}  // namespace Tindral
