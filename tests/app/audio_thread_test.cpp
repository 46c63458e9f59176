// The output's own thread rendering through the App: the retry without a device,
// reopening at once after a failure, the floating-point mode, and a steady state that
// allocates nothing and takes no lock while two threads post events (the counting
// allocator watches the thread).
#include "app/app.h"
#include "app/status_text.h"
#include "tests/support/counting_allocator.h"
#include "tests/support/scripted_audio_output.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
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
  ASSERT_TRUE(app.startAudio());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(app.statusText(), noDeviceStatusText("no MIDI keyboard (use the keys)"));
  ASSERT_TRUE(playing.wait(std::chrono::seconds(5)));
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(firstBlock - start).count();
  EXPECT_GE(waited, 1900);
  EXPECT_LE(waited, 3000);
  EXPECT_EQ(app.statusText(), soundStatusText("no MIDI keyboard (use the keys)", 48000));
  app.stopAudio();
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
  ASSERT_TRUE(app.startAudio());
  ASSERT_TRUE(reopened.wait(std::chrono::seconds(5)));
  app.stopAudio();
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(reopenedAt - failedAt).count(), 500);
  EXPECT_EQ(app.sampleRate(), 44100);
  EXPECT_EQ(app.statusText(), soundStatusText("", 44100));
}

TEST(AudioThread, ADeviceThatKeepsFailingRightAfterOpeningSaysNoSoundPlaysAndWaitsForTheRetry) {
  // Each opening plays one block and fails: reopened once at once, then only every 2 s.
  ScriptedAudioOutput output;
  App app(output);
  test::TestMidiInputs none({});
  app.openMidiInputs(none);
  for (int i = 0; i < 4; ++i) output.addDevice({{48000, 2, SampleFormat::kFloat32}, 128});
  output.setWakeHook([](ScriptedAudioStream& s) {
    if (s.blocks == 1) s.failQuery = true;
  });
  ASSERT_TRUE(app.startAudio());
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  EXPECT_EQ(output.openings(), 2);
  EXPECT_EQ(app.statusText(), failingDeviceStatusText("no MIDI keyboard (use the keys)"));
  const auto start = Clock::now();
  app.stopAudio();
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 300);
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
  ASSERT_TRUE(app.startAudio());
  ASSERT_TRUE(seen.wait(std::chrono::seconds(5)));
  app.stopAudio();
  EXPECT_EQ(csr.load() & 0x8040u, 0x8040u);
  EXPECT_EQ(_mm_getcsr() & 0x8040u, 0u) << "the test thread's own mode is untouched";
#else
  GTEST_SKIP() << "no SSE control register on this processor";
#endif
}

TEST(AudioThread, SteadyStateAllocatesNothingAndTakesNoLock) {
  // The watch lives on the output's thread, opened and closed inside the device's wake,
  // so it sees exactly that thread's work, while this thread (the window's) and a MIDI
  // thread keep posting notes and parameter changes.
  ScriptedAudioOutput output;
  App app(output);
  for (int id = 0; id < kParamCount; ++id) app.setParameter(id, paramSpec(id).defaultValue);
  app.noteOn(48, 0.9f);
  app.noteOn(55, 0.9f);
  char folder[] = "/tmp/tindral-audio-thread-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  app.samplesFolder = folder;
  ASSERT_TRUE(app.startRecording());  // the ring is allocated: capture copies in place
  constexpr int kWarmUp = 20;
  constexpr int kMeasured = 300;
  std::optional<test::AllocationWatch> watch;
  int64_t allocations = -1, locks = -1, frees = -1;
  std::atomic<bool> measured{false};
  std::atomic<int> midiPosted{0};
  output.addDevice({{48000, 2, SampleFormat::kInt24Packed}, 256});
  output.setWakeHook([&](ScriptedAudioStream& s) {
    // A device's pace, so the producers' events arrive between the blocks.
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    if (s.blocks == kWarmUp) watch.emplace();
    // At least the measured blocks, and on until the MIDI thread has posted, however busy
    // the machine is.
    if (s.blocks >= kWarmUp + kMeasured && midiPosted.load() > 10 && !measured.load()) {
      allocations = watch->allocations();
      frees = watch->frees();
      locks = watch->locks();
      watch.reset();
      measured.store(true);
    }
  });
  std::atomic<bool> producing{true};
  std::thread midi([&] {
    for (int n = 0; producing.load(); n = ++midiPosted) {
      app.midiMessage(platform::midiWord(0x90, static_cast<uint8_t>(72 + n % 12), 90));
      app.midiMessage(platform::midiWord(0xB0, 1, static_cast<uint8_t>(n % 128)));
      app.midiMessage(platform::midiWord(0x80, static_cast<uint8_t>(72 + n % 12), 0));
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  });
  ASSERT_TRUE(app.startAudio());
  const auto limit = Clock::now() + std::chrono::seconds(30);
  for (int n = 0; !measured.load() && Clock::now() < limit; ++n) {
    app.noteOn(60 + n % 12, 0.7f);
    app.setParameter(ParamId::FilterCutoff, 500.0 + 10 * (n % 50));
    app.noteOff(60 + n % 12);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  producing = false;
  midi.join();
  app.stopAudio();
  ASSERT_TRUE(measured.load());
  EXPECT_GT(midiPosted.load(), 10) << "the MIDI thread posted";
  EXPECT_GT(app.parameterValue(ParamId::FilterCutoff), 0) << "the window thread posted";
  EXPECT_EQ(app.droppedEvents(), 0u);
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(frees, 0);
  if (test::kCountsMallocAndLocks) {
    EXPECT_EQ(locks, 0);
  }
  EXPECT_GE(app.recordedFrames(), uint64_t{256} * (kWarmUp + kMeasured));
  app.stopRecording();
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace Tindral
