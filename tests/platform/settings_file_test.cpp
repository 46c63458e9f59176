// The settings file: values found by key, replaced in place, other lines kept as they
// stand, a refused file not read and never replaced, each owner's write keeping every
// other owner's keys (also from a stale copy and from processes writing at once), and the
// write going through the safe write.
#include "platform/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/platform/platform_test_support.h"

namespace Tindral::platform {
namespace {

namespace fs = std::filesystem;
using test::TempFolderTest;
using SettingsFileTest = TempFolderTest;

TEST(SettingsFile, KeepsUnknownLinesAndReplacesKeysWhereTheyStand) {
  SettingsFile s =
      SettingsFile::parse("zoom=1.5\r\nno equals sign\naudio.backend=alsa\naudio.backend=jack\n");
  EXPECT_EQ(s.get("audio.backend"), "jack");  // the last one holds
  EXPECT_EQ(s.get("zoom"), "1.5");
  EXPECT_FALSE(s.get("audio").has_value());
  s.set("audio.backend", "auto\nextra=1");  // a value is one line
  s.set("audio.device", "hw:1");
  EXPECT_EQ(s.text(), "zoom=1.5\nno equals sign\naudio.backend=auto\naudio.device=hw:1\n");
  s.erase("zoom");
  EXPECT_EQ(s.text(), "no equals sign\naudio.backend=auto\naudio.device=hw:1\n");
  // Keys that no line could hold are ignored, never written.
  s.set("", "x");
  s.set("a=b", "x");
  s.set("a\nb", "x");
  EXPECT_EQ(s.text(), "no equals sign\naudio.backend=auto\naudio.device=hw:1\n");
  EXPECT_FALSE(s.get("").has_value());
}

TEST(SettingsFile, WritesSafelyIntoANewFolderAndRefusesAFolderAsTheFile) {
  char pattern[] = "/tmp/tindral-settings-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  SettingsFile s;
  s.set("audio.backend", "jack");
  EXPECT_EQ(s.write(dir / "Tindral" / "settings.txt"), "");
  EXPECT_EQ(SettingsFile::read(dir / "Tindral" / "settings.txt").get("audio.backend"), "jack");
  std::string problem;
  EXPECT_FALSE(SettingsFile::read(dir / "missing.txt", &problem).get("audio.backend"));
  EXPECT_EQ(problem, "") << "a missing file is no problem";
  EXPECT_FALSE(SettingsFile::read(dir / "Tindral", &problem).get("audio.backend"));
  EXPECT_NE(problem, "");
  std::filesystem::remove_all(dir);
}

TEST_F(SettingsFileTest, OneKeyIsReadAndWrittenAmongTheOthers) {
  const fs::path file = root_ / "Tindral" / "settings.txt";
  EXPECT_EQ(readSetting(file, "mpe"), std::nullopt);
  EXPECT_EQ(readSetting(fs::path(), "mpe"), std::nullopt);
  EXPECT_NE(writeSetting(fs::path(), "mpe", "on"), "") << "no configuration folder";
  fs::create_directories(file.parent_path());
  write(file, "zoom=150\r\r\nmpe=off\nfuture=a=b\n");
  EXPECT_EQ(readSetting(file, "zoom"), "150");
  EXPECT_EQ(readSetting(file, "mpe"), "off");
  EXPECT_EQ(readSetting(file, "future"), "a=b");
  EXPECT_EQ(readSetting(file, "missing"), std::nullopt);
  EXPECT_EQ(writeSetting(file, "mpe", "on"), "");
  EXPECT_EQ(writeSetting(file, "tuning", "Pe\nlog"), "");
  EXPECT_EQ(writeSetting(file, "empty", ""), "");
  EXPECT_EQ(read(file), "zoom=150\nmpe=on\nfuture=a=b\ntuning=Pe\nempty=\n");
  EXPECT_EQ(readSetting(file, "empty"), "");

  // Writing what is there already leaves the file alone.
  struct stat before {
  }, after{};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  EXPECT_EQ(writeSetting(file, "mpe", "on"), "");
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);
}

// A file holding every owner's keys, a comment, a blank line, a line without "=" and a key
// of a newer version: each owner's write changes its own lines and nothing else.
TEST_F(SettingsFileTest, EachOwnersWriteKeepsEveryOtherLineInPlace) {
  const fs::path file = root_ / "settings.txt";
  const std::string before =
      "# my settings\n"
      "zoom=125\n"
      "author=Kai\n"
      "\n"
      "mpe=on\n"
      "mpe-bend-range=48\n"
      "tuning=Pelog\n"
      "audio.backend=jack\n"
      "audio.device=default\n"
      "audio.buffer=256\n"
      "audio.rate=0\n"
      "a line without an equals sign\n"
      "future.key=x=y\n";
  struct Owner {
    const char* name;
    std::function<std::string()> write;
    std::string expected;
  };
  const auto replaced = [&](std::string_view from, std::string_view to) {
    std::string text = before;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const std::vector<Owner> owners = {
      {"editor zoom", [&] { return writeSetting(file, "zoom", "200"); }, replaced("zoom=125", "zoom=200")},
      {"preset author", [&] { return writeSetting(file, "author", "Lee"); },
       replaced("author=Kai", "author=Lee")},
      {"mpe",
       [&] {
         return updateSettings(file, [](SettingsFile& s) {
           s.set("mpe", "off");
           s.set("mpe-bend-range", "24");
         });
       },
       replaced("mpe=on\nmpe-bend-range=48", "mpe=off\nmpe-bend-range=24")},
      {"audio choice",
       [&] {
         SettingsFile s = SettingsFile::read(file);
         s.set("audio.device", "hw:1");
         s.set("audio.buffer", "512");
         return s.write(file);
       },
       replaced("audio.device=default\naudio.buffer=256", "audio.device=hw:1\naudio.buffer=512")},
  };
  for (const Owner& owner : owners) {
    write(file, before);
    EXPECT_EQ(owner.write(), "") << owner.name;
    EXPECT_EQ(read(file), owner.expected) << owner.name;
  }
}

// A copy read before another writer's change writes only its own keys into the file as it
// is now, so the other writer's key stays.
TEST_F(SettingsFileTest, AStaleCopyWritesOnlyItsOwnKeys) {
  const fs::path file = root_ / "settings.txt";
  write(file, "zoom=100\naudio.device=default\nold=1\n");
  SettingsFile app = SettingsFile::read(file);
  EXPECT_EQ(writeSetting(file, "zoom", "150"), "");  // the editor, meanwhile
  EXPECT_EQ(writeSetting(file, "new", "2"), "");
  app.set("audio.device", "hw:2");
  app.erase("old");
  EXPECT_EQ(app.write(file), "");
  EXPECT_EQ(read(file), "zoom=150\naudio.device=hw:2\nnew=2\n");
}

// Processes writing their own keys at the same time lose none of them.
TEST_F(SettingsFileTest, WritersInSeveralProcessesKeepEachOthersKeys) {
  const fs::path file = root_ / "settings.txt";
  write(file, "# kept\n");
  constexpr int kWriters = 4;
  constexpr int kRounds = 25;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool ok = true;
      for (int round = 1; round <= kRounds; ++round)
        ok = writeSetting(file, "writer" + std::to_string(w), std::to_string(round)).empty() && ok;
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const SettingsFile settings = SettingsFile::read(file);
  for (int w = 0; w < kWriters; ++w)
    EXPECT_EQ(settings.get("writer" + std::to_string(w)), std::to_string(kRounds)) << w;
  EXPECT_EQ(read(file).rfind("# kept\n", 0), 0u);

  // Without a lock to take (here a folder has its name) the write still goes ahead.
  ASSERT_TRUE(fs::remove(root_ / "settings.txt.lock"));
  fs::create_directory(root_ / "settings.txt.lock");
  EXPECT_EQ(writeSetting(file, "writer0", "last"), "");
  EXPECT_EQ(readSetting(file, "writer0"), "last");
}

// Damaged files are read as far as they are usable; those the reader refuses are never
// replaced, and a failed write leaves the old file as it was.
TEST_F(SettingsFileTest, DamagedFilesAreReadAsFarAsUsableAndNeverLost) {
  const fs::path file = root_ / "settings.txt";

  // Binary junk around a key: the key is found, the junk kept byte for byte.
  const std::string junk("\x00\xff\x7f=\x01\rzz\n\xc3\x28garbage\n", 19);
  write(file, junk + std::string("zoom=150\n\x00\x00", 11));
  EXPECT_EQ(readSetting(file, "zoom"), "150");
  EXPECT_EQ(writeSetting(file, "author", "Kai"), "");
  EXPECT_EQ(read(file), junk + "zoom=150\n" + std::string("\x00\x00\n", 3) + "author=Kai\n");

  // Lines without "=" are never taken for a key, and kept.
  write(file, "zoom\nzoom 150\n=150\n");
  EXPECT_EQ(readSetting(file, "zoom"), std::nullopt);
  EXPECT_EQ(writeSetting(file, "zoom", "200"), "");
  EXPECT_EQ(read(file), "zoom\nzoom 150\n=150\nzoom=200\n");

  // A file beyond the limit is refused, and not replaced.
  const std::string huge = "zoom=150\n" + std::string(SettingsFile::kLimit, 'x');
  write(file, huge);
  std::string problem;
  EXPECT_EQ(SettingsFile::read(file, &problem).get("zoom"), std::nullopt);
  EXPECT_NE(problem.find("larger than 64 KiB"), std::string::npos) << problem;
  EXPECT_NE(writeSetting(file, "zoom", "200").find("larger than"), std::string::npos);
  EXPECT_EQ(read(file), huge);

  // Nor is a file replaced by one the reader would refuse.
  const std::string full = "zoom=150\n" + std::string(SettingsFile::kLimit - 20, 'x') + "\n";
  write(file, full);
  EXPECT_EQ(readSetting(file, "zoom"), "150");
  EXPECT_NE(writeSetting(file, "author", std::string(40, 'k')).find("would be larger than"),
            std::string::npos);
  EXPECT_EQ(read(file), full);

  // A folder in the file's place stays a folder.
  fs::remove(file);
  fs::create_directories(file / "inside");
  EXPECT_EQ(readSetting(file, "zoom"), std::nullopt);
  EXPECT_NE(writeSetting(file, "zoom", "200"), "");
  EXPECT_TRUE(fs::is_directory(file / "inside"));

  // A write that fails (here: a file without write permission) leaves the old one.
  fs::remove_all(file);
  write(file, "zoom=150\n");
  fs::permissions(file, fs::perms::owner_read);
  EXPECT_NE(writeSetting(file, "zoom", "200"), "");
  EXPECT_EQ(read(file), "zoom=150\n");
}

}  // namespace
}  // namespace Tindral::platform
