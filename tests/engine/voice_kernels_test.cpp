// The voice renderer gives the same bits with the baseline copy kernels and with the AVX2
// ones, over a table of sounds that reaches every kernel path, and the same bits for neutral
// voices whether or not it asks each voice for expression of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/fast_exp.h"
#include "engine/fast_log1p.h"
#include "engine/fast_sin.h"
#include "engine/fast_tanh.h"
#include "engine/voice_kernels_avx2.h"
#include "model/params.h"

namespace Tindral {
namespace {

using voiceKernels::KernelSet;
using Settings = std::vector<std::pair<int32_t, double>>;

// One sound: unison counts of A and B, FM, filter type, sub shape; noise and drive on
// where `extras` is set.
Settings sound(int32_t unisonA, int32_t unisonB, bool bOn, double fm, int32_t filterType, int32_t subShape,
               bool extras) {
  using namespace ParamId;
  Settings s = {{OscAUnison, unisonA},    {OscADetune, 0.5},     {OscAStereo, 0.8},
                {OscAPosition, 0.37},     {OscBOn, bOn ? 1 : 0}, {OscBUnison, unisonB},
                {OscBDetune, 0.3},        {OscBPosition, 0.82},  {Fm, fm},
                {FilterType, filterType}, {FilterCutoff, 2500},  {FilterResonance, 0.6},
                {SubLevel, 0.5},          {SubShape, subShape}};
  if (extras) {
    s.push_back({NoiseLevel, 0.2});
    s.push_back({FilterDrive, 0.7});
  }
  return s;
}

std::vector<Settings> sounds() {
  std::vector<Settings> all;
  for (int32_t u = 1; u <= 8; ++u) {
    // FM on and off, both sub shapes, every filter type, B on and (with FM) off.
    all.push_back(sound(u, 9 - u, true, 0.0, u % 4, u % 2, u % 3 != 0));
    all.push_back(sound(u, u, true, 0.45, (u + 1) % 4, (u + 1) % 2, u % 2 == 0));
    all.push_back(sound(9 - u, 1, false, 0.8, (u + 2) % 4, u % 2, true));
  }
  return all;
}

TEST(VoiceKernels, Avx2AndBaselineGiveTheSameBits) {
  if (voiceKernels::bestKernelSet() != KernelSet::Avx2) GTEST_SKIP() << "no AVX2 on this processor";
  for (const Settings& settings : sounds()) {
    Engine e;
    e.setSampleRate(48000.0);
    for (auto [id, value] : settings) e.setParam(id, value);
    for (int32_t i = 0; i < kVoiceCount; ++i) e.noteOn(30 + 5 * i, 0.2f + 0.05f * i, -1);
    PlainValues params{};
    for (int32_t i = 0; i < kParamCount; ++i) params[i] = e.param(i);
    const VoiceSettings voiceSettings(params, 48000.0);

    VoicePool baseline, avx2;
    for (int32_t i = 0; i < kVoiceCount; ++i) baseline[i] = avx2[i] = e.voice(i);
    // One voice's phases far beyond a cycle, so runs of copies are split by wide reads.
    for (VoicePool* pool : {&baseline, &avx2}) {
      (*pool)[3].phasesA[1] = 2.0e6 + 0.125;
      (*pool)[5].phasesB[4] = 5.0e6 + 0.75;
    }
    Rng rngBaseline, rngAvx2;
    float bl[16], br[16], al[16], ar[16];
    float peak = 0.0f;
    for (int32_t chunk = 0; chunk < 120; ++chunk) {
      const int32_t n = chunk % 5 == 2 ? 1 + chunk % 16 : 16;  // short chunks reach the kernels' tails
      renderVoiceChunk(baseline, rngBaseline, voiceSettings, bl, br, n, KernelSet::Baseline);
      renderVoiceChunk(avx2, rngAvx2, voiceSettings, al, ar, n, KernelSet::Avx2);
      ASSERT_EQ(0, std::memcmp(bl, al, n * sizeof(float))) << "chunk " << chunk;
      ASSERT_EQ(0, std::memcmp(br, ar, n * sizeof(float))) << "chunk " << chunk;
      for (int32_t f = 0; f < n; ++f) peak = std::max(peak, std::fabs(bl[f]));
    }
    EXPECT_GT(peak, 0.01f);  // a silent sound would prove nothing
    for (int32_t i = 0; i < kVoiceCount; ++i) {
      EXPECT_EQ(baseline[i].phasesA, avx2[i].phasesA);
      EXPECT_EQ(baseline[i].phasesB, avx2[i].phasesB);
    }
  }
}

// The chunk built for expressive voices takes, for a neutral one, exactly the path of the
// chunk built for none, in every kernel set. Pressure is routed, so a neutral voice given
// the expressive arithmetic would sound quieter and darker.
TEST(VoiceKernels, NeutralVoicesGiveTheSameBitsWhetherExpressionIsAskedOrNot) {
  for (const Settings& settings : sounds()) {
    Engine e;
    e.setSampleRate(48000.0);
    for (auto [id, value] : settings) e.setParam(id, value);
    e.setParam(ParamId::PressureToLevel, 0.5);
    e.setParam(ParamId::PressureToCutoff, 0.3);
    for (int32_t i = 0; i < kVoiceCount; ++i) e.noteOn(30 + 5 * i, 0.2f + 0.05f * i, -1);
    PlainValues params{};
    for (int32_t i = 0; i < kParamCount; ++i) params[i] = e.param(i);
    const VoiceSettings voiceSettings(params, 48000.0);
    for (KernelSet kernels : {KernelSet::Baseline, voiceKernels::bestKernelSet()}) {
      VoicePool asked, untested;
      for (int32_t i = 0; i < kVoiceCount; ++i) asked[i] = untested[i] = e.voice(i);
      ASSERT_FALSE(anyVoiceExpressive(asked));
      Rng rngAsked, rngUntested;
      float askedL[16], askedR[16], untestedL[16], untestedR[16];
      for (int32_t chunk = 0; chunk < 40; ++chunk) {
        const int32_t n = chunk % 5 == 2 ? 1 + chunk % 16 : 16;
        renderVoiceChunk(asked, rngAsked, voiceSettings, askedL, askedR, n, kernels, true);
        renderVoiceChunk(untested, rngUntested, voiceSettings, untestedL, untestedR, n, kernels, false);
        ASSERT_EQ(0, std::memcmp(askedL, untestedL, n * sizeof(float))) << "chunk " << chunk;
        ASSERT_EQ(0, std::memcmp(askedR, untestedR, n * sizeof(float))) << "chunk " << chunk;
      }
      for (int32_t i = 0; i < kVoiceCount; ++i) EXPECT_EQ(asked[i].currentPitch, untested[i].currentPitch);
    }
  }
}

// The AVX2 builds of the saturator and of the sub's sine, value by value against the
// scalar forms, over ordinary values and the awkward ones (signed zeros, the split and cap
// points, infinities, NaN; phases at quadrant edges and up to the fast range's end).
TEST(VoiceKernels, Avx2TanhAndSineGiveTheScalarBits) {
  if (voiceKernels::bestKernelSet() != KernelSet::Avx2) GTEST_SKIP() << "no AVX2 on this processor";
  std::vector<float> xs = {0.0f, -0.0f, 0.625f, -0.625f, 10.0f, 1e-30f, INFINITY, -INFINITY, NAN, 1e30f};
  for (int32_t i = -6000; i <= 6000; ++i) xs.push_back(i * 0.00293f);
  while (xs.size() % 8 != 0) xs.push_back(0.3f);
  std::vector<float> ys = xs;
  ASSERT_EQ(voiceKernels::avx2::tanhInPlace(ys.data(), static_cast<int32_t>(ys.size())),
            static_cast<int32_t>(ys.size()));
  for (size_t i = 0; i < xs.size(); ++i)
    ASSERT_EQ(std::bit_cast<uint32_t>(ys[i]), std::bit_cast<uint32_t>(fastTanh(xs[i]))) << xs[i];

  std::vector<double> phases = {0.0, 0.25, 0.5, 0.75, 0.125, 999.999, 0.9999999999};
  for (int32_t i = 0; i < 4001; ++i) phases.push_back(i * 0.000733 + (i % 7) * 0.1);
  while (phases.size() % 4 != 0) phases.push_back(0.5);
  std::vector<float> out(phases.size());
  ASSERT_EQ(voiceKernels::avx2::sinOfPhases(phases.data(), out.data(), static_cast<int32_t>(phases.size())),
            static_cast<int32_t>(phases.size()));
  for (size_t i = 0; i < phases.size(); ++i)
    ASSERT_EQ(std::bit_cast<uint32_t>(out[i]), std::bit_cast<uint32_t>(fastSinOfPhase(phases[i])))
        << phases[i];
}

// The largest magnitude as the plain loop finds it, whatever the length and wherever the
// largest value or a NaN sits.
TEST(VoiceKernels, LargestMagnitudeMatchesThePlainLoop) {
  auto plain = [](const std::vector<float>& m) {
    float largest = 0.0f;
    for (float v : m) {
      const float a = std::fabs(v);
      largest = a > largest || a != a ? a : largest;
    }
    return largest;
  };
  for (int32_t n : {0, 1, 3, 4, 5, 17, 64}) {
    for (int32_t at = 0; at < std::max(n, 1); ++at) {
      std::vector<float> m(n);
      for (int32_t i = 0; i < n; ++i) m[i] = (i % 2 ? -0.25f : 0.125f) * (1 + i % 5);
      if (n == 0) {
        EXPECT_EQ(voiceKernels::largestMagnitude(m.data(), 0), 0.0f);
        continue;
      }
      m[at] = -3.5f;
      EXPECT_EQ(voiceKernels::largestMagnitude(m.data(), n), 3.5f) << n << " " << at;
      m[at] = NAN;
      EXPECT_TRUE(std::isnan(voiceKernels::largestMagnitude(m.data(), n))) << n << " " << at;
      m[at] = -0.0f;
      EXPECT_EQ(std::bit_cast<uint32_t>(voiceKernels::largestMagnitude(m.data(), n)),
                std::bit_cast<uint32_t>(plain(m)));
    }
  }
}

// Heat's ln cosh pair, exp(-2|u|) then log1p, over -2|u| from 0 down past the lowest normal
// result, with the awkward ends.
TEST(VoiceKernels, Avx2ExpThenLog1pGiveTheScalarBits) {
  if (voiceKernels::bestKernelSet() != KernelSet::Avx2) GTEST_SKIP() << "no AVX2 on this processor";
  std::vector<double> ys = {0.0, -0.0, -708.0, -708.5, -1e300, -INFINITY, NAN, -0.34657359027997264};
  for (int32_t i = 0; i <= 8000; ++i) ys.push_back(-0.0931 * i - (i % 3) * 1e-9);
  while (ys.size() % 4 != 0) ys.push_back(-1.0);
  std::vector<double> out = ys;
  ASSERT_EQ(voiceKernels::avx2::log1pOfExp(out.data(), static_cast<int32_t>(out.size())),
            static_cast<int32_t>(out.size()));
  for (size_t i = 0; i < ys.size(); ++i)
    ASSERT_EQ(std::bit_cast<uint64_t>(out[i]),
              std::bit_cast<uint64_t>(fastLog1pUnit(fastExpNonPositive(ys[i]))))
        << ys[i];
}

}  // namespace
}  // namespace Tindral
