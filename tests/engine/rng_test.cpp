// The engine's random generator: the xorshift sequence from the fixed seed and the ranges
// of its three readings.
#include <gtest/gtest.h>

#include "engine/rng.h"

namespace Tindral {
namespace {

// The generators here are default-constructed from one fixed seed, so the tests replay the same
// draws on each run. These exact states pin the sequence itself; the other tests check what the
// readings make of it.
TEST(Rng, FirstStatesFromTheSeed) {
  Rng rng;
  EXPECT_EQ(rng.next(), 0x87985AA5u);
  EXPECT_EQ(rng.next(), 0x155B24A3u);
  EXPECT_EQ(rng.next(), 0x4820F4C4u);
}

TEST(Rng, ReadingsStayInTheirRangesAndAreCentred) {
  Rng rng;
  double sumBipolar = 0.0, sumUnit = 0.0, sumNoise = 0.0;
  constexpr int32_t kDraws = 30000;
  for (int32_t i = 0; i < kDraws; ++i) {
    const float b = rng.bipolar();
    const double u = rng.unit();
    const float n = rng.noise();
    ASSERT_TRUE(b >= -1.0f && b <= 1.0f);
    ASSERT_TRUE(u >= 0.0 && u <= 1.0);
    ASSERT_TRUE(n >= -0.5f && n <= 0.5f);
    sumBipolar += b;
    sumUnit += u;
    sumNoise += n;
  }
  // For evenly spread values in -1 to 1 the mean of 30000 draws strays by about 0.577 /
  // sqrt(30000) = 0.0033, so 0.02 leaves six times that.
  EXPECT_NEAR(sumBipolar / kDraws, 0.0, 0.02);
  EXPECT_NEAR(sumUnit / kDraws, 0.5, 0.01);
  EXPECT_NEAR(sumNoise / kDraws, 0.0, 0.01);
}

// Both generators must advance equally per reading, or a and b would fall out of step after the
// first pass.
TEST(Rng, UnitIsTheBipolarReadingMappedToZeroOne) {
  Rng a, b;
  for (int32_t i = 0; i < 100; ++i) EXPECT_EQ(a.unit(), (static_cast<double>(b.bipolar()) + 1.0) * 0.5);
}

}  // namespace
}  // namespace Tindral
