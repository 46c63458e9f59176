// The safe file write: what it keeps of a replaced file, what it refuses, and that a failed
// write leaves the old file whole and nothing behind.
#include "platform/safe_file.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include "platform_test_support.h"

namespace Tindral::test {
namespace {

// Every case runs twice: with the unnamed temporary files of file systems that have them,
// and with the named ones of those that do not.
class SafeFile : public TempFolderTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    platform::allowUnnamedTemporaries(GetParam());
  }
  void TearDown() override {
    platform::allowUnnamedTemporaries(true);
    TempFolderTest::TearDown();
  }
};

TEST_P(SafeFile, NewFileGetsTheBytesAndTheUsualModeAndNothingElseRemains) {
  const mode_t mask = ::umask(022);
  const std::string_view parts[] = {"RIFF", "", "rest"};
  const platform::WriteResult result = platform::writeFileSafely(root_ / "a.wav", parts);
  ::umask(mask);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(read(root_ / "a.wav"), "RIFFrest");
  EXPECT_EQ(modeOf(root_ / "a.wav"), 0644u);
  EXPECT_EQ(entryCount(), 1u);
}

TEST_P(SafeFile, ReplacingKeepsThePermissionBits) {
  for (const mode_t mode : {0600u, 0640u, 0664u}) {
    const fs::path file = root_ / "p.tdp";
    write(file, "old");
    ::chmod(file.c_str(), mode);
    ASSERT_TRUE(platform::writeFileSafely(file, "new").ok);
    EXPECT_EQ(read(file), "new");
    EXPECT_EQ(modeOf(file), mode) << std::oct << mode;
  }
  EXPECT_EQ(entryCount(), 1u);
}

TEST_P(SafeFile, ASymbolicLinkStaysALinkAndItsFileIsReplaced) {
  fs::create_directories(root_ / "store");
  write(root_ / "store" / "real.tdp", "old");
  ::chmod((root_ / "store" / "real.tdp").c_str(), 0600);
  // A relative link counts from its own folder, and a chain is followed to its end.
  fs::create_symlink("store/real.tdp", root_ / "middle.tdp");
  fs::create_symlink(root_ / "middle.tdp", root_ / "link.tdp");
  ASSERT_TRUE(platform::writeFileSafely(root_ / "link.tdp", "new").ok);
  EXPECT_TRUE(fs::is_symlink(root_ / "link.tdp"));
  EXPECT_TRUE(fs::is_symlink(root_ / "middle.tdp"));
  EXPECT_EQ(read(root_ / "store" / "real.tdp"), "new");
  EXPECT_EQ(modeOf(root_ / "store" / "real.tdp"), 0600u);
  EXPECT_EQ(entryCount(), 3u);  // store, middle, link: no temporary file
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "store"), fs::directory_iterator()), 1);

  // A link whose file does not exist yet: the file is made where it points.
  fs::create_symlink("store/later.tdp", root_ / "dangling.tdp");
  ASSERT_TRUE(platform::writeFileSafely(root_ / "dangling.tdp", "made").ok);
  EXPECT_TRUE(fs::is_symlink(root_ / "dangling.tdp"));
  EXPECT_EQ(read(root_ / "store" / "later.tdp"), "made");

  fs::create_symlink("loop-b", root_ / "loop-a");
  fs::create_symlink("loop-a", root_ / "loop-b");
  const platform::WriteResult loop = platform::writeFileSafely(root_ / "loop-a", "x");
  EXPECT_FALSE(loop.ok);
  EXPECT_NE(loop.error.find("Too many levels of symbolic links"), std::string::npos) << loop.error;
}

TEST_P(SafeFile, AReadOnlyFileIsNotReplaced) {
  const fs::path file = root_ / "kept.tdp";
  write(file, "mine");
  ::chmod(file.c_str(), 0444);
  const platform::WriteResult result = platform::writeFileSafely(file, "other");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, file.string() + ": Permission denied");
  EXPECT_EQ(read(file), "mine");
  EXPECT_EQ(entryCount(), 1u);
}

TEST_P(SafeFile, ATargetNameOf255BytesWorks) {
  const std::string name = std::string(251, 'n') + ".wav";
  ASSERT_EQ(name.size(), 255u);
  ASSERT_TRUE(platform::writeFileSafely(root_ / name, "x").ok);
  ASSERT_TRUE(platform::writeFileSafely(root_ / name, "again").ok);
  EXPECT_EQ(read(root_ / name), "again");
  EXPECT_EQ(entryCount(), 1u);
}

