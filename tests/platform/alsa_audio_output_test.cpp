// The ALSA PCM back end against ALSA itself, with "default" pointed at a null device, a
// conversion plug-in or a file by a configuration the test writes (no sound card needed):
// its device streams step by step, and the whole output calling a renderer back.
#include "platform/alsa_audio_output.h"
#include "tests/platform/alsa_test_config.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace Tindral::platform {
namespace {

// Waits as the audio thread does: time-outs just wait again.
bool waitForRoom(DeviceStream& stream) {
  for (int i = 0; i < 50; ++i) {
    WaitResult r = stream.waitForRoom(200);
    if (r == WaitResult::kRoom) return true;
    if (r == WaitResult::kFailed) return false;
  }
  return false;
}

// Fills every window with silence for `frames` frames; false on a failure.
bool playSilence(DeviceStream& stream, uint64_t frames) {
  for (uint64_t done = 0; done < frames;) {
    uint32_t n = 0;
    if (!waitForRoom(stream) || !stream.framesFree(n)) return false;
    if (n == 0) continue;
    void* window = stream.beginWindow(n);
    if (!window) return false;
    std::memset(window, 0, n * 8);
    if (!stream.commitWindow(n)) return false;
    done += n;
  }
  return true;
}

TEST(AlsaAudioOutput, PlaysFloatStereoNear48kHzWithAbout10msOfBuffer) {
  test::AlsaTestConfig config("{ type null }");
  AlsaAudioOutput output;
  auto stream = output.openDefault();
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->format().sample, SampleFormat::kFloat32);
  EXPECT_EQ(stream->format().channels, 2);
  EXPECT_EQ(stream->format().sampleRate, 48000);
  EXPECT_GE(stream->bufferFrames(), 240u);
  EXPECT_LE(stream->bufferFrames(), 4800u);
  ASSERT_TRUE(stream->start());
  for (int block = 0; block < 4; ++block) {
    ASSERT_TRUE(waitForRoom(*stream));
    uint32_t free = 0;
    ASSERT_TRUE(stream->framesFree(free));
    ASSERT_GT(free, 0u);
    ASSERT_LE(free, stream->bufferFrames());
    ASSERT_NE(stream->beginWindow(free), nullptr);
    ASSERT_TRUE(stream->commitWindow(free));
  }
  EXPECT_EQ(stream->beginWindow(stream->bufferFrames() + 1), nullptr);
}

TEST(AlsaAudioOutput, ADeviceThatTakesFramesAtOnceIsStillPlayedAtItsRate) {
  // The null device never makes the writer wait; the stream does, so the audio thread
  // never spins.
  test::AlsaTestConfig config("{ type null }");
  auto stream = AlsaAudioOutput().openDefault();
  ASSERT_NE(stream, nullptr);
  ASSERT_TRUE(stream->start());
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(playSilence(*stream, stream->format().sampleRate / 4));  // 250 ms of sound
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 200);
}

TEST(AlsaAudioOutput, TakesAnIntegerFormatWhenTheDeviceRefusesFloat) {
  // The linear plug-in takes integer samples only.
  test::AlsaTestConfig config("{ type linear slave { pcm \"null\" format S16_LE } }");
  auto stream = AlsaAudioOutput().openDefault();
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->format().sample, SampleFormat::kInt32);
}

