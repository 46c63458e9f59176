// The safe file write when its writer dies: a writer killed at random moments leaves the
// target old or new and no temporary file that outlives the next save, and the sweep
// removes only temporary files whose writer is gone.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "platform/new_file.h"
#include "platform/safe_file.h"
#include "platform_test_support.h"

namespace Tindral::test {
namespace {

constexpr size_t kContentSize = 300 * 1024;

// Save number `generation`: one letter repeated, so any mix of two saves or a cut one shows.
std::string contentOf(int generation) {
  return std::string(kContentSize, static_cast<char>('a' + generation % 26));
}

bool isWholeSave(const std::string& bytes) {
  return bytes.size() == kContentSize && bytes.find_first_not_of(bytes[0]) == std::string::npos;
}

// Whether the folder's file system gives unnamed temporary files (ext4, xfs, btrfs, tmpfs
// do; vfat, NFS do not). The file system type goes to `type` for the messages.
bool hasUnnamedFiles(const fs::path& folder, std::string& type) {
  struct statfs info {};
  ::statfs(folder.c_str(), &info);
  char text[32];
  std::snprintf(text, sizeof text, "file system type 0x%lx", static_cast<unsigned long>(info.f_type));
  type = text;
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

class SafeFileLeftovers : public TempFolderTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    platform::allowUnnamedTemporaries(GetParam());
    unnamed_ = GetParam() && hasUnnamedFiles(root_, fileSystem_);
  }
  void TearDown() override {
    platform::allowUnnamedTemporaries(true);
    TempFolderTest::TearDown();
  }

  std::vector<std::string> namesOtherThan(const std::set<std::string>& known) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_)) {
      const std::string name = entry.path().filename().string();
      if (known.count(name) == 0) names.push_back(name);
    }
    return names;
  }

  // A child that saves without end (`save` is called with 1, 2, ...), killed after a random
  // time of up to three saves; returns once the child is gone.
  template <typename Save>
  void killWhileSaving(Save save, std::mt19937& random, double saveMicroseconds) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int generation = 1;; ++generation) save(generation);
    }
    std::uniform_int_distribution<int> delay(0, static_cast<int>(saveMicroseconds * 3));
    ::usleep(static_cast<useconds_t>(delay(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself";
  }

  bool unnamed_ = false;
  std::string fileSystem_ = "unknown file system";
};

TEST_P(SafeFileLeftovers, AKilledReplaceLeavesTheOldOrTheNewFileAndNothingOnceTheNextSaveRan) {
  const fs::path target = root_ / "preset.tdp";
  const std::string name = target.filename().string();
  ASSERT_TRUE(platform::writeFileSafely(target, contentOf(0)).ok);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(platform::writeFileSafely(target, contentOf(0)).ok);
  const double saveMicroseconds =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();

  std::mt19937 random(19);
  size_t seenAfterKills = 0;
  for (int kill = 0; kill < 60; ++kill) {
    killWhileSaving([&](int generation) { platform::writeFileSafely(target, contentOf(generation)); }, random,
                    saveMicroseconds);
    ASSERT_TRUE(isWholeSave(read(target))) << "after kill " << kill;
    // A kill can leave a temporary file only in the step that names it; the next save,
    // the following child's first, removes it, so they never pile up.
    const std::vector<std::string> others = namesOtherThan({name});
    ASSERT_LE(others.size(), 1u) << "after kill " << kill << ": " << others.front() << " and more";
    for (const std::string& other : others) EXPECT_EQ(other.rfind(".tdw-", 0), 0u) << other;
    seenAfterKills += others.size();
  }
  ASSERT_TRUE(platform::writeFileSafely(target, contentOf(1)).ok);
  EXPECT_EQ(entryCount(), 1u);
  // With unnamed files only the few microseconds between naming and renaming can leave one.
  if (unnamed_) {
    EXPECT_LE(seenAfterKills, 10u) << fileSystem_;
  }
  RecordProperty("temporaries_seen_after_60_kills", static_cast<int>(seenAfterKills));
}

// A new file (a recorded sample) is named only once whole: with unnamed files a kill leaves
// no name at all, and every file that appeared is complete.
TEST_P(SafeFileLeftovers, AKilledKeepLeavesOnlyWholeFiles) {
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(platform::writeFileSafely(root_ / "take-0.wav", contentOf(0), platform::ExistingFile::Keep).ok);
  const double saveMicroseconds =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();

  std::mt19937 random(7);
  for (int kill = 0; kill < 40; ++kill) {
    killWhileSaving(
        [&](int generation) {
          const std::string take = "take-" + std::to_string(kill) + "-" + std::to_string(generation) + ".wav";
          platform::writeFileSafely(root_ / take, contentOf(generation), platform::ExistingFile::Keep);
        },
        random, saveMicroseconds);
    for (const auto& entry : fs::directory_iterator(root_)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(".tdw-", 0) == 0) {
        EXPECT_FALSE(unnamed_) << name << " left on " << fileSystem_;
      } else {
        ASSERT_TRUE(isWholeSave(read(entry.path()))) << name;
      }
    }
  }
  ASSERT_TRUE(platform::writeFileSafely(root_ / "last.wav", contentOf(2), platform::ExistingFile::Keep).ok);
  for (const auto& entry : fs::directory_iterator(root_)) {
    EXPECT_NE(entry.path().filename().string().rfind(".tdw-", 0), 0u) << entry.path().filename();
  }
}

