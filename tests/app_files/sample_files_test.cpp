// Sample names and saving: the safe file names, the numbered names, the samples folder, and
// a final step that never replaces a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/sample_files.h"
#include "tests/app_files/file_size_limit.h"
#include "tests/plugin/controller_test_support.h"

namespace Tindral {
namespace {

namespace fs = std::filesystem;
// A folder per test (root_), with HOME and the configuration folder inside it.
class SampleFiles : public test::TempHomeTest {
 protected:
  static void write(const fs::path& path, const std::string& text) { test::writeFile(path, text); }
  static std::string read(const fs::path& path) { return test::readFile(path); }
  // Names beside the samples, so a test sees any temporary file left behind.
  size_t entryCount() const {
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(root_))
      if (entry.path() != home_ && entry.path() != config_) ++count;
    return count;
  }
};

TEST(SampleNames, ForbiddenCharactersAndControlBytesBecomeHyphens) {
  EXPECT_EQ(sanitizeFileName("A/B:C"), "A-B-C");
  EXPECT_EQ(sanitizeFileName("\\/:*?\"<>|"), "---------");
  EXPECT_EQ(sanitizeFileName(std::string("a\tb\x01"
                                         "c\x1f",
                                         6)),
            "a-b-c-");
  EXPECT_EQ(sanitizeFileName("Zel Dreams. \xc3\xa9t\xc3\xa9"), "Zel Dreams. \xc3\xa9t\xc3\xa9");
  EXPECT_EQ(sanitizeFileName(""), "sound");
  EXPECT_EQ(sanitizeFileName(" "), " ");
}

TEST(SampleNames, TimeStampIsLocalDateAndTime) {
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 11;
  local.tm_mday = 21;
  local.tm_hour = 4;
  local.tm_min = 30;
  local.tm_sec = 5;
  local.tm_isdst = -1;
  EXPECT_EQ(sampleTimeStamp(std::mktime(&local)), "2026-12-21 043005");
}

TEST_F(SampleFiles, TakenNamesAreNumberedFromTwoToNineHundredNinetyNine) {
  EXPECT_EQ(uniqueWavPath(root_, "Tindral A/B"), root_ / "Tindral A-B.wav");
  write(root_ / "Tindral A-B.wav", "x");
  EXPECT_EQ(uniqueWavPath(root_, "Tindral A/B"), root_ / "Tindral A-B (2).wav");
  write(root_ / "Tindral A-B (2).wav", "x");
  EXPECT_EQ(uniqueWavPath(root_, "Tindral A/B"), root_ / "Tindral A-B (3).wav");
  // A dangling link is no free name: writing there would create its target.
  fs::create_symlink(root_ / "elsewhere.wav", root_ / "Tindral A-B (3).wav");
  EXPECT_EQ(uniqueWavPath(root_, "Tindral A/B"), root_ / "Tindral A-B (4).wav");

  for (int n = 4; n <= 999; ++n) write(root_ / ("Tindral A-B (" + std::to_string(n) + ").wav"), "x");
  EXPECT_EQ(uniqueWavPath(root_, "Tindral A/B"), std::nullopt);
  EXPECT_EQ(saveSample(root_, "Tindral A/B", std::vector<float>(8, 0.5f), 48000), std::nullopt);
  EXPECT_EQ(read(root_ / "Tindral A-B.wav"), "x");
}

// The name is chosen first and written later: a file that takes the name in between is
// kept, and the save moves on to the next free name.
TEST_F(SampleFiles, AFileThatAppearsAfterTheNameWasChosenIsNeverReplaced) {
  const fs::path chosen = *uniqueWavPath(root_, "Tindral Init");
  write(chosen, "someone else's");
  EXPECT_FALSE(writeNewSample(chosen, std::vector<float>(8, 0.5f), 48000));
  EXPECT_EQ(read(chosen), "someone else's");
  EXPECT_EQ(entryCount(), 1u);

  const auto saved = saveSample(root_, "Tindral Init", std::vector<float>(8, 0.5f), 48000);
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, root_ / "Tindral Init (2).wav");
  EXPECT_EQ(fs::file_size(*saved), 44u + 4 * 6);
  EXPECT_EQ(savedMessage(*saved), "Saved Tindral Init (2).wav");
}

TEST_F(SampleFiles, AWriteThatFailsLeavesNoFile) {
  std::optional<fs::path> saved;
  {
    const test::FileSizeLimit limit(100);
    saved = saveSample(root_, "Tindral Init", std::vector<float>(200, 0.5f), 48000);
  }
  EXPECT_EQ(saved, std::nullopt);
  EXPECT_EQ(entryCount(), 0u);
  EXPECT_EQ(saveSample(fs::path(), "Tindral Init", std::vector<float>(8, 0.5f), 48000), std::nullopt);
}

TEST_F(SampleFiles, SamplesFolderIsMadeInTheDocumentsFolder) {
  EXPECT_EQ(samplesFolder(), home_ / "Documents" / "Tindral Samples");
  EXPECT_TRUE(fs::is_directory(home_ / "Documents" / "Tindral Samples"));
  write(config_ / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
  EXPECT_EQ(samplesFolder(), home_ / "Docs" / "Tindral Samples");

  // Without HOME an absolute documents folder still holds the samples.
  ::unsetenv("HOME");
  write(config_ / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + (root_ / "Papers").string() + "\"\n");
  EXPECT_EQ(samplesFolder(), root_ / "Papers" / "Tindral Samples");
  EXPECT_TRUE(fs::is_directory(root_ / "Papers" / "Tindral Samples"));
}

}  // namespace
}  // namespace Tindral
