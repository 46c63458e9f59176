// Recording: the capture from the audio thread (no limit, no allocation, lock or wait), the
// writer thread that streams the take to disk (fixed memory, the faded end, RF64 past the
// size limit, a ring overflow said), what STOP saves (trimmed, named, numbered, the bytes,
// the fallback folder, a take kept when nothing can be written) and the recovery of takes
// cut short.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <thread>

#include "app/recorder.h"
#include "app/save_recording.h"
#include "app/take_writer.h"
#include "offline/wav_stream.h"
#include "tests/app_files/file_size_limit.h"
#include "tests/plugin/controller_test_support.h"
#include "tests/support/counting_allocator.h"

namespace Tindral {
namespace {

namespace fs = std::filesystem;

std::vector<float> block(size_t frames, float value) {
  return std::vector<float>(frames, value);
}

uint32_t u32(const std::string& bytes, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
}

// The samples of a file written in the compact layout, as floats.
std::vector<float> samplesOf(const std::string& bytes) {
  std::vector<float> samples;
  for (size_t at = 44; at + 3 <= bytes.size(); at += 3)
    samples.push_back(decodeSample24(reinterpret_cast<const uint8_t*>(bytes.data() + at)));
  return samples;
}

TEST(Recorder, HandsOverInterleavedOnlyWhileRecordingAndCountsSeconds) {
  Recorder recorder;
  const auto left = block(4, 0.25f), right = block(4, -0.5f);
  recorder.append(left.data(), right.data(), 4, 100);  // not recording: dropped
  EXPECT_EQ(recorder.seconds(100), 0.0);

  ASSERT_TRUE(recorder.start(100));
  recorder.append(left.data(), right.data(), 4, 100);
  recorder.append(left.data(), right.data(), 3, 100);
  EXPECT_EQ(recorder.recordedFrames(), 7u);
  EXPECT_DOUBLE_EQ(recorder.seconds(100), 0.07);
  EXPECT_DOUBLE_EQ(recorder.seconds(1), 7.0);  // a rate below 2 counts as 1
  recorder.stop();
  EXPECT_EQ(recorder.seconds(100), 0.0);

  std::vector<float> out(32);
  ASSERT_EQ(recorder.take(out.data(), 16), 7u);
  EXPECT_EQ(out[0], 0.25f);
  EXPECT_EQ(out[1], -0.5f);
  EXPECT_EQ(recorder.droppedFrames(), 0u);

  ASSERT_TRUE(recorder.start(100));  // a new take starts empty
  EXPECT_EQ(recorder.recordedFrames(), 0u);
  EXPECT_EQ(recorder.take(out.data(), 16), 0u);
}

// Nobody takes the frames: the ring holds its ten seconds, the rest is counted as lost, the
// counter goes on, and the audio thread never waits.
TEST(Recorder, AFullRingCountsWhatItLosesAndKeepsCounting) {
  Recorder recorder;
  ASSERT_TRUE(recorder.start(100));
  const size_t capacity = recorder.ringCapacityFrames();
  EXPECT_GE(capacity, 1000u);
  const auto left = block(100, 0.1f), right = block(100, 0.1f);
  for (int i = 0; i < 30; ++i) recorder.append(left.data(), right.data(), 100, 100);
  EXPECT_EQ(recorder.recordedFrames(), 3000u);
  EXPECT_EQ(recorder.droppedFrames(), 3000u - capacity);
}

TEST(Recorder, TheAudioThreadsAppendAllocatesLocksAndWaitsForNothing) {
  Recorder recorder;
  ASSERT_TRUE(recorder.start(48000));
  const auto left = block(256, 0.5f), right = block(256, 0.5f);
  recorder.append(left.data(), right.data(), 256, 48000);
  const test::AllocationWatch watch;
  for (int i = 0; i < 4000; ++i) recorder.append(left.data(), right.data(), 256, 48000);  // past the ring
  EXPECT_EQ(watch.allocations(), 0);
  EXPECT_EQ(watch.frees(), 0);
  EXPECT_EQ(watch.locks(), 0);
}

class Takes : public test::TempHomeTest {
 protected:
  fs::path takes() const { return root_ / "takes"; }
  fs::path samples() const { return root_ / "samples"; }
  fs::path fallback() const { return root_ / "data" / "Samples"; }
  SampleFolders folders() const { return {samples(), fallback()}; }

