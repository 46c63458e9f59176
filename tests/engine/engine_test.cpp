// The engine's entry points: voice allocation and stealing, note-off matching, the sustain
// pedal, glide start, parameter store, block structure, determinism, idle and reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "engine/engine.h"

namespace Tindral {
namespace {

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() { e.setSampleRate(48000.0); }

  // Renders and returns the left channel.
  std::vector<float> render(int32_t frames) {
    std::vector<float> l(frames), r(frames);
    e.render(l.data(), r.data(), frames);
    return l;
  }

  int32_t voiceWithNote(int32_t note) const {
    for (int32_t i = 0; i < kVoiceCount; ++i)
      if (e.voice(i).active && e.voice(i).note == note) return i;
    return -1;
  }

  void holdSixteen() {
    for (int32_t i = 0; i < kVoiceCount; ++i) e.noteOn(40 + i, 1.0f, -1);
  }

  Engine e;
};

TEST_F(EngineTest, FreeVoicesAreTakenInPoolOrderWithRisingStamps) {
  holdSixteen();
  for (int32_t i = 0; i < kVoiceCount; ++i) {
    EXPECT_EQ(e.voice(i).note, 40 + i);
    EXPECT_EQ(e.voice(i).orderStamp, static_cast<uint32_t>(i + 1));
  }
}

TEST_F(EngineTest, SeventeenthNoteStealsTheOldestWhenNothingReleases) {
  holdSixteen();
  render(64);
  e.noteOn(90, 1.0f, -1);
  EXPECT_EQ(voiceWithNote(90), 0);
  e.noteOn(91, 1.0f, -1);
  EXPECT_EQ(voiceWithNote(91), 1);  // voice 0 is now the newest note
}

TEST_F(EngineTest, QuietestReleasingVoiceIsStolenBeforeOlderHeldNotes) {
  holdSixteen();
  render(480);
  e.noteOff(49, -1);  // voice 9 releases first and is quieter by the time 5 follows
  render(960);
  e.noteOff(45, -1);
  render(16);
  ASSERT_LT(e.voice(9).amp.level, e.voice(5).amp.level);
  e.noteOn(90, 1.0f, -1);
  EXPECT_EQ(voiceWithNote(90), 9);
}

TEST_F(EngineTest, ReleasingVoicesAtEqualLevelsGiveUpTheEarlierOne) {
  holdSixteen();
  render(480);
  e.noteOff(51, -1);
  e.noteOff(47, -1);
  render(160);
  ASSERT_EQ(e.voice(11).amp.level, e.voice(7).amp.level);
  e.noteOn(90, 1.0f, -1);
  EXPECT_EQ(voiceWithNote(90), 7);
}

TEST_F(EngineTest, StolenVoiceAttacksFromItsLevelAndKeepsItsFilter) {
  e.setParam(ParamId::AmpAttack, 0.01);  // 480 frames from 0 to 1
  holdSixteen();
  render(4800);
  const Voice old = e.voice(0);
  ASSERT_EQ(old.amp.stage, Envelope::Decay);
  e.noteOn(90, 1.0f, -1);
  const Voice& v = e.voice(0);
  EXPECT_EQ(v.amp.stage, Envelope::Attack);
  EXPECT_EQ(v.amp.level, old.amp.level);
  EXPECT_EQ(v.mod.level, old.mod.level);
  EXPECT_EQ(v.filter[Voice::kLeft1].ic1, old.filter[Voice::kLeft1].ic1);
  render(16);
  EXPECT_NEAR(e.voice(0).amp.level, old.amp.level + 16.0f / 480.0f, 1e-6);

  // A free voice starts from silence with a clear filter.
  e.reset();
  e.noteOn(60, 1.0f, -1);
  EXPECT_EQ(e.voice(0).amp.level, 0.0f);
  EXPECT_EQ(e.voice(0).filter[Voice::kLeft1].ic1, 0.0f);
}

TEST_F(EngineTest, NoteOffMatchesByIdOrElseByNoteNumber) {
  struct Case {
    int32_t note, id;
    std::vector<bool> released;  // voices 0..3
  };
  const Case cases[] = {
      {60, 2, {false, true, false, false}},  // the id alone decides
      {62, 1, {true, false, false, false}},  // note number not compared with an id
      {60, -1, {true, true, false, true}},   // every held voice with that note
      {61, -1, {false, false, false, false}},
      {60, 9, {false, false, false, false}},  // an unknown id (voice 3 has none)
  };
  for (const Case& c : cases) {
    Engine fresh;
    fresh.noteOn(60, 1.0f, 1);
    fresh.noteOn(60, 1.0f, 2);
    fresh.noteOn(62, 1.0f, 3);
    fresh.noteOn(60, 1.0f, -1);
    fresh.noteOff(c.note, c.id);
    for (int32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(fresh.voice(i).amp.stage == Envelope::Release, c.released[i])
          << "note " << c.note << " id " << c.id << " voice " << i;
      EXPECT_EQ(fresh.voice(i).gate, !c.released[i]);
    }
  }
}

TEST_F(EngineTest, SustainPedalHoldsReleasedNotesUntilLifted) {
  e.setParam(ParamId::SustainPedal, 1.0);
  e.noteOn(60, 1.0f, -1);
  e.noteOn(64, 1.0f, -1);
  render(160);
  e.noteOff(60, -1);
  render(160);
  EXPECT_TRUE(e.voice(0).sustained);
  EXPECT_NE(e.voice(0).amp.stage, Envelope::Release);  // still sounding

  e.setParam(ParamId::SustainPedal, 0.0);
  EXPECT_EQ(e.voice(0).amp.stage, Envelope::Release);
  EXPECT_EQ(e.voice(0).mod.stage, Envelope::Release);
  EXPECT_FALSE(e.voice(0).sustained);
  EXPECT_TRUE(e.voice(1).gate);  // a held key is not the pedal's
  EXPECT_NE(e.voice(1).amp.stage, Envelope::Release);

  // Pressing again brings nothing back, and a note-off for the released note finds nothing.
  e.setParam(ParamId::SustainPedal, 1.0);
  e.noteOff(60, -1);
  EXPECT_EQ(e.voice(0).amp.stage, Envelope::Release);
  EXPECT_FALSE(e.voice(0).sustained);
  e.setParam(ParamId::SustainPedal, 0.0);
  EXPECT_EQ(e.voice(0).amp.stage, Envelope::Release);
}

TEST_F(EngineTest, GlideStartsFromTheMostRecentNote) {
  e.noteOn(60, 1.0f, -1);
  e.noteOn(72, 1.0f, -1);
  EXPECT_EQ(e.voice(1).currentPitch, 72.0);  // default glide 0.0005 s is off

  Engine g;
  g.setSampleRate(48000.0);
  g.setParam(ParamId::Glide, 0.5);
  g.noteOn(60, 1.0f, -1);
  EXPECT_EQ(g.voice(0).currentPitch, 60.0);  // the very first note has nothing to glide from
  g.noteOn(72, 1.0f, -1);
  EXPECT_EQ(g.voice(1).currentPitch, 60.0);
  EXPECT_EQ(g.voice(1).targetPitch, 72.0);
}

TEST_F(EngineTest, GlideOfOneTenthSecondCoversAboutTwoThirdsInOneTenthSecond) {
  e.setParam(ParamId::Glide, 0.1);
  e.noteOn(60, 1.0f, -1);
  e.noteOn(72, 1.0f, -1);
  for (int32_t i = 0; i < 300; ++i) render(16);  // 0.1 s in chunks
  const double covered = (e.voice(1).currentPitch - 60.0) / 12.0;
  EXPECT_NEAR(covered, 1.0 - std::exp(-1.0), 1e-9);
}

TEST_F(EngineTest, SetParamIgnoresIdsOutsideTheTableAndStoresValuesUnchanged) {
  std::vector<double> before(kParamCount);
  for (int32_t i = 0; i < kParamCount; ++i) before[i] = e.param(i);
  for (int32_t id : {kParamCount, -1, INT_MIN, INT_MAX}) e.setParam(id, 123.0);
  for (int32_t i = 0; i < kParamCount; ++i) EXPECT_EQ(e.param(i), before[i]) << i;

  // Out-of-range values are kept as given and made safe where they are used.
  const std::pair<int32_t, double> wild[] = {{ParamId::FilterCutoff, 1e9}, {ParamId::OscAUnison, 100},
                                             {ParamId::OscAWavetable, -5}, {ParamId::FilterType, 1e12},
                                             {ParamId::LfoShape, -3e10},   {ParamId::FilterResonance, 7},
                                             {ParamId::OscBOn, 1},         {ParamId::OscBWavetable, 99},
                                             {ParamId::OscBUnison, -4},    {ParamId::Fm, 3}};
  for (auto [id, value] : wild) {
    e.setParam(id, value);
    EXPECT_EQ(e.param(id), value);
  }
  e.noteOn(60, 1.0f, -1);
  for (float x : render(4800)) ASSERT_TRUE(std::isfinite(x) && std::fabs(x) <= 1.0f);
}

// Values that are not numbers reach the engine only from a caller that skips the value
// mapping; they must still not leave it broken once sane values return.
TEST_F(EngineTest, NotANumberVolumeOrResonanceDoesNotBreakTheEngine) {
  e.setParam(ParamId::Volume, std::nan(""));
  e.setParam(ParamId::FilterResonance, std::nan(""));
  e.noteOn(60, 1.0f, -1);
  for (float x : render(4800)) ASSERT_TRUE(std::isfinite(x));
  e.setParam(ParamId::Volume, -6.0);
  float peak = 0.0f;
  for (float x : render(9600)) {
    ASSERT_TRUE(std::isfinite(x));
    peak = std::max(peak, std::fabs(x));
  }
  EXPECT_GT(peak, 0.05f);
}

TEST_F(EngineTest, SampleRatesThatAreNotPositiveNumbersAreNotTaken) {
  for (double bad : {0.0, -48000.0, std::nan(""), double(INFINITY), 1.0e9}) {
    e.setSampleRate(bad);
    EXPECT_EQ(e.sampleRate(), 48000.0);
  }
  EXPECT_EQ(e.param(-1), 0.0);
  EXPECT_EQ(e.param(kParamCount), 0.0);
  e.noteOn(60, 1.0f, -1);
  for (float x : render(480)) ASSERT_TRUE(std::isfinite(x));
}

TEST_F(EngineTest, RenderingNothingChangesNothing) {
  Engine other;
  other.setSampleRate(48000.0);
  e.noteOn(60, 1.0f, -1);
  other.noteOn(60, 1.0f, -1);
  float l[4] = {7, 7, 7, 7}, r[4] = {7, 7, 7, 7};
  e.render(l, r, 0);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(l[i] + r[i], 14.0f);
  std::vector<float> a(500), b(500), scratch(500);
  e.render(a.data(), scratch.data(), 500);
  other.render(b.data(), scratch.data(), 500);
  EXPECT_EQ(a, b);
}

TEST_F(EngineTest, BlocksAreCutIntoChunksOfSixteenSoSplittingABlockShowsSlightly) {
  auto run = [](std::initializer_list<int32_t> blocks) {
    Engine x;
    x.setSampleRate(48000.0);
    x.setParam(ParamId::LfoToPitch, 0.3);  // per-chunk control values that move
    x.setParam(ParamId::LfoRate, 9.0);
    x.noteOn(57, 0.8f, -1);
    std::vector<float> l(200), r(200);
    int32_t at = 0;
    for (int32_t n : blocks) {
      x.render(l.data() + at, r.data() + at, n);
      at += n;
    }
    return l;
  };
  const auto single = run({100, 100});
  const auto split = run({50, 50, 100});
  const auto again = run({100, 100});
  EXPECT_EQ(single, again);  // the same calls give the same samples
  EXPECT_NE(single, split);
  float largest = 0.0f;
  for (size_t i = 0; i < 200; ++i) largest = std::max(largest, std::fabs(single[i] - split[i]));
  EXPECT_LT(largest, 0.01f);
  // The first 48 frames are the same three full chunks either way.
  EXPECT_TRUE(std::equal(single.begin(), single.begin() + 48, split.begin()));
}

TEST_F(EngineTest, EnginesFedTheSameCallsAgreeSampleForSample) {
  auto run = [] {
    Engine x;
    x.setSampleRate(48000.0);
    x.setParam(ParamId::NoiseLevel, 0.4);  // random draws per frame
    x.setParam(ParamId::LfoShape, 4);
    x.setParam(ParamId::LfoToCutoff, 0.5);
    x.setParam(ParamId::LfoRate, 20.0);
    x.setParam(ParamId::OscAUnison, 5);
    std::vector<float> out;
    std::vector<float> l(333), r(333);
    for (int32_t k = 0; k < 20; ++k) {
      x.noteOn(48 + 3 * k, 0.5f, k);
      if (k % 3 == 0) x.noteOff(48 + 3 * (k - 1), k - 1);
      x.render(l.data(), r.data(), 333);
      out.insert(out.end(), l.begin(), l.end());
      out.insert(out.end(), r.begin(), r.end());
    }
    return out;
  };
  EXPECT_EQ(run(), run());
}

TEST_F(EngineTest, IdleAfterMoreThanFourSecondsOfSilence) {
  e.setParam(ParamId::AmpRelease, 0.01);
  e.noteOn(60, 1.0f, -1);
  render(480);
  e.noteOff(60, -1);
  render(4800);
  ASSERT_FALSE(e.voice(0).active);
  // 0.01 s blocks: four seconds are not enough, a little more is.
  for (int32_t i = 0; i < 395; ++i) render(480);
  EXPECT_FALSE(e.isIdle());
  for (int32_t i = 0; i < 10; ++i) render(480);
  EXPECT_TRUE(e.isIdle());

  e.noteOn(60, 1.0f, -1);
  render(16);
  EXPECT_FALSE(e.isIdle());
}

TEST_F(EngineTest, HeldSilentVoiceKeepsTheEngineAwake) {
  e.setParam(ParamId::AmpSustain, 0.0);
  e.setParam(ParamId::AmpDecay, 0.01);
  e.noteOn(60, 1.0f, -1);
  for (int32_t i = 0; i < 500; ++i) render(480);
  EXPECT_TRUE(e.voice(0).active);  // sustain 0 never ends the envelope
  EXPECT_FALSE(e.isIdle());
}

TEST_F(EngineTest, ResetSilencesEveryVoiceAtOnce) {
  holdSixteen();
  render(2400);
  e.reset();
  for (int32_t i = 0; i < kVoiceCount; ++i) EXPECT_FALSE(e.voice(i).active);
  for (float x : render(256)) ASSERT_EQ(x, 0.0f);
  e.noteOn(60, 1.0f, -1);
  float peak = 0.0f;
  for (float x : render(2400)) peak = std::max(peak, std::fabs(x));
  EXPECT_GT(peak, 0.01f);
}

}  // namespace
}  // namespace Tindral
