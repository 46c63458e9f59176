// Heat stage: curves and antiderivatives, bypass, band split, the anti-aliased shaper's
// settling and its freedom from clicks when it starts or its curve changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/heat.h"
#include "model/params.h"
#include "tests/engine/stage_test_support.h"

namespace Tindral {
namespace {

using Params = test::PlainParams;
using test::maxAbs;
using test::plainDefaults;

// Heat on at full mix, with only the given band audible (level 1, the others 0).
Params soloBand(int32_t band, int32_t curve, double drive) {
  Params p = plainDefaults();
  p[ParamId::HeatMix] = 1.0;
  for (int32_t b = 0; b < 3; ++b) p[ParamId::HeatLowLevel + 3 * b] = b == band ? 1.0 : 0.0;
  p[ParamId::HeatLowCurve + 3 * band] = curve;
  p[ParamId::HeatLowDrive + 3 * band] = drive;
  return p;
}

std::vector<float> sine(double hz, double amplitude, int32_t frames, double sr = 48000.0) {
  std::vector<float> v(static_cast<size_t>(frames));
  for (int32_t n = 0; n < frames; ++n)
    v[n] = static_cast<float>(amplitude * std::sin(6.283185307179586 * hz * n / sr));
  return v;
}

struct Stereo {
  std::vector<float> left, right;
};

// Runs a signal (same on both sides) through a Heat in blocks of `block` frames.
Stereo run(Heat& heat, const std::vector<float>& in, const Params& p, int32_t block = 256,
           double sr = 48000.0) {
  Stereo out{in, in};
  for (size_t pos = 0; pos < in.size(); pos += block) {
    const int32_t n = static_cast<int32_t>(std::min<size_t>(block, in.size() - pos));
    heat.process(out.left.data() + pos, out.right.data() + pos, n, HeatSettings::fromParams(p), sr);
  }
  return out;
}

double rms(const std::vector<float>& v, size_t from) {
  double s = 0.0;
  for (size_t i = from; i < v.size(); ++i) s += double(v[i]) * v[i];
  return std::sqrt(s / double(v.size() - from));
}

// The stage written the plain way: per channel, frame by frame, scalar Svf ticks and the
// shaper step by step. The engine's stage arranges its loops for speed and must give the
// same samples, bit for bit.
struct ReferenceHeat {
  struct Channel {
    Svf s[8];
    double x1[3] = {0, 0, 0};
    double f1[3] = {0, 0, 0};
  } ch[2];

