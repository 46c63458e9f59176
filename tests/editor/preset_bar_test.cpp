// The preset bar in the open editor: stepping with wrap, the grouped list, save mode with
// its entry and keys, the status line and the folder as the user knows it.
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
  // The result is signed so that it compares directly with preset indices, where -1 stands for no
  // current preset.
  int32_t lastIndex() const { return static_cast<int32_t>(controller_->presetEntries().size()) - 1; }
  // Returns whether the editor used the key. False means that the key is left for the host.
  bool key(ui::VirtualKey virt) { return window_->keyDown(0, virt); }
  // Save mode swaps the controls as a set: the name entry and the cancel button replace the name
  // button and the two step buttons, and SAVE becomes OK. Checking them all together catches a
  // swap that was only half undone.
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
  // With no current preset both directions lead to entry 0. Plain arithmetic would be right only
  // for next, -1 + 1 = 0, while previous would give -2 before wrapping.
  const Case cases[] = {{0, true, 1},  {last, true, 0}, {0, false, last},
                        {3, false, 2}, {-1, true, 0},   {-1, false, 0}};
  for (const Case& c : cases) {
    // Only the index is changed and the name is passed back as it was, so each case starts from a
    // chosen position without loading a sound.
    controller_->presets().setCurrent(c.current, controller_->currentPresetName());
    click(c.next ? static_cast<ui::CView&>(*bar().getNextButton()) : *bar().getPreviousButton());
    EXPECT_EQ(controller_->currentPreset(), c.expected) << c.current << (c.next ? " >" : " <");
  }
}

TEST_F(PresetBarTest, SteppingShowsTheNewSoundInKnobsAtOnce) {
  click(*bar().getNextButton());
  // The step goes from entry 0, current in a fresh editor, to entry 1. Name, knob and value text
  // are then each compared with the controller, since they are separate views that could fall out
  // of date one by one.
  const PresetEntry& entry = controller_->presetEntries()[1];
  EXPECT_EQ(controller_->currentPresetName(), entry.name);
  EXPECT_EQ(bar().getNameButton()->getText(), entry.name);
  // No tick has passed: the refresh ran with the load.
  EXPECT_FLOAT_EQ(control(FilterCutoff).getValue(), static_cast<float>(value(FilterCutoff)));
  EXPECT_EQ(valueText(FilterCutoff), controllerText(FilterCutoff, value(FilterCutoff)));
}

TEST_F(PresetBarTest, SaveProposesMySoundForInitAndTheNameOtherwiseAndTakesTheKeyboard) {
  // The window holds the keyboard only while a name is being typed. Otherwise the host would lose
  // its own shortcuts whenever the editor is open.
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

  // Any entry other than the initial sound will do. Its own name is then proposed, which the
  // second click on SAVE checks.
  bar().selectPreset(2);
  click(*bar().getSaveButton());
  EXPECT_EQ(bar().getNameEntry()->getText(), controller_->presetEntries()[2].name);
}

TEST_F(PresetBarTest, TypedNameSavedWithReturnLeavesSaveModeWithTheFolderInTheStatus) {
  click(*bar().getSaveButton());
  // End puts the caret behind the proposed text and drops any selection, so each Backspace removes
  // one character. "My sound" has eight, which leaves the entry empty for the new name.
  window_->keyDown(0, ui::VirtualKey::End);
  for (int i = 0; i < 8; ++i) window_->keyDown(0, ui::VirtualKey::Back);
  window_->typeText("Warm Pad");
  EXPECT_TRUE(key(ui::VirtualKey::Return));

  EXPECT_TRUE(fs::exists(presetDir() / "Warm Pad.tdp"));
  EXPECT_TRUE(normalState());
  EXPECT_FALSE(window_->hasKeyboardFocus());
  EXPECT_EQ(bar().getStatus()->getText(), "Saved \"Warm Pad\"  (~/Documents/Tindral Presets)");
  EXPECT_EQ(controller_->currentPresetName(), "Warm Pad");
  // The saved preset must also be the current one in the list. If the index were still -1, the
  // cast would make it a huge position, so this relies on the save having set it.
  EXPECT_EQ(controller_->presetEntries()[static_cast<size_t>(controller_->currentPreset())].name, "Warm Pad");
}

TEST_F(PresetBarTest, AFailedSaveStaysInSaveModeWithTheControllersMessage) {
  click(*bar().getSaveButton());
  // An empty name is refused before anything touches the disk, which is why not even the preset
  // folder exists at the end.
  bar().getNameEntry()->setText("");
  click(*bar().getSaveButton());  // OK
  EXPECT_TRUE(bar().inSaveMode());
  EXPECT_EQ(bar().getStatus()->getText(), "Type a name first");
  EXPECT_TRUE(window_->hasKeyboardFocus());  // still naming
  EXPECT_FALSE(fs::exists(presetDir()));
}

TEST_F(PresetBarTest, EscapeClosesTheListFirstThenLeavesSaveMode) {
  click(*bar().getSaveButton());
  // The wavetable choice opens in the same PopupList as the presets, so one Escape rule covers
  // both. Each press undoes one layer, the list first and the naming second.
  click(control(OscAWavetable));  // a choice list opens while naming
  ASSERT_TRUE(bar().getPopupList()->isShown());
  EXPECT_TRUE(key(ui::VirtualKey::Escape));
  EXPECT_FALSE(bar().getPopupList()->isShown());
  EXPECT_TRUE(bar().inSaveMode());
  EXPECT_TRUE(key(ui::VirtualKey::Escape));
  EXPECT_TRUE(normalState());
  // With nothing to close, Escape goes on to the host.
  EXPECT_FALSE(key(ui::VirtualKey::Escape));
  // Return saves only in save mode. Here there is nothing to confirm, so it is passed on like
  // Escape.
  EXPECT_FALSE(key(ui::VirtualKey::Return));
}