  // The frames played as the audio thread plays them, in blocks, through a real writer.
  FinishedTake record(const std::vector<float>& interleaved, int32_t rate = 48000,
                      uint64_t sizeLimit = kWavSizeLimit) {
    Recorder recorder;
    EXPECT_TRUE(recorder.start(rate));
    std::string error;
    TakeSettings settings;
    settings.sampleRate = rate;
    settings.sizeLimit = sizeLimit;
    auto writer = TakeWriter::start(recorder, {takes()}, "Tindral Init take", settings, error);
    EXPECT_NE(writer, nullptr) << error;
    if (!writer) return {};
    std::vector<float> left(256), right(256);
    for (size_t at = 0; at < interleaved.size() / 2; at += 256) {
      const size_t n = std::min<size_t>(256, interleaved.size() / 2 - at);
      for (size_t i = 0; i < n; ++i) {
        left[i] = interleaved[(at + i) * 2];
        right[i] = interleaved[(at + i) * 2 + 1];
      }
      recorder.append(left.data(), right.data(), static_cast<int32_t>(n), rate);
    }
    recorder.stop();
    return writer->finish();
  }
  std::string save(const std::vector<float>& frames, std::string_view sound = "Init", int32_t rate = 48000) {
    return saveTake(record(frames, rate), sound, folders(), when());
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
  static size_t fileCount(const fs::path& folder) {
    std::error_code ignored;
    if (!fs::exists(folder, ignored)) return 0;
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }
};

TEST_F(Takes, NothingAudibleSavesNothingAndLeavesNoTakeFile) {
  EXPECT_EQ(save({}), "Nothing was played, so nothing was saved.");
  EXPECT_EQ(save(std::vector<float>(48000 * 2, 0.00049f)), "Nothing was played, so nothing was saved.");
  EXPECT_EQ(fileCount(samples()), 0u);
  EXPECT_EQ(fileCount(takes()), 0u);
}

TEST_F(Takes, OneSoundFrameAtTheThresholdIsKeptWithFiftyMillisecondsAfterIt) {
  std::vector<float> frames(48000 * 2, 0.0f);
  frames[1000 * 2 + 1] = 0.0005f;  // frame 1000, right side
  EXPECT_EQ(save(frames), "Saved Tindral Init 2026-12-21 043005.wav");
  EXPECT_EQ(fs::file_size(samples() / "Tindral Init 2026-12-21 043005.wav"), 44u + (1 + 2400) * 6);
  EXPECT_EQ(fileCount(takes()), 0u) << "the take's file goes once the sample is saved";
}

TEST_F(Takes, TwoInOneSecondAreNumberedAndNamesAreMadeSafe) {
  const std::vector<float> sound(200, 0.5f);
  EXPECT_EQ(save(sound, "A/B:C"), "Saved Tindral A-B-C 2026-12-21 043005.wav");
  EXPECT_EQ(save(sound, "A/B:C"), "Saved Tindral A-B-C 2026-12-21 043005 (2).wav");
  EXPECT_EQ(save(sound, ""), "Saved Tindral  2026-12-21 043005.wav");  // the empty name leaves two spaces
  // A name too long for the file system is cut (it used to lose the take).
  const std::string saved = save(sound, std::string(300, 'x'));
  EXPECT_TRUE(saved.starts_with("Saved Tindral xxx")) << saved;
  EXPECT_EQ(fileCount(samples()), 4u);
}

// The fade runs over the last 10 ms whatever the level, so the file's last samples climb
// down to zero in small steps; before the fade the level is untouched.
TEST_F(Takes, ATakeStoppedMidSoundFadesItsLastTenMilliseconds) {
  std::vector<float> frames(48000 * 2);
  for (size_t i = 0; i < frames.size() / 2; ++i)
    frames[i * 2] = frames[i * 2 + 1] = 0.9f * static_cast<float>(std::sin(i * 0.05));
  frames[0] = frames[1] = 0.9f;  // sound from the first frame, so no trim at the start
  EXPECT_EQ(save(frames), "Saved Tindral Init 2026-12-21 043005.wav");
  const std::vector<float> saved =
      samplesOf(test::readFile(samples() / "Tindral Init 2026-12-21 043005.wav"));
  const size_t count = saved.size() / 2;
  ASSERT_GT(count, 47000u);
  EXPECT_LT(std::fabs(saved.back()), 1e-3f);
  float largestStep = 0;
  for (size_t i = count - 480; i + 1 < count; ++i)
    largestStep = std::max(largestStep, std::fabs(saved[(i + 1) * 2] - saved[i * 2]));
  EXPECT_LT(largestStep, 0.06f);  // the sine's own slope (0.045) at most, and no jump to zero
  const size_t before = count - 480 - 1;
  EXPECT_NEAR(saved[before * 2], 0.9f * std::sin(before * 0.05), 1e-5);
}

TEST_F(Takes, TheFileHoldsTwentyFourBitSamplesAtTheDevicesRate) {
  // Sound to the end, so nothing is trimmed; the fade then makes the last frame 0.
  std::vector<float> frames = {0.5f, -1.0f, 2.0f, 0.5f};
  frames.resize(2 * 1000, 0.25f);
  EXPECT_EQ(save(frames, "Init", 44100), "Saved Tindral Init 2026-12-21 043005.wav");
  const std::string bytes = test::readFile(samples() / "Tindral Init 2026-12-21 043005.wav");
  ASSERT_EQ(bytes.size(), 44u + 6000);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(u32(bytes, 4), 36u + 6000);
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(u32(bytes, 24), 44100u);
  EXPECT_EQ(u32(bytes, 28), 264600u);
  EXPECT_EQ(bytes.substr(36, 4), "data");
  EXPECT_EQ(u32(bytes, 40), 6000u);
  EXPECT_EQ(bytes.substr(44, 9), std::string("\x00\x00\x40\x01\x00\x80\xff\xff\x7f", 9));
}

// A take is no longer cut at ten minutes, and memory does not grow with it: minutes of
// frames pushed as fast as the writer takes them, with the ring's size fixed and the
// process's resident size bounded.
TEST_F(Takes, ALongTakeKeepsEveryFrameInFixedMemory) {
  auto residentKb = [] {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
      if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    return 0L;
  };
  constexpr int32_t kRate = 16000;                         // keeps the files small (69 MB)
  constexpr uint64_t kFrames = uint64_t{kRate} * 60 * 12;  // twelve minutes
  Recorder recorder;
  ASSERT_TRUE(recorder.start(kRate));
  const size_t capacity = recorder.ringCapacityFrames();
  std::string error;
  TakeSettings settings;
  settings.sampleRate = kRate;
  auto writer = TakeWriter::start(recorder, {takes()}, "long", settings, error);
  ASSERT_NE(writer, nullptr) << error;
  const long before = residentKb();
  const auto left = block(512, 0.25f), right = block(512, -0.25f);
  uint64_t pushed = 0;
  const fs::path file = takes() / ".in progress long.wav";
  while (pushed < kFrames) {
    // As fast as the writer keeps up: more than 5 s ahead of the file, wait a moment.
    std::error_code ignored;
    const uintmax_t size = fs::file_size(file, ignored);
    const uint64_t onDisk = size > kReservedHeaderBytes ? (size - kReservedHeaderBytes) / 6 : 0;
    if (pushed - onDisk > uint64_t{kRate} * 5) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    recorder.append(left.data(), right.data(), 512, kRate);
    pushed += 512;
  }
  recorder.stop();
  const long after = residentKb();
  const FinishedTake take = writer->finish();
  EXPECT_EQ(recorder.ringCapacityFrames(), capacity);
  EXPECT_EQ(take.droppedFrames, 0u);
  EXPECT_EQ(take.frames, pushed);
  EXPECT_EQ(fs::file_size(take.file), kReservedHeaderBytes + pushed * 6);
  EXPECT_LT(after - before, 16 * 1024) << "resident size grew by " << after - before << " kB";
  EXPECT_EQ(saveTake(take, "Init", folders(), when()), "Saved Tindral Init 2026-12-21 043005.wav");
  EXPECT_EQ(fs::file_size(samples() / "Tindral Init 2026-12-21 043005.wav"), 44u + pushed * 6);
}

// A small size limit stands for 4 GB: the take's file turns into RF64 in place when it
// passes it, and so does the saved sample.
TEST_F(Takes, PastTheSizeLimitTheFilesBecomeRf64) {
  constexpr uint64_t kLimit = 6000;  // 1000 frames
  const FinishedTake small = record(std::vector<float>(2 * 900, 0.5f), 48000, kLimit);
  EXPECT_FALSE(small.rf64);
  const FinishedTake take = record(std::vector<float>(2 * 3000, 0.5f), 48000, kLimit);
  EXPECT_TRUE(take.rf64);
  const std::string bytes = test::readFile(take.file);
  ASSERT_EQ(bytes.size(), 80u + 3000 * 6);
  EXPECT_EQ(bytes.substr(0, 4), "RF64");
  EXPECT_EQ(u32(bytes, 4), 0xFFFFFFFFu);
  EXPECT_EQ(bytes.substr(12, 4), "ds64");
  EXPECT_EQ(u32(bytes, 20), 72u + 3000 * 6);  // RIFF size, low half
  EXPECT_EQ(u32(bytes, 28), 3000u * 6);       // data size, low half
  EXPECT_EQ(u32(bytes, 36), 3000u);           // frames
  EXPECT_EQ(bytes.substr(72, 8), std::string("data\xff\xff\xff\xff", 8));
  const int fd = ::open(take.file.c_str(), O_RDONLY);
  const std::optional<WavLayout> layout = readWavLayout(fd);
  ::close(fd);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->declaredFrames, 3000u);
  EXPECT_EQ(layout->dataOffset, 80u);

