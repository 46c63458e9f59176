// Keeping presets: the author, comment and tags lines (and the sound reader skipping them),
// rename, delete to the freedesktop trash, and favourites shared through their file.
#include <gtest/gtest.h>

#include "model/factory_presets.h"
#include "model/preset_format.h"
#include "presets/favourites.h"
#include "presets/preset_details.h"
#include "presets/preset_trash.h"
#include "presets/saved_author.h"
#include "tests/plugin/controller_test_support.h"

namespace Tindral::test {
namespace {

using namespace ParamId;

// The tests go through the controller for saving, renaming and deleting, then look at the disk
// directly. The favourites and the saved author are reached through their own functions, which
// share state by way of files below config_.
class PresetKeeping : public ControllerTest {
 protected:
  // A failed assert in here only leaves the helper: the test is marked as failed but the caller
  // goes on. Saving also selects the new preset, which the tests on the selection count on.
  void save(const std::string& name, const PresetDetails& details = {}) {
    std::string message;
    ASSERT_TRUE(controller_->savePreset(name, details, message)) << message;
  }
  // The name is used as it is, so it must be one that saving does not alter by its clean-up.
  fs::path file(const std::string& name) const { return presetDir() / (name + ".tdp"); }
  fs::path trash() const { return home_ / ".local" / "share" / "Trash"; }
};

TEST_F(PresetKeeping, DetailsAreWrittenAfterTheNameAndTheSoundReaderSkipsThem) {
  set(FilterCutoff, 0.25);
  // The line break in the comment is removed, since it would end the line and start a bogus one.
  // The second "pad" is dropped and the first keeps its place.
  save("Warm", {"Ann Bö", "dark, slow\nattack", {"pad", "warm", "pad"}});
  const std::string text = readFile(file("Warm"));
  // Compares everything before the line of parameter 0, so the check does not depend on the values
  // of the sound.
  EXPECT_EQ(text.substr(0, text.find("\n0=")),
            "Tindral preset 2\nname=Warm\nauthor=Ann Bö\ncomment=dark, slowattack\ntags=pad, warm");

  // The landed reader: detail keys are no parameter numbers, so they change nothing.
  NormalizedValues withDetails = defaultNormalizedValues(), without = defaultNormalizedValues();
  readPresetText(std::string_view(text), withDetails);
  NormalizedValues values{};
  for (int32_t id = 0; id < kParamCount; ++id) values[id] = value(id);
  // The same sound written without details. Both reads start from the defaults, so equal results
  // mean the detail lines added nothing.
  readPresetText(std::string_view(writePresetText("Warm", values)), without);
  EXPECT_EQ(withDetails, without);
  // Two reads that both did nothing would be equal too. This shows that the parameter lines after
  // the details were really read.
  EXPECT_DOUBLE_EQ(withDetails[FilterCutoff], 0.25);

  controller_->rescanPresets();
  const PresetEntry& entry = controller_->presetEntries()[controller_->presets().findUser("Warm")];
  EXPECT_EQ(entry.author, "Ann Bö");
  EXPECT_EQ(entry.comment, "dark, slowattack");
  EXPECT_EQ(entry.tags, (std::vector<std::string>{"pad", "warm"}));
  // Factory presets name their maker and carry their category as a tag.
  EXPECT_EQ(controller_->presetEntries()[1].author, "Brellic");
  EXPECT_EQ(controller_->presetEntries()[1].tags,
            std::vector<std::string>{controller_->presetEntries()[1].category});
}

TEST_F(PresetKeeping, FileWithoutDetailsAndDamagedDetailLinesReadAsNone) {
  writeFile(file("Plain"), "Tindral preset 2\nname=Plain\n5=0.5\n");
  // One kind of damage per line: a key without a value, a key without "=", a list with only blanks
  // and commas, and a comment made of a control byte and an ill-formed byte.
  writeFile(file("Odd"), "Tindral preset 2\nauthor=\nauthor\ntags=,, ,\ncomment=\x01\xff\r\n");
  controller_->rescanPresets();
  for (const char* name : {"Plain", "Odd"}) {
    const PresetEntry& entry = controller_->presetEntries()[controller_->presets().findUser(name)];
    EXPECT_EQ(entry.author, "") << name;
    EXPECT_TRUE(entry.tags.empty()) << name;
  }
  const PresetEntry& odd = controller_->presetEntries()[controller_->presets().findUser("Odd")];
  EXPECT_EQ(odd.comment, "\xEF\xBF\xBD");  // the ill-formed byte as U+FFFD, the control dropped
}

TEST_F(PresetKeeping, RenameMovesTheFileKeepsTheStarAndTheSelectionAndRefusesATakenName) {
  save("Alpha");
  save("Beta");
  // The last save left Beta selected, so Alpha is loaded to make the renamed preset the current
  // one.
  controller_->loadPreset(controller_->presets().findUser("Alpha"));
  const std::string alphaBytes = readFile(file("Alpha"));
  {
    // The block ends this object before the rename. The star has to travel through the favourites
    // file, from which the later object reads it.
    Favourites favourites;
    std::string error;
    ASSERT_TRUE(
        favourites.toggle(controller_->presetEntries()[controller_->presets().findUser("Alpha")], error));
  }
  std::string message;
  EXPECT_FALSE(controller_->renamePreset(controller_->presets().findUser("Alpha"), "Beta", message));
  EXPECT_EQ(message, "A preset named \"Beta\" exists already");
  // The refusal comes before anything is moved.
  EXPECT_EQ(readFile(file("Alpha")), alphaBytes);

  ASSERT_TRUE(controller_->renamePreset(controller_->presets().findUser("Alpha"), "Zeta", message));
  EXPECT_EQ(message, "Renamed \"Alpha\" to \"Zeta\"");
  EXPECT_FALSE(fs::exists(file("Alpha")));
  // Renaming leaves the contents alone, so the name line inside still says Alpha. That does no
  // harm, as the list takes its names from the file names.
  EXPECT_EQ(readFile(file("Zeta")), alphaBytes);
  EXPECT_EQ(controller_->currentPresetName(), "Zeta");
  // The index has to move as well: with n factory entries Alpha was at n before Beta, while Zeta
  // sorts after Beta and lands at n + 1.
  EXPECT_EQ(controller_->currentPreset(), controller_->presets().findUser("Zeta"));
  Favourites favourites;
  EXPECT_TRUE(favourites.contains(controller_->presetEntries()[controller_->presets().findUser("Zeta")]));

  EXPECT_FALSE(controller_->renamePreset(1, "Factory", message));  // factory presets stay
}

TEST_F(PresetKeeping, DeleteMovesTheFileToTheTrashWithItsInfoAndNeverUnlinks) {
  save("Gone");
  save("Gone 2");
  const std::string bytes = readFile(file("Gone"));
  for (int round = 0; round < 2; ++round) {
    if (round == 1) save("Gone");  // the same name trashed twice gets a second name
    // In the second round the save has just selected "Gone". Loading "Gone 2" again makes sure
    // that the deleted preset is not the selected one.
    controller_->loadPreset(controller_->presets().findUser("Gone 2"));
    std::string message;
    // With n factory entries "Gone" is at n and the selected "Gone 2" at n + 1. After the delete
    // "Gone 2" moves down to n, and the current index must go with it.
    ASSERT_TRUE(controller_->deletePreset(controller_->presets().findUser("Gone"), message)) << message;
    EXPECT_EQ(message, "Moved \"Gone\" to the trash");
    EXPECT_FALSE(fs::exists(file("Gone")));
  }
  EXPECT_EQ(readFile(trash() / "files" / "Gone.tdp"), bytes);
  EXPECT_TRUE(fs::exists(trash() / "files" / "Gone.2.tdp"));
  const std::string info = readFile(trash() / "info" / "Gone.tdp.trashinfo");
  // The date depends on when the test runs, so the text is compared only up to it. The check after
  // this one wants just a year that begins with 20.
  EXPECT_EQ(info.substr(0, info.find("DeletionDate=")),
            "[Trash Info]\nPath=" + trashInfoPath(file("Gone").string()) + "\n");
  EXPECT_NE(info.find("DeletionDate=20"), std::string::npos);
  EXPECT_TRUE(fs::exists(trash() / "info" / "Gone.2.tdp.trashinfo"));
  // The path is encoded byte by byte in UTF-8: a blank gives %20, "Ö" gives the two bytes %C3%96
  // and "%" gives %25. Slashes stay as they are.
  EXPECT_EQ(trashInfoPath("/a b/Ö%.tdp"), "/a%20b/%C3%96%25.tdp");
  // The selection followed its entry.
  EXPECT_EQ(controller_->currentPreset(), controller_->presets().findUser("Gone 2"));
  EXPECT_EQ(controller_->currentPresetName(), "Gone 2");
}

TEST_F(PresetKeeping, DeletingTheSelectedPresetKeepsItsNameAndSelectsNone) {
  save("Solo");
  std::string message;
  // Saving selected "Solo", so the current index is the one to delete.
  ASSERT_TRUE(controller_->deletePreset(controller_->currentPreset(), message));
  EXPECT_EQ(controller_->currentPreset(), -1);
  EXPECT_EQ(controller_->currentPresetName(), "Solo");
}

TEST_F(PresetKeeping, TrashThatCannotBeMadeLeavesTheFileWhereItIs) {
  save("Stays");
  // With a plain file at this path the folders below it cannot be made, not even by root.
  writeFile(home_ / ".local" / "share" / "Trash", "a file where the trash folder should be");
  std::string message;
  EXPECT_FALSE(controller_->deletePreset(controller_->presets().findUser("Stays"), message));
  EXPECT_NE(message.find("Couldn't move to the trash"), std::string::npos) << message;
  EXPECT_TRUE(fs::exists(file("Stays")));
}

TEST_F(PresetKeeping, FavouritesAreSharedThroughTheirFileAndKeepForeignLines) {
  writeFile(config_ / "Tindral" / "favourites.txt", "Tindral favourites 1\nfuture=kept\nfactory=Init\n");
  // Copies, not references, so they do not depend on the controller's list.
  const PresetEntry init = controller_->presetEntries()[0];
  const PresetEntry bass = controller_->presetEntries()[1];
  Favourites first, second;
  EXPECT_TRUE(first.contains(init));
  std::string error;
  ASSERT_TRUE(first.toggle(bass, error));
  // Had the second object written only the stars it knew of, bass would be lost here. Reading the
  // file again first leaves bass in and takes out just Init.
  ASSERT_TRUE(second.toggle(init, error));  // reads the first one's change before writing
  Favourites third;
  EXPECT_TRUE(third.contains(bass));
  EXPECT_FALSE(third.contains(init));
  // The unknown "future" line keeps its place, the line of Init is gone and the new star is at the
  // end.
  EXPECT_EQ(readFile(config_ / "Tindral" / "favourites.txt"),
            "Tindral favourites 1\nfuture=kept\nfactory=" + bass.name + "\n");
}

TEST_F(PresetKeeping, FavouriteLineEndingInSeveralReturnsIsOneStarThatUnstars) {
  const PresetEntry bass = controller_->presetEntries()[1];
  // Taking off just one carriage return would leave a name ending in "\r", which matches no
  // preset: the star would not show, and toggling would add a second line.
  writeFile(config_ / "Tindral" / "favourites.txt",
            "Tindral favourites 1\r\nfactory=" + bass.name + "\r\r\n");
  Favourites favourites;
  EXPECT_TRUE(favourites.contains(bass));
  std::string error;
  ASSERT_TRUE(favourites.toggle(bass, error));
  EXPECT_FALSE(favourites.contains(bass));
  // A new object has only the file to go by, so the star is gone from the disk too, not just from
  // memory.
  EXPECT_FALSE(Favourites().contains(bass));
  EXPECT_EQ(readFile(config_ / "Tindral" / "favourites.txt"), "Tindral favourites 1\n");
}

TEST_F(PresetKeeping, AFavouritesFileThatCannotBeReadIsNeverWrittenOver) {
  const PresetEntry bass = controller_->presetEntries()[1];
  const fs::path file = config_ / "Tindral" / "favourites.txt";
  // Over the size limit: every star in it would be lost to a write of the one just made.
  std::string large = "Tindral favourites 1\nfactory=Init\n";
  // Fills the text up to 307200 bytes with "#" characters, which is more than the reader accepts.
  large.resize(300 * 1024, '#');
  writeFile(file, large);
  Favourites favourites;
  std::string error;
  EXPECT_FALSE(favourites.toggle(bass, error));
  EXPECT_NE(error.find("favourites.txt: larger than"), std::string::npos) << error;
  // The failed write must not leave a star in memory that the file does not have.
  EXPECT_FALSE(favourites.contains(bass));
  EXPECT_EQ(readFile(file), large);
}

TEST_F(PresetKeeping, AuthorIsRememberedInTheSettingsFileBesideOtherKeys) {
  writeFile(config_ / "Tindral" / "settings.txt", "zoom=150\n");
  EXPECT_EQ(savedAuthor(), "");
  // The blanks around the name are trimmed before it is stored.
  ASSERT_TRUE(rememberAuthor("  Kai  "));
  EXPECT_EQ(savedAuthor(), "Kai");
  ASSERT_TRUE(rememberAuthor("Lee"));
  // The second call replaced the author line instead of adding another, and left the zoom line
  // untouched.
  EXPECT_EQ(readFile(config_ / "Tindral" / "settings.txt"), "zoom=150\nauthor=Lee\n");
}

}  // namespace
}  // namespace Tindral::test
