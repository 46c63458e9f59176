// Unison tables and band-level choice: detune and pan of the copies, and the band level
// per played frequency (whose fast chooser must equal the logarithm formula everywhere).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/band_level.h"
#include "engine/unison.h"

namespace Tindral {
namespace {

// Checks the unison table against worked ratios and gains, then the band-level formula against a
// case table and the fast chooser against the formula. At full detune the outer copies sit 60
// cents either way. The squared left gains sum to one, 2/3 + 1/3 + 0, so the three copies together
// keep the power of one.
TEST(Unison, ThreeCopiesAtFullDetuneAndWidth) {
  const UnisonTable t = UnisonTable::compute(3, 1.0, 1.0);
  EXPECT_NEAR(1200.0 * std::log2(t.ratio[0]), -60.0, 1e-9);
  EXPECT_EQ(t.ratio[1], 1.0);
  EXPECT_NEAR(1200.0 * std::log2(t.ratio[2]), 60.0, 1e-9);
  EXPECT_NEAR(t.gainLeft[0], 0.8165f, 1e-4);
  EXPECT_NEAR(t.gainRight[0], 0.0f, 1e-7);
  EXPECT_NEAR(t.gainLeft[1], 0.57734f, 1e-5);
  EXPECT_EQ(t.gainLeft[1], t.gainRight[1]);
  EXPECT_NEAR(t.gainLeft[2], 0.0f, 1e-7);
  EXPECT_NEAR(t.gainRight[2], 0.8165f, 1e-4);
}

TEST(Unison, SingleCopySitsInTheCentreUndetuned) {
  for (double width : {0.0, 0.6, 1.0}) {
    const UnisonTable t = UnisonTable::compute(1, 1.0, width);
    EXPECT_EQ(t.ratio[0], 1.0);
    // A lone copy has nothing to spread, so width must not move it and each side gets a gain of
    // about one.
    EXPECT_NEAR(t.gainLeft[0], 0.99999f, 1e-6);
    EXPECT_EQ(t.gainLeft[0], t.gainRight[0]);
  }
}

TEST(Unison, CopiesRunFromLowestLeftToHighestRight) {
  const UnisonTable t = UnisonTable::compute(8, 0.5, 0.8);
  for (int32_t i = 1; i < 8; ++i) {
    EXPECT_GT(t.ratio[i], t.ratio[i - 1]);
    EXPECT_LT(t.gainLeft[i], t.gainLeft[i - 1]);
    EXPECT_GT(t.gainRight[i], t.gainRight[i - 1]);
  }
  // Detunes mirror each other around zero cents, so the outermost ratios cancel when multiplied.
  EXPECT_DOUBLE_EQ(t.ratio[0] * t.ratio[7], 1.0);
}

TEST(BandLevel, ChoosesTheLowestLevelThatFits) {
  const double sr = 48000.0;
  struct Case {
    double hz;
    int32_t level;
  };
  // Level l keeps 1024 / 2^l harmonics. At 440 Hz, 24000 / 440 = 54.5 harmonics fit below half the
  // rate, so level 4 with 64 is too rich and level 5 with 32 is right.
  const Case cases[] = {{0.0, 0},        {10.0, 0},       {23.4375, 0},  // exactly 1024 fit
                        {23.44, 1},      {46.875, 1},     {46.9, 2},       {440.0, 5},       {5000.0, 8},
                        {sr / 8 - 1, 8}, {sr / 8 + 1, 9}, {sr / 4 - 1, 9}, {sr / 4 + 1, 10}, {1e9, 10}};
  const BandLevelChooser chooser(sr);
  for (const Case& c : cases) {
    EXPECT_EQ(bandLevel(c.hz, sr), c.level) << c.hz;
    EXPECT_EQ(chooser(c.hz), c.level) << c.hz;
  }
}

TEST(BandLevel, ChooserEqualsTheLogarithmFormulaAtEveryFrequency) {
  for (double sr : {44100.0, 48000.0, 96000.0, 7.0}) {
    const BandLevelChooser chooser(sr);
    for (double f = 0.001; f < 200000.0; f *= 1.0001) ASSERT_EQ(chooser(f), bandLevel(f, sr)) << f;
    // Around each level's exact boundary, where the fast path hands over to the logarithm.
    for (int32_t l = 0; l <= 11; ++l) {
      // Here exactly 1024 / 2^l harmonics fit, for example 23.4375 Hz at 48000 for l = 0; the next
      // double up already needs the next level, until the top level is reached.
      const double edge = sr / 2048.0 * std::ldexp(1.0, l);
      double f = edge;
      // Starting 50 doubles below the edge, the next loop tests up to 49 above it, so a rounding
      // difference on either side shows.
      for (int32_t k = 0; k < 50; ++k) f = std::nextafter(f, 0.0);
      for (int32_t k = 0; k < 100; ++k, f = std::nextafter(f, 1e30))
        ASSERT_EQ(chooser(f), bandLevel(f, sr)) << f;
    }
  }
}

}  // namespace
}  // namespace Tindral
