// The voice's own tanh and sub sine: accuracy against the exactly rounded functions, and
// the vector forms giving the same bits as the scalar forms.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "engine/fast_exp.h"
#include "engine/fast_log1p.h"
#include "engine/fast_sin.h"
#include "engine/fast_tanh.h"

namespace Tindral {
namespace {

int64_t ulpDistance(float a, float b) {
  return std::llabs(int64_t(std::bit_cast<int32_t>(a)) - int64_t(std::bit_cast<int32_t>(b)));
}

TEST(FastTanh, WithinOneUlpOfTheExactlyRoundedTanh) {
  // A spread of bit patterns from 0 up to 11, where tanh has long since rounded to 1.
  std::vector<float> xs;
  // Stepping the bits rather than the value gives every power-of-two range about 2046 samples, and
  // the odd step keeps the low mantissa bits changing.
  for (uint32_t bits = 0; bits <= 0x41300000u; bits += 4099) xs.push_back(std::bit_cast<float>(bits));
  for (float x : {0.625f, std::nextafter(0.625f, 0.0f), 9.0f, 20.0f, 1e30f,
                  std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min()})
    xs.push_back(x);
  int64_t worst = 0;
  for (float x : xs) {
    // Double precision leaves an error far below half a float step, so the cast gives the
    // correctly rounded float except in very rare near-ties.
    const float exact = static_cast<float>(std::tanh(static_cast<double>(x)));
    worst = std::max(worst, ulpDistance(fastTanh(x), exact));
    ASSERT_EQ(std::bit_cast<uint32_t>(fastTanh(-x)), std::bit_cast<uint32_t>(-fastTanh(x))) << x;
  }
  EXPECT_LE(worst, 1);
}

TEST(FastTanh, ArrayFormMatchesTheScalarForm) {
  std::vector<float> xs;
  for (int32_t i = -4000; i <= 4000; ++i) xs.push_back(i * 0.00371f);
  xs.push_back(std::numeric_limits<float>::infinity());
  xs.push_back(-0.0f);
  xs.push_back(0.0f);
  // The array form overwrites its buffer, so xs keeps the inputs for the scalar calls.
  std::vector<float> ys = xs;
  fastTanh(ys.data(), static_cast<int32_t>(ys.size()));
  for (size_t i = 0; i < xs.size(); ++i)
    ASSERT_EQ(std::bit_cast<uint32_t>(ys[i]), std::bit_cast<uint32_t>(fastTanh(xs[i]))) << xs[i];
}

// Both arguments must have the same sign: there is no wider integer here to hold the difference of
// opposite signs.
int64_t ulpDistance(double a, double b) {
  return std::llabs(std::bit_cast<int64_t>(a) - std::bit_cast<int64_t>(b));
}

TEST(FastLog1p, WithinFourUlpOfTheLibraryOverTheWholeUnitRange) {
  // Evenly over 0..1, and by bit pattern down through the subnormals, where exp(-2|u|)
  // goes for large |u|.
  std::vector<double> ts;
  for (int32_t i = 0; i <= 1 << 20; ++i) ts.push_back(i / double(1 << 20));
  // Grows the pattern by half each time: 1, 2, 4, 7, 11. Without the + 1 it would stay at 1 for
  // ever, and bits * 3 still fits in 64 bits below the pattern of 1.0.
  for (uint64_t bits = 1; bits < std::bit_cast<uint64_t>(1.0); bits = bits * 3 / 2 + 1)
    ts.push_back(std::bit_cast<double>(bits));
  ts.push_back(std::nextafter(1.0, 0.0));
  int64_t worst = 0;
  double worstAbs = 0.0;
  for (double t : ts) {
    const double exact = std::log1p(t);
    worst = std::max(worst, ulpDistance(fastLog1pUnit(t), exact));
    worstAbs = std::max(worstAbs, std::fabs(fastLog1pUnit(t) - exact));
  }
  EXPECT_LE(worst, 4);
  // Results near ln 2 have a step of 2^-53, so 4 steps are about 4.44e-16, just inside this limit.
  EXPECT_LE(worstAbs, 4.5e-16);
  EXPECT_EQ(fastLog1pUnit(0.0), 0.0);
}

TEST(FastSin, AgreesWithTheLibrarySineOfTwoPiPhase) {
  int32_t differing = 0, count = 0;
  int64_t worst = 0;
  for (double p = 0.0; p < 1.02; p += 1.0 / 65537.0, ++count) {
    const float expected = static_cast<float>(std::sin(6.283185307179586 * p));
    const int64_t d = ulpDistance(fastSinOfPhase(p), expected);
    worst = std::max(worst, d);
    differing += d != 0;
  }
  EXPECT_LE(worst, 1);
  // About 66848 phases are tried, so the integer division gives 6 and at most 5 may differ.
  EXPECT_LT(differing, count / 10000);  // a rounding tie now and then, no more
  EXPECT_EQ(fastSinOfPhase(0.0), 0.0f);
  EXPECT_EQ(fastSinOfPhase(0.25), 1.0f);
  EXPECT_EQ(fastSinOfPhase(0.75), -1.0f);
  // Far phases fall back to the library.
  EXPECT_EQ(sinOfPhase(5000.3), static_cast<float>(std::sin(6.283185307179586 * 5000.3)));
}

TEST(FastLog1p, ArrayFormMatchesTheScalarForm) {
  std::vector<double> ts;
  for (int32_t i = 0; i <= 4001; ++i) ts.push_back(std::exp(-0.01 * i));
  ts.push_back(0.0);
  std::vector<double> out(ts.size());
  fastLog1pUnit(ts.data(), out.data(), static_cast<int32_t>(ts.size()));
  for (size_t i = 0; i < ts.size(); ++i)
    ASSERT_EQ(std::bit_cast<uint64_t>(out[i]), std::bit_cast<uint64_t>(fastLog1pUnit(ts[i]))) << ts[i];
}

TEST(FastExp, WithinFourUlpOfTheLibraryDownToTheLowestNormalResult) {
  // -2|u| for every |u| Heat can meet lies below zero; far down the result must only stay
  // negligible.
  int64_t worst = 0;
  for (int32_t i = 0; i <= 2000000; ++i) {
    const double y = -708.0 * (i / 2000000.0);
    worst = std::max(worst, ulpDistance(fastExpNonPositive(y), std::exp(y)));
  }
  EXPECT_LE(worst, 4);
  EXPECT_EQ(fastExpNonPositive(0.0), 1.0);
  EXPECT_EQ(fastExpNonPositive(-0.0), 1.0);
  // exp(-708) is about 3.3e-308, so past that point the result must stay at or below roughly that
  // size, yet above zero even for minus infinity.
  for (double y : {-708.5, -745.0, -1e6, -std::numeric_limits<double>::infinity()}) {
    EXPECT_GT(fastExpNonPositive(y), 0.0) << y;
    EXPECT_LE(fastExpNonPositive(y), 3.4e-308) << y;
  }
}

TEST(FastExp, ArrayFormMatchesTheScalarForm) {
  std::vector<double> ys;
  for (int32_t i = 0; i <= 4001; ++i) ys.push_back(-0.187 * i);
  ys.push_back(-std::numeric_limits<double>::infinity());
  // A NaN never equals itself, so only the comparison of bits below can check this element.
  ys.push_back(std::numeric_limits<double>::quiet_NaN());
  ys.push_back(-0.0);
  std::vector<double> out(ys.size());
  fastExpNonPositive(ys.data(), out.data(), static_cast<int32_t>(ys.size()));
  for (size_t i = 0; i < ys.size(); ++i)
    ASSERT_EQ(std::bit_cast<uint64_t>(out[i]), std::bit_cast<uint64_t>(fastExpNonPositive(ys[i]))) << ys[i];
}

TEST(FastSinCos, WithinFourUlpOfTheLibraryOverTheChorusTurn) {
  // The chorus sweeps 2 pi x phase for phases 0..1; a slice past one turn as well.
  int64_t worst = 0;
  double worstAbs = 0.0;
  for (int32_t i = 0; i <= 1100000; ++i) {
    const double x = 6.283185307179586 * (i / 1000000.0);
    double s = 0.0, c = 0.0;
    fastSinCos(x, s, c);
    for (auto [got, exact] : {std::pair{s, std::sin(x)}, std::pair{c, std::cos(x)}}) {
      worstAbs = std::max(worstAbs, std::fabs(got - exact));
      // Near a zero crossing the steps shrink with the value: at x = pi the sine is about 1.2e-16,
      // where an error of 1e-17 is some 4e14 steps. There only the absolute limit applies.
      if (std::fabs(exact) > 1e-3) worst = std::max(worst, ulpDistance(got, exact));
    }
  }
  EXPECT_LE(worst, 4);
  EXPECT_LE(worstAbs, 4.5e-16);
}

TEST(FastSin, ArrayFormMatchesTheScalarForm) {
  std::vector<double> phases;
  // The i % 7 term makes neighbouring phases jump by about a tenth of a turn or more, so adjacent
  // elements fall in different parts of the cycle, up to about 2.8 turns.
  for (int32_t i = 0; i < 3001; ++i) phases.push_back(i * 0.000733 + (i % 7) * 0.1);
  std::vector<float> out(phases.size());
  fastSinOfPhases(phases.data(), out.data(), static_cast<int32_t>(phases.size()));
  for (size_t i = 0; i < phases.size(); ++i)
    ASSERT_EQ(std::bit_cast<uint32_t>(out[i]), std::bit_cast<uint32_t>(fastSinOfPhase(phases[i])));
}

}  // namespace
}  // namespace Tindral
