// Loading factory and user presets into the controller, and saving the current sound.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "controller_test_support.h"
#include "model/factory_presets.h"
#include "model/preset_format.h"
#include "tests/support/unblock_fifo.h"

namespace Tindral::test {
namespace {

using Steinberg::Vst::ParamID;

// The tests change parameters, load or save through the controller, then compare parameter values,
// list and selection. Sound parameters and performance controls are checked apart, because a
// preset replaces the first group as a whole and must leave the second alone.
class PresetLibrary : public ControllerTest {
 protected:
  // Also the index of the first user entry, as the user entries follow the factory ones.
  int32_t factoryCount() const { return static_cast<int32_t>(factoryPresets().size()); }

  // Index of the user entry with that name, or -1.
  int32_t userIndex(const std::string& name) const {
    int32_t found = -1;
    for (size_t i = 0; i < controller_->presetEntries().size(); ++i) {
      const PresetEntry& entry = controller_->presetEntries()[i];
      // The test for -1 keeps factory entries out, so a user preset called "Init" is not mistaken
      // for the factory one.
      if (entry.factoryIndex == -1 && entry.name == name) found = static_cast<int32_t>(i);
    }
    return found;
  }

  // Puts a user file in the folder and loads it.
  void loadUserFile(const std::string& name, const std::string& text) {
    writeFile(presetDir() / (name + ".tdp"), text);
    // Loading goes by list index, so the new file can be loaded only once a rescan has listed it.
    controller_->rescanPresets();
    const int32_t index = userIndex(name);
    // Leaves this helper before -1 is handed to loadPreset, which ignores such an index without a
    // word.
    ASSERT_GE(index, 0);
    controller_->loadPreset(index);
  }

  // Every non-performance value equals the expected one; performance values are left out.
  void expectSound(const std::array<double, kParamCount>& expected) const {
    for (const ParamSpec& spec : kParamSpecs) {
      if (spec.performance) continue;
      EXPECT_DOUBLE_EQ(value(spec.id), expected[static_cast<size_t>(spec.id)]) << spec.name;
    }
  }

  std::array<double, kParamCount> currentValues() const {
    std::array<double, kParamCount> values{};
    // Takes in the performance controls as well, so comparing two of these arrays shows a change
    // to any parameter.
    for (int32_t id = 0; id < kParamCount; ++id) values[static_cast<size_t>(id)] = value(id);
    return values;
  }

  void setPerformanceControls() {
    set(ParamId::PitchBend, 0.75);
    set(ParamId::ModWheel, 0.4);
    set(ParamId::SustainPedal, 1.0);
  }
  void expectPerformanceControlsKept() const {
    // Compared exactly: these values should not have been written at all, so there is no rounding
    // to allow for.
    EXPECT_EQ(value(ParamId::PitchBend), 0.75);
    EXPECT_EQ(value(ParamId::ModWheel), 0.4);
    EXPECT_EQ(value(ParamId::SustainPedal), 1.0);
  }