TEST(AlsaAudioOutput, WritesTheWindowsBytesToTheDevice) {
  char pattern[] = "/tmp/tindral-alsa-file-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string path = std::string(pattern) + "/out.raw";
  test::AlsaTestConfig config("{ type file slave.pcm \"null\" file \"" + path + "\" format \"raw\" }");
  std::vector<float> written;
  {
    auto stream = AlsaAudioOutput().openDefault();
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(stream->format().sample, SampleFormat::kFloat32);
    ASSERT_TRUE(stream->start());
    for (int block = 0; block < 3; ++block) {
      ASSERT_TRUE(waitForRoom(*stream));
      uint32_t n = 0;
      ASSERT_TRUE(stream->framesFree(n));
      auto* window = static_cast<float*>(stream->beginWindow(n));
      ASSERT_NE(window, nullptr);
      for (uint32_t i = 0; i < 2 * n; ++i) {
        window[i] = static_cast<float>(written.size() % 1000) / 1000.0f;
        written.push_back(window[i]);
      }
      ASSERT_TRUE(stream->commitWindow(n));
    }
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(pattern);
  ASSERT_EQ(bytes.size(), written.size() * sizeof(float));
  EXPECT_EQ(std::memcmp(bytes.data(), written.data(), bytes.size()), 0);
}

// Renders a ramp (left k / 4096, right its negative) and notes how it was called.
class RampRenderer : public AudioRenderer {
 public:
  void prepareToRender(int32_t sampleRate, uint32_t maxFrames) override {
    preparedRate = sampleRate;
    preparedFrames = maxFrames;
    ++openings;
  }
  void render(float* left, float* right, uint32_t frames) override {
    renderThread = std::this_thread::get_id();
    if (frames == 0 || frames > preparedFrames) badBlock = true;
    for (uint32_t i = 0; i < frames; ++i, ++next) {
      left[i] = static_cast<float>(next % 4096) / 4096.0f;
      right[i] = -left[i];
    }
    rendered.store(next);
  }
  void outputStateChanged(OutputState state, int32_t sampleRate) override {
    lastState = state;
    stateRate = sampleRate;
    ++stateChanges;
  }

  int32_t preparedRate = 0;
  uint32_t preparedFrames = 0;
  uint64_t next = 0;
  bool badBlock = false;
  std::thread::id renderThread;
  std::atomic<uint64_t> rendered{0};
  std::atomic<OutputState> lastState{OutputState::kNoDevice};
  std::atomic<int32_t> stateRate{-1};
  std::atomic<int> stateChanges{0};
  std::atomic<int> openings{0};
};

TEST(AlsaAudioOutput, CallsTheRendererOnItsOwnThreadAndPlaysEveryFrameItRendered) {
  char pattern[] = "/tmp/tindral-alsa-loop-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string path = std::string(pattern) + "/out.raw";
  test::AlsaTestConfig config("{ type file slave.pcm \"null\" file \"" + path + "\" format \"raw\" }");
  RampRenderer renderer;
  {
    AlsaAudioOutput output;
    ASSERT_TRUE(output.start(renderer));
    EXPECT_FALSE(output.start(renderer)) << "already started";
    for (int i = 0; i < 500 && renderer.rendered.load() < 9600; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    output.stop();
  }
  EXPECT_EQ(renderer.preparedRate, 48000);
  EXPECT_EQ(renderer.lastState.load(), OutputState::kPlaying);
  EXPECT_EQ(renderer.stateRate.load(), 48000);
  EXPECT_EQ(renderer.stateChanges.load(), 1);
  EXPECT_NE(renderer.renderThread, std::this_thread::get_id());
  EXPECT_FALSE(renderer.badBlock);
  const uint64_t frames = renderer.rendered.load();
  ASSERT_GE(frames, 9600u);
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(pattern);
  ASSERT_EQ(bytes.size(), frames * 2 * sizeof(float));
  std::vector<float> samples(frames * 2);
  std::memcpy(samples.data(), bytes.data(), bytes.size());
  for (uint64_t k = 0; k < frames; ++k) {
    const float want = static_cast<float>(k % 4096) / 4096.0f;
    ASSERT_EQ(samples[2 * k], want) << k;
    ASSERT_EQ(samples[2 * k + 1], -want) << k;
  }
}

TEST(AlsaAudioOutput, WithoutADeviceItSaysSoAndStopsPromptly) {
  test::AlsaTestConfig config("{ type hw card 57 }");
  RampRenderer renderer;
  AlsaAudioOutput output;
  ASSERT_TRUE(output.start(renderer));
  for (int i = 0; i < 500 && renderer.stateChanges.load() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const auto start = std::chrono::steady_clock::now();
  output.stop();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(renderer.lastState.load(), OutputState::kNoDevice);
  EXPECT_EQ(renderer.rendered.load(), 0u);
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 300);
}

TEST(AlsaAudioOutput, ADeviceThatFailsRightAfterOpeningIsRetriedEveryTwoSecondsAndSaysSo) {
  // The file device opens, takes the first window into its buffer and fails on writing it
  // into a "folder" that is a file. Reopening it at once, for ever, would spin a core at
  // real-time priority.
  char pattern[] = "/tmp/tindral-alsa-fail-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string notAFolder = std::string(pattern) + "/file";
  std::ofstream(notAFolder) << "x";
  test::AlsaTestConfig config("{ type file slave.pcm \"null\" file \"" + notAFolder +
                              "/out.raw\" format \"raw\" }");
  RampRenderer renderer;
  AlsaAudioOutput output;
  ASSERT_TRUE(output.start(renderer));
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  EXPECT_EQ(renderer.lastState.load(), OutputState::kFailing);
  const int openings = renderer.openings.load();
  const auto start = std::chrono::steady_clock::now();
  output.stop();
  const auto took = std::chrono::steady_clock::now() - start;
  std::filesystem::remove_all(pattern);
  EXPECT_GE(openings, 2) << "one reopening at once";
  EXPECT_LE(openings, 4) << "then one every 2 s";
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 300);
}

TEST(AlsaAudioOutput, StopReturnsWithinAboutASecondWhenADeviceCallHangs) {
  // A file device writing into a pipe nobody reads hangs in the system as it opens.
  char pattern[] = "/tmp/tindral-alsa-fifo-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string fifo = std::string(pattern) + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  test::AlsaTestConfig config("{ type file slave.pcm \"null\" file \"" + fifo + "\" format \"raw\" }");
  RampRenderer renderer;
  {
    AlsaAudioOutput output;
    ASSERT_TRUE(output.start(renderer));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    output.stop();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 1500);
  }
  // The output is gone; now the pipe gets a reader and the thread left behind comes out of
  // its call. It must touch neither the output nor the renderer (the sanitizers watch).
  const int calls = renderer.stateChanges.load() + renderer.openings.load();
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  char buffer[65536];
  for (int i = 0; i < 30; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    while (read(reader, buffer, sizeof buffer) > 0) {
    }
  }
  close(reader);
  EXPECT_EQ(renderer.stateChanges.load() + renderer.openings.load(), calls);
  EXPECT_EQ(renderer.rendered.load(), 0u);
  std::filesystem::remove_all(pattern);
}

TEST(AlsaAudioOutput, NoDeviceIsNoStream) {
  test::AlsaTestConfig config("{ type hw card 57 }");
  EXPECT_EQ(AlsaAudioOutput().openDefault(), nullptr);
  EXPECT_EQ(AlsaAudioOutput("tindral_no_such_device").openDefault(), nullptr);
}

}  // namespace
}  // namespace Tindral::platform
