// Recording: the capture from the audio thread (its limit, no allocation, lock or wait),
// the stop that takes the frames, and what STOP saves: trimmed, named, numbered, the bytes
// of the WAV file, and the messages.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/recorder.h"
#include "app/save_recording.h"
#include "tests/app_files/file_size_limit.h"
#include "tests/plugin/controller_test_support.h"
#include "tests/support/counting_allocator.h"

namespace Tindral {
namespace {

namespace fs = std::filesystem;

std::vector<float> block(size_t frames, float value) {
  return std::vector<float>(frames, value);
}

TEST(Recorder, CapturesInterleavedOnlyWhileRecordingAndCountsSeconds) {
  Recorder recorder;
  const auto left = block(4, 0.25f), right = block(4, -0.5f);
  recorder.append(left.data(), right.data(), 4, 100);  // not recording: dropped
  EXPECT_EQ(recorder.seconds(100), 0.0);

  ASSERT_TRUE(recorder.start(100));
  EXPECT_TRUE(recorder.isRecording());
  recorder.append(left.data(), right.data(), 4, 100);
  recorder.append(left.data(), right.data(), 3, 100);
  EXPECT_EQ(recorder.recordedFrames(), 7u);
  EXPECT_DOUBLE_EQ(recorder.seconds(100), 0.07);
  EXPECT_DOUBLE_EQ(recorder.seconds(1), 7.0);  // a rate below 2 counts as 1

  const std::vector<float> frames = recorder.stop();
  EXPECT_FALSE(recorder.isRecording());
  EXPECT_EQ(recorder.seconds(100), 0.0);  // whatever the count still holds
  ASSERT_EQ(frames.size(), 14u);
  EXPECT_EQ(frames[0], 0.25f);
  EXPECT_EQ(frames[1], -0.5f);

  ASSERT_TRUE(recorder.start(100));  // a new recording starts empty
  EXPECT_EQ(recorder.recordedFrames(), 0u);
  EXPECT_TRUE(recorder.stop().empty());
}

TEST(Recorder, StopsGrowingAtTenMinutesThePassingBlockWhole) {
  Recorder recorder;
  constexpr double kRate = 100;  // ten minutes are 60000 frames
  ASSERT_TRUE(recorder.start(kRate));
  const auto left = block(512, 0.1f), right = block(512, 0.1f);
  for (int i = 0; i < 200; ++i) recorder.append(left.data(), right.data(), 512, kRate);
  const uint64_t held = recorder.recordedFrames();
  EXPECT_EQ(held, 118u * 512);  // 117 blocks stay below 60000, the 118th passes it
  EXPECT_DOUBLE_EQ(recorder.seconds(kRate), held / kRate);
  EXPECT_TRUE(recorder.isRecording());  // still recording until STOP
  EXPECT_EQ(recorder.stop().size(), held * 2);
}

TEST(Recorder, TheAudioThreadsAppendAllocatesLocksAndWaitsForNothing) {
  Recorder recorder;
  ASSERT_TRUE(recorder.start(48000));
  const auto left = block(256, 0.5f), right = block(256, 0.5f);
  recorder.append(left.data(), right.data(), 256, 48000);
  const test::AllocationWatch watch;
  for (int i = 0; i < 2000; ++i) recorder.append(left.data(), right.data(), 256, 48000);  // past 10 s
  EXPECT_EQ(watch.allocations(), 0);
  EXPECT_EQ(watch.frees(), 0);
  EXPECT_EQ(watch.locks(), 0);
}

// An audio thread appending all the time while the window thread starts and stops: every
// block is either wholly in a recording or not in it at all, and nothing tears.
TEST(Recorder, StartAndStopWhileTheAudioThreadAppends) {
  Recorder recorder;
  std::atomic<bool> running{true};
  std::thread audio([&] {
    const auto left = block(64, 1.0f), right = block(64, 2.0f);
    while (running.load()) recorder.append(left.data(), right.data(), 64, 1000);
  });
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(recorder.start(1000));
    std::this_thread::yield();
    const std::vector<float> frames = recorder.stop();
    ASSERT_EQ(frames.size() % 128, 0u);
    for (size_t k = 0; k < frames.size(); k += 2) {
      ASSERT_EQ(frames[k], 1.0f);
      ASSERT_EQ(frames[k + 1], 2.0f);
    }
  }
  running = false;
  audio.join();
}

class SaveRecording : public test::TempHomeTest {
 protected:
  fs::path folder() const { return root_ / "samples"; }
  void SetUp() override {
    TempHomeTest::SetUp();
    fs::create_directories(folder());
  }
  static std::time_t when() {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 21;
    local.tm_hour = 4;
    local.tm_min = 30;
    local.tm_sec = 5;
    local.tm_isdst = -1;
    return std::mktime(&local);
  }
  std::string save(std::vector<float> frames, std::string_view sound = "Init", int32_t rate = 48000) {
    return saveRecording(std::move(frames), rate, sound, folder(), when());
  }
  size_t fileCount() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()));
  }
};

