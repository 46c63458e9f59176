// The offline note render with the settings of SAVE NOTE: what is kept of the note, where
// a long sound is cut, and that the caller's values reach the engine as given.
#include "offline/note_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "model/params.h"

namespace Tindral::test {
namespace {

constexpr int32_t kRate = 48000;

float peakOf(const std::vector<float>& frames) {
  float peak = 0.0f;
  for (const float sample : frames) peak = std::max(peak, std::fabs(sample));
  return peak;
}

std::vector<float> renderOne(const PlainValues& plain, int32_t note = 60) {
  const NoteRequest request{note, 0.85f};
  return renderNotes(plain, std::span<const NoteRequest>(&request, 1), NoteRenderSettings{});
}

TEST(OfflineNoteRender, DefaultSoundStartsAtOnceAndEndsFiftyMillisecondsAfterItsSound) {
  const std::vector<float> frames = renderOne(defaultPlainValues());
  const size_t count = frames.size() / 2;
  EXPECT_GT(count, size_t{2 * kRate});
  EXPECT_LT(count, size_t{3 * kRate});
  EXPECT_GT(peakOf(frames), 0.1f);
  size_t firstSound = count;
  size_t lastSound = 0;
  for (size_t i = 0; i < count; ++i) {
    if (std::fabs(frames[2 * i]) >= 0.0005f || std::fabs(frames[2 * i + 1]) >= 0.0005f) {
      firstSound = std::min(firstSound, i);
      lastSound = i;
    }
  }
  // The attack is kept from the note-on (the start is not trimmed), the silence after the
  // sound cut to 50 ms.
  EXPECT_LT(firstSound, size_t{kRate / 100});
  EXPECT_EQ(count - 1 - lastSound, size_t{kRate / 20});
}

TEST(OfflineNoteRender, ALongReleaseIsCutEightSecondsAfterTheNoteOff) {
  PlainValues plain = defaultPlainValues();
  plain[ParamId::AmpRelease] = paramSpec(ParamId::AmpRelease).maxValue;
  const std::vector<float> frames = renderOne(plain);
  EXPECT_EQ(frames.size() / 2, size_t{96000 + 40 * 9600});
  EXPECT_GT(std::fabs(frames[frames.size() - 2]), 0.0005f);  // cut while sounding, no fade
}

TEST(OfflineNoteRender, ASilentSoundStillGivesFiftyMilliseconds) {
  PlainValues plain = defaultPlainValues();
  plain[ParamId::OscAOn] = 0;
  plain[ParamId::OscBOn] = 0;
  const std::vector<float> frames = renderOne(plain);
  EXPECT_EQ(frames.size() / 2, size_t{kRate / 20});
  EXPECT_EQ(peakOf(frames), 0.0f);
}

// The values are applied as given: a held sustain pedal would keep the note sounding for
// the whole tail, so callers pass it up, as SAVE NOTE does.
TEST(OfflineNoteRender, ThePerformanceControlsAreTheCallersChoice) {
  PlainValues plain = defaultPlainValues();
  const std::vector<float> released = renderOne(plain);
  plain[ParamId::SustainPedal] = 1;
  const std::vector<float> held = renderOne(plain);
  EXPECT_EQ(held.size() / 2, size_t{96000 + 40 * 9600});
  EXPECT_LT(released.size(), held.size());
  EXPECT_TRUE(std::equal(released.begin(), released.begin() + 2 * 96000, held.begin()));
}

TEST(OfflineNoteRender, TheSameCallGivesTheSameFrames) {
  EXPECT_EQ(renderOne(defaultPlainValues(), 45), renderOne(defaultPlainValues(), 45));
}

}  // namespace
}  // namespace Tindral::test