// The temporary name is short and relative to the folder, so a target path of the full
// length the system accepts (4095 bytes, through folders of up to 255-byte names) saves.
TEST_P(SafeFile, ATargetPathOfTheFullLengthWorks) {
  constexpr size_t kLongest = 4095;
  const std::string file = "a.tdp";
  fs::path folder = root_;
  for (;;) {
    const size_t room = kLongest - folder.string().size() - 1 - file.size() - 1;  // for one more name
    if (room <= 255) {
      folder /= std::string(room, 'e');
      ASSERT_TRUE(fs::create_directory(folder));
      break;
    }
    folder /= std::string(std::min<size_t>(255, room - 2), 'd');
    ASSERT_TRUE(fs::create_directory(folder));
  }
  const fs::path target = folder / file;
  ASSERT_EQ(target.string().size(), kLongest);

  platform::WriteResult result = platform::writeFileSafely(target, "first");
  ASSERT_TRUE(result.ok) << result.error.substr(result.error.rfind(':'));
  result = platform::writeFileSafely(target, "second");
  ASSERT_TRUE(result.ok) << result.error.substr(result.error.rfind(':'));
  EXPECT_EQ(read(target), "second");
  const fs::path other = folder / "b.tdp";
  result = platform::writeFileSafely(other, "kept", platform::ExistingFile::Keep);
  ASSERT_TRUE(result.ok) << result.error.substr(result.error.rfind(':'));
  EXPECT_EQ(read(other), "kept");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

TEST_P(SafeFile, FailuresNameThePathAndTheReason) {
  struct Case {
    fs::path target;
    const char* reason;
  };
  fs::create_directories(root_ / "folder");
  const Case cases[] = {
      {root_ / "missing" / "a.wav", "No such file or directory"},
      {root_ / "folder", "Is a directory"},
      {root_ / "folder" / "", "Is a directory"},
  };
  for (const Case& c : cases) {
    const platform::WriteResult result = platform::writeFileSafely(c.target, "x");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, c.target.string() + ": " + c.reason);
    EXPECT_EQ(result.error.find('\n'), std::string::npos);
  }
  EXPECT_EQ(entryCount(), 1u);
}

// A write cut short (here by a file size limit, as a full disk would) keeps the old file
// whole and removes the temporary one.
TEST_P(SafeFile, ACutWriteKeepsTheOldFile) {
  const fs::path file = root_ / "song.wav";
  write(file, "the old take");
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 1000;
  void (*oldHandler)(int) = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const platform::WriteResult result = platform::writeFileSafely(file, std::string(5000, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, file.string() + ": File too large");
  EXPECT_EQ(read(file), "the old take");
  EXPECT_EQ(entryCount(), 1u);
}

TEST_P(SafeFile, KeepModeNeverReplacesAName) {
  write(root_ / "take.wav", "first");
  platform::WriteResult result =
      platform::writeFileSafely(root_ / "take.wav", "second", platform::ExistingFile::Keep);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, (root_ / "take.wav").string() + ": File exists");
  EXPECT_EQ(read(root_ / "take.wav"), "first");
  // A link, even one to nothing, takes the name too.
  fs::create_symlink("nowhere.wav", root_ / "link.wav");
  EXPECT_FALSE(platform::writeFileSafely(root_ / "link.wav", "x", platform::ExistingFile::Keep).ok);
  EXPECT_FALSE(fs::exists(root_ / "nowhere.wav"));
  EXPECT_EQ(entryCount(), 2u);

  result = platform::writeFileSafely(root_ / "take (2).wav", "second", platform::ExistingFile::Keep);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(read(root_ / "take (2).wav"), "second");
}

// The final step itself refuses a name taken after it was chosen, and leaves both files.
TEST_P(SafeFile, TheFinalStepOfKeepModeRefusesAFileThatAppearedMeanwhile) {
  write(root_ / "temporary", "new take");
  write(root_ / "take.wav", "appeared meanwhile");
  EXPECT_FALSE(platform::moveToFreeName(root_ / "temporary", root_ / "take.wav"));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(read(root_ / "take.wav"), "appeared meanwhile");
  EXPECT_EQ(read(root_ / "temporary"), "new take");
  EXPECT_TRUE(platform::moveToFreeName(root_ / "temporary", root_ / "free.wav"));
  EXPECT_EQ(read(root_ / "free.wav"), "new take");
  EXPECT_FALSE(fs::exists(root_ / "temporary"));
}

INSTANTIATE_TEST_SUITE_P(Temporaries, SafeFile, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Unnamed" : "Named";
                         });

}  // namespace
}  // namespace Tindral::test