// Temporary files planted as killed writers, live writers, earlier builds and other
// programs leave them: one save removes exactly those no writer can still be using.
TEST_P(SafeFileLeftovers, TheSweepRemovesOnlyOurAbandonedTemporaries) {
  const std::time_t hourAgo = std::time(nullptr) - 3600;
  auto age = [&](const fs::path& path) {
    const struct timespec times[2] = {{hourAgo, 0}, {hourAgo, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
  };
  struct Planted {
    const char* name;
    bool old;
    bool removed;
  };
  const Planted files[] = {
      {".tdw-k1lled00", false, true},    // its writer was killed: the lock is free
      {".tdw-k1lled01", true, true},     // the same, long ago
      {".tdw-old6ch", true, true},       // an earlier build's (six letters, no lock), old
      {".tdw-new6ch", false, false},     // an earlier build's, perhaps still being written
      {".tdw-abc12", true, false},       // not our pattern: too short
      {".tdw-abc1234", true, false},     // seven letters
      {".tdw-ABC123", true, false},      // capitals
      {".tdw-abc123.wav", true, false},  // a suffix
      {"x.tdw-abc123", true, false},     // a prefix
      {"tdw-abc123", true, false},       // not hidden
  };
  for (const Planted& file : files) {
    write(root_ / file.name, "left");
    if (file.old) age(root_ / file.name);
  }
  // A live writer holds its lock, however long it has been at it.
  const fs::path live = root_ / ".tdw-l1vewr1t";
  write(live, "being written");
  age(live);
  const int liveFd = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(liveFd, 0);
  ASSERT_EQ(::flock(liveFd, LOCK_EX | LOCK_NB), 0);
  // Not regular files, or not this user's: never touched.
  fs::create_directory(root_ / ".tdw-folder01");
  age(root_ / ".tdw-folder01");
  fs::create_symlink("elsewhere", root_ / ".tdw-link0001");
  age(root_ / ".tdw-link0001");
  const bool root = ::geteuid() == 0;
  if (root) {
    write(root_ / ".tdw-f0re1gn0", "someone else's");
    ASSERT_EQ(::chown((root_ / ".tdw-f0re1gn0").c_str(), 4242, 4242), 0);
    age(root_ / ".tdw-f0re1gn0");
  }

  ASSERT_TRUE(platform::writeFileSafely(root_ / "preset.tdp", "saved").ok);
  ::close(liveFd);

  for (const Planted& file : files) EXPECT_EQ(fs::exists(root_ / file.name), !file.removed) << file.name;
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::is_directory(root_ / ".tdw-folder01"));
  EXPECT_TRUE(fs::is_symlink(root_ / ".tdw-link0001"));
  if (root) {
    EXPECT_TRUE(fs::exists(root_ / ".tdw-f0re1gn0"));
  }
  EXPECT_EQ(read(root_ / "preset.tdp"), "saved");
}

// A sample being copied out (long, or paused on a slow disk) is a live writer to the sweep,
// however old its file looks; once dropped unnamed, it is gone.
TEST_P(SafeFileLeftovers, ASampleStillBeingWrittenOutlivesAnotherSavesSweep) {
  int error = 0;
  std::unique_ptr<platform::NewFile> sample = platform::NewFile::create(root_, error);
  ASSERT_TRUE(sample) << std::strerror(error);
  ASSERT_EQ(::write(sample->fd(), "RIFF", 4), 4);
  const struct timespec hourAgo[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
  ASSERT_EQ(::futimens(sample->fd(), hourAgo), 0);
  ASSERT_TRUE(platform::writeFileSafely(root_ / "preset.tdp", "saved").ok);
  ASSERT_TRUE(sample->finish());
  ASSERT_TRUE(platform::writeFileSafely(root_ / "other.tdp", "saved").ok);
  ASSERT_TRUE(sample->placeAt(root_ / "take.wav")) << std::strerror(errno);
  EXPECT_EQ(read(root_ / "take.wav"), "RIFF");

  std::unique_ptr<platform::NewFile> dropped = platform::NewFile::create(root_, error);
  ASSERT_TRUE(dropped);
  dropped.reset();
  EXPECT_EQ(namesOtherThan({"preset.tdp", "other.tdp", "take.wav"}), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Temporaries, SafeFileLeftovers, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Unnamed" : "Named";
                         });

}  // namespace
}  // namespace Tindral::test
