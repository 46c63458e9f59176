// Where the presets folder is, and which of its files the preset list shows in which order.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "controller_test_support.h"
#include "model/factory_presets.h"
#include "platform/small_file.h"
#include "tests/support/unblock_fifo.h"

namespace Tindral::test {
namespace {

using PresetsFolder = TempHomeTest;

// Each row is a whole user-dirs.dirs file, paired with the folder expected from it. Rows that
// expect home + "/Documents" hold an entry that must be passed over, so they give the same answer
// as a missing file.
TEST_F(PresetsFolder, FollowsTheDocumentsEntryOfUserDirs) {
  const std::string home = home_.string();
  struct Case {
    const char* what;
    std::string userDirs;
    std::string expected;
  };
  // The value is unquoted, unescaped and has $HOME replaced before the preset folder's name is
  // added. A slash at the end is dropped: "$HOME/" gives home + "/Tindral Presets", with a single
  // slash between them.
  const Case cases[] = {
      {"$HOME form", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", home + "/Papers/Tindral Presets"},
      {"${HOME} form", "XDG_DOCUMENTS_DIR=\"${HOME}/Papers\"\n", home + "/Papers/Tindral Presets"},
      {"absolute", "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n", "/srv/docs/Tindral Presets"},
      {"unquoted", "XDG_DOCUMENTS_DIR=/srv/docs  \n", "/srv/docs/Tindral Presets"},
      {"escaped quote", "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n",
       home + "/My \"Docs\"/Tindral Presets"},
      {"home itself", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", home + "/Tindral Presets"},
      {"among others, CR LF",
       "# written by hand\r\nXDG_MUSIC_DIR=\"$HOME/Music\"\r\n  XDG_DOCUMENTS_DIR=\"$HOME/D\"\r\n",
       home + "/D/Tindral Presets"},
      {"last one counts", "XDG_DOCUMENTS_DIR=\"$HOME/A\"\nXDG_DOCUMENTS_DIR=\"$HOME/B\"\n",
       home + "/B/Tindral Presets"},
      {"comment only", "# XDG_DOCUMENTS_DIR=\"/nope\"\n", home + "/Documents/Tindral Presets"},
      {"relative", "XDG_DOCUMENTS_DIR=\"docs\"\n", home + "/Documents/Tindral Presets"},
      {"empty", "XDG_DOCUMENTS_DIR=\"\"\n", home + "/Documents/Tindral Presets"},
      {"no closing quote", "XDG_DOCUMENTS_DIR=\"/srv/docs\n", home + "/Documents/Tindral Presets"},
      {"other variable", "XDG_DOCUMENTS_DIRX=\"/srv/docs\"\n", home + "/Documents/Tindral Presets"},
      {"$HOMEY is not $HOME", "XDG_DOCUMENTS_DIR=\"$HOMEY/x\"\n", home + "/Documents/Tindral Presets"},
  };
  // The file is rewritten for each row within one process, so a result kept from an earlier call
  // would fail as soon as the expected folder changes, at the "absolute" row.
  for (const Case& c : cases) {
    writeFile(config_ / "user-dirs.dirs", c.userDirs);
    EXPECT_EQ(presetsFolder(), c.expected) << c.what;
  }
}

// The steps build on each other: each one keeps the environment and files left by the step before,
// so they cannot be reordered or split without setting those up again.
TEST_F(PresetsFolder, FallsBackToDocumentsThenHomeThenTheCurrentFolder) {
  const std::string home = home_.string();
  EXPECT_EQ(presetsFolder(), home + "/Documents/Tindral Presets");  // no user-dirs.dirs

  // Without XDG_CONFIG_HOME the file is looked for in ~/.config.
  ::unsetenv("XDG_CONFIG_HOME");
  writeFile(home_ / ".config" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
  EXPECT_EQ(presetsFolder(), home + "/Docs/Tindral Presets");
  ::setenv("XDG_CONFIG_HOME", "relative/config", 1);  // ignored: not absolute
  // The answer is still Docs and not Documents, which shows that the file in ~/.config is read
  // when the variable holds a relative path.
  EXPECT_EQ(presetsFolder(), home + "/Docs/Tindral Presets");

  // Without HOME, an absolute entry still names the documents folder ...
  ::unsetenv("HOME");
  ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  writeFile(config_ / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n");
  EXPECT_EQ(presetsFolder(), "/srv/docs/Tindral Presets");
  // ... and one that needs HOME takes the home folder of the password database.
  const passwd* user = getpwuid(geteuid());
  // getpwuid gives null for a user id that has no entry in the password database. Stop here then,
  // since the next checks read pw_dir.
  ASSERT_TRUE(user && user->pw_dir);
  writeFile(config_ / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
  EXPECT_EQ(presetsFolder(), std::string(user->pw_dir) + "/Docs/Tindral Presets");
  ::setenv("HOME", "", 1);  // empty counts as unset, not as the root folder
  // Taken literally, an empty HOME would turn "$HOME/Docs" into "/Docs".
  EXPECT_EQ(presetsFolder(), std::string(user->pw_dir) + "/Docs/Tindral Presets");
}

// A host scanning plug-ins calls initialize, which looks for the documents folder: a pipe
// in place of user-dirs.dirs must not keep it waiting for a writer that never comes.
TEST_F(PresetsFolder, InitializeFallsBackWhenUserDirsIsAPipe) {
  // Opening a pipe for reading normally blocks until something opens it for writing. If mkfifo
  // failed, the file would just be missing and the test would prove nothing about pipes, hence the
  // assert.
  ASSERT_EQ(::mkfifo((config_ / "user-dirs.dirs").c_str(), 0600), 0);
  // This file lies in the fallback folder, so finding "Mine" in the list shows which folder
  // initialize settled on.
  writeFile(home_ / "Documents" / "Tindral Presets" / "Mine.tdp", "Tindral preset 2\n");
  auto controller = Steinberg::owned(new Controller());
  // Starts as a failure, so the later check passes only if initialize ran and returned kResultOk.
  Steinberg::tresult result = Steinberg::kResultFalse;
  EXPECT_TRUE(
      finishesWithoutAWriter(config_ / "user-dirs.dirs", [&] { result = controller->initialize(nullptr); }));
  EXPECT_EQ(result, Steinberg::kResultOk);
  // Must hold before back() is used: with no user entry, back() would be the last factory preset.
  ASSERT_EQ(controller->presetEntries().size(), factoryPresets().size() + 1);
  EXPECT_EQ(controller->presetEntries().back().name, "Mine");
  // This controller is the test's own and not the fixture's, so the test itself ends what
  // initialize began. owned() took over the first reference and drops it at the end of the scope.
  controller->terminate();
}

using PresetListing = ControllerTest;

TEST_F(PresetListing, FactoryEntriesComeFirstInFactoryOrder) {
  const std::vector<FactoryPreset>& factory = factoryPresets();
  // An assert, because the loop below indexes the entries by the factory count.
  ASSERT_EQ(controller_->presetEntries().size(), factory.size());  // no presets folder yet
  for (size_t i = 0; i < factory.size(); ++i) {
    const PresetEntry& entry = controller_->presetEntries()[i];
    EXPECT_EQ(entry.category, factory[i].category);
    EXPECT_EQ(entry.name, factory[i].name);
    // An empty path together with an index of 0 or more marks a factory entry. Entries from files
    // have it the other way round: a path, and -1 as the index.
    EXPECT_EQ(entry.path, "");
    EXPECT_EQ(entry.factoryIndex, static_cast<int32_t>(i));
  }
  EXPECT_EQ(controller_->presetEntries()[0].name, "Init");
}

TEST_F(PresetListing, ListsPresetFilesSortedByTheirBytes) {
  const fs::path dir = presetDir();
  // Left out of the list are c.TDP (the ending is matched by case), ".tdp" (no name before the
  // ending), the files with other endings, and sub/d.tdp, because subfolders are not searched.
  for (const char* file : {"a.tdp", "B.tdp", "c.TDP", "ab.tdp", "zed.tdp", "\xC3\xA9t\xC3\xA9.tdp",
                           "notes.txt", ".tdp", "x.tdp.bak", "sub/d.tdp"}) {
    writeFile(dir / file, "Tindral preset 2\n");
  }
  // The right ending is not enough: a folder is left out, and so is a link whose target is
  // missing. A link to a regular file is listed under the link's own name.
  fs::create_directories(dir / "folder.tdp");
  fs::create_symlink(dir / "a.tdp", dir / "link.tdp");
  fs::create_symlink(dir / "missing", dir / "broken.tdp");

  controller_->rescanPresets();
  const size_t factoryCount = factoryPresets().size();
  std::vector<std::string> names;
  for (size_t i = factoryCount; i < controller_->presetEntries().size(); ++i) {
    const PresetEntry& entry = controller_->presetEntries()[i];
    EXPECT_EQ(entry.category, "My presets");
    EXPECT_EQ(entry.factoryIndex, -1);
    // For link.tdp this is the path of the link, not of a.tdp behind it.
    EXPECT_EQ(entry.path, (dir / (entry.name + ".tdp")).string());
    names.push_back(entry.name);
  }
  // Upper case before lower case, a prefix before its longer names, non-ASCII bytes last.
  EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "ab", "link", "zed", "\xC3\xA9t\xC3\xA9"}));
}

// What the small-file reader would refuse is no preset: pipes, devices, huge files.
TEST_F(PresetListing, FilesTheReaderRefusesAreNotListed) {
  const fs::path dir = presetDir();
  writeFile(dir / "limit.tdp", "");
  // A file of exactly the limit is still accepted, so the limit is inclusive.
  fs::resize_file(dir / "limit.tdp", platform::kSmallFileLimit);  // sparse: no room taken
  writeFile(dir / "huge.tdp", "");
  // 1536 << 20 bytes are 1.5 GiB, also sparse.
  fs::resize_file(dir / "huge.tdp", uintmax_t{1536} << 20);
  // A link is judged by what it points to, so it must not get the huge file listed under another
  // name.
  fs::create_symlink(dir / "huge.tdp", dir / "huge link.tdp");
  ASSERT_EQ(::mkfifo((dir / "pipe.tdp").c_str(), 0600), 0);
  // A device reports no useful size, so a size check alone would let this endless one through.
  fs::create_symlink("/dev/zero", dir / "zero.tdp");

  controller_->rescanPresets();
  std::vector<std::string> names;
  for (size_t i = factoryPresets().size(); i < controller_->presetEntries().size(); ++i)
    names.push_back(controller_->presetEntries()[i].name);
  EXPECT_EQ(names, std::vector<std::string>{"limit"});
}

TEST_F(PresetListing, RescanFollowsTheFolderAndKeepsTheSelection) {
  writeFile(presetDir() / "One.tdp", "");
  writeFile(presetDir() / "Two.tdp", "");
  controller_->rescanPresets();
  const size_t withFiles = controller_->presetEntries().size();
  ASSERT_EQ(withFiles, factoryPresets().size() + 2);
  // The index and the name are set apart, each call passing the other value on unchanged. The last
  // entry is "Two", as it sorts after "One".
  controller_->presets().setCurrent(static_cast<int32_t>(withFiles) - 1, controller_->currentPresetName());
  controller_->presets().setCurrent(controller_->currentPreset(), "Two");

  fs::remove(presetDir() / "Two.tdp");
  controller_->rescanPresets();
  EXPECT_EQ(controller_->presetEntries().size(), withFiles - 1);
  // With n factory entries the index stays n + 1 while the list shrinks to n + 1 entries, so it
  // now points one past the end. Whoever looks up the current entry has to check the range first.
  EXPECT_EQ(controller_->currentPreset(), static_cast<int32_t>(withFiles) - 1);
  EXPECT_EQ(controller_->currentPresetName(), "Two");
}

TEST_F(PresetListing, UnreadableFolderGivesTheFactoryEntriesOnly) {
  const size_t factoryCount = factoryPresets().size();
  // The folder's name taken by a plain file: opening it as a folder fails, root or not.
  writeFile(presetDir(), "not a folder");
  controller_->rescanPresets();
  EXPECT_EQ(controller_->presetEntries().size(), factoryCount);
}

TEST_F(PresetListing, FolderWithoutReadPermissionGivesTheFactoryEntriesOnly) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
  writeFile(presetDir() / "Hidden.tdp", "");
  // The file has to be written before this, as nothing can be created in the folder afterwards.
  fs::permissions(presetDir(), fs::perms::none);
  controller_->rescanPresets();
  // An expectation and not an assert, so that the permissions below are given back even when it
  // fails.
  EXPECT_EQ(controller_->presetEntries().size(), factoryPresets().size());
  // Without its permissions the folder could not be emptied and removed after the test.
  fs::permissions(presetDir(), fs::perms::owner_all);
}

}  // namespace
}  // namespace Tindral::test
