// Events applied at the frame they arrived: a note starts as far into its block as it was
// posted into the span the block plays (within a chunk), a tap shorter than a block (even
// 0 ms) still sounds, and a note-off held back for that never cuts a note pressed again.
// The App renders on the test's thread under a clock the test sets; one test taps through
// the output's own thread at a device's pace with the real clock.
#include "app/app.h"
#include "tests/support/scripted_audio_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace Tindral {
namespace {

using platform::SampleFormat;
using test::ScriptedAudioOutput;
using test::ScriptedAudioStream;

constexpr int32_t kRate = 48000;
constexpr uint32_t kBlock = 480;                     // 10 ms
constexpr int64_t kBlockNs = 10'000'000;             // the span one block plays
constexpr int64_t kFrameNs = 1'000'000'000 / kRate;  // 20833 ns, rounded down
constexpr float kHeard = 1e-4f;

std::atomic<int64_t> fakeNow{0};
int64_t fakeClock() {
  return fakeNow.load();
}

// A quick, loud sound, so its first and last frames show.
void setQuickSound(App& app) {
  app.setParameter(ParamId::Volume, toPlain(paramSpec(ParamId::Volume), 1.0));
  app.setParameter(ParamId::AmpAttack, toPlain(paramSpec(ParamId::AmpAttack), 0.0));
  app.setParameter(ParamId::AmpRelease, toPlain(paramSpec(ParamId::AmpRelease), 0.0));
}

// The App as the render thread, each block rendered at a fake time one block after the
// last: block k begins its render at kStart + k * kBlockNs and plays the span before it.
class TimedBlocks : public ::testing::Test {
 protected:
  static constexpr int64_t kStart = 1'000'000'000;
  void SetUp() override {
    fakeNow = kStart;
    app.setEventClock(&fakeClock);
    setQuickSound(app);
    app.prepareToRender(kRate, kBlock);
    renderBlock();  // the opening's first block takes the settings
  }
  // When the span of the next block to render begins.
  int64_t spanStart() const { return kStart + (blocks - 1) * kBlockNs; }
  std::vector<float> renderBlock() {
    fakeNow = kStart + blocks * kBlockNs;
    std::vector<float> left(kBlock), right(kBlock);
    app.render(left.data(), right.data(), kBlock);
    ++blocks;
    return left;
  }
  static int firstHeard(const std::vector<float>& block) {
    for (size_t i = 0; i < block.size(); ++i)
      if (std::fabs(block[i]) > kHeard) return static_cast<int>(i);
    return -1;
  }
  static float peak(const std::vector<float>& block) {
    float p = 0;
    for (float v : block) p = std::max(p, std::fabs(v));
    return p;
  }

  ScriptedAudioOutput output;
  App app{output};
  int64_t blocks = 0;
};

TEST_F(TimedBlocks, ANoteStartsAsFarIntoItsBlockAsItWasPostedIntoTheSpanBefore) {
  for (const int32_t frame : {0, 1, 100, 240, 333, 470, 479}) {
    app.allNotesOff();
    renderBlock();
    fakeNow = spanStart() + frame * kFrameNs + kFrameNs / 2;
    app.noteOn(60, 1.0f);
    std::vector<float> heardIn = renderBlock();
    const std::vector<float> next = renderBlock();  // a note at the last frame shows here
    heardIn.insert(heardIn.end(), next.begin(), next.end());
    const int heard = firstHeard(heardIn);
    EXPECT_GE(heard, frame) << "posted at frame " << frame;
    EXPECT_LT(heard, frame + 16) << "posted at frame " << frame;
  }
  // Posted long before the span (the program was busy): at the block's start.
  app.allNotesOff();
  renderBlock();
  fakeNow = spanStart() - 5 * kBlockNs;
  app.noteOn(60, 1.0f);
  EXPECT_LT(firstHeard(renderBlock()), 16);
}

TEST_F(TimedBlocks, APressAndReleaseAtTheSameMomentSoundAnywhereInTheBlockAndEnd) {
  for (const int32_t frame : {0, 200, 470, 479}) {
    app.allNotesOff();
    renderBlock();
    fakeNow = spanStart() + frame * kFrameNs;
    app.noteOn(64, 1.0f);
    app.noteOff(64);
    const std::vector<float> first = renderBlock();
    const std::vector<float> second = renderBlock();
    EXPECT_GT(std::max(peak(first), peak(second)), 0.01f) << "tapped at frame " << frame;
    for (int i = 0; i < 20; ++i) renderBlock();
    EXPECT_LT(peak(renderBlock()), kHeard) << "released, tapped at frame " << frame;
  }
}

TEST_F(TimedBlocks, AReleaseHeldBackForTheFirstChunkNeverCutsTheSamePressedAgain) {
  // Press, release and press again within one chunk at the block's end: the held-back
  // release belongs to the first press, so the second one keeps sounding.
  renderBlock();
  fakeNow = spanStart() + 476 * kFrameNs;
  app.noteOn(67, 1.0f);
  app.noteOff(67);
  fakeNow += 2 * kFrameNs;
  app.noteOn(67, 1.0f);
  for (int i = 0; i < 20; ++i) renderBlock();
  EXPECT_GT(peak(renderBlock()), 0.01f);
  app.noteOff(67);
  for (int i = 0; i < 20; ++i) renderBlock();
  EXPECT_LT(peak(renderBlock()), kHeard);
}

TEST(EventTiming, TapsShorterThanABlockSoundThroughTheOutputsThread) {
  // Taps 0, 2 and 5 ms long against 10 ms blocks at a device's pace, with the real clock.
  ScriptedAudioOutput output;
  App app(output);
  setQuickSound(app);
  std::atomic<float> loudest{0};
  output.addDevice({{kRate, 2, SampleFormat::kFloat32}, kBlock});
  output.setWakeHook([&](ScriptedAudioStream& s) {
    float p = loudest.load();
    for (uint32_t i = 0; s.blocks > 0 && i < s.lastFrames; ++i)
      p = std::max(p, std::fabs(float(s.sample(i, 0))));
    loudest.store(p);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  ASSERT_TRUE(app.startAudio());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (const int gapMs : {0, 2, 5}) {
    int heard = 0;
    for (int tap = 0; tap < 10; ++tap) {
      std::this_thread::sleep_for(std::chrono::milliseconds(60 + 3 * tap));  // silent again
      loudest.store(0);
      app.noteOn(60, 1.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
      app.noteOff(60);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (loudest.load() > 0.01f) ++heard;
    }
    EXPECT_EQ(heard, 10) << gapMs << " ms apart";
  }
  app.stopAudio();
}

}  // namespace
}  // namespace Tindral
