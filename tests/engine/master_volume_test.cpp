// The master stage: the smoothed gain starts at 0.5 and settles on the volume, and the
// clipper leaves samples up to 0.9 alone and replaces larger ones by their tanh.
#include <gtest/gtest.h>

#include <cmath>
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

TEST(MasterVolume, ClipperJumpsAtNineTenths) {
  struct Case {
    float in, out;
  };
  const Case cases[] = {{0.5f, 0.5f},
                        {0.9f, 0.9f},
                        {-0.9f, -0.9f},
                        {0.95f, std::tanh(0.95f)},
                        {-0.95f, std::tanh(-0.95f)},
                        {40.0f, std::tanh(40.0f)}};
  // The compiler may fold tanh of a constant more exactly than the library computes it.
  for (const Case& c : cases) EXPECT_FLOAT_EQ(MasterVolume::clip(c.in), c.out) << c.in;
  EXPECT_NEAR(MasterVolume::clip(0.95f), 0.740, 0.001);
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