  // Something other than the defaults in a few rows of different kinds.
  void changeSound() {
    set(ParamId::OscAWavetable, 5.0 / 7.0);
    set(ParamId::FilterCutoff, 0.123456789012);
    set(ParamId::Volume, 0.1);
    set(ParamId::HeatHighLevel, 1e-5);
  }
};

TEST_F(PresetLibrary, FactoryEntriesLoadTheirValues) {
  setPerformanceControls();
  const std::vector<FactoryPreset>& factory = factoryPresets();
  // From the last to the first, so that "Init" at the end has to undo the others.
  for (int32_t i = factoryCount() - 1; i >= 0; --i) {
    controller_->loadPreset(i);
    SCOPED_TRACE(factory[static_cast<size_t>(i)].name);
    expectSound(factoryPresetValues(factory[static_cast<size_t>(i)]));
    EXPECT_EQ(controller_->currentPreset(), i);
    EXPECT_EQ(controller_->currentPresetName(), factory[static_cast<size_t>(i)].name);
  }
  // Init was loaded last, on top of the other presets. Matching the defaults here means that a
  // load sets each sound parameter, not just those in which a preset differs.
  expectSound(defaultNormalizedValues());
  expectPerformanceControlsKept();
}

TEST_F(PresetLibrary, LoadingSendsOneCompleteEditPerSoundParameter) {
  auto handler = Steinberg::owned(new RecordingHandler());
  controller_->setComponentHandler(handler);
  controller_->loadPreset(1);
  const std::array<double, kParamCount> expected = factoryPresetValues(factoryPresets()[1]);

  // The expected record is begin, perform, end for one parameter after another, in the order of
  // kParamSpecs. Begin and end carry no value and are recorded as 0.0. Performance controls must
  // not show up, since an edit would reach the host even if the value stayed the same.
  std::vector<RecordingHandler::Edit> wanted;
  for (const ParamSpec& spec : kParamSpecs) {
    if (spec.performance) continue;
    const auto id = static_cast<ParamID>(spec.id);
    wanted.push_back({'b', id, 0.0});
    wanted.push_back({'p', id, expected[static_cast<size_t>(spec.id)]});
    wanted.push_back({'e', id, 0.0});
  }
  // An assert, because the loop below indexes the recorded edits by the expected count.
  ASSERT_EQ(handler->edits.size(), wanted.size());
  for (size_t i = 0; i < wanted.size(); ++i) {
    EXPECT_EQ(handler->edits[i].kind, wanted[i].kind) << i;
    EXPECT_EQ(handler->edits[i].id, wanted[i].id) << i;
    EXPECT_EQ(handler->edits[i].value, wanted[i].value) << i;
  }
  // The controller belongs to the fixture and outlives this handler variable, so the two are
  // parted here.
  controller_->setComponentHandler(nullptr);
}

TEST_F(PresetLibrary, UserFileWithoutHeaderIsVersionOne) {
  setPerformanceControls();
  // Moves several values off their defaults first. The file names only two parameters, and the
  // others must return to the defaults rather than keep what was set here.
  changeSound();
  loadUserFile("Old", "5=0.5\n1=1\n");
  std::array<double, kParamCount> expected = defaultNormalizedValues();
  expected[ParamId::OscASemitone] = 0.5;
  // In version 1 the value 1 meant the last of seven entries, index 6. The present list steps by
  // 1/7, so the same entry is now 6/7, and 1.0 would pick the one after it.
  expected[ParamId::OscAWavetable] = 6.0 / 7.0;  // index 6 of the seven-entry list
  expectSound(expected);
  expectPerformanceControlsKept();
  EXPECT_EQ(controller_->currentPreset(), userIndex("Old"));
  EXPECT_EQ(controller_->currentPresetName(), "Old");
}

TEST_F(PresetLibrary, UserFileIgnoresDamagedLinesAndPerformanceValues) {
  setPerformanceControls();
  // Line by line: 24=1.5 is out of range and dropped, not clamped to 1. The numbers 99 and -1 name
  // no parameter, and "x" has no value. The last three lines are aimed at the performance controls
  // set above and must not change them.
  loadUserFile(
      "Rough",
      "Tindral preset 2\r\nname=Other\r\n1=1\r\n24=1.5\r\n99=0.5\r\n-1=0.5\r\nx\r\n3=0.25\r\n3=0.5\r\n"
      "53=0\r\n54=1\r\n55=0\r\n");
  std::array<double, kParamCount> expected = defaultNormalizedValues();
  expected[ParamId::OscAWavetable] = 1.0;  // version 2: no upgrade
  expected[ParamId::OscALevel] = 0.5;      // the later line wins
  expectSound(expected);
  expectPerformanceControlsKept();
  EXPECT_EQ(controller_->currentPresetName(), "Rough");  // from the file name, not the name line
}

TEST_F(PresetLibrary, MissingFileLoadsTheDefaultsAndIsSelected) {
  writeFile(presetDir() / "Gone.tdp", "Tindral preset 2\n3=0.1\n");
  controller_->rescanPresets();
  const int32_t index = userIndex("Gone");
  // Removed after the rescan, so the list still has an entry whose file is gone.
  fs::remove(presetDir() / "Gone.tdp");
  // Makes the sound differ from the defaults, so the check after the load can pass only if the
  // load really reset it.
  changeSound();
  controller_->loadPreset(index);
  expectSound(defaultNormalizedValues());
  EXPECT_EQ(controller_->currentPreset(), index);
  EXPECT_EQ(controller_->currentPresetName(), "Gone");
}

// A listed file that turned into something else before it was loaded (a pipe, a link to a
// device, a huge file, a folder) loads as the defaults, as an unreadable one does: no
// wait for a writer, no endless read.
TEST_F(PresetLibrary, ListedFileThatIsNoLongerAPresetLoadsTheDefaults) {
  const fs::path file = presetDir() / "Changed.tdp";
  // Each function puts something else at the path of the listed file and needs that path to be
  // free. An assert inside one leaves just that function, not the test.
  const std::function<void()> replacements[] = {
      [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
      [&] { fs::create_symlink("/dev/zero", file); },
      [&] {
        // The file still begins with a valid preset, so reading just its start would set parameter
        // 3 to 0.1 and fail the check for the defaults.
        writeFile(file, "Tindral preset 2\n3=0.1\n");
        fs::resize_file(file, uintmax_t{1536} << 20);
      },
      [&] { fs::create_directories(file); },
  };
  for (size_t k = 0; k < std::size(replacements); ++k) {
    SCOPED_TRACE(k);
    // Each round starts with a regular file, because the rescan lists nothing else.
    writeFile(file, "Tindral preset 2\n3=0.1\n");
    controller_->rescanPresets();
    const int32_t index = userIndex("Changed");
    ASSERT_GE(index, 0);
    // The order matters: the entry has to be listed before the file is swapped, or there would be
    // no index to load.
    fs::remove(file);
    replacements[k]();
    changeSound();
    EXPECT_TRUE(finishesWithoutAWriter(file, [&] { controller_->loadPreset(index); }));
    expectSound(defaultNormalizedValues());
    EXPECT_EQ(controller_->currentPreset(), index);
    // One of the replacements is a folder, which remove_all deletes with its contents. For the
    // link it removes the link itself, not the device behind it.
    fs::remove_all(file);
  }
}

TEST_F(PresetLibrary, IndexOutsideTheListDoesNothing) {
  changeSound();
  const std::array<double, kParamCount> before = currentValues();
  // Sets an index that none of the loads below asks for and keeps the name "Init", so a load that
  // touched either one would show.
  controller_->presets().setCurrent(4, controller_->currentPresetName());
  // Covers both edges and a far value: -1 is just before the first entry, the size of the list is
  // just past the last, and 1 << 30 is far outside.
  for (const int32_t index : {-1, static_cast<int32_t>(controller_->presetEntries().size()), 1 << 30}) {
    controller_->loadPreset(index);
    EXPECT_EQ(currentValues(), before);
    EXPECT_EQ(controller_->currentPreset(), 4);
    EXPECT_EQ(controller_->currentPresetName(), "Init");
  }
}

TEST_F(PresetLibrary, SavedSoundLoadsBack) {
  changeSound();
  const std::array<double, kParamCount> saved = currentValues();
  std::string message;
  ASSERT_TRUE(controller_->savePreset("Mine", message));
  EXPECT_EQ(message, "Saved \"Mine\"");
  // Saving without details writes the plain preset text, with no author, comment or tags line.
  EXPECT_EQ(readFile(presetDir() / "Mine.tdp"), writePresetText("Mine", saved));

  // Loads Init in between, so that the values compared below come from the file and are not left
  // over from before.
  controller_->loadPreset(0);
  controller_->loadPreset(userIndex("Mine"));
  for (const ParamSpec& spec : kParamSpecs) {
    if (spec.performance) continue;
    // The values went through decimal text, so a tiny difference is allowed. changeSound includes
    // a value with twelve decimals and one of 1e-5, which coarse rounding would spoil.
    EXPECT_NEAR(value(spec.id), saved[static_cast<size_t>(spec.id)], 1e-9) << spec.name;
  }
}

TEST_F(PresetLibrary, TypedNameIsCleanedUp) {
  struct Case {
    std::string typed;
    std::string saved;
  };
  // Characters other than ASCII letters, digits, blanks, "-" and "_" are dropped, the rest is cut
  // to 40 characters, then blanks at the end go while those in front stay. 39 "r" and " rest" are
  // cut to 39 "r" and a blank, which leaves 39 "r". Trimming before the cut would keep that blank.
  // Dots and slashes are dropped too, so a typed name cannot lead out of the folder.
  const Case cases[] = {
      {"  My Bass!! ", "  My Bass"},
      {std::string(50, 'q'), std::string(40, 'q')},
      // The blank at the cut does not end the name: the name shown can be typed back.
      {std::string(39, 'r') + " rest", std::string(39, 'r')},
      {"s" + std::string(45, ' ') + "t", "s"},
      {"a/../b:c*d\\e", "abcde"},
      {"Caf\xC3\xA9 Noir", "Caf Noir"},
      {"Dash-and_under 42", "Dash-and_under 42"},
  };
  for (const Case& c : cases) {
    std::string message;
    EXPECT_TRUE(controller_->savePreset(c.typed, message)) << c.typed;
    EXPECT_EQ(message, "Saved \"" + c.saved + "\"");
    EXPECT_TRUE(fs::is_regular_file(presetDir() / (c.saved + ".tdp"))) << c.saved;
    EXPECT_EQ(controller_->currentPresetName(), c.saved);
    // An assert, as the index is converted to size_t next and -1 would become a huge one.
    ASSERT_GE(controller_->currentPreset(), 0);
    EXPECT_EQ(controller_->presetEntries()[static_cast<size_t>(controller_->currentPreset())].name, c.saved);
  }
  // Nothing else reached the disk: no stray or temporary files.
  EXPECT_EQ(std::distance(fs::directory_iterator(presetDir()), fs::directory_iterator()), std::size(cases));
}

TEST_F(PresetLibrary, NameWithNothingUsableIsRefused) {
  controller_->presets().setCurrent(3, controller_->currentPresetName());
  // The 40 blanks use up the whole length that is kept, so "late" is cut off and trimming leaves
  // nothing.
  const std::string blanksAtTheCut = std::string(40, ' ') + "late";
  // The list holds C strings so that its elements share one type, hence the c_str(). The string
  // behind it outlives the loop.
  for (const std::string typed : {"", "   ", "/:*", "\xC3\xA9\xE2\x82\xAC", "!?. ", blanksAtTheCut.c_str()}) {
    std::string message;
    EXPECT_FALSE(controller_->savePreset(typed, message)) << typed;
    EXPECT_EQ(message, "Type a name first");
  }
  // The name is checked before the folder is made, so a refused save leaves no empty folder
  // behind.
  EXPECT_FALSE(fs::exists(presetDir()));
  EXPECT_EQ(controller_->currentPreset(), 3);
  EXPECT_EQ(controller_->currentPresetName(), "Init");
}

TEST_F(PresetLibrary, SavingAnExistingNameOverwritesIt) {
  std::string message;
  ASSERT_TRUE(controller_->savePreset("Lead", message));
  // Without a change the second save would write the same text, and the file could not show that
  // it was overwritten.
  changeSound();
  ASSERT_TRUE(controller_->savePreset("Lead", message));
  EXPECT_EQ(readFile(presetDir() / "Lead.tdp"), writePresetText("Lead", currentValues()));
  // Still a single user entry: saving again does not add a second one with the same name.
  EXPECT_EQ(controller_->presetEntries().size(), static_cast<size_t>(factoryCount()) + 1);
  EXPECT_EQ(controller_->currentPreset(), factoryCount());
  EXPECT_EQ(controller_->presetEntries()[static_cast<size_t>(factoryCount())].name, "Lead");
}

// What the user set on a preset file survives saving over it: a private file stays private,
// a link stays a link (its file is replaced), a read-only file is not replaced at all.
TEST_F(PresetLibrary, SavingOverAFileKeepsWhatTheUserSetOnIt) {
  std::string message;
  ASSERT_TRUE(controller_->savePreset("Private", message));
  ::chmod((presetDir() / "Private.tdp").c_str(), 0600);
  changeSound();
  ASSERT_TRUE(controller_->savePreset("Private", message));
  struct stat info {};
  ::stat((presetDir() / "Private.tdp").c_str(), &info);
  // The mask removes the file type bits and keeps the permission bits. A replacement file starts
  // with a mode of its own, so the old mode has to be carried over.
  EXPECT_EQ(info.st_mode & 07777, 0600u);

  fs::create_directories(home_ / "shared");
  writeFile(home_ / "shared" / "Linked.tdp", "Tindral preset 2\n");
  fs::create_symlink(home_ / "shared" / "Linked.tdp", presetDir() / "Linked.tdp");
  ASSERT_TRUE(controller_->savePreset("Linked", message));
  // is_symlink looks at the link itself. Renaming a new file onto this path would have put a plain
  // file in place of the link and left the shared one out of date.
  EXPECT_TRUE(fs::is_symlink(presetDir() / "Linked.tdp"));
  EXPECT_EQ(readFile(home_ / "shared" / "Linked.tdp"), writePresetText("Linked", currentValues()));

  writeFile(presetDir() / "Fixed.tdp", "Tindral preset 2\n3=0.5\n");
  ::chmod((presetDir() / "Fixed.tdp").c_str(), 0444);
  // Replacing a file by renaming needs write permission on the folder, not on the file. The
  // read-only mode does not stop that by itself, so saving has to respect it on its own.
  EXPECT_FALSE(controller_->savePreset("Fixed", message));
  EXPECT_EQ(message, "Couldn't save there");
  EXPECT_EQ(readFile(presetDir() / "Fixed.tdp"), "Tindral preset 2\n3=0.5\n");
}

TEST_F(PresetLibrary, SavingInitMakesAUserEntryAfterTheFactoryOnes) {
  // Sorts after "Init", so the saved preset goes in front of it and becomes the first user entry.
  writeFile(presetDir() / "Zzz.tdp", "");
  std::string message;
  ASSERT_TRUE(controller_->savePreset("Init", message));
  // Two entries are now called "Init", so only the index tells that the user's one is selected.
  EXPECT_EQ(controller_->currentPreset(), factoryCount());
  const PresetEntry& selected = controller_->presetEntries()[static_cast<size_t>(factoryCount())];
  EXPECT_EQ(selected.name, "Init");
  EXPECT_EQ(selected.factoryIndex, -1);
  EXPECT_EQ(controller_->presetEntries()[0].name, "Init");
  EXPECT_EQ(controller_->presetEntries()[0].factoryIndex, 0);
  EXPECT_EQ(controller_->currentPresetName(), "Init");
}

TEST_F(PresetLibrary, FolderThatCannotBeCreatedFailsAndChangesNothing) {
  // "Documents" is a plain file, so nothing can be created below it, not even by root.
  writeFile(home_ / "Documents", "in the way");
  // Selects something other than the first preset, so that a selection reset by the failed save
  // would be noticed.
  controller_->loadPreset(2);
  const size_t listSize = controller_->presetEntries().size();
  const std::string name = controller_->currentPresetName();
  std::string message;
  EXPECT_FALSE(controller_->savePreset("Nowhere", message));
  // The status line says why: the folder could not be made.
  EXPECT_EQ(message,
            "Couldn't save there: cannot create the folder " + presetDir().string() + " (Not a directory)");
  EXPECT_EQ(controller_->presetEntries().size(), listSize);
  EXPECT_EQ(controller_->currentPreset(), 2);
  EXPECT_EQ(controller_->currentPresetName(), name);
}

TEST_F(PresetLibrary, TargetThatIsAFolderFailsAndStays) {
  fs::create_directories(presetDir() / "Box.tdp");
  std::string message;
  EXPECT_FALSE(controller_->savePreset("Box", message));
  EXPECT_EQ(message, "Couldn't save there");
  EXPECT_TRUE(fs::is_directory(presetDir() / "Box.tdp"));
  // The folder is the only thing in there, so the failed save left no temporary file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(presetDir()), fs::directory_iterator()), 1);
}

// Lowers the largest file this process may write, as a full disk would stop a write part
// way; restores the limit and the signal's handling on destruction.
class FileSizeLimit {
 public:
  // The signal is ignored before the limit is lowered, so no write can hit the limit while the
  // signal would still end the process. The limit holds for the whole process, including any test
  // output sent to a file, so an instance should live only around the call under test.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);  // report EFBIG instead of ending the process
    rlimit lowered = saved_;
    // Lowers just the soft limit. A process without privileges could not raise the hard one again,
    // and the destructor could not restore it.
    lowered.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  // Undoes the steps in reverse order, so the signal stays ignored for as long as the low limit is
  // in force.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldSignal_);
  }
  // A copy would restore the saved limit and signal handling a second time, possibly in the middle
  // of another instance's life.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*oldSignal_)(int) = SIG_DFL;
};

TEST_F(PresetLibrary, WriteThatStopsPartWayKeepsTheOldFile) {
  std::string message;
  ASSERT_TRUE(controller_->savePreset("Keep", message));
  const std::string before = readFile(presetDir() / "Keep.tdp");
  // The preset text has to be longer than the limit of 100 bytes used below, or the write would go
  // through and nothing would be tested.
  ASSERT_GT(before.size(), 100u);
  const int32_t selected = controller_->currentPreset();
  const size_t listSize = controller_->presetEntries().size();
  // Keeps the index but shows a name other than "Keep", so a failed save that still set the name
  // would be noticed.
  controller_->presets().setCurrent(controller_->currentPreset(), "Shown");

  changeSound();
  // Starts as true, so the check below passes only if savePreset itself reported the failure.
  bool saved = true;
  {
    // The block restores the limit before the checks run, so that what they print is not cut
    // short.
    FileSizeLimit limit(100);
    saved = controller_->savePreset("Keep", message);
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(message, "Couldn't save there");
  // The old bytes survive because the new text does not go straight into this file. Opening it for
  // writing would have emptied it before the limit was reached.
  EXPECT_EQ(readFile(presetDir() / "Keep.tdp"), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(presetDir()), fs::directory_iterator()),
            1);  // temp file gone
  EXPECT_EQ(controller_->currentPreset(), selected);
  EXPECT_EQ(controller_->presetEntries().size(), listSize);
  EXPECT_EQ(controller_->currentPresetName(), "Shown");
}

}  // namespace
}  // namespace Tindral::test
