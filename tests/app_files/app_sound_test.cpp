// The app sound text and file: the written form, reading back with the version 1 upgrade,
// ignored and clamped lines, the preset shown after a start, and the safe write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/app_sound.h"
#include "app/app_sound_file.h"
#include "model/factory_presets.h"
#include "tests/app_files/file_size_limit.h"
#include "tests/plugin/controller_test_support.h"
#include "tests/support/unblock_fifo.h"

namespace Tindral {
namespace {

namespace fs = std::filesystem;

// Six significant digits without trailing zeros: 1/3 gives 0.333333 and 0.1234567 rounds to
// 0.123457. 0.0001 is the smallest of these written plainly, while 0.00005 becomes 5e-05.
TEST(AppSoundText, ValuesHaveSixDigitsAndExponentsOnlyBelowOneTenThousandth) {
  const std::pair<double, const char*> cases[] = {
      {0.8, "0.8"},       {1.0 / 3, "0.333333"}, {0.0001, "0.0001"},
      {0.00001, "1e-05"}, {0.00005, "5e-05"},    {1.0, "1"},
      {0.0, "0"},         {0.5, "0.5"},          {0.1234567, "0.123457"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(formatAppSoundValue(value), text) << value;
}

TEST(AppSoundText, HeaderNameAndAValueLineForEachIdButThePerformanceControls) {
  std::array<double, kParamCount> values{};
  values[ParamId::OscAOn] = 0.25;
  values[ParamId::HeatHighLevel] = 1;
  // The name takes up one line of a line-based text, so its line breaks have to go. Kept, "Dreams"
  // would stand as a line of its own.
  const std::string text = formatAppSound("Zel\r\nDreams", values);
  EXPECT_TRUE(text.starts_with("Tindral app sound 2\nname=ZelDreams\n0=0.25\n1=0\n")) << text;
  EXPECT_TRUE(text.ends_with("\n71=0\n"));
  EXPECT_EQ(text.find('\r'), std::string::npos);
  // Two lines for header and name, then one for each id from 0 to 71 except 53, 54 and 55: 72 - 3
  // = 69.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + 69);
  for (const char* performance : {"\n53=", "\n54=", "\n55="})
    EXPECT_EQ(text.find(performance), std::string::npos);

  // What is written reads back as it was.
  const AppSoundValues back = parseAppSound(text);
  EXPECT_EQ(back.name, "ZelDreams");
  EXPECT_EQ(back.normalized[ParamId::OscAOn], 0.25);
  EXPECT_EQ(back.normalized[ParamId::HeatHighLevel], 1.0);
  // An id that was not written reads back as empty, not as 0, so a reader can tell "not given"
  // from a value of zero.
  EXPECT_FALSE(back.normalized[ParamId::PitchBend]);
}

TEST(AppSoundText, VersionOneAndHeaderlessTextUpgradeTheWavetables) {
  // An older 0.5 becomes 3/7, about 0.4286: the fourth of eight even steps from 0/7 to 7/7.
  const double fourthOfEight = 3.0 / 7.0;
  EXPECT_NEAR(*parseAppSound("Tindral app sound 1\n1=0.5\n").normalized[ParamId::OscAWavetable],
              fourthOfEight, 1e-15);
  // Text without a header line counts as version 1, and both wavetable ids, 1 and 11, are
  // converted.
  EXPECT_NEAR(*parseAppSound("name=x\n1=0.5\n11=0.5\n").normalized[ParamId::OscBWavetable], fourthOfEight,
              1e-15);
  EXPECT_EQ(*parseAppSound("Tindral app sound 2\n1=0.5\n").normalized[ParamId::OscAWavetable], 0.5);
  // Ids other than the wavetables stay as written.
  EXPECT_EQ(*parseAppSound("Tindral app sound 2\n5=0.5\n").normalized[ParamId::OscASemitone], 0.5);
  // Extra blanks, a plus sign and CRLF line ends still give version 2. Were the header not
  // recognised, the value would come out as 3/7.
  EXPECT_EQ(*parseAppSound("Tindral app sound  +2\r\n1=0.5\r\n").normalized[ParamId::OscAWavetable], 0.5);
}

TEST(AppSoundText, MalformedLinesAreIgnoredAndValuesClamped) {
  const AppSoundValues values = parseAppSound(
      "Tindral app sound 2\n"
      "53=1\n99=0.5\n-1=0.5\n5x=0.5\n=0.5\nno equals\n\n"  // ignored
      "5=abc\n6=1.7\n7=-3\n8=nan\n9= 0.25\n10=0.5junk\n");
  // Ids 1 and 0 have to stay empty as well: "-1" must not be taken for 1, nor an empty id for 0.
  for (int id : {int{ParamId::PitchBend}, 1, 0})
    EXPECT_FALSE(values.normalized[static_cast<size_t>(id)]) << id;
  // A bad value differs from a bad id: "abc" after a valid id counts as 0 and the line is not
  // dropped.
  EXPECT_EQ(values.normalized[ParamId::OscASemitone], 0.0);
  EXPECT_EQ(values.normalized[ParamId::OscAFine], 1.0);
  EXPECT_EQ(values.normalized[ParamId::OscAUnison], 0.0);
  // nan has no place in the range and ends up as 0, while 1.7 is clamped to 1 and -3 to 0.
  EXPECT_EQ(values.normalized[ParamId::OscADetune], 0.0);
  EXPECT_EQ(values.normalized[ParamId::OscAStereo], 0.25);
  // The number is read as far as it goes, so "0.5junk" gives 0.5. A leading blank is skipped too,
  // as in id 9.
  EXPECT_EQ(values.normalized[ParamId::OscBOn], 0.5);
  EXPECT_FALSE(values.name);
  EXPECT_TRUE(values.anyValue());
  // A name is not a value. applyAppSound selects a preset only if there is one, as a test below
  // shows.
  EXPECT_FALSE(parseAppSound("name=Only a name\n").anyValue());
  EXPECT_EQ(parseAppSound("name= spaced  name \n").name, " spaced  name ");
}

class AppSoundFileTest : public test::ControllerTest {
 protected:
  // Built from the fixture's folder and not from appSoundPath(), so that the two can be checked
  // against each other.
  fs::path file() const { return config_ / "Tindral" / "app-sound.txt"; }
};

TEST_F(AppSoundFileTest, LivesInTheConfigurationFolderWhichIsCreated) {
  EXPECT_EQ(appSoundPath(), file());
  EXPECT_TRUE(fs::is_directory(file().parent_path()));
}

TEST_F(AppSoundFileTest, SavedSoundComesBackInAFreshController) {
  set(ParamId::OscAOctave, 0.125);
  set(ParamId::ModWheel, 0.9);  // the mod wheel is the player's, not the sound's
  // Keeps the selected index and changes only the name, so the fresh controller below has to find
  // the preset by the saved name.
  controller_->presets().setCurrent(controller_->currentPreset(), "Heat Reese");
  ASSERT_TRUE(saveAppSound(*controller_, appSoundPath()));
  const std::string text = test::readFile(file());
  EXPECT_NE(text.find("\n4=0.125\n"), std::string::npos);
  EXPECT_EQ(text.find("\n54="), std::string::npos);

  // owned takes over the reference made by new and releases it at the end of the test, so
  // terminate() must still be called before that.
  auto fresh = Steinberg::owned(new Controller());
  ASSERT_EQ(fresh->initialize(nullptr), Steinberg::kResultOk);
  loadAppSound(*fresh, appSoundPath());
  EXPECT_DOUBLE_EQ(fresh->getParamNormalized(ParamId::OscAOctave), 0.125);
  // The fresh controller keeps its own 0, although the wheel stood at 0.9 when the sound was
  // saved.
  EXPECT_EQ(fresh->getParamNormalized(ParamId::ModWheel), 0.0);
  EXPECT_EQ(fresh->currentPresetName(), "Heat Reese");
  ASSERT_GE(fresh->currentPreset(), 0);
  EXPECT_EQ(fresh->presetEntries()[static_cast<size_t>(fresh->currentPreset())].name, "Heat Reese");
  fresh->terminate();
}

TEST_F(AppSoundFileTest, ANameSelectsItsPresetOnlyWhenAValueWasApplied) {
  // Factory preset 3 is expected at index 3 of the controller's list too, which the check after
  // the second apply relies on.
  const std::string factoryName = factoryPresets().at(3).name;
  const int32_t initial = controller_->currentPreset();
  applyAppSound(*controller_, parseAppSound("Tindral app sound 2\nname=" + factoryName + "\n"));
  EXPECT_EQ(controller_->currentPresetName(), factoryName);
  EXPECT_EQ(controller_->currentPreset(), initial);  // no value line: the selection stays

  applyAppSound(*controller_, parseAppSound("Tindral app sound 2\nname=" + factoryName + "\n2=0.5\n"));
  EXPECT_EQ(controller_->currentPreset(), 3);

  applyAppSound(*controller_, parseAppSound("Tindral app sound 2\nname=Nothing Like It\n2=0.5\n"));
  // Values were applied but no preset bears the name, so nothing is selected: -1, not the earlier
  // 3.
  EXPECT_EQ(controller_->currentPreset(), -1);
}

TEST_F(AppSoundFileTest, MissingFileLeavesTheInitialSoundWithoutAWord) {
  const double before = value(ParamId::OscAOctave);
  // An empty message means there is nothing to report. A missing file is normal at a first start,
  // unlike the cases in the next test.
  EXPECT_EQ(loadAppSound(*controller_, appSoundPath()), "");
  EXPECT_EQ(value(ParamId::OscAOctave), before);
  EXPECT_EQ(controller_->currentPresetName(), "Init");
}

// Whatever stands at the file's place, the program starts with the initial sound and
// says which file it skipped: no abort, no wait for a writer, no endless or huge read.
TEST_F(AppSoundFileTest, WhatIsNoSmallFileIsSkippedWithTheReason) {
  const fs::path path = appSoundPath();
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* reason;
  };
  const Case cases[] = {
      {"folder", [&] { fs::create_directories(path); }, "a folder, not a file"},
      {"pipe", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "a named pipe, not a file"},
      {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", path); }, "a device, not a file"},
      {"1.5 GB",
       [&] {
         // The file starts as a valid sound, so a loader that read just its beginning would change
         // the octave and the name, and the checks below would notice.
         test::writeFile(path, "Tindral app sound 2\nname=Big\n4=0.125\n");
         // 1536 MiB, far above the limit of 1 MiB. Extending the file this way writes no data, so
         // the case stays quick.
         fs::resize_file(path, uintmax_t{1536} << 20);
       },
       "larger than 1 MiB"},
  };
  const double before = value(ParamId::OscAOctave);
  for (const Case& c : cases) {
    c.make();
    std::string message;
    // Opening a pipe for reading normally blocks until someone opens it for writing. The helper
    // reports whether the load came back without that.
    EXPECT_TRUE(test::finishesWithoutAWriter(path, [&] { message = loadAppSound(*controller_, path); }))
        << c.what;
    EXPECT_EQ(message, "Skipped " + path.string() + ": " + c.reason) << c.what;
    EXPECT_EQ(value(ParamId::OscAOctave), before) << c.what;
    EXPECT_EQ(controller_->currentPresetName(), "Init") << c.what;
    // The next case needs the same path free. For the link this removes only the link, not the
    // device it points to.
    fs::remove_all(path);
  }
}

// The old sound survives a write that cannot complete (here every file is limited to a
// few bytes, as a full disk takes no more). Written in place, it would be cut short.
TEST_F(AppSoundFileTest, AFailedWriteKeepsThePreviousFile) {
  const fs::path path = appSoundPath();
  set(ParamId::OscAOctave, 0.25);
  ASSERT_TRUE(saveAppSound(*controller_, path));
  const std::string before = test::readFile(path);

  set(ParamId::OscAOctave, 0.75);
  platform::WriteResult result;
  {
    // The limit lasts only for this block, so the checks afterwards run without it. 64 bytes
    // cannot hold the text: its 69 value lines take at least 4 bytes each, 276 in all.
    const test::FileSizeLimit limit(64);
    result = saveAppSound(*controller_, path);
  }
  EXPECT_FALSE(result);
  EXPECT_EQ(test::readFile(path), before);
  // Just one entry may remain in the folder: the old file, with no partly written one beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace Tindral