TEST_F(PresetBarTest, ListIsGroupedByCategoryRescannedAndLeavesSaveMode) {
  // The file appears after the editor was opened, so it can be listed only if opening the list
  // scans the folder again.
  writeFile(presetDir() / "Zed.tdp", "name=Zed\n");
  bar().selectPreset(4);
  click(*bar().getSaveButton());
  // Called directly because the name button is hidden in save mode and cannot be clicked. Its
  // rectangle still serves as the anchor.
  bar().openPresetList(bar().getNameButton()->getFrameRect());
  EXPECT_TRUE(normalState());

  PopupList* popup = bar().getPopupList();
  ASSERT_TRUE(popup->isShown());
  std::vector<std::string> headers;
  int32_t currents = 0;
  bool userListed = false;
  for (const PopupItem& item : popup->getItems()) {
    if (item.header) {
      headers.push_back(item.text);
      EXPECT_EQ(item.value, -1);
      continue;
    }
    // The flag adds 0 or 1, so the sum is the number of entries marked current. It must be exactly
    // one, and that one must carry preset index 4.
    currents += item.current;
    if (item.current) {
      EXPECT_EQ(item.value, 4);
    }
    userListed = userListed || item.text == "Zed";
  }
  EXPECT_EQ(headers, (std::vector<std::string>{"INIT", "BASS", "LEAD", "PAD", "PLUCK", "FX", "MY PRESETS"}));
  EXPECT_EQ(currents, 1);
  EXPECT_TRUE(userListed);
  // The panel fits the window.
  EXPECT_GE(popup->getPanelRect().left, 0);
  EXPECT_LE(popup->getPanelRect().right, 1000);
}

TEST_F(PresetBarTest, ManyUserPresetsNarrowTheColumnsSoEveryEntryStaysReachable) {
  // 50 user presets: "My presets" takes three columns, nine in all, wider than the window at
  // full width.
  for (int i = 0; i < 50; ++i) writeFile(presetDir() / ("User " + std::to_string(100 + i) + ".tdp"), "");
  // The names run from User 100 to User 149, all with three digits, so sorting them as text keeps
  // their numeric order. The files are empty, so the names shown come from the file names.
  click(*bar().getNameButton());
  PopupList* popup = bar().getPopupList();
  ASSERT_TRUE(popup->isShown());
  EXPECT_GE(popup->getPanelRect().left, 0);
  EXPECT_LE(popup->getPanelRect().right, 1000);
  // User presets form the last group, so the last item is the one pushed off the window first if
  // the columns stay too wide. Picking it proves that it can be reached, not just that it is
  // listed.
  const PopupItem& last = popup->getItems().back();
  EXPECT_EQ(last.text, "User 149");
  window_->mouseDown(last.rect.getCenter());
  window_->mouseUp(last.rect.getCenter());
  EXPECT_EQ(controller_->currentPresetName(), "User 149");
}

TEST_F(PresetBarTest, AHeaderCannotBePickedAndAnEntryLoads) {
  click(*bar().getNameButton());
  PopupList* popup = bar().getPopupList();
  const PopupItem& header = popup->getItems()[0];
  ASSERT_TRUE(header.header);
  // Edits from opening the editor are dropped, so the later checks see only what the clicks cause:
  // none for the header, some for the entry.
  handler_->edits.clear();
  window_->mouseDown(header.rect.getCenter());
  window_->mouseUp(header.rect.getCenter());
  EXPECT_FALSE(popup->isShown());
  EXPECT_EQ(controller_->currentPreset(), 0);
  EXPECT_TRUE(handler_->edits.empty());

  click(*bar().getNameButton());
  // Headers take up places in the list, so an item's position is not its preset index. The entry
  // is found by its value instead.
  const PopupItem* pick = nullptr;
  for (const PopupItem& item : popup->getItems())
    if (!item.header && item.value == 5) pick = &item;
  ASSERT_NE(pick, nullptr);
  // The point is copied before the press because pick refers to an item inside the popup, and the
  // press closes the list.
  const ui::CPoint where = pick->rect.getCenter();
  window_->mouseDown(where);
  window_->mouseUp(where);
  EXPECT_EQ(controller_->currentPreset(), 5);
  EXPECT_FALSE(handler_->edits.empty());
}

// The configuration folder points to a place that does not exist, so no user directory settings
// can move Documents and HOME alone decides the path.
TEST(PresetFolderText, TheHomeFolderIsWrittenAsATilde) {
  SavedEnv home("HOME"), config("XDG_CONFIG_HOME");
  ::setenv("XDG_CONFIG_HOME", "/nonexistent-config", 1);
  ::setenv("HOME", "/home/ada/", 1);
  // The slash at the end of HOME must neither stop the match nor leave a double slash after the
  // tilde.
  EXPECT_EQ(PresetBar::folderForDisplay(), "~/Documents/Tindral Presets");
  ::setenv("HOME", "/", 1);
  // With the root as home, every absolute path would begin with it, so the path is written in full
  // without a tilde.
  EXPECT_EQ(PresetBar::folderForDisplay(), "/Documents/Tindral Presets");
}

}  // namespace
}  // namespace Tindral::test