TEST_F(SaveRecording, NothingAudibleSavesNothing) {
  EXPECT_EQ(save({}), "Nothing was played, so nothing was saved.");
  EXPECT_EQ(save(std::vector<float>(48000 * 2, 0.00049f)), "Nothing was played, so nothing was saved.");
  EXPECT_EQ(fileCount(), 0u);
}

TEST_F(SaveRecording, OneSoundFrameAtTheThresholdIsKeptWithFiftyMillisecondsAfterIt) {
  std::vector<float> frames(48000 * 2, 0.0f);
  frames[1000 * 2 + 1] = 0.0005f;  // frame 1000, right side
  EXPECT_EQ(save(frames), "Saved Tindral Init 2026-12-21 043005.wav");
  const fs::path file = folder() / "Tindral Init 2026-12-21 043005.wav";
  EXPECT_EQ(fs::file_size(file), 44u + (1 + 2400) * 6);  // no silence before, 50 ms after
}

TEST_F(SaveRecording, TwoInOneSecondAreNumberedAndNamesAreMadeSafe) {
  const std::vector<float> sound(200, 0.5f);
  EXPECT_EQ(save(sound, "A/B:C"), "Saved Tindral A-B-C 2026-12-21 043005.wav");
  EXPECT_EQ(save(sound, "A/B:C"), "Saved Tindral A-B-C 2026-12-21 043005 (2).wav");
  EXPECT_EQ(save(sound, ""), "Saved Tindral  2026-12-21 043005.wav");  // the empty name leaves two spaces
  EXPECT_EQ(fileCount(), 3u);
}

TEST_F(SaveRecording, TheFileHoldsTwentyFourBitSamplesAtTheDevicesRate) {
  EXPECT_EQ(save({0.5f, -1.0f, 2.0f, 0.5f}, "Init", 44100), "Saved Tindral Init 2026-12-21 043005.wav");
  const std::string bytes = test::readFile(folder() / "Tindral Init 2026-12-21 043005.wav");
  ASSERT_EQ(bytes.size(), 44u + 12);
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
  };
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(u32(4), 36u + 12);
  EXPECT_EQ(u32(24), 44100u);
  EXPECT_EQ(u32(28), 264600u);
  EXPECT_EQ(u32(40), 12u);
  EXPECT_EQ(bytes.substr(44, 9), std::string("\x00\x00\x40\x01\x00\x80\xff\xff\x7f", 9));
}

TEST_F(SaveRecording, AFailedWriteSaysSoAndLeavesNoPartialFile) {
  std::string message;
  {
    const test::FileSizeLimit limit(1000);
    message = save(std::vector<float>(48000, 0.5f));
  }
  EXPECT_EQ(message, "Couldn't save the recording.");
  EXPECT_EQ(fileCount(), 0u);

  // A samples folder that cannot exist (its parent is a file).
  test::writeFile(root_ / "plain", "x");
  EXPECT_EQ(saveRecording(std::vector<float>(8, 0.5f), 48000, "Init", root_ / "plain" / "samples", when()),
            "Couldn't save the recording.");
}

}  // namespace
}  // namespace Tindral
