// The WAV writer's bytes and safe replacement, reading the files back, and silence trimming.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "offline/silence_trim.h"
#include "offline/wav_file.h"
#include "offline/wav_reader.h"
#include "tests/tools/temp_folder.h"

namespace Tindral {
namespace {

using testing::readTextFile;
using testing::TempFolder;
using testing::writeTextFile;

// Going from char to uint8_t makes a byte such as 0xFF compare as 255, where a signed char would
// give -1.
std::vector<uint8_t> fileBytes(const std::filesystem::path& path) {
  const std::string text = readTextFile(path);
  return std::vector<uint8_t>(text.begin(), text.end());
}

// Reads low byte first, as RIFF stores numbers. The top byte is widened to unsigned before its
// shift, since a byte of 0x80 or more moved up 24 places does not fit a signed int. The index is
// not checked, so callers assert the file's size first.
uint32_t u32At(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
         (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

uint32_t u16At(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | (bytes[at + 1] << 8);
}

// Counts direct entries only, a subfolder as one whatever it holds. The tests use it to notice a
// temporary file left beside the target.
size_t entriesIn(const std::filesystem::path& folder) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

TEST(WavFile, SampleBytesAreRoundedClampedTwosComplementLowByteFirst) {
  struct Case {
    float value;
    uint8_t bytes[3];
  };
  const Case cases[] = {
      {0.5f, {0x00, 0x00, 0x40}},   // 4194303.5 rounds away from zero
      {-1.0f, {0x01, 0x00, 0x80}},  // -8388607
      {2.0f, {0xFF, 0xFF, 0x7F}},   // clamped to 1
      {-2.0f, {0x01, 0x00, 0x80}},
      {0.0f, {0x00, 0x00, 0x00}},
      {-0.5f, {0x00, 0x00, 0xC0}},  // -4194304
      {1.0f / 8388607.0f, {0x01, 0x00, 0x00}},
      {std::numeric_limits<float>::quiet_NaN(), {0x00, 0x00, 0x00}},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const auto path = folder / "sample.wav";
    // One stereo frame: the case's value on the left, a fixed 0.25 on the right.
    ASSERT_TRUE(writeWav(path, {c.value, 0.25f}, 48000));
    const std::vector<uint8_t> bytes = fileBytes(path);
    // 44 header bytes and two samples of three bytes. It is an ASSERT because the checks below
    // index up to byte 49.
    ASSERT_EQ(bytes.size(), 44u + 6u);
    EXPECT_EQ(bytes[44], c.bytes[0]);
    EXPECT_EQ(bytes[45], c.bytes[1]);
    EXPECT_EQ(bytes[46], c.bytes[2]);
    EXPECT_EQ(bytes[49], 0x20);  // the right sample follows: 0.25 -> 0x200000
  }
}

TEST(WavFile, HeaderDescribesStereo24BitAtTheGivenRate) {
  TempFolder folder;
  const auto path = folder / "header.wav";
  // Six floats are three stereo frames, so 3 * 2 * 3 = 18 bytes of sound.
  ASSERT_TRUE(writeWav(path, std::vector<float>(6, 0.1f), 44100));
  const std::vector<uint8_t> bytes = fileBytes(path);
  ASSERT_EQ(bytes.size(), 44u + 18u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 of header, plus the data.
  EXPECT_EQ(u32At(bytes, 4), 18u + 36u);
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(u32At(bytes, 16), 16u);
  // Format 1 is integer PCM, whose fmt chunk is 16 bytes long.
  EXPECT_EQ(u16At(bytes, 20), 1u);
  EXPECT_EQ(u16At(bytes, 22), 2u);
  EXPECT_EQ(u32At(bytes, 24), 44100u);
  // Bytes per second: 44100 frames of 6 bytes, the frame size checked next.
  EXPECT_EQ(u32At(bytes, 28), 264600u);
  EXPECT_EQ(u16At(bytes, 32), 6u);
  EXPECT_EQ(u16At(bytes, 34), 24u);
  EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
  EXPECT_EQ(u32At(bytes, 40), 18u);
}

TEST(WavFile, EmptyAndOddBuffersGiveConsistentFiles) {
  TempFolder folder;
  ASSERT_TRUE(writeWav(folder / "empty.wav", {}, 48000));
  EXPECT_EQ(fileBytes(folder / "empty.wav").size(), 44u);
  // A lone float at the end is not a frame; the data must still match its size field.
  ASSERT_TRUE(writeWav(folder / "odd.wav", {0.1f, 0.2f, 0.3f}, 48000));
  // Two of the three floats make a frame of 6 bytes; writing the third as well would give 9.
  const std::vector<uint8_t> odd = fileBytes(folder / "odd.wav");
  EXPECT_EQ(odd.size(), 44u + 6u);
  EXPECT_EQ(u32At(odd, 40), 6u);
}

TEST(WavFile, FailedWritesReportFalseAndKeepWhatWasThere) {
  TempFolder folder;
  const std::vector<float> frames = {0.5f, -0.5f};
  // The parent folder does not exist, and the writer must not create it.
  EXPECT_FALSE(writeWav(folder / "missing" / "x.wav", frames, 48000));
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));

  // Here the parent exists but is a regular file, which must keep its text.
  writeTextFile(folder / "plain", "not a folder");
  EXPECT_FALSE(writeWav(folder / "plain" / "x.wav", frames, 48000));
  EXPECT_EQ(readTextFile(folder / "plain"), "not a folder");

  // A target that cannot be replaced (a folder with something in it): the temporary file
  // written beside it is removed again.
  std::filesystem::create_directories(folder / "taken.wav" / "inside");
  EXPECT_FALSE(writeWav(folder / "taken.wav", frames, 48000));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.wav" / "inside"));
  EXPECT_EQ(entriesIn(folder.path()), 2u);  // plain and taken.wav, no leftovers

  // A rate of 0 is refused without leaving a file behind.
  EXPECT_FALSE(writeWav(folder / "rate.wav", frames, 0));
  EXPECT_FALSE(std::filesystem::exists(folder / "rate.wav"));
}

TEST(WavFile, ExistingFileSurvivesAFolderThatRefusesTheWrite) {
  if (geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind the superuser";
  TempFolder folder;
  const auto path = folder / "kept.wav";
  ASSERT_TRUE(writeWav(path, {0.25f, 0.25f}, 48000));
  const std::string before = readTextFile(path);
  // Without write permission no new entry can be made in the folder, yet the file itself stays
  // writable. A writer that opened the target in place would therefore succeed and change it; one
  // that goes through a temporary file fails and leaves the old bytes.
  std::filesystem::permissions(folder.path(),
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_FALSE(writeWav(path, std::vector<float>(100, 0.5f), 48000));
  // Given back before the checks, so that entries can be removed from the folder again.
  std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
  EXPECT_EQ(readTextFile(path), before);
  EXPECT_EQ(entriesIn(folder.path()), 1u);
}

TEST(WavFile, ReplacesAnExistingFileCompletely) {
  TempFolder folder;
  const auto path = folder / "again.wav";
  // 200 floats make 44 + 600 = 644 bytes. The second write must leave 44 + 6 = 50, with no tail of
  // the longer file.
  ASSERT_TRUE(writeWav(path, std::vector<float>(200, 0.1f), 48000));
  ASSERT_TRUE(writeWav(path, {0.5f, 0.5f}, 48000));
  EXPECT_EQ(fileBytes(path).size(), 50u);
  EXPECT_EQ(entriesIn(folder.path()), 1u);
}

TEST(WavFile, ReadingBackGivesTheSame24BitValues) {
  // Every value this program writes decodes to a float that encodes back to it.
  int32_t firstMismatch = 0;
  // Does the arithmetic itself, without writer or reader, and records the first mismatch instead
  // of running an expectation for each of some 16.8 million values. Zero can stand for "none"
  // because 0 converts to 0.0 and back exactly.
  for (int32_t value = -8388607; value <= 8388607 && firstMismatch == 0; ++value) {
    const float decoded = static_cast<float>(value) / 8388607.0f;
    if (static_cast<int32_t>(std::round(decoded * 8388607.0f)) != value) firstMismatch = value;
  }
  EXPECT_EQ(firstMismatch, 0);
  TempFolder folder;
  const auto path = folder / "back.wav";
  ASSERT_TRUE(writeWav(path, {0.5f, -1.0f, 0.25f, 2.0f}, 22050));
  const std::optional<WavContents> contents = readWav(path);
  ASSERT_TRUE(contents.has_value());
  EXPECT_EQ(contents->sampleRate, 22050);
  ASSERT_EQ(contents->frames.size(), 4u);
  // 0.5 was rounded to 4194304 when written, so it comes back slightly above 0.5.
  EXPECT_FLOAT_EQ(contents->frames[0], 4194304.0f / 8388607.0f);
  EXPECT_EQ(contents->frames[1], -1.0f);
  EXPECT_EQ(contents->frames[3], 1.0f);

  // The whole file has 44 + 12 = 56 bytes. Cut to 50, its header still promises 12 bytes of data
  // where 6 are left.
  writeTextFile(folder / "short.wav", readTextFile(path).substr(0, 50));
  EXPECT_FALSE(readWav(folder / "short.wav").has_value());
  // 60 bytes are more than a header needs, so this is refused for its content and not for its
  // length.
  writeTextFile(folder / "text.wav", std::string(60, 'x'));
  EXPECT_FALSE(readWav(folder / "text.wav").has_value());
  EXPECT_FALSE(readWav(folder / "none.wav").has_value());
  // Only regular files are read: a device would be read without end.
  EXPECT_FALSE(readWav("/dev/zero").has_value());
  EXPECT_FALSE(readWav(folder.path()).has_value());
}

// Trimming at 400 Hz keeps a tail of 400 / 20 = 20 frames after the last sound.
TEST(TrimSilence, KeepsSoundAndFiftyMillisecondsAfterIt) {
  constexpr int32_t kRate = 400;
  struct Case {
    const char* what;
    size_t frames;
    int soundAt;  // -1 for none
    float value;
    bool right;
    bool trimStart;
    size_t keptFirst;  // index of the first kept frame in the input
    size_t keptCount;
  };
  // The kept count is the sound's frame plus up to 20 after it: sound at 10 keeps 10 to 30, which
  // is 21 frames, or 31 when the start stays. Sound at 90 has only 9 frames after it, so 10 are
  // kept.
  const Case cases[] = {
      {"threshold reached counts as sound", 100, 10, 0.0005f, false, true, 10, 21},
      {"just below the threshold is silence", 100, 10, 0.00049f, false, true, 0, 0},
      {"negative right sample counts", 100, 10, -0.0005f, true, true, 10, 21},
      {"start kept without trim start", 100, 10, 0.0005f, false, false, 0, 31},
      {"tail cut short by the end", 100, 90, 0.3f, false, true, 90, 10},
      {"sound on the last frame", 100, 99, 0.3f, false, false, 0, 100},
      {"all silent, trim start", 100, -1, 0.0f, false, true, 0, 0},
      {"all silent, no trim start", 100, -1, 0.0f, false, false, 0, 20},
      {"shorter than the tail", 5, -1, 0.0f, false, false, 0, 5},
      {"empty", 0, -1, 0.0f, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> frames(c.frames * 2, 0.0001f);
    // The largest mark is 99 * 1e-7, about 0.00001, and the right side holds 0.0001, so both stay
    // below the 0.0005 that counts as sound.
    for (size_t i = 0; i < c.frames; ++i) frames[i * 2] = static_cast<float>(i) * 1e-7f;  // marks each frame
    if (c.soundAt >= 0) frames[static_cast<size_t>(c.soundAt) * 2 + (c.right ? 1 : 0)] = c.value;
    // Trimming changes the vector in place, so the original is copied first to compare with.
    const std::vector<float> input = frames;
    trimSilence(frames, kRate, c.trimStart);
    ASSERT_EQ(frames.size(), c.keptCount * 2);
    if (c.keptCount > 0) {
      const std::vector<float> expected(
          input.begin() + static_cast<std::ptrdiff_t>(c.keptFirst * 2),
          input.begin() + static_cast<std::ptrdiff_t>((c.keptFirst + c.keptCount) * 2));
      // As the marks differ from frame to frame, a stretch of the right length taken from the
      // wrong place fails here.
      EXPECT_EQ(frames, expected);
    }
  }
}

}  // namespace
}  // namespace Tindral
