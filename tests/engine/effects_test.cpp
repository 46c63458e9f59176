// Effects chain: buffer sizes per rate, bypass and freezing, chorus taps, ping-pong echoes,
// the delay-time cap, reverb width and feedback, and clearing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/allpass.h"
#include "engine/comb.h"
#include "engine/delay_line.h"
#include "engine/effects.h"
#include "model/params.h"
#include "tests/engine/stage_test_support.h"

namespace Tindral {
namespace {

using Params = test::PlainParams;
using test::maxAbs;
using test::plainDefaults;

struct Stereo {
  std::vector<float> left, right;
  explicit Stereo(size_t n) : left(n, 0.0f), right(n, 0.0f) {}
};

void run(Effects& fx, Stereo& s, const Params& p, int32_t block = 256) {
  for (size_t pos = 0; pos < s.left.size(); pos += block) {
    const int32_t n = static_cast<int32_t>(std::min<size_t>(block, s.left.size() - pos));
    fx.process(s.left.data() + pos, s.right.data() + pos, n, EffectsSettings::fromParams(p));
  }
}

// Deterministic noise, so every run sees the same input.
Stereo noise(size_t n, uint32_t seed = 1) {
  Stereo s(n);
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    s.left[i] = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    seed = seed * 1664525u + 1013904223u;
    s.right[i] = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
  }
  return s;
}

// The reverb's run forms against frame-by-frame ticks, across wraps of the buffer and with
// buffers shorter than a run, where a run reads what it wrote itself.
TEST(Effects, CombAndAllpassRunsMatchTheirTicks) {
  for (int32_t length : {1, 7, 41, 64, 65, 1116}) {
    Comb combRun, combTick;
    Allpass passRun, passTick;
    combRun.resize(length);
    combTick.resize(length);
    passRun.resize(length);
    passTick.resize(length);
    uint32_t seed = 11;
    for (int32_t block = 0; block < 40; ++block) {
      const int32_t n = 1 + block * 7 % 150;
      std::vector<float> in(n), sum(n, 0.25f), expectedSum = sum;
      for (float& v : in) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
      }
      std::vector<float> pass = in, expectedPass = in;
      combRun.addRun(in.data(), 0.84f, sum.data(), n);
      passRun.run(pass.data(), n);
      for (int32_t i = 0; i < n; ++i) {
        expectedSum[i] += combTick.tick(in[i], 0.84f);
        expectedPass[i] = passTick.tick(expectedPass[i]);
      }
      ASSERT_EQ(sum, expectedSum) << "length " << length << " block " << block;
      ASSERT_EQ(pass, expectedPass) << "length " << length << " block " << block;
    }
  }
}

TEST(Effects, BufferLengthsFollowTheRate) {
  struct Case {
    double sr;
    int32_t chorus, delay;
    std::array<int32_t, 8> combsLeft, combsRight;
    std::array<int32_t, 4> allpassLeft, allpassRight;
  } cases[] = {
      {44100.0,
       2209,
       70564,
       {1117, 1189, 1278, 1357, 1423, 1492, 1558, 1618},
       {1140, 1212, 1301, 1380, 1446, 1515, 1581, 1641},
       {557, 442, 342, 226},
       {580, 465, 365, 249}},
      {48000.0,
       2404,
       76804,
       {1215, 1294, 1390, 1476, 1548, 1623, 1695, 1761},
       {1240, 1319, 1415, 1501, 1573, 1648, 1720, 1786},
       {606, 481, 372, 245},
       {631, 506, 397, 270}},
  };
  Effects fx;
  for (const Case& c : cases) {
    fx.prepare(c.sr);
    EXPECT_EQ(fx.chorusLength(), c.chorus);
    EXPECT_EQ(fx.delayLength(), c.delay);
    for (int32_t i = 0; i < 8; ++i) {
      EXPECT_EQ(fx.combLength(0, i), c.combsLeft[i]) << c.sr << " comb " << i;
      EXPECT_EQ(fx.combLength(1, i), c.combsRight[i]) << c.sr << " comb " << i;
    }
    for (int32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(fx.allpassLength(0, i), c.allpassLeft[i]) << c.sr << " allpass " << i;
      EXPECT_EQ(fx.allpassLength(1, i), c.allpassRight[i]) << c.sr << " allpass " << i;
    }
  }
}

TEST(Effects, DefaultsLeaveTheSignalAndTheStateUntouched) {
  Effects fx;
  const Stereo in = noise(3000);
  Stereo s = in;
  Params p = plainDefaults();
  p[ParamId::DelayTime] = 1.0;  // a target the smoothing would move towards if it ran
  run(fx, s, p);
  EXPECT_EQ(s.left, in.left);
  EXPECT_EQ(s.right, in.right);
  EXPECT_EQ(fx.chorusPhase(), 0.0);
  EXPECT_EQ(fx.smoothedDelayTime(), 0.375);
}

