// The offline note render with the settings of SAVE NOTE: what is kept of the note, where
// a long sound is cut, and that the caller's values reach the engine as given.
#include "offline/note_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "model/params.h"
#include "tests/support/counting_allocator.h"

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

// Cut while sounding, the last 50 ms fade to zero instead of ending at full level (a click);
// before them nothing changes.
TEST(OfflineNoteRender, ALongReleaseIsCutEightSecondsAfterTheNoteOffWithAFadeOverItsLast50Ms) {
  PlainValues plain = defaultPlainValues();
  plain[ParamId::AmpRelease] = paramSpec(ParamId::AmpRelease).maxValue;
  const std::vector<float> frames = renderOne(plain);
  const size_t count = frames.size() / 2;
  EXPECT_EQ(count, size_t{96000 + 40 * 9600});
  EXPECT_EQ(frames[frames.size() - 2], 0.0f);
  EXPECT_EQ(frames[frames.size() - 1], 0.0f);
  const size_t fadeStart = count - kRate / 20;
  EXPECT_GT(std::fabs(frames[(fadeStart - 1) * 2]), 0.0005f) << "still sounding where the fade starts";
  // The fade's gain falls by 1/2400 a frame: no step at the end beyond the sound's own.
  float stepBefore = 0, stepInFade = 0;
  for (size_t i = fadeStart - 2400; i + 1 < fadeStart; ++i)
    stepBefore = std::max(stepBefore, std::fabs(frames[(i + 1) * 2] - frames[i * 2]));
  for (size_t i = fadeStart; i + 1 < count; ++i)
    stepInFade = std::max(stepInFade, std::fabs(frames[(i + 1) * 2] - frames[i * 2]));
  EXPECT_LE(stepInFade, stepBefore * 1.05f + 1e-4f);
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

// Blocks render into two fixed scratch arrays; what is allocated is the engine's set-up and
// the output's growth (under a hundred), whatever the number of blocks (here about 7000
// of 16 frames: one allocation per block would be thousands).
TEST(OfflineNoteRender, BlocksAllocateNothing) {
  NoteRenderSettings settings;
  settings.blockSize = 16;
  settings.tailSeconds = 0.5;
  const NoteRequest note{60, 0.85f};
  renderNotes(defaultPlainValues(), std::span<const NoteRequest>(&note, 1), settings);  // builds the bank
  int64_t allocations = 0;
  {
    const AllocationWatch watch;
    const std::vector<float> frames =
        renderNotes(defaultPlainValues(), std::span<const NoteRequest>(&note, 1), settings);
    allocations = watch.allocations();
    EXPECT_GT(frames.size() / 2 / 16, size_t{6500});
  }
  EXPECT_LT(allocations, 1000) << "allocations: " << allocations;
}

TEST(OfflineNoteRender, TheSameCallGivesTheSameFrames) {
  EXPECT_EQ(renderOne(defaultPlainValues(), 45), renderOne(defaultPlainValues(), 45));
}

}  // namespace
}  // namespace Tindral::test
