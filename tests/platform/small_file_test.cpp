// The small-file reader: what it reads whole, what it refuses and how it says why, and
// that nothing it meets (a pipe without a writer, a link to an endless device, a huge or
// growing file) makes it wait, read without end or throw.
#include "platform/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/platform/platform_test_support.h"
#include "tests/support/unblock_fifo.h"

namespace Tindral {
namespace {

namespace fs = std::filesystem;
using platform::readSmallFile;
using platform::SmallFileProblem;
using platform::SmallFileResult;

class SmallFile : public test::TempFolderTest {
 protected:
  // A file of the given size that takes no room on disk.
  fs::path sparse(const std::string& name, off_t size) const {
    const fs::path path = root_ / name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    return path;
  }
};

TEST_F(SmallFile, ReadsARegularFileWholeUpToTheLimit) {
  const std::string binary("Tindral preset 2\r\n\0\xff\n5=0.5", 27);
  write(root_ / "a.tdp", binary);
  SmallFileResult read = readSmallFile(root_ / "a.tdp");
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(read.bytes, binary);
  EXPECT_EQ(read.reason, "");
  EXPECT_EQ(read.error, "");

  write(root_ / "empty", "");
  read = readSmallFile(root_ / "empty");
  EXPECT_TRUE(read.ok());
  EXPECT_EQ(read.bytes, "");

  // Exactly at the limit is allowed; one byte more is not.
  write(root_ / "ten", "0123456789");
  EXPECT_EQ(readSmallFile(root_ / "ten", 10).bytes, "0123456789");
  EXPECT_EQ(readSmallFile(root_ / "ten", 9).problem, SmallFileProblem::kTooLarge);
  EXPECT_EQ(readSmallFile(root_ / "ten", 0).problem, SmallFileProblem::kTooLarge);

  // A link to a file reads as the file; a sparse file at the default limit reads whole.
  fs::create_symlink(root_ / "ten", root_ / "link");
  EXPECT_EQ(readSmallFile(root_ / "link").bytes, "0123456789");
  read = readSmallFile(sparse("full", platform::kSmallFileLimit));
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(read.bytes, std::string(platform::kSmallFileLimit, '\0'));
}

TEST_F(SmallFile, RefusesWhatIsNotASmallRegularFileAndSaysWhyInOneLine) {
  fs::create_directories(root_ / "folder");
  ASSERT_EQ(::mkfifo((root_ / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", root_ / "zero");
  sparse("huge", off_t{1536} * 1024 * 1024);  // 1.5 GB
  sparse("just over", platform::kSmallFileLimit + 1);
  fs::create_symlink(root_ / "nowhere", root_ / "dangling");

  struct Case {
    const char* name;
    SmallFileProblem problem;
    const char* reason;
  };
  const Case cases[] = {
      {"folder", SmallFileProblem::kNotRegular, "a folder, not a file"},
      {"fifo", SmallFileProblem::kNotRegular, "a named pipe, not a file"},
      {"zero", SmallFileProblem::kNotRegular, "a device, not a file"},
      {"huge", SmallFileProblem::kTooLarge, "larger than 1 MiB"},
      {"just over", SmallFileProblem::kTooLarge, "larger than 1 MiB"},
      {"missing", SmallFileProblem::kMissing, "No such file or directory"},
      {"dangling", SmallFileProblem::kMissing, "No such file or directory"},
  };
  for (const Case& c : cases) {
    const fs::path path = root_ / c.name;
    SmallFileResult read;
    // A reader that waits for a writer fails here instead of hanging the test.
    EXPECT_TRUE(test::finishesWithoutAWriter(root_ / "fifo", [&] { read = readSmallFile(path); })) << c.name;
    EXPECT_EQ(read.problem, c.problem) << c.name;
    EXPECT_EQ(read.reason, c.reason) << c.name;
    EXPECT_EQ(read.error, path.string() + ": " + c.reason) << c.name;
    EXPECT_TRUE(read.bytes.empty()) << c.name;
    EXPECT_FALSE(read);
    EXPECT_EQ(read.missing(), c.problem == SmallFileProblem::kMissing) << c.name;
  }
}

TEST_F(SmallFile, ASystemRefusalGivesTheSystemsReason) {
  write(root_ / "locked", "secret");
  ::chmod((root_ / "locked").c_str(), 0);
  write(root_ / "file", "x");
  const SmallFileResult underAFile = readSmallFile(root_ / "file" / "below");
  EXPECT_EQ(underAFile.problem, SmallFileProblem::kSystem);
  EXPECT_EQ(underAFile.reason, "Not a directory");

  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
  const SmallFileResult locked = readSmallFile(root_ / "locked");
  EXPECT_EQ(locked.problem, SmallFileProblem::kSystem);
  EXPECT_EQ(locked.error, (root_ / "locked").string() + ": Permission denied");
}

// Files of /proc say they hold 0 bytes and then give more: the limit holds while reading,
// not only against the size the file system states.
TEST_F(SmallFile, TheLimitHoldsForBytesBeyondTheStatedSize) {
  struct stat info {};
  ASSERT_EQ(::stat("/proc/self/status", &info), 0);
  ASSERT_EQ(info.st_size, 0);
  const SmallFileResult whole = readSmallFile("/proc/self/status");
  ASSERT_TRUE(whole.ok()) << whole.error;
  EXPECT_NE(whole.bytes.find("Name:"), std::string::npos);
  ASSERT_GT(whole.bytes.size(), 100u);

  const SmallFileResult cut = readSmallFile("/proc/self/status", 100);
  EXPECT_EQ(cut.problem, SmallFileProblem::kTooLarge);
  EXPECT_EQ(cut.reason, "larger than 100 bytes");
  EXPECT_TRUE(cut.bytes.empty());
}

TEST(SmallFileSizeText, WholeMebibytesAndKibibytesElseBytes) {
  EXPECT_EQ(platform::sizeText(1 << 20), "1 MiB");
  EXPECT_EQ(platform::sizeText(3 << 20), "3 MiB");
  EXPECT_EQ(platform::sizeText(64 << 10), "64 KiB");
  EXPECT_EQ(platform::sizeText(1000), "1000 bytes");
  EXPECT_EQ(platform::sizeText(1), "1 byte");
}

}  // namespace
}  // namespace Tindral