// A switched-off effect neither moves nor forgets: its LFO and time smoothing stand still and
// what was left in its line plays out when it comes back.
TEST(Effects, SwitchedOffEffectsAreFrozen) {
  Params delayOnly = plainDefaults();
  delayOnly[ParamId::DelayMix] = 1.0;
  delayOnly[ParamId::DelayFeedback] = 0.0;
  Params chorusOnly = plainDefaults();
  chorusOnly[ParamId::ChorusMix] = 0.5;
  chorusOnly[ParamId::DelayTime] = 1.0;

  Effects fx;
  Stereo s(44100);
  run(fx, s, chorusOnly);
  EXPECT_EQ(fx.smoothedDelayTime(), 0.375);
  EXPECT_NEAR(fx.chorusPhase(), 44100 * 0.33 / 44100.0, 1e-9);

  // An impulse into the delay, then 0.1 s on, 1 s off, and on again: the echo arrives
  // 0.375 s after the impulse counted in running time only.
  Stereo a(4410);
  a.left[0] = 1.0f;
  run(fx, a, delayOnly);
  const double phase = fx.chorusPhase();
  Stereo off(44100);
  run(fx, off, plainDefaults());
  EXPECT_EQ(maxAbs(off.left), 0.0f);
  EXPECT_EQ(fx.chorusPhase(), phase);
  Stereo b(44100);
  run(fx, b, delayOnly);
  const size_t echo =
      static_cast<size_t>(std::distance(b.left.begin(), std::max_element(b.left.begin(), b.left.end())));
  EXPECT_NEAR(static_cast<double>(echo), 0.375 * 44100 - 4410, 2.0);
  EXPECT_GT(b.left[echo], 0.4f);
}

TEST(Effects, ChorusTapsSitAQuarterCycleApart) {
  Params p = plainDefaults();
  p[ParamId::ChorusMix] = 1.0;
  Effects fx;
  Stereo s(2000);
  s.left[0] = s.right[0] = 1.0f;
  run(fx, s, p);
  EXPECT_FLOAT_EQ(s.left[0], 0.6f);  // dry part 1 - 0.4 c
  // Where the swept tap meets the impulse: frame n with n = delay(n), the left tap
  // at 11 ms + 3.5 ms sin(theta), the right one with sin(theta + pi/2).
  const double sr = 44100.0;
  auto meets = [&](double offset) {
    double n = 500.0;
    for (int i = 0; i < 50; ++i)
      n = (std::sin(6.283185307179586 * 0.33 * (n + 1) / sr + offset) * 0.0035 + 0.011) * sr;
    return n;
  };
  for (int32_t side = 0; side < 2; ++side) {
    const std::vector<float>& v = side == 0 ? s.left : s.right;
    double wet = 0.0, moment = 0.0;
    for (size_t i = 1; i < v.size(); ++i) {
      wet += v[i];
      moment += v[i] * double(i);
    }
    EXPECT_NEAR(wet, 0.8, 0.01) << side;  // wet part 0.8 c, give or take the sweep's Doppler
    EXPECT_NEAR(moment / wet, meets(side == 0 ? 0.0 : 1.5707963267948966), 0.5) << side;
  }
}

// Delay only, feedback 0.5, 0.5 s after the smoothed time has settled: an impulse on the
// left echoes left, then right, then left, halving each time.
TEST(Effects, PingPongEchoes) {
  Params p = plainDefaults();
  p[ParamId::DelayMix] = 1.0;
  p[ParamId::DelayFeedback] = 0.5;
  p[ParamId::DelayTime] = 0.5;
  Effects fx;
  Stereo settle(44100 * 2);
  run(fx, settle, p);
  Stereo s(44100 * 2);
  s.left[0] = 1.0f;
  run(fx, s, p);
  EXPECT_NEAR(s.left[22050], 1.0f, 1e-4f);
  EXPECT_NEAR(s.right[44100], 0.5f, 1e-4f);
  EXPECT_NEAR(s.left[66150], 0.25f, 1e-4f);
  EXPECT_NEAR(s.right[22050], 0.0f, 1e-6f);
  EXPECT_NEAR(s.left[44100], 0.0f, 1e-6f);
  EXPECT_NEAR(s.right[66150], 0.0f, 1e-6f);
  // Nothing else anywhere.
  s.left[0] = s.left[22050] = s.left[66150] = s.right[44100] = 0.0f;
  EXPECT_LT(maxAbs(s.left), 1e-4f);
  EXPECT_LT(maxAbs(s.right), 1e-4f);
}

TEST(Effects, DelayTimeIsCappedAtOneAndAHalfSeconds) {
  for (double sr : {44100.0, 192000.0}) {
    for (double time : {1.5, 3.0, 1e9}) {
      Params p = plainDefaults();
      p[ParamId::DelayMix] = 1.0;
      p[ParamId::DelayFeedback] = 0.0;
      p[ParamId::DelayTime] = time;
      Effects fx;
      fx.prepare(sr);
      Stereo settle(static_cast<size_t>(sr * 2));
      run(fx, settle, p);
      EXPECT_NEAR(fx.smoothedDelayTime(), 1.5, 1e-9);
      Stereo s(static_cast<size_t>(sr * 1.6));
      s.left[0] = 1.0f;
      run(fx, s, p);
      EXPECT_NEAR(s.left[static_cast<size_t>(sr * 1.5)], 1.0f, 1e-4f) << sr << " " << time;
    }
  }
}

