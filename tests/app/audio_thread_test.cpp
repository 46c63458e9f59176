// The audio thread itself: the retry without a device, reopening at once after a failure,
// the floating-point mode, and a steady state that allocates nothing and takes one lock
// per block (the counting allocator watches the thread).
#include "app/app.h"
#include "app/status_text.h"
#include "tests/support/counting_allocator.h"
#include "tests/support/scripted_audio_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <optional>
#include <thread>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace Tindral {
namespace {

using platform::SampleFormat;
using test::ScriptedAudioOutput;
using test::ScriptedAudioStream;
using Clock = std::chrono::steady_clock;

// Set from the audio thread, waited for on the test thread.
struct Signal {
  void set() {
    std::lock_guard<std::mutex> lock(m);
    done = true;
    cv.notify_all();
  }
  bool wait(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(m);
    return cv.wait_for(lock, limit, [&] { return done; });
  }
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
};

TEST(AudioThread, WithoutADeviceItSaysSoAndPlaysWithinAboutTwoSecondsOfOneAppearing) {
  ScriptedAudioOutput output;
  App app(output);
  test::TestMidiInputs none({});
  app.openMidiInputs(none);
  output.addNoDevice();
  output.addDevice({{48000, 2, SampleFormat::kFloat32}, 128});
  Signal playing;
  Clock::time_point firstBlock;
  output.setWakeHook([&](ScriptedAudioStream& s) {
    if (s.blocks == 1) {
      firstBlock = Clock::now();
      playing.set();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  });
  const auto start = Clock::now();
  app.startAudioThread();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(app.statusText(), noDeviceStatusText("no MIDI keyboard (use the keys)"));
  ASSERT_TRUE(playing.wait(std::chrono::seconds(5)));
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(firstBlock - start).count();
  EXPECT_GE(waited, 1900);
  EXPECT_LE(waited, 3000);
  EXPECT_EQ(app.statusText(), soundStatusText("no MIDI keyboard (use the keys)", 48000));
  app.stopAudioThread();
  EXPECT_EQ(output.openings(), 2);
}

TEST(AudioThread, ADeviceThatFailsWhilePlayingIsReopenedAtOnce) {
  ScriptedAudioOutput output;
  App app(output);
  output.addDevice({{48000, 2, SampleFormat::kFloat32}, 128});
  output.addDevice({{44100, 2, SampleFormat::kFloat32}, 128});
  Signal reopened;
  Clock::time_point failedAt, reopenedAt;
  output.setWakeHook([&](ScriptedAudioStream& s) {
    if (s.opening == 1 && s.blocks == 3) {
      failedAt = Clock::now();
      s.failQuery = true;
    }
    if (s.opening == 2 && s.blocks == 1) {
      reopenedAt = Clock::now();
      reopened.set();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  app.startAudioThread();
  ASSERT_TRUE(reopened.wait(std::chrono::seconds(5)));
  app.stopAudioThread();
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(reopenedAt - failedAt).count(), 500);
  EXPECT_EQ(app.sampleRate(), 44100);
  EXPECT_EQ(app.statusText(), soundStatusText("", 44100));
}

TEST(AudioThread, RendersWithFlushToZeroAndDenormalsAreZero) {
#if defined(__SSE__)
  ScriptedAudioOutput output;
  App app(output);
  output.addDevice({{48000, 2, SampleFormat::kFloat32}, 64});
  std::atomic<unsigned> csr{0};
  Signal seen;
  output.setWakeHook([&](ScriptedAudioStream&) {
    csr = _mm_getcsr();
    seen.set();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  app.startAudioThread();
  ASSERT_TRUE(seen.wait(std::chrono::seconds(5)));
  app.stopAudioThread();
  EXPECT_EQ(csr.load() & 0x8040u, 0x8040u);
  EXPECT_EQ(_mm_getcsr() & 0x8040u, 0u) << "the test thread's own mode is untouched";
#else
  GTEST_SKIP() << "no SSE control register on this processor";
#endif
}

TEST(AudioThread, SteadyStateAllocatesNothingAndLocksOncePerBlock) {
  // The loop runs on this thread, so the watch sees exactly the audio thread's work while
  // another thread keeps queueing notes and parameter changes.
  ScriptedAudioOutput output;
  App app(output);
  for (int id = 0; id < kParamCount; ++id) app.setParameter(id, paramSpec(id).defaultValue);
  app.noteOn(48, 0.9f);
  app.noteOn(55, 0.9f);
  char folder[] = "/tmp/tindral-audio-thread-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  app.samplesFolder = folder;
  ASSERT_TRUE(app.startRecording());  // the ring is allocated: capture copies in place
  std::atomic<bool> producing{true};
  std::thread producer([&] {
    int n = 0;
    while (producing.load()) {
      app.noteOn(60 + n % 12, 0.7f);
      app.setParameter(ParamId::FilterCutoff, 500.0 + 10 * (n % 50));
      app.noteOff(60 + n % 12);
      ++n;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  constexpr int kWarmUp = 20;
  constexpr int kMeasured = 300;
  std::optional<test::AllocationWatch> watch;
  int64_t allocations = -1, locks = -1, frees = -1;
  output.addDevice({{48000, 2, SampleFormat::kInt24Packed}, 256});
  output.setWakeHook([&](ScriptedAudioStream& s) {
    // A device's pace, so the producer's events arrive between the blocks.
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    if (s.blocks == kWarmUp) watch.emplace();
    if (s.blocks == kWarmUp + kMeasured) {
      allocations = watch->allocations();
      frees = watch->frees();
      locks = watch->locks();
      watch.reset();
      app.requestStop();
    }
  });
  app.playDefaultDevice();
  producing = false;
  producer.join();
  EXPECT_GT(app.parameterValue(ParamId::FilterCutoff), 0) << "the producer ran";
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(frees, 0);
  if (test::kCountsMallocAndLocks) {
    // The one exchange of the event arrays; the recording's append takes no lock.
    EXPECT_EQ(locks, kMeasured);
  }
  // The wake that asked to stop still delivers its block.
  EXPECT_EQ(app.recordedFrames(), uint64_t{256} * (kWarmUp + kMeasured + 1));
  app.stopRecording();
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace Tindral
