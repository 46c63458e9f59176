// The ALSA PCM back end against ALSA itself, with "default" pointed at a null device, a
// conversion plug-in or a file by a configuration the test writes (no sound card needed).
#include "platform/alsa_audio_output.h"
#include "tests/platform/alsa_test_config.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace Tindral::platform {
namespace {

// Waits as the audio thread does: time-outs just wait again.
bool waitForRoom(AudioStream& stream) {
  for (int i = 0; i < 50; ++i) {
    WaitResult r = stream.waitForRoom(200);
    if (r == WaitResult::kRoom) return true;
    if (r == WaitResult::kFailed) return false;
  }
  return false;
}

// Fills every window with silence for `frames` frames; false on a failure.
bool playSilence(AudioStream& stream, uint64_t frames) {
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

TEST(AlsaAudioOutput, NoDeviceIsNoStream) {
  test::AlsaTestConfig config("{ type hw card 57 }");
  EXPECT_EQ(AlsaAudioOutput().openDefault(), nullptr);
  EXPECT_EQ(AlsaAudioOutput("tindral_no_such_device").openDefault(), nullptr);
}

}  // namespace
}  // namespace Tindral::platform
