// The preset bar in the open editor: stepping with wrap, save mode with its entries, keys
// and the replace question, the status line and the folder as the user knows it.
#include <gtest/gtest.h>

#include "editor/controls/menu_button.h"
#include "editor/controls/zel_button.h"
#include "model/factory_presets.h"
#include "tests/editor/zel_editor_fixture.h"
#include "ui/text_edit.h"

namespace Tindral::test {
namespace {

using namespace ParamId;

class PresetBarTest : public EditorTest {
 protected:
  PresetBar& bar() { return editor_->getPresetBar(); }
  int32_t lastIndex() const { return static_cast<int32_t>(controller_->presetEntries().size()) - 1; }
  bool key(ui::VirtualKey virt) { return window_->keyDown(0, virt); }
  bool normalState() {
    return !bar().inSaveMode() && bar().getNameButton()->isVisible() && !bar().getNameEntry()->isVisible() &&
           bar().getPreviousButton()->isVisible() && bar().getNextButton()->isVisible() &&
           !bar().getCancelButton()->isVisible() && bar().getSaveButton()->getTitle() == "SAVE";
  }
};

TEST_F(PresetBarTest, StepButtonsWrapAndStartAtTheFirstEntryWithoutACurrentPreset) {
  struct Case {
    int32_t current;
    bool next;
    int32_t expected;
  };
  const int32_t last = lastIndex();
  const Case cases[] = {{0, true, 1},  {last, true, 0}, {0, false, last},
                        {3, false, 2}, {-1, true, 0},   {-1, false, 0}};
  for (const Case& c : cases) {
    controller_->presets().setCurrent(c.current, controller_->currentPresetName());
    click(c.next ? static_cast<ui::CView&>(*bar().getNextButton()) : *bar().getPreviousButton());
    EXPECT_EQ(controller_->currentPreset(), c.expected) << c.current << (c.next ? " >" : " <");
  }
}

TEST_F(PresetBarTest, SteppingShowsTheNewSoundInKnobsAtOnce) {
  click(*bar().getNextButton());
  const PresetEntry& entry = controller_->presetEntries()[1];
  EXPECT_EQ(controller_->currentPresetName(), entry.name);
  EXPECT_EQ(bar().getNameButton()->getText(), entry.name);
  // No tick has passed: the refresh ran with the load.
  EXPECT_FLOAT_EQ(control(FilterCutoff).getValue(), static_cast<float>(value(FilterCutoff)));
  EXPECT_EQ(valueText(FilterCutoff), controllerText(FilterCutoff, value(FilterCutoff)));
}

TEST_F(PresetBarTest, SaveProposesMySoundForInitAndTheNameOtherwiseAndTakesTheKeyboard) {
  EXPECT_FALSE(window_->hasKeyboardFocus());
  click(*bar().getSaveButton());
  EXPECT_TRUE(bar().inSaveMode());
  EXPECT_EQ(bar().getNameEntry()->getText(), "My sound");
  EXPECT_TRUE(bar().getNameEntry()->isTextEditing());
  EXPECT_TRUE(window_->hasKeyboardFocus());
  EXPECT_EQ(bar().getSaveButton()->getTitle(), "OK");
  EXPECT_TRUE(bar().getCancelButton()->isVisible());
  EXPECT_FALSE(bar().getNextButton()->isVisible());
  EXPECT_EQ(bar().getStatus()->getText(), "Type a name, then OK (or Enter).  X = cancel");

  click(*bar().getCancelButton());
  EXPECT_TRUE(normalState());
  EXPECT_FALSE(window_->hasKeyboardFocus());  // handed back to the host
  EXPECT_EQ(bar().getStatus()->getText(), "");

  bar().selectPreset(2);
  click(*bar().getSaveButton());
  EXPECT_EQ(bar().getNameEntry()->getText(), controller_->presetEntries()[2].name);
}

TEST_F(PresetBarTest, TypedNameSavedWithReturnLeavesSaveModeWithTheFolderInTheStatus) {
  click(*bar().getSaveButton());
  window_->keyDown(0, ui::VirtualKey::End);
  for (int i = 0; i < 8; ++i) window_->keyDown(0, ui::VirtualKey::Back);
  window_->typeText("Warm Pad");
  EXPECT_TRUE(key(ui::VirtualKey::Return));

  EXPECT_TRUE(fs::exists(presetDir() / "Warm Pad.tdp"));
  EXPECT_TRUE(normalState());
  EXPECT_FALSE(window_->hasKeyboardFocus());
  EXPECT_EQ(bar().getStatus()->getText(), "Saved \"Warm Pad\"  (~/Documents/Tindral Presets)");
  EXPECT_EQ(controller_->currentPresetName(), "Warm Pad");
  EXPECT_EQ(controller_->presetEntries()[static_cast<size_t>(controller_->currentPreset())].name, "Warm Pad");
}

TEST_F(PresetBarTest, AFailedSaveStaysInSaveModeWithTheControllersMessage) {
  click(*bar().getSaveButton());
  bar().getNameEntry()->setText("");
  click(*bar().getSaveButton());  // OK
  EXPECT_TRUE(bar().inSaveMode());
  EXPECT_EQ(bar().getStatus()->getText(), "Type a name first");
  EXPECT_TRUE(window_->hasKeyboardFocus());  // still naming
  EXPECT_FALSE(fs::exists(presetDir()));
}

TEST_F(PresetBarTest, EscapeClosesTheListFirstThenLeavesSaveMode) {
  click(*bar().getSaveButton());
  click(control(OscAWavetable));  // a choice list opens while naming
  ASSERT_TRUE(bar().getPopupList()->isShown());
  EXPECT_TRUE(key(ui::VirtualKey::Escape));
  EXPECT_FALSE(bar().getPopupList()->isShown());
  EXPECT_TRUE(bar().inSaveMode());
  EXPECT_TRUE(key(ui::VirtualKey::Escape));
  EXPECT_TRUE(normalState());
  // With nothing to close, Escape goes on to the host.
  EXPECT_FALSE(key(ui::VirtualKey::Escape));
  EXPECT_FALSE(key(ui::VirtualKey::Return));
}

TEST_F(PresetBarTest, ATakenNameIsReplacedOnlyOnASecondReturnAndEscapeKeepsTheOldFile) {
  writeFile(presetDir() / "Old.tdp", "Tindral preset 2\nname=Old\n24=0.5\n");
  const std::string before = readFile(presetDir() / "Old.tdp");
  set(FilterCutoff, 0.125);
  click(*bar().getSaveButton());
  bar().getNameEntry()->setText("Old");
  EXPECT_TRUE(key(ui::VirtualKey::Return));
  EXPECT_EQ(bar().getStatus()->getText(), "Replace 'Old'? Return = replace, Escape = back");
  EXPECT_TRUE(bar().inSaveMode());
  EXPECT_TRUE(key(ui::VirtualKey::Escape));  // back to naming, nothing written
  EXPECT_TRUE(bar().inSaveMode());
  EXPECT_EQ(bar().getStatus()->getText(), "Type a name, then OK (or Enter).  X = cancel");
  EXPECT_EQ(readFile(presetDir() / "Old.tdp"), before);

  EXPECT_TRUE(key(ui::VirtualKey::Return));
  EXPECT_EQ(readFile(presetDir() / "Old.tdp"), before);  // asked again
  EXPECT_TRUE(key(ui::VirtualKey::Return));
  EXPECT_TRUE(normalState());
  EXPECT_NE(readFile(presetDir() / "Old.tdp"), before);
  EXPECT_EQ(controller_->currentPresetName(), "Old");

  // Saving the loaded preset under its own name is the ordinary save: no question.
  set(FilterCutoff, 0.75);
  click(*bar().getSaveButton());
  EXPECT_TRUE(key(ui::VirtualKey::Return));
  EXPECT_TRUE(normalState());
  EXPECT_NE(readFile(presetDir() / "Old.tdp").find("\n24=0.75\n"), std::string::npos);
}

TEST_F(PresetBarTest, SaveOffersTheLastAuthorAndTheTagsAndWritesThem) {
  bar().selectPreset(1);  // a factory bass: its category is proposed as a tag
  click(*bar().getSaveButton());
  ASSERT_TRUE(bar().getDetailsPanel()->isVisible());
  EXPECT_EQ(bar().getAuthorEntry()->getText(), "");
  EXPECT_EQ(bar().getTagsEntry()->getText(), controller_->presetEntries()[1].category);
  bar().getNameEntry()->setText("Mine");
  EXPECT_TRUE(key(ui::VirtualKey::Tab));
  EXPECT_TRUE(bar().getAuthorEntry()->isTextEditing());
  window_->typeText("Zoë");
  EXPECT_TRUE(key(ui::VirtualKey::Tab));
  window_->keyDown(0, ui::VirtualKey::End);
  window_->typeText(", sub");
  window_->renderAll();
  EXPECT_TRUE(window_->writePng(picturePath("save_details.png")));
  EXPECT_TRUE(key(ui::VirtualKey::Return));
  ASSERT_TRUE(normalState());
  EXPECT_FALSE(bar().getDetailsPanel()->isVisible());
  const std::string text = readFile(presetDir() / "Mine.tdp");
  EXPECT_NE(text.find("\nauthor=Zoë\ntags=" + controller_->presetEntries()[1].category + ", sub\n"),
            std::string::npos)
      << text;
  click(*bar().getSaveButton());
  EXPECT_EQ(bar().getAuthorEntry()->getText(), "Zoë");  // remembered from the last save
}

TEST(PresetFolderText, TheHomeFolderIsWrittenAsATilde) {
  SavedEnv home("HOME"), config("XDG_CONFIG_HOME");
  ::setenv("XDG_CONFIG_HOME", "/nonexistent-config", 1);
  ::setenv("HOME", "/home/ada/", 1);
  EXPECT_EQ(PresetBar::folderForDisplay(), "~/Documents/Tindral Presets");
  ::setenv("HOME", "/", 1);
  EXPECT_EQ(PresetBar::folderForDisplay(), "/Documents/Tindral Presets");
}

}  // namespace
}  // namespace Tindral::test