// Times below the range (and not-a-number) must not take the read outside the line.
TEST(Effects, DelayTimeOutsideTheRangeStaysInTheLine) {
  for (double time : {-3.0, 0.0, std::nan("")}) {
    Params p = plainDefaults();
    p[ParamId::DelayMix] = 1.0;
    p[ParamId::DelayTime] = time;
    Effects fx;
    Stereo s = noise(20000);
    run(fx, s, p);
    EXPECT_TRUE(std::isfinite(fx.smoothedDelayTime()));
    EXPECT_LT(maxAbs(s.left), 100.0f);
  }
}

// Adding the length to a position a hair below 0 rounds to the length itself; the read
// must come from the start of the line, not from one past its end.
TEST(Effects, DelayLineReadJustBelowZeroWrapsToTheStart) {
  DelayLine line;
  line.resize(1000);
  line.write(0, 0.5f);
  line.write(999, -0.25f);
  for (double p : {-1e-14, -1e-300, -0.0}) EXPECT_EQ(line.read(p), 0.5f) << p;
  EXPECT_EQ(line.read(-1.0), -0.25f);
  EXPECT_EQ(line.read(-0.5), 0.125f);
}

TEST(Effects, DelayTimeChangeGlides) {
  Params p = plainDefaults();
  p[ParamId::DelayMix] = 1.0;
  Effects fx;
  Stereo a(1000);
  run(fx, a, p);
  EXPECT_NEAR(fx.smoothedDelayTime(), 0.375, 1e-12);
  p[ParamId::DelayTime] = 1.0;
  Stereo b(2000);
  run(fx, b, p);
  EXPECT_NEAR(fx.smoothedDelayTime(), 1.0 - 0.625 * std::pow(1.0 - 0.0005, 2000), 1e-12);
  EXPECT_GT(fx.smoothedDelayTime(), 0.76);  // one time constant: 1 - 0.625 / e
  EXPECT_LT(fx.smoothedDelayTime(), 0.78);
}

// The reverb's sides differ only in their buffer lengths: silent alike until the first left
// comb echo (1117 frames at 44.1 kHz), the right one follows at 1140. The first echo of comb 0
// comes back once more after one more length, scaled by the damping (0.75) and the feedback,
// with nothing else arriving at that frame.
TEST(Effects, ReverbWidthAndFeedback) {
  for (double size : {0.0, 0.6, 1.0}) {
    Params p = plainDefaults();
    p[ParamId::ReverbMix] = 1.0;
    p[ParamId::ReverbSize] = size;
    Effects fx;
    Stereo s(2400);
    s.left[0] = 1.0f;
    run(fx, s, p);
    EXPECT_EQ(s.left[0], 1.0f);
    EXPECT_EQ(maxAbs(s.left, 1, 1117), 0.0f);
    EXPECT_EQ(maxAbs(s.right, 0, 1140), 0.0f);
    const float first = 0.015f * 3.0f;
    EXPECT_FLOAT_EQ(s.left[1117], first);
    EXPECT_FLOAT_EQ(s.right[1140], first);
    const float feedback = static_cast<float>(0.7 + 0.28 * size);
    EXPECT_NEAR(s.left[2234] / first, 0.75f * feedback, 1e-6f) << size;
  }
}

TEST(Effects, BlockSizeDoesNotChangeTheResult) {
  Params p = plainDefaults();
  p[ParamId::ChorusMix] = 0.4;
  p[ParamId::DelayMix] = 0.3;
  p[ParamId::DelayTime] = 0.05;
  p[ParamId::ReverbMix] = 0.5;
  Effects a, b;
  Stereo x = noise(9000), y = x;
  run(a, x, p, 9000);
  run(b, y, p, 61);
  EXPECT_EQ(x.left, y.left);
  EXPECT_EQ(x.right, y.right);
}

TEST(Effects, ClearAndPrepareLeaveNoTail) {
  Params p = plainDefaults();
  p[ParamId::ChorusMix] = 0.5;
  p[ParamId::DelayMix] = 0.5;
  p[ParamId::DelayFeedback] = 0.9;
  p[ParamId::ReverbMix] = 0.8;
  p[ParamId::ReverbSize] = 1.0;
  for (int32_t how = 0; how < 2; ++how) {
    Effects fx;
    Stereo s = noise(30000);
    run(fx, s, p);
    if (how == 0) {
      fx.clear();
    } else {
      fx.prepare(48000.0);
    }
    Stereo silence(100000);
    run(fx, silence, p);
    EXPECT_EQ(maxAbs(silence.left), 0.0f) << how;
    EXPECT_EQ(maxAbs(silence.right), 0.0f) << how;
  }
}

}  // namespace
}  // namespace Tindral
