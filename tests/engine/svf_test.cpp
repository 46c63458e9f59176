// The state-variable filter section: an open low-pass passes a tone unchanged in level,
// the outputs split the input, and the section stays stable at the highest resonance.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/svf.h"

namespace Tindral {
namespace {

constexpr double kRate = 48000.0;

// RMS of a 1 kHz sine through `pick` of one section, after the start has died away.
template <typename Pick>
double rmsThrough(const SvfCoefficients& c, Pick pick) {
  Svf s;
  double sum = 0.0;
  int32_t count = 0;
  for (int32_t i = 0; i < 9600; ++i) {
    const float x = static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * i / kRate));
    const float y = pick(s.tick(x, c));
    if (i >= 4800) {
      sum += double(y) * y;
      ++count;
    }
  }
  return std::sqrt(sum / count);
}

TEST(Svf, OpenLowPassKeepsTheLevelOfAOneKilohertzTone) {
  const auto c = SvfCoefficients::fromCutoff(0.45 * kRate, kRate, 2.0f);  // resonance 0
  const double in = std::sqrt(0.5);
  EXPECT_NEAR(rmsThrough(c, [](SvfOutputs o) { return o.low; }) / in, 1.0, 0.005);
  // Low-passed well below: the tone is strongly cut, and high-passed it survives.
  const auto low = SvfCoefficients::fromCutoff(100.0, kRate, 2.0f);
  EXPECT_LT(rmsThrough(low, [](SvfOutputs o) { return o.low; }) / in, 0.02);
  EXPECT_NEAR(rmsThrough(low, [](SvfOutputs o) { return o.high; }) / in, 1.0, 0.01);
}

TEST(Svf, HighIsWhatLowAndDampedBandLeaveOfTheInput) {
  const auto c = SvfCoefficients::fromCutoff(1234.0, kRate, 0.7f);
  Svf s;
  for (int32_t i = 0; i < 500; ++i) {
    const float x = (i % 37) < 18 ? 0.5f : -0.25f;
    const SvfOutputs o = s.tick(x, c);
    ASSERT_EQ(o.high, x - c.k * o.band - o.low);
  }
}

TEST(Svf, StaysBoundedAtTheLowestDampingUnderFastCutoffSweeps) {
  Svf s;
  float peak = 0.0f;
  for (int32_t i = 0; i < 48000; ++i) {
    // Coefficients change every 16 frames, as in the voice.
    const double fc = 20.0 * std::pow(1000.0, 0.5 + 0.5 * std::sin(i / 16 * 0.3));
    const auto c = SvfCoefficients::fromCutoff(std::min(fc, 0.45 * kRate), kRate, 0.03f);
    const float x = (i / 50) % 2 ? 0.5f : -0.5f;
    const SvfOutputs o = s.tick(x, c);
    peak = std::max(peak, std::fabs(o.low));
  }
  EXPECT_TRUE(std::isfinite(peak));
  EXPECT_LT(peak, 200.0f);
}

}  // namespace
}  // namespace Tindral