  // The saved copy goes the same way, through the same header writer.
  EXPECT_EQ(wavHeader(48000, 3000, WavHeaderRoom::Compact, kLimit).substr(0, 4), "RF64");
  EXPECT_EQ(wavHeader(48000, 900, WavHeaderRoom::Compact, kLimit).size(), 44u);
}

TEST_F(Takes, ASamplesFolderThatCantBeWrittenSendsTheTakeToTheFallbackFolderAndSaysWhy) {
  test::writeFile(root_ / "plain", "x");
  const SampleFolders blocked{root_ / "plain" / "samples", fallback()};
  const std::string message = saveTake(record(std::vector<float>(200, 0.5f)), "Init", blocked, when());
  EXPECT_EQ(message, "Saved Tindral Init 2026-12-21 043005.wav in " + fallback().string() +
                         ", as the samples folder can't be written (Not a directory)");
  EXPECT_TRUE(fs::exists(fallback() / "Tindral Init 2026-12-21 043005.wav"));
  EXPECT_EQ(fileCount(takes()), 0u);
}

// Nowhere to write (a full disk stands in): the take stays where it was recorded, and the
// next start saves it.
TEST_F(Takes, ATakeThatCantBeSavedIsKeptAndTheNextStartSavesIt) {
  const FinishedTake take = record(std::vector<float>(48000, 0.5f));
  std::string message;
  {
    const test::FileSizeLimit limit(1000);
    message = saveTake(take, "Init", folders(), when());
  }
  EXPECT_EQ(message, "Couldn't save the recording (File too large); it is kept in " + takes().string() +
                         " and saved at the next start");
  EXPECT_EQ(fileCount(samples()), 0u) << "no partial sample";
  EXPECT_EQ(fileCount(fallback()), 0u);
  ASSERT_TRUE(fs::exists(take.file));

  EXPECT_EQ(recoverTakes({takes()}, folders()),
            "Recovered a recording cut short: Tindral Init take (recovered).wav");
  EXPECT_EQ(fs::file_size(samples() / "Tindral Init take (recovered).wav"), 44u + 24000 * 6);
  EXPECT_FALSE(fs::exists(take.file));
  EXPECT_EQ(recoverTakes({takes()}, folders()), "") << "nothing left to recover";
}

// What a kill leaves: a take file whose header lags its frames, ending in half a frame.
TEST_F(Takes, RecoveryRepairsTheHeaderToTheWholeFramesOnDiskAndTrims) {
  fs::create_directories(takes());
  const fs::path cut = takes() / ".in progress Tindral Init 2026-12-21 043005.wav";
  std::string bytes = wavHeader(44100, 10, WavHeaderRoom::Reserved);  // the last refresh saw 10 frames
  std::vector<float> frames(2 * 44100, 0.0f);
  for (size_t i = 2 * 1000; i < 2 * 30000; ++i) frames[i] = 0.5f;  // sound from frame 1000 to 29999
  std::string samples24(frames.size() * 3, '\0');
  encodeSamples24(frames.data(), frames.size(), reinterpret_cast<uint8_t*>(samples24.data()));
  bytes += samples24 + std::string("\x01\x02\x03\x04", 4);  // and 4 bytes of the next frame
  test::writeFile(cut, bytes);
  // An empty take file (killed right at REC) and one still being written (locked) too.
  test::writeFile(takes() / ".in progress empty.wav", wavHeader(44100, 0, WavHeaderRoom::Reserved));
  test::writeFile(takes() / ".in progress busy.wav", bytes);
  const int busy = ::open((takes() / ".in progress busy.wav").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(busy, LOCK_EX), 0);

  EXPECT_EQ(recoverTakes({takes()}, folders()),
            "Recovered a recording cut short: Tindral Init 2026-12-21 043005 (recovered).wav");
  const std::string saved = test::readFile(samples() / "Tindral Init 2026-12-21 043005 (recovered).wav");
  const uint64_t kept = 29000 + 44100 / 20;
  ASSERT_EQ(saved.size(), 44u + kept * 6);
  EXPECT_EQ(u32(saved, 4), 36u + kept * 6);
  EXPECT_EQ(u32(saved, 24), 44100u);
  EXPECT_EQ(u32(saved, 40), kept * 6);
  EXPECT_EQ(saved.substr(44, 6), samples24.substr(1000 * 6, 6));
  EXPECT_FALSE(fs::exists(cut));
  EXPECT_FALSE(fs::exists(takes() / ".in progress empty.wav")) << "nothing to save: removed";
  EXPECT_TRUE(fs::exists(takes() / ".in progress busy.wav")) << "a take being written is left alone";
  ::close(busy);
}

TEST_F(Takes, RecoveryLeavesAloneATakeFileWhoseRateNoHeaderCanHold) {
  fs::create_directories(takes());
  const fs::path odd = takes() / ".in progress odd.wav";
  std::vector<float> frames(2 * 100, 0.5f);
  std::string samples24(frames.size() * 3, '\0');
  encodeSamples24(frames.data(), frames.size(), reinterpret_cast<uint8_t*>(samples24.data()));
  // 0x30000000 frames a second: six bytes a frame pass the 32-bit byte rate.
  test::writeFile(odd, wavHeader(0x30000000, 100, WavHeaderRoom::Reserved) + samples24);
  EXPECT_EQ(recoverTakes({takes()}, folders()), "");
  EXPECT_EQ(fileCount(samples()), 0u);
  EXPECT_TRUE(fs::exists(odd));
}

}  // namespace
}  // namespace Tindral