  void process(float* left, float* right, int32_t frames, const Params& p, double sr) {
    const float mix = static_cast<float>(p[ParamId::HeatMix]);
    const double lowMid = p[ParamId::HeatSplitLowMid];
    const double f1 = std::clamp(lowMid, 20.0, 0.45 * sr);
    const double f2 = std::clamp(std::max(1.5 * lowMid, p[ParamId::HeatSplitMidHigh]), 20.0, 0.45 * sr);
    const auto coefficients = [&](double f) {
      return SvfCoefficients::fromG(static_cast<float>(std::tan(f * 3.14159265358979 * (1.0 / sr))),
                                    1.4142135f);
    };
    const SvfCoefficients c1 = coefficients(f1), c2 = coefficients(f2);
    int32_t curve[3];
    double drive[3];
    float gain[3];
    for (int32_t b = 0; b < 3; ++b) {
      curve[b] = std::clamp(static_cast<int32_t>(p[ParamId::HeatLowCurve + 3 * b]), 0, 3);
      drive[b] = std::clamp(p[ParamId::HeatLowDrive + 3 * b], 1.0, 24.0);
      gain[b] = static_cast<float>(p[ParamId::HeatLowLevel + 3 * b] / (std::log10(drive[b] + 1.0) + 0.6));
    }
    float* io[2] = {left, right};
    for (int32_t c = 0; c < 2; ++c) {
      Channel& h = ch[c];
      for (int32_t n = 0; n < frames; ++n) {
        const float x = io[c][n];
        const float low = h.s[1].tick(h.s[0].tick(x, c1).low, c1).low;
        const float rest = h.s[3].tick(h.s[2].tick(x, c1).high, c1).high;
        const float mid = h.s[5].tick(h.s[4].tick(rest, c2).low, c2).low;
        const float high = h.s[7].tick(h.s[6].tick(rest, c2).high, c2).high;
        const float in[3] = {low, mid, high};
        float sum = 0.0f;
        for (int32_t b = 0; b < 3; ++b) {
          const double v = static_cast<double>(in[b]);
          const double f = heatAntiderivative(curve[b], drive[b], v);
          const double y = std::fabs(v - h.x1[b]) > 0.00001
                               ? (f - h.f1[b]) / (v - h.x1[b])
                               : heatCurve(curve[b], drive[b], (v + h.x1[b]) / 2.0);
          h.x1[b] = v;
          h.f1[b] = f;
          sum += static_cast<float>(y) * gain[b];
        }
        io[c][n] = sum * 0.9f * mix + (1.0f - mix) * x;
      }
    }
  }
};

TEST(Heat, MatchesThePlainFrameByFrameForm) {
  struct Case {
    double sr;
    int32_t curves[3];
    double drives[3];
    double mix;
  } cases[] = {
      {48000.0, {0, 1, 0}, {4.0, 6.0, 3.0}, 1.0},
      {44100.0, {3, 2, 1}, {24.0, 1.0, 13.5}, 0.35},
      {96000.0, {1, 3, 2}, {2.0, 9.0, 24.0}, 0.8},
  };
  for (const Case& c : cases) {
    Params p = plainDefaults();
    p[ParamId::HeatMix] = c.mix;
    for (int32_t b = 0; b < 3; ++b) {
      p[ParamId::HeatLowCurve + 3 * b] = c.curves[b];
      p[ParamId::HeatLowDrive + 3 * b] = c.drives[b];
    }
    // Loud and quiet passages, a held constant (the midpoint rule) and noise.
    std::vector<float> l = sine(97.0, 0.9, 6000, c.sr), r = sine(3100.0, 0.3, 6000, c.sr);
    uint32_t seed = 5;
    for (size_t i = 0; i < l.size(); ++i) {
      seed = seed * 1664525u + 1013904223u;
      l[i] += static_cast<float>(seed >> 8) / 16777216.0f * 0.2f - 0.1f;
      if (i > 4000) r[i] = 0.25f;
    }
    std::vector<float> el = l, er = r;
    ReferenceHeat ref;
    // A cleared stage holds F(0) as the previous antiderivative, like a stage fed silence.
    for (int32_t b = 0; b < 3; ++b) {
      for (auto& h : ref.ch)
        h.f1[b] = heatAntiderivative(c.curves[b], std::clamp(c.drives[b], 1.0, 24.0), 0.0);
    }
    ref.process(el.data(), er.data(), 6000, p, c.sr);
    Heat heat;
    for (int32_t pos = 0; pos < 6000; pos += 500)
      heat.process(l.data() + pos, r.data() + pos, 500, HeatSettings::fromParams(p), c.sr);
    EXPECT_EQ(l, el) << c.sr;
    EXPECT_EQ(r, er) << c.sr;
  }
}

TEST(HeatCurve, KnownValues) {
  struct Case {
    int32_t curve;
    double drive, x, expected;
  } cases[] = {
      {2, 10.0, 1.0, 1.0},   // clipped
      {2, 10.0, 0.1, 0.55},  // below the knee: 0.55 * d * x
      {2, 10.0, -1.0, -1.0},
      {1, 1.0, -1.0, -0.92 * std::tanh(0.65)},  // negative half driven 35 % less
      {1, 1.0, 1.0, 0.92 * std::tanh(1.0)},
      {0, 4.0, 0.3, std::tanh(1.2)},
      {3, 2.0, 0.5, std::sin(0.9)},
      {3, 24.0, 1.0, std::sin(21.6)},  // folded back
      {7, 4.0, 0.3, std::tanh(1.2)},   // unknown curves are Tape
      {-1, 4.0, 0.3, std::tanh(1.2)},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(heatCurve(c.curve, c.drive, c.x), c.expected, 1e-12) << "curve " << c.curve << " x " << c.x;
  }
}

// The shaper is only right if F' = f for every curve, on both sides of Tube's kink and
// Hard clip's knee, and with no overflow where ln cosh would overflow naively.
TEST(HeatCurve, AntiderivativeDifferentiatesToTheCurve) {
  const double h = 1e-6;
  for (int32_t curve = 0; curve < 4; ++curve) {
    for (double drive : {1.0, 4.0, 24.0}) {
      for (double x : {-1.7, -0.9, -0.31, -0.02, 0.013, 0.2, 0.55, 1.3}) {
        const double slope =
            (heatAntiderivative(curve, drive, x + h) - heatAntiderivative(curve, drive, x - h)) / (2 * h);
        EXPECT_NEAR(slope, heatCurve(curve, drive, x), 2e-5)
            << "curve " << curve << " drive " << drive << " x " << x;
      }
    }
  }
  EXPECT_TRUE(std::isfinite(heatAntiderivative(0, 24.0, 500.0)));
  EXPECT_NEAR(heatAntiderivative(0, 24.0, 500.0), 500.0 - 0.6931471805599453 / 24.0, 1e-9);
  EXPECT_DOUBLE_EQ(heatAntiderivative(3, 10.0, 0.0), -1.0 / 9.0);
}

TEST(Heat, MixZeroOrNotANumberIsBitIdenticalBypass) {
  const std::vector<float> in = sine(440.0, 0.8, 1000);
  for (double mix : {0.0, 0.0009, std::nan("")}) {
    Params p = plainDefaults();
    p[ParamId::HeatMix] = mix;
    p[ParamId::HeatLowDrive] = 24.0;
    Heat heat;
    const Stereo out = run(heat, in, p);
    EXPECT_EQ(out.left, in);
    EXPECT_EQ(out.right, in);
    EXPECT_FALSE(heat.active());
  }
}

TEST(Heat, AllLevelsZeroGiveSilence) {
  Params p = plainDefaults();
  p[ParamId::HeatMix] = 1.0;
  p[ParamId::HeatLowLevel] = p[ParamId::HeatMidLevel] = p[ParamId::HeatHighLevel] = 0.0;
  Heat heat;
  const Stereo out = run(heat, sine(300.0, 0.9, 2000), p);
  EXPECT_EQ(maxAbs(out.left), 0.0f);
  EXPECT_EQ(maxAbs(out.right), 0.0f);
}

// Processing in blocks of any size gives the same samples as one long block: nothing is
// recomputed or reset between blocks while the settings stay the same.
TEST(Heat, BlockSizeDoesNotChangeTheResult) {
  Params p = plainDefaults();
  p[ParamId::HeatMix] = 0.7;
  p[ParamId::HeatLowCurve] = 3;
  p[ParamId::HeatMidCurve] = 2;
  p[ParamId::HeatHighCurve] = 1;
  const std::vector<float> in = sine(150.0, 0.6, 5000);
  Heat a, b;
  const Stereo whole = run(a, in, p, 5000);
  const Stereo pieces = run(b, in, p, 37);
  EXPECT_EQ(whole.left, pieces.left);
  EXPECT_EQ(whole.right, pieces.right);
}

// The mid/high split is at least 1.5 x the low/mid split, and both stay below 0.45 x rate:
// settings that hold to the same frequencies give the same samples.
TEST(Heat, SplitFrequenciesAreRaisedAndHeld) {
  struct Case {
    double sr, lowMid, midHigh, sameAsMidHigh;
  } cases[] = {
      {48000.0, 800.0, 1000.0, 1200.0},  // raised to 1.5 x 800
      {2000.0, 800.0, 9000.0, 1000.0},   // both held at 900 Hz
  };
  const std::vector<float> in = sine(1000.0, 0.5, 3000);
  for (const Case& c : cases) {
    Params p = plainDefaults();
    p[ParamId::HeatMix] = 1.0;
    p[ParamId::HeatSplitLowMid] = c.lowMid;
    p[ParamId::HeatSplitMidHigh] = c.midHigh;
    Params q = p;
    q[ParamId::HeatSplitMidHigh] = c.sameAsMidHigh;
    Params r = p;
    r[ParamId::HeatSplitMidHigh] = 1300.0;
    Heat a, b, d;
    const Stereo pa = run(a, in, p, 256, c.sr);
    EXPECT_EQ(pa.left, run(b, in, q, 256, c.sr).left) << c.sr;
    if (c.sr == 48000.0) {
      EXPECT_NE(pa.left, run(d, in, r, 256, c.sr).left);
    }
  }
}

// With a curve that is linear for small inputs (Hard clip at drive 1: 0.55 x) the stage is a
// plain crossover: each band passes its own range and stops the others, and the three
// together give back the input's level. The first-order shaper of a straight line averages
// two neighbouring samples, a gentle high cut of cos(pi f / sr), which is taken out here.
TEST(Heat, BandsSplitTheSpectrum) {
  struct Case {
    int32_t band;  // -1: all three
    double hz;
    double minGain, maxGain;
  } cases[] = {
      {0, 50.0, 0.95, 1.05},   {0, 5000.0, 0.0, 0.01},    {1, 1000.0, 0.8, 1.05}, {1, 30.0, 0.0, 0.05},
      {1, 15000.0, 0.0, 0.05}, {2, 12000.0, 0.95, 1.05},  {2, 300.0, 0.0, 0.01},  {-1, 50.0, 0.95, 1.05},
      {-1, 1000.0, 0.9, 1.1},  {-1, 12000.0, 0.95, 1.05},
  };
  const double linearGain = 0.9 * 0.55 * double(float(1.0 / (std::log10(2.0) + 0.6)));
  for (const Case& c : cases) {
    Params p = plainDefaults();
    p[ParamId::HeatMix] = 1.0;
    for (int32_t b = 0; b < 3; ++b) {
      p[ParamId::HeatLowCurve + 3 * b] = 2;
      p[ParamId::HeatLowDrive + 3 * b] = 1.0;
      p[ParamId::HeatLowLevel + 3 * b] = (c.band < 0 || c.band == b) ? 1.0 : 0.0;
    }
    const std::vector<float> in = sine(c.hz, 0.5, 24000);
    Heat heat;
    const Stereo out = run(heat, in, p);
    const double averaging = std::cos(3.141592653589793 * c.hz / 48000.0);
    const double gain = rms(out.left, 12000) / rms(in, 12000) / linearGain / averaging;
    EXPECT_GE(gain, c.minGain) << "band " << c.band << " at " << c.hz << " Hz";
    EXPECT_LE(gain, c.maxGain) << "band " << c.band << " at " << c.hz << " Hz";
  }
}

// A constant input settles, through the midpoint rule, on exactly the curve's value of the
// low band (which carries the constant, to float rounding of the filters); the other bands
// die away, and nothing wobbles.
TEST(Heat, ConstantInputSettlesOnTheCurve) {
  for (int32_t curve = 0; curve < 4; ++curve) {
    const double drive = 3.0;
    Params p = soloBand(0, curve, drive);
    Heat heat;
    const Stereo out = run(heat, std::vector<float>(48000, -0.4f), p);
    const float gain = static_cast<float>(1.0 / (std::log10(drive + 1.0) + 0.6));
    const float expected = static_cast<float>(heatCurve(curve, drive, -0.4)) * gain * 0.9f;
    EXPECT_NEAR(out.left.back(), expected, 1e-5) << "curve " << curve;
    for (size_t i = out.left.size() - 1000; i < out.left.size(); ++i) ASSERT_EQ(out.left[i], out.left.back());
  }
}

TEST(Heat, WavefoldAtFullDriveStaysInRange) {
  // Loud enough to fold many times over, per band, before the band gain.
  std::vector<float> in = sine(97.0, 1.0, 12000);
  const std::vector<float> high = sine(6100.0, 0.5, 12000);
  for (size_t i = 0; i < in.size(); ++i) in[i] += high[i];
  const float gain = static_cast<float>(1.0 / (std::log10(25.0) + 0.6));
  for (int32_t band = 0; band < 3; ++band) {
    Heat heat;
    const Stereo out = run(heat, in, soloBand(band, 3, 24.0));
    EXPECT_LE(maxAbs(out.left), 0.9f * gain * (1.0f + 1e-6f)) << "band " << band;
    EXPECT_GT(maxAbs(out.left), 0.3f * gain) << "band " << band;
  }
}

// The stored antiderivative always belongs to the curve and drive in use, so a stage that
// has just been switched on, or whose curve or drive has just changed, plays exactly what a
// stage with those settings all along would play: no click at full scale from a mismatch.
TEST(Heat, NoClickOnActivationOrCurveChange) {
  const std::vector<float> quiet = sine(220.0, 0.02, 4096);
  for (int32_t curve = 0; curve < 4; ++curve) {
    const Params p = soloBand(0, curve, 12.0);
    Heat fresh;
    const Stereo out = run(fresh, quiet, p);
    EXPECT_LT(maxAbs(out.left), 0.3f) << "curve " << curve;
    // The memory after a clear is that of a stage that has seen only silence.
    Heat warm;
    std::vector<float> silenceFirst(2048, 0.0f);
    silenceFirst.insert(silenceFirst.end(), quiet.begin(), quiet.end());
    const Stereo later = run(warm, silenceFirst, p);
    EXPECT_TRUE(std::equal(out.left.begin(), out.left.end(), later.left.begin() + 2048)) << "curve " << curve;
  }
  struct Change {
    int32_t curveBefore;
    double driveBefore;
    int32_t curveAfter;
    double driveAfter;
  } changes[] = {{0, 4.0, 3, 4.0}, {3, 4.0, 1, 4.0}, {1, 2.0, 2, 2.0}, {3, 2.0, 3, 20.0}, {0, 1.0, 0, 24.0}};
  for (const Change& c : changes) {
    for (int32_t band = 0; band < 3; ++band) {
      const Params before = soloBand(band, c.curveBefore, c.driveBefore);
      const Params after = soloBand(band, c.curveAfter, c.driveAfter);
      Heat heat;
      std::vector<float> l = quiet, r = quiet;
      heat.process(l.data(), r.data(), 2048, HeatSettings::fromParams(before), 48000.0);
      heat.process(l.data() + 2048, r.data() + 2048, 2048, HeatSettings::fromParams(after), 48000.0);
      Heat allAlong;
      const Stereo expected = run(allAlong, quiet, after, 2048);
      EXPECT_TRUE(std::equal(l.begin() + 2048, l.end(), expected.left.begin() + 2048))
          << "band " << band << " curve " << c.curveBefore << " -> " << c.curveAfter;
      EXPECT_LT(maxAbs(l, 2048), 0.3f) << "band " << band;
    }
  }
}

// Switching off and on again (and clear) starts the crossovers and shapers from zero: the
// output then equals that of a fresh stage.
TEST(Heat, SwitchingOnAgainOrClearingStartsFromSilence) {
  Params on = plainDefaults();
  on[ParamId::HeatMix] = 1.0;
  on[ParamId::HeatLowCurve] = 3;
  Params off = on;
  off[ParamId::HeatMix] = 0.0;
  const std::vector<float> first = sine(80.0, 0.7, 3000);
  const std::vector<float> second = sine(90.0, 0.5, 3000);
  Heat fresh;
  const Stereo expected = run(fresh, second, on);
  {
    Heat heat;
    run(heat, first, on);
    run(heat, first, off);
    EXPECT_EQ(run(heat, second, on).left, expected.left);
  }
  {
    Heat heat;
    run(heat, first, on);
    heat.clear();
    EXPECT_TRUE(heat.active());
    const Stereo out = run(heat, second, on);
    EXPECT_EQ(out.left, expected.left);
    EXPECT_EQ(out.right, expected.right);
  }
}

TEST(Heat, ChannelsAreIndependent) {
  Params p = plainDefaults();
  p[ParamId::HeatMix] = 1.0;
  std::vector<float> l = sine(200.0, 0.8, 2000), r(2000, 0.0f);
  Heat heat;
  heat.process(l.data(), r.data(), 2000, HeatSettings::fromParams(p), 48000.0);
  EXPECT_EQ(maxAbs(r), 0.0f);
  EXPECT_GT(maxAbs(l), 0.1f);
}

}  // namespace
}  // namespace Tindral
