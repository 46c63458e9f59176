// The voice renderer: a plain note is a clean sine at its pitch, the copy-by-copy renderer
// matches the frame-by-frame rules bit for bit, and the oscillator switches and FM act as
// described.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/engine.h"
#include "tests/engine/voice_reference.h"

namespace Tindral {
namespace {

// Tests the voice renderer at two depths. Most cases drive a whole Engine: the sample rate and
// parameters are set first, a note is started, and the rendered samples or the voice's oscillator
// phases are then examined. The bit-for-bit case takes copies of an engine's voices instead and
// advances them in two separate pools, one through renderVoiceChunk and one through the reference,
// so that samples, envelopes, filters and random state can be compared after the same input.
constexpr double kRate = 48000.0;

struct Stereo {
  std::vector<float> left, right;
};

// Renders in blocks as a host would, with the engine's state carrying over from one block to the
// next. The last block is cut to what is left: 480 frames go out as 256 and then 224.
Stereo renderEngine(Engine& e, int32_t frames, int32_t block = 256) {
  Stereo out{std::vector<float>(frames), std::vector<float>(frames)};
  for (int32_t done = 0; done < frames; done += block) {
    const int32_t n = std::min(block, frames - done);
    e.render(out.left.data() + done, out.right.data() + done, n);
  }
  return out;
}

// Magnitude of the component at `hz` (Goertzel).
double toneLevel(const std::vector<float>& x, size_t from, double hz) {
  const double w = 2.0 * M_PI * hz / kRate;
  double s1 = 0.0, s2 = 0.0;
  for (size_t i = from; i < x.size(); ++i) {
    // The two-term recurrence acts as a resonator tuned to w; s1 and s2 hold its last two outputs,
    // from which the magnitude is taken after the loop.
    const double s0 = x[i] + 2.0 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  // Divided by the sample count, a sine of amplitude A over whole periods reads A / 2. The test
  // compares levels with each other, so that factor cancels.
  return std::sqrt(s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2) / (x.size() - from);
}

TEST(Voice, DefaultNote69IsA440HzSineEqualOnBothSides) {
  Engine e;
  e.setSampleRate(kRate);
  e.noteOn(69, 1.0f, -1);
  const Stereo out = renderEngine(e, 48000);
  EXPECT_EQ(out.left, out.right);

  // Rising zero crossings, interpolated, after the attack and decay have settled.
  const size_t from = 28800;
  std::vector<double> crossings;
  for (size_t i = from; i + 1 < out.left.size(); ++i) {
    // Strictly below zero and then at or above it, so a sample of exactly zero is counted in one
    // crossing, not two. The line through both samples places the crossing between them.
    if (out.left[i] < 0.0f && out.left[i + 1] >= 0.0f)
      crossings.push_back(i + out.left[i] / (out.left[i] - out.left[i + 1]));
  }
  ASSERT_GT(crossings.size(), 100u);
  // n crossings enclose n - 1 whole periods, hence the minus one. Averaging over the whole span
  // makes the 0.01 Hz tolerance reachable.
  const double hz = (crossings.size() - 1) * kRate / (crossings.back() - crossings.front());
  EXPECT_NEAR(hz, 440.0, 0.01);

  // 19200 frames hold exactly 176 periods, so the harmonics fall on clean bins.
  const double fundamental = toneLevel(out.left, from, 440.0);
  // An absolute floor first, because the harmonic limits below are relative to the fundamental and
  // say nothing about a nearly silent one.
  EXPECT_GT(fundamental, 0.01);
  for (double h : {880.0, 1320.0, 1760.0}) EXPECT_LT(toneLevel(out.left, from, h), 1e-4 * fundamental);
}

// Parameter sets that reach every branch of the renderer.
struct Scenario {
  const char* name;
  // Applied in order through setParam; an empty list leaves the engine at its defaults.
  std::vector<std::pair<int32_t, double>> params;
};

const Scenario kScenarios[] = {
    {"defaults", {}},
    {"full load", {{ParamId::OscAUnison, 8},        {ParamId::OscBOn, 1},
                   {ParamId::OscBUnison, 8},        {ParamId::OscAPosition, 0.37},
                   {ParamId::OscBPosition, 0.61},   {ParamId::OscADetune, 0.7},
                   {ParamId::OscBDetune, 0.4},      {ParamId::Fm, 0.7},
                   {ParamId::SubLevel, 0.5},        {ParamId::SubShape, 1},
                   {ParamId::NoiseLevel, 0.3},      {ParamId::FilterType, 1},
                   {ParamId::FilterDrive, 0.5},     {ParamId::LfoShape, 4},
                   {ParamId::LfoRate, 7},           {ParamId::LfoToPitch, 0.3},
                   {ParamId::LfoToCutoff, 0.4},     {ParamId::LfoToPosition, 0.5},
                   {ParamId::FilterEnvAmount, 0.5}, {ParamId::ModEnvToPosition, 0.4},
                   {ParamId::FilterResonance, 0.9}}},
    {"fm with b off, high-pass",
     {{ParamId::OscAUnison, 3},
      {ParamId::OscADetune, 1},
      {ParamId::OscAStereo, 1},
      {ParamId::Fm, 0.3},
      {ParamId::FilterType, 3},
      {ParamId::LfoShape, 1},
      {ParamId::LfoRate, 3},
      {ParamId::LfoToCutoff, 0.3},
      {ParamId::OscAWavetable, 4},
      {ParamId::OscBWavetable, 6}}},
    {"b without fm, band-pass, glide",
     {{ParamId::OscBOn, 1},
      {ParamId::OscBUnison, 5},
      {ParamId::OscBOctave, -1},
      {ParamId::OscBSemitone, 3},
      {ParamId::OscBFine, 17},
      {ParamId::FilterType, 2},
      {ParamId::SubLevel, 0.6},
      {ParamId::LfoShape, 2},
      {ParamId::LfoRate, 11},
      {ParamId::Glide, 0.2},
      {ParamId::LfoToPosition, 0.7},
      {ParamId::PitchBend, 0.4},
      {ParamId::ModWheel, 0.8},
      {ParamId::VelocitySensitivity, 1.0}}},
    {"full fm, square lfo, type outside the list",
     {{ParamId::Fm, 1},
      {ParamId::OscBOn, 1},
      {ParamId::OscAUnison, 2},
      {ParamId::OscBUnison, 2},
      {ParamId::OscAOctave, 2},
      {ParamId::LfoShape, 3},
      {ParamId::LfoRate, 1},
      {ParamId::LfoToPitch, 1},
      {ParamId::FilterType, 7},
      {ParamId::FilterDrive, 1},
      {ParamId::ModEnvToPosition, -1},
      {ParamId::ModDecay, 0.05},
      {ParamId::ModSustain, 0.5},
      {ParamId::OscBPosition, 1.0}}},
};

TEST(Voice, MatchesTheFrameByFrameRulesBitForBit) {
  for (const Scenario& sc : kScenarios) {
    SCOPED_TRACE(sc.name);
    Engine e;
    e.setSampleRate(kRate);
    for (auto [id, value] : sc.params) e.setParam(id, value);
    const int32_t notes[] = {24, 36, 48, 60, 67, 72, 84, 96, 103, 110, 120};
    // Eleven notes across the keyboard, with velocities rising from 0.3 to 1.0, so that pitch and
    // velocity differ from voice to voice.
    for (int32_t i = 0; i < 11; ++i) e.noteOn(notes[i], 0.3f + 0.07f * i, -1);
    std::vector<float> l(64), r(64);
    e.render(l.data(), r.data(), 64);

    VoicePool fast, plain;
    // Both pools start as copies of the same voices, already 64 frames into their notes; from here
    // on the engine itself is not used for rendering.
    for (int32_t i = 0; i < kVoiceCount; ++i) fast[i] = plain[i] = e.voice(i);
    // Phases grown far beyond a cycle (as after notes above the sample rate) take the
    // renderer's wide path.
    for (VoicePool* pool : {&fast, &plain}) {
      (*pool)[9].phasesA[2] = 3.0e6 + 0.25;
      (*pool)[9].phasesB[0] = 7.0e6 + 0.5;
      (*pool)[10].subPhase = 4321.125;
    }
    // Separate generators that start alike: the two renderers must draw the same random numbers in
    // the same order to stay equal.
    Rng rngFast, rngPlain;
    PlainValues params{};
    // Read back from the engine, not from the scenario, so both renderers work with the values the
    // engine actually holds.
    for (int32_t i = 0; i < kParamCount; ++i) params[i] = e.param(i);
    // Points into params, so the reference sees each change made during the run; the fast side
    // gets the same through a VoiceSettings built anew for each chunk.
    const double* p = params.data();

    float fl[16], fr[16], pl[16], pr[16];
    for (int32_t chunk = 0; chunk < 400; ++chunk) {
      if (chunk == 150) {
        // Releases let some voices end (and be freed) inside the run.
        for (Voice* pool : {fast.data(), plain.data()})
          for (int32_t i = 0; i < 6; ++i) pool[i].amp.release(), pool[i].mod.release();
        // Written to params directly, since the pools are no longer the engine's. This and the
        // later changes stay in force until the scenario ends.
        params[ParamId::AmpRelease] = 0.02;
      }
      // Whatever an oscillator's reads are made of, changed between chunks, takes effect at
      // once (the voices keep their last reads while nothing changes).
      if (chunk == 200) params[ParamId::OscADetune] += 0.11;
      // The changes come one at a time, 20 chunks apart, so the chunk number in a failure tells
      // which of them it followed.
      if (chunk == 220) params[ParamId::OscBWavetable] = 5;
      if (chunk == 240) params[ParamId::OscAPosition] = 0.91;
      if (chunk == 260) params[ParamId::PitchBend] = 0.5;
      if (chunk == 280) params[ParamId::OscBUnison] = 7;
      // Mostly full chunks of 16, with a varying length every seventh: chunk 3 has 4 frames, chunk
      // 10 has 11, chunk 17 has 2. The length stays within 1 to 16, the size of the buffers.
      const int32_t n = chunk % 7 == 3 ? 1 + chunk % 16 : 16;
      renderVoiceChunk(fast, rngFast, VoiceSettings(params, kRate), fl, fr, n);
      testing::referenceVoiceChunk(plain, rngPlain, p, kRate, pl, pr, n);
      // Compares bits, so even 0.0 against -0.0 fails. It is an ASSERT because the pools have
      // parted once a chunk differs, and later chunks would only repeat the failure.
      ASSERT_EQ(0, std::memcmp(fl, pl, n * sizeof(float))) << "chunk " << chunk;
      ASSERT_EQ(0, std::memcmp(fr, pr, n * sizeof(float))) << "chunk " << chunk;
    }
    // Equal samples alone could hide a difference in what is carried forward, so the generators
    // and each voice's stored state must match as well.
    EXPECT_EQ(rngFast.state, rngPlain.state);
    for (int32_t i = 0; i < kVoiceCount; ++i) {
      EXPECT_EQ(fast[i].active, plain[i].active);
      EXPECT_EQ(fast[i].phasesA, plain[i].phasesA);
      EXPECT_EQ(fast[i].phasesB, plain[i].phasesB);
      EXPECT_EQ(fast[i].subPhase, plain[i].subPhase);
      EXPECT_EQ(fast[i].amp.level, plain[i].amp.level);
      EXPECT_EQ(fast[i].mod.level, plain[i].mod.level);
      for (int32_t s = 0; s < 4; ++s) {
        EXPECT_EQ(fast[i].filter[s].ic1, plain[i].filter[s].ic1);
        EXPECT_EQ(fast[i].filter[s].ic2, plain[i].filter[s].ic2);
      }
    }
  }
}

TEST(Voice, OscillatorAOnAtLevelZeroIsSkippedEntirely) {
  Engine e;
  e.setSampleRate(kRate);
  e.setParam(ParamId::OscALevel, 0.0);
  e.setParam(ParamId::OscAUnison, 4);
  e.noteOn(60, 1.0f, -1);
  const auto before = e.voice(0).phasesA;
  const Stereo out = renderEngine(e, 480);
  // Unchanged phases show that the oscillator was not run at all; silence alone would also come
  // from running it and multiplying by zero.
  EXPECT_EQ(e.voice(0).phasesA, before);
  for (float x : out.left) ASSERT_EQ(x, 0.0f);
}

TEST(Voice, FmWithOscillatorBOffStillModulatesThroughBsFirstCopy) {
  auto run = [](double fm) {
    Engine e;
    e.setSampleRate(kRate);
    // Three copies, so that there are phases besides the first that must stay still.
    e.setParam(ParamId::OscBUnison, 3);
    e.setParam(ParamId::Fm, fm);
    e.noteOn(60, 1.0f, -1);
    const auto before = e.voice(0).phasesB;
    Stereo out = renderEngine(e, 480);
    const auto after = e.voice(0).phasesB;
    return std::make_tuple(out, before, after);
  };
  const auto [plain, plainBefore, plainAfter] = run(0.0);
  const auto [bent, bentBefore, bentAfter] = run(0.01);  // depth 0.0002 cycles
  EXPECT_EQ(plainBefore, plainAfter);                    // no FM: B does not run at all
  EXPECT_NE(bentAfter[0], bentBefore[0]);                // the modulator's phase runs
  EXPECT_EQ(bentAfter[1], bentBefore[1]);                // its other copies do not
  EXPECT_EQ(bentAfter[2], bentBefore[2]);
  EXPECT_NE(plain.left, bent.left);
  // Bending the phase of a unit sine by 0.0002 cycles moves a sample by at most about 2 pi *
  // 0.0002 = 0.0013. The 0.01 limit leaves room for that but not for B being mixed in at an
  // audible level.
  float largest = 0.0f;
  for (size_t i = 0; i < plain.left.size(); ++i)
    largest = std::max(largest, std::fabs(plain.left[i] - bent.left[i]));
  EXPECT_LT(largest, 0.01f);  // a slight bend, B itself adds nothing
}

TEST(Voice, ResonanceAboveTheCapSoundsExactlyLikeTheCap) {
  auto run = [](double resonance) {
    Engine e;
    e.setSampleRate(kRate);
    e.setParam(ParamId::FilterResonance, resonance);
    e.setParam(ParamId::OscAPosition, 0.7);
    e.noteOn(45, 1.0f, -1);
    return renderEngine(e, 4800).left;
  };
  EXPECT_EQ(run(1.0), run(0.985));
  // Shows that resonance does change the sound below the cap, so the equality above is not met by
  // a parameter without effect.
  EXPECT_NE(run(0.9), run(0.985));
}

}  // namespace
}  // namespace Tindral
