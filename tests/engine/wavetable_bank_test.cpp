// Wavetable bank: row shapes and band limits measured with a direct DFT, the rows checked
// against a direct summation of the tables' harmonic formulas, and the bilinear read.
#include "engine/wavetable_bank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <thread>
#include <vector>

namespace Tindral {
namespace {

using Bank = WavetableBank;
// Must be a power of two, because & (kN - 1) stands in for the remainder below. The tests also
// write sample positions and phases out for a length of 2048.
constexpr int32_t kN = Bank::kRowLength;

// cos and sin of 2 pi m / N, so that harmonic k at sample n is entry (k n) mod N.
struct Trig {
  Trig() : cosine(kN), sine(kN) {
    for (int32_t m = 0; m < kN; ++m) {
      cosine[m] = std::cos(2.0 * std::numbers::pi * m / kN);
      sine[m] = std::sin(2.0 * std::numbers::pi * m / kN);
    }
  }
  std::vector<double> cosine, sine;
};
// Built at the first call and shared by the measuring and summing loops, which would otherwise
// compute a cosine and a sine for each harmonic at each sample.
const Trig& trig() {
  static const Trig t;
  return t;
}

// Cosine and sine amplitude of harmonic k in one row.
struct Harmonic {
  // The order matters: referenceAmplitude returns {cosine, sine}, so {0.0, v} is a pure sine
  // component.
  double cosine = 0.0, sine = 0.0;
  double magnitude() const { return std::hypot(cosine, sine); }
};
Harmonic measure(const float* row, int32_t k) {
  Harmonic h;
  for (int32_t n = 0; n < kN; ++n) {
    // Wraps the angle to one cycle: k = 3 at n = 1000 gives 3000 & 2047 = 952.
    const int32_t m = (int64_t(k) * n) & (kN - 1);
    h.cosine += row[n] * trig().cosine[m];
    h.sine += row[n] * trig().sine[m];
  }
  // A squared cosine or sine sums to N / 2 over the row, so 2 / N turns the sum into an amplitude.
  // This holds for k from 1 to N / 2 - 1; at 0 and N / 2 a cosine would read double.
  h.cosine *= 2.0 / kN;
  h.sine *= 2.0 / kN;
  return h;
}

// Sum of squares over one cycle, leaving out the guard sample, which would count sample 0 twice.
double energy(const float* row) {
  double e = 0.0;
  for (int32_t n = 0; n < kN; ++n) e += double(row[n]) * row[n];
  return e;
}

TEST(WavetableBank, BasicShapesFirstFrameIsAPureSine) {
  // The arguments are table, level and frame, in that order.
  const float* row = Bank::instance().row(0, 0, 0);
  EXPECT_FLOAT_EQ(row[512], 1.0f);
  EXPECT_NEAR(row[0], 0.0f, 1e-7);
  EXPECT_FLOAT_EQ(row[1536], -1.0f);
  const Harmonic h = measure(row, 1);
  EXPECT_NEAR(h.sine, 1.0, 1e-6);
  EXPECT_NEAR(h.cosine, 0.0, 1e-6);
  // A unit sine carries N/2 of energy; anything else would add to it.
  EXPECT_NEAR(energy(row), kN / 2.0, 1e-4);
}

// Every row of every table: full band peaks at 1, the top two levels hold the fundamental
// alone or nothing, and the guard sample repeats sample 0.
TEST(WavetableBank, RowsHaveTheirBandLevelShape) {
  const Bank& bank = Bank::instance();
  for (int32_t t = 0; t < Bank::kTables; ++t) {
    for (int32_t j = 0; j < Bank::kFrames; ++j) {
      SCOPED_TRACE(testing::Message() << "table " << t << " frame " << j);
      for (int32_t l = 0; l < Bank::kLevels; ++l) {
        const float* row = bank.row(t, l, j);
        // Interpolation past the last sample reads the guard, so any difference from sample 0
        // would put a step where the cycle wraps.
        ASSERT_EQ(row[kN], row[0]) << "level " << l;
      }
      const float* full = bank.row(t, 0, j);
      float peak = 0.0f;
      for (int32_t n = 0; n < kN; ++n) peak = std::max(peak, std::fabs(full[n]));
      EXPECT_FLOAT_EQ(peak, 1.0f);

      // At level 10 the band ends at harmonic 1024 >> 10 = 1, where the fade has already reached
      // zero, so even the fundamental is gone.
      const float* silent = bank.row(t, 10, j);
      EXPECT_TRUE(std::all_of(silent, silent + kN, [](float v) { return v == 0.0f; }));

      // Level 9: the projection onto harmonic 1 carries all of the row's energy.
      const float* fundamental = bank.row(t, 9, j);
      const Harmonic h = measure(fundamental, 1);
      // The tolerance has an absolute part because a frame may hold very little fundamental, which
      // would make a purely relative limit too tight.
      EXPECT_NEAR(energy(fundamental), (h.cosine * h.cosine + h.sine * h.sine) * kN / 2.0,
                  1e-6 * (1.0 + energy(fundamental)));
    }
  }
}

// Duty cycle d: high for |phase| < d/2 around sample 0, low elsewhere.
TEST(WavetableBank, PulseWidthFramesArePulsesOfTheirDuty) {
  const Bank& bank = Bank::instance();
  struct Case {
    int32_t frame;
    double duty;
  };
  for (const Case c : {Case{0, 0.5}, Case{31, 0.04}}) {
    SCOPED_TRACE(testing::Message() << "frame " << c.frame);
    const float* row = bank.row(2, 0, c.frame);
    const auto [lo, hi] = std::minmax_element(row, row + kN);
    // Halfway between the extremes, not zero: the rows have no constant part, so a narrow pulse
    // sits unevenly around zero.
    const float threshold = 0.5f * (*lo + *hi);
    // Duty 0.5 gives 512 samples on each side of sample 0; duty 0.04 gives 40.96, rounded to 41.
    const int32_t halfWidth = static_cast<int32_t>(std::lround(c.duty * kN / 2.0));
    int32_t high = 0;
    for (int32_t n = 0; n < kN; ++n) {
      if (row[n] <= threshold) continue;
      ++high;
      // Distance to sample 0 around the cycle: sample 2040 is 8 away, not 2040.
      const int32_t distance = std::min(n, kN - n);
      EXPECT_LE(distance, halfWidth + 2) << "sample " << n;
    }
    EXPECT_NEAR(high, c.duty * kN, 3.0);
  }
  // The square: odd cosine harmonics only, all positive with the 2/(pi k) sin(pi k/2) law.
  const float* square = bank.row(2, 0, 0);
  // Measured, not computed, because the row is scaled to peak at 1; the other harmonics are
  // checked relative to it.
  const double a1 = measure(square, 1).cosine;
  for (int32_t k = 1; k <= 1023; ++k) {
    const Harmonic h = measure(square, k);
    ASSERT_NEAR(h.sine, 0.0, 1e-6) << "k " << k;
    if (k % 2 == 0) {
      ASSERT_NEAR(h.cosine, 0.0, 1e-6) << "k " << k;
    } else if (k <= 768) {
      // The sign follows sin(pi k / 2): k = 5 expects a1 / 5, k = 7 expects -a1 / 7. The check
      // ends at 768, three quarters of the band, beyond which the harmonics are faded out.
      const double expected = a1 / k * (k % 4 == 1 ? 1.0 : -1.0);
      ASSERT_NEAR(h.cosine, expected, 1e-6) << "k " << k;
    }
  }
}

TEST(WavetableBank, HarmonicSweepLastFrameHoldsHarmonicsUpTo121) {
  const Bank& bank = Bank::instance();
  // Up to level 2 the band holds harmonic 121 at full weight: level 2 ends at 256 and fades from
  // 192. Level 3 would already fade from 96.
  for (int32_t l = 0; l <= 2; ++l) {
    SCOPED_TRACE(testing::Message() << "level " << l);
    const float* row = bank.row(1, l, 31);
    const double b1 = measure(row, 1).sine;
    ASSERT_GT(b1, 0.0);
    for (int32_t k = 2; k <= 121; ++k) {
      const Harmonic h = measure(row, k);
      ASSERT_NEAR(h.sine / b1, std::pow(double(k), -0.8), 1e-5) << "k " << k;
      ASSERT_NEAR(h.cosine, 0.0, 1e-6) << "k " << k;
    }
    for (int32_t k = 122; k < std::min(1024 >> l, 1024); ++k)
      ASSERT_LT(measure(row, k).magnitude(), 1e-6) << "k " << k;
  }
}

// The harmonic amplitudes of each table written out from the formulas, independently of
// the bank, for the direct-summation check below.
Harmonic referenceAmplitude(int32_t t, double x, int32_t k) {
  const double pi = std::numbers::pi;
  const double odd = k % 2 == 1 ? 1.0 : -1.0;
  // Blends linearly between neighbouring components spaced evenly over x. With 3 segments, x =
  // 20/31 gives 1.935: component 1 with weight 0.065 and component 2 with 0.935. The min keeps x =
  // 1 in the last segment, so component(i + 1) never passes the last one.
  auto morph = [&](int32_t segments, const std::function<double(int32_t)>& component) {
    const int32_t i = std::min(static_cast<int32_t>(x * segments), segments - 1);
    const double f = x * segments - i;
    return (1 - f) * component(i) + f * component(i + 1);
  };
  switch (t) {
    case 0:
      // Sine, triangle, sawtooth and square, at x = 0, 1/3, 2/3 and 1.
      return {0.0, morph(3, [&](int32_t c) {
                if (c == 0) return k == 1 ? 1.0 : 0.0;
                if (c == 1) return k % 2 == 0 ? 0.0 : 8 / (pi * pi * k * k) * ((k - 1) / 2 % 2 == 0 ? 1 : -1);
                if (c == 2) return odd * 2 / pi / k;
                return k % 2 == 1 ? 4 / pi / k : 0.0;
              })};
    case 1:
      // The clamp lets the topmost harmonic fade in gradually: at x = 7/31 the sum 120 x x + 2 is
      // 8.12, so harmonic 7 is full, harmonic 8 has weight 0.12 and harmonic 9 is absent.
      return {0.0, std::pow(k, -0.8) * std::clamp(120 * x * x + 2 - k, 0.0, 1.0)};
    case 2:
      return {2 / (pi * k) * std::sin(pi * k * (0.5 - 0.46 * x)), 0.0};
    case 3: {
      // Five centres for four segments, as morph reads both ends of a segment. Divided by 130 they
      // become harmonic numbers, around which the two bell curves below are placed.
      const double p1[5] = {800, 400, 250, 450, 325}, p2[5] = {1150, 1600, 2250, 800, 700};
      const double f1 = morph(4, [&](int32_t c) { return p1[c]; }) / 130;
      const double f2 = morph(4, [&](int32_t c) { return p2[c]; }) / 130;
      const double e1 = (k - f1) / (0.12 * f1 + 1.2), e2 = (k - f2) / (0.1 * f2 + 1.6);
      return {0.0, (std::exp(-e1 * e1) + 0.6 * std::exp(-e2 * e2) + 0.015) * std::pow(k, -0.35) * odd};
    }
    case 4: {
      // Even harmonics start at 0.55 of the odd ones' weights and reach them at x = 1.
      const double a = k % 2 == 1 ? 0.7 : 0.385 + 0.315 * x, b = k % 2 == 1 ? 0.3 : 0.165 + 0.135 * x;
      const double m = (a * std::fabs(std::cos(k * (1.3 * x + 0.12))) + b) / k;
      // The phase turns with both k and x while m stays the magnitude, so this table needs cosine
      // and sine parts together.
      return {m * std::sin(0.9 * k * x), m * std::cos(0.9 * k * x)};
    }
    case 5: {
      // The pattern length steps through whole numbers from 2 to 16, so this table jumps between
      // frames instead of blending.
      const int32_t h = 2 + static_cast<int32_t>(14 * x);
      return {0.0, odd * ((5 * k) % h <= h / 2 ? 1.0 : 0.12) / k};
    }
    case 6: {
      auto saw = [&](int32_t q) { return (q % 2 == 1 ? 1.0 : -1.0) * 2 / pi / q; };
      double v = saw(k);
      // A sawtooth at twice the pitch has its harmonic q at 2q, and one at three times the pitch
      // at 3q. Harmonic 6 therefore receives saw(6), saw(3) and saw(2).
      if (k % 2 == 0) v += saw(k / 2) * 0.7 * x;
      if (k % 3 == 0) v += saw(k / 3) * 0.5 * x;
      return {0.0, v};
    }
    default: {
      const double v = morph(4, [&](int32_t c) {
        if (c == 0) return 1.0 / k;
        if (c == 1) return k % 2 == 1 ? 1.0 / k : 0.0;
        if (c == 2) return k % 2 == 1 ? 1.0 / (k * k) : 0.0;
        if (c == 3) return -odd * std::pow(k, -1.25);
        return std::pow(k, -0.85) * (k % 3 == 1 ? 1.0 : 0.12);
      });
      // Harmonics above 48 decay exponentially: 64 is reduced by a factor of e.
      return {0.0, k <= 48 ? v : v * std::exp((48 - k) / 16.0)};
    }
  }
}

// sum_k w_k (a_k cos + b_k sin) over the band of level l, straight from the definition.
std::vector<double> directRow(int32_t t, int32_t frame, int32_t l) {
  const double x = frame / 31.0;
  const int32_t g = 1024 >> l;
  std::vector<double> row(kN, 0.0);
  for (int32_t k = 1; k <= std::min(g, 1023); ++k) {
    // Full weight up to three quarters of the band, then a straight fade to zero at its end. For
    // level 4, g is 64: harmonic 48 has weight 1, 56 has 0.5 and 64 has 0.
    const double w = k <= 0.75 * g ? 1.0 : std::max(0.0, 4.0 * (g - k) / g);
    const Harmonic h = referenceAmplitude(t, x, k);
    const double a = w * h.cosine, b = w * h.sine;
    if (a == 0.0 && b == 0.0) continue;
    for (int32_t n = 0; n < kN; ++n) {
      const int32_t m = (int64_t(k) * n) & (kN - 1);
      row[n] += a * trig().cosine[m] + b * trig().sine[m];
    }
  }
  return row;
}

TEST(WavetableBank, RowsMatchDirectSummationOfTheHarmonicFormulas) {
  const Bank& bank = Bank::instance();
  for (int32_t t = 0; t < Bank::kTables; ++t) {
    for (const int32_t frame : {7, 20}) {
      const std::vector<double> full = directRow(t, frame, 0);
      double peak = 0.0;
      for (const double v : full) peak = std::max(peak, std::fabs(v));
      // Taken from the full band and used for the narrower levels too, so a harmonic kept at full
      // weight has the same amplitude at each level.
      const double scale = 1.0 / std::max(1e-9, peak);
      for (const int32_t l : {0, 4, 8}) {
        SCOPED_TRACE(testing::Message() << "table " << t << " frame " << frame << " level " << l);
        const std::vector<double> expected = l == 0 ? full : directRow(t, frame, l);
        const float* row = bank.row(t, l, frame);
        double worst = 0.0;
        for (int32_t n = 0; n < kN; ++n) worst = std::max(worst, std::fabs(row[n] - expected[n] * scale));
        EXPECT_LT(worst, 1e-6);
      }
    }
  }
}

TEST(WavetableBank, ReadInterpolatesBetweenFramesAndSamples) {
  const Bank& bank = Bank::instance();
  for (const int32_t t : {0, 4, 7}) {
    for (const int32_t l : {0, 5}) {
      SCOPED_TRACE(testing::Message() << "table " << t << " level " << l);
      const float* last = bank.row(t, l, 31);
      const float* f15 = bank.row(t, l, 15);
      const float* f16 = bank.row(t, l, 16);
      for (const int32_t n : {0, 1, 300, 1024, 2047}) {
        // A multiple of 1/2048 is exact in binary, so the read lands on the sample itself and can
        // be compared without tolerance.
        const double phase = n / 2048.0;
        EXPECT_EQ(bank.read(t, 1.0f, phase, l), last[n]);
        // Position 0.5 falls at 0.5 * 31 = 15.5, midway between frames 15 and 16.
        EXPECT_FLOAT_EQ(bank.read(t, 0.5f, phase, l), 0.5f * (f15[n] + f16[n]));
        // Halfway between samples n and n + 1 (the guard sample after 2047).
        EXPECT_FLOAT_EQ(bank.read(t, 1.0f, phase + 0.5 / 2048.0, l), 0.5f * (last[n] + last[n + 1]));
      }
      // A phase of exactly 1 must read as the start of the cycle, not as something past the row.
      for (const float position : {0.0f, 0.37f, 1.0f})
        EXPECT_EQ(bank.read(t, position, 1.0, l), bank.read(t, position, 0.0, l));
    }
  }
}

TEST(WavetableBank, ConcurrentFirstRequestsShareOneBank) {
  std::vector<const Bank*> seen(4, nullptr);
  std::vector<std::thread> threads;
  // Each thread writes its own element of a vector that is not resized, and the results are read
  // after the joins, so no lock is needed.
  for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&seen, i] { seen[i] = &Bank::instance(); });
  for (std::thread& thread : threads) thread.join();
  for (const Bank* bank : seen) EXPECT_EQ(bank, &Bank::instance());
}

TEST(WavetableBank, PrivateBuildIsBitIdenticalToTheInstance) {
  const std::unique_ptr<Bank> fresh = Bank::build();
  const Bank& shared = Bank::instance();
  // The comparison below would mean nothing if build had handed back the shared bank.
  ASSERT_NE(fresh.get(), &shared);
  // Compares all tables in one call, which relies on the rows lying in a single block that starts
  // at table 0, level 0, frame 0.
  EXPECT_EQ(std::memcmp(fresh->row(0, 0, 0), shared.row(0, 0, 0), sizeof(float) * Bank::kTotalFloats), 0);
}

}  // namespace
}  // namespace Tindral
