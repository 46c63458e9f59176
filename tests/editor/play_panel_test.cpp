// The play panel in the standalone editor, offscreen over a test implementation of the
// program's hooks: the octave selector and its limits, the computer keyboard (the key
// table, held keys across octave changes, repeats, chords, typing, focus loss), the
// buttons, the recording time and the lit keys.
#include <gtest/gtest.h>

#include "editor/controls/choice_button.h"
#include "editor/controls/engine_meter.h"
#include "editor/controls/menu_button.h"
#include "editor/controls/popup_list.h"
#include "editor/controls/zel_button.h"
#include "editor/keys_view.h"
#include "editor/play_panel.h"
#include "plugin/meter_params.h"
#include "tests/editor/test_hooks.h"
#include "tests/editor/zel_editor_fixture.h"
#include "ui/text_edit.h"

namespace Tindral::test {
namespace {

using Log = std::vector<std::string>;

class PlayPanelTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    if (HasFatalFailure()) return;
    hooks_ = std::make_unique<TestHooks>();
    editor_ = Steinberg::owned(new ZelEditor(*controller_, EditorContext{hooks_.get()}, controller_.get()));
    ASSERT_TRUE(editor_->open(nullptr, ui::PlatformType::kOffscreen));
    window_ = ui::offscreenWindowOf(*editor_->getFrame());
    window_->focusChanged(true);
  }
  void TearDown() override {
    if (editor_ && editor_->getFrame()) editor_->close();
    editor_ = nullptr;
    hooks_.reset();
    ControllerTest::TearDown();
  }
  PlayPanel& panel() { return editor_->getPlayPanel(); }
  void press(char32_t c, ui::Modifiers mods = {}, bool repeat = false) {
    window_->keyDown(c, {}, mods, repeat);
  }
  void release(char32_t c, ui::Modifiers mods = {}) { window_->keyUp(c, {}, mods); }
  void type(char32_t c) {
    press(c);
    release(c);
  }
  void clickTag(int32_t tag) {
    ui::CView* button = findTag(tag);
    ASSERT_NE(button, nullptr) << tag;
    const ui::CPoint centre = button->getFrameRect().getCenter();
    window_->mouseDown(centre);
    window_->mouseUp(centre);
  }
  ui::CView* findTag(int32_t tag) {
    const ui::CFrame& frame = *editor_->getFrame();
    for (size_t i = 0; i < frame.getNbViews(); ++i) {
      auto* control = dynamic_cast<ui::CControl*>(frame.getView(i));
      if (control && control->getTag() == tag) return control;
    }
    return nullptr;
  }
  std::string octaveText() { return panel().getOctaveLabel()->getText(); }

  std::unique_ptr<TestHooks> hooks_;
  Steinberg::IPtr<ZelEditor> editor_;
  ui::OffscreenWindow* window_ = nullptr;
};

TEST_F(PlayPanelTest, PanelSitsAtTheBottomWithTheOctaveOfItsKeyboard) {
  EXPECT_EQ(editor_->getFrame()->getViewSize().getHeight(), 764);
  ASSERT_TRUE(panel().isBuilt());
  EXPECT_EQ(panel().getKeys()->getViewSize(), ui::CRect(152, 674, 768, 758));
  EXPECT_EQ(panel().getBaseNote(), 48);
  EXPECT_EQ(octaveText(), "C2 - C5");
  EXPECT_EQ(panel().getRecordButton()->getTitle(), "REC");
  for (int32_t tag = 1020; tag <= 1025; ++tag) EXPECT_NE(findTag(tag), nullptr) << tag;
}

TEST_F(PlayPanelTest, OctaveButtonsAndZXStopAtTheLimits) {
  for (int i = 0; i < 4; ++i) clickTag(kOctaveDownTag);
  EXPECT_EQ(panel().getBaseNote(), 12);
  EXPECT_EQ(octaveText(), "C-1 - C2");
  EXPECT_EQ(panel().getKeys()->getBaseNote(), 12);
  for (int i = 0; i < 7; ++i) type('x');
  EXPECT_EQ(panel().getBaseNote(), 84);
  EXPECT_EQ(octaveText(), "C5 - C8");
  clickTag(kOctaveUpTag);
  EXPECT_EQ(panel().getBaseNote(), 84);
  press('z', {}, true);  // an auto-repeat moves nothing
  EXPECT_EQ(panel().getBaseNote(), 84);
  type('Z');
  EXPECT_EQ(panel().getBaseNote(), 72);
  EXPECT_TRUE(hooks_->notes.empty());
}

TEST_F(PlayPanelTest, TheKeyRowPlaysAChromaticRunFromTheCAboveTheBase) {
  const std::string keys = PlayPanel::kNoteKeys;
  for (size_t i = 0; i < keys.size(); ++i) type(static_cast<char32_t>(keys[i]));
  ASSERT_EQ(hooks_->notes.size(), keys.size() * 2);
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(hooks_->notes[2 * i].note, 60 + static_cast<int>(i)) << keys[i];
    EXPECT_FLOAT_EQ(hooks_->notes[2 * i].velocity, 0.8f);
    EXPECT_FALSE(hooks_->notes[2 * i + 1].on);
  }
  hooks_->notes.clear();
  panel().setBaseNote(84);
  type('\'');
  panel().setBaseNote(12);
  type('a');
  type('A');  // with Shift: the same key
  type('q');  // not a note key
  EXPECT_EQ(hooks_->noteLog(), (Log{"on 113", "off 113", "on 24", "off 24", "on 24", "off 24"}));
}

// Keys play by where they sit, so the hand shape is the same on every layout: the key in
// A's place is C on AZERTY (where it types q) and on a Russian layout (where it types a
// Cyrillic letter); AZERTY's z, in W's place, plays C#, and its w, in Z's place, moves the
// octave.
TEST_F(PlayPanelTest, KeysPlayByTheirPlaceWhateverTheLayoutTypes) {
  struct Key {
    const char* layout;
    char32_t typed;
    uint32_t keyCode;  // Linux key number: where the key sits
  };
  const Key keys[] = {
      {"fr", U'q', 30},       // A's place
      {"fr", U'z', 17},       // W's place
      {"fr", U'a', 16},       // Q's place: no note
      {"fr", U'm', 39},       // ;'s place
      {"ru", U'\u0444', 30},  // A's place
      {"ru", U'\u0432', 32},  // D's place
      {"ru", U'\u044d', 40},  // ''s place
  };
  for (const Key& k : keys) {
    ui::KeyboardEvent down;
    down.character = k.typed;
    down.keyCode = k.keyCode;
    window_->key(down);
    ui::KeyboardEvent up = down;
    up.type = ui::KeyboardEvent::Type::KeyUp;
    up.character = 0;  // the release may type something else (Shift let go): the place counts
    window_->key(up);
  }
  EXPECT_EQ(hooks_->noteLog(), (Log{"on 60", "off 60", "on 61", "off 61", "on 76", "off 76", "on 60",
                                    "off 60", "on 64", "off 64", "on 77", "off 77"}));

  ui::KeyboardEvent azertyW;  // in Z's place: octave down
  azertyW.character = U'w';
  azertyW.keyCode = 44;
  EXPECT_TRUE(window_->key(azertyW));
  EXPECT_EQ(panel().getBaseNote(), 36);
  ui::KeyboardEvent held;  // with Ctrl nothing plays, whatever the place
  held.character = U'q';
  held.keyCode = 30;
  held.modifiers = ui::Modifiers(ui::ModifierKey::Control);
  EXPECT_FALSE(window_->key(held));
  EXPECT_EQ(hooks_->notes.size(), 12u);
}

TEST_F(PlayPanelTest, AHeldKeyKeepsItsNoteAcrossAnOctaveChange) {
  press('a');
  type('x');
  release('a');
  type('a');
  EXPECT_EQ(hooks_->noteLog(), (Log{"on 60", "off 60", "on 72", "off 72"}));
}

TEST_F(PlayPanelTest, RepeatsChordsAndTypingPlayNothing) {
  press('a');
  press('a', {}, true);  // auto-repeat while held
  press('a');            // a second press without a release
  release('a');
  press('a', ui::Modifiers(ui::ModifierKey::Control));
  release('a', ui::Modifiers(ui::ModifierKey::Control));
  press('s', ui::Modifiers(ui::ModifierKey::Alt));
  release('s', ui::Modifiers(ui::ModifierKey::Alt));
  EXPECT_EQ(hooks_->noteLog(), (Log{"on 60", "off 60"}));

  editor_->getPresetBar().enterSaveMode();
  ASSERT_NE(dynamic_cast<ui::CTextEdit*>(editor_->getFrame()->getFocusView()), nullptr);
  type('d');
  type('f');
  EXPECT_EQ(hooks_->noteLog(), (Log{"on 60", "off 60"}));
}

// A note must end when its key does, whatever came in between: Ctrl pressed while the key
// is held, the name entry opened, or the window losing the keyboard.
TEST_F(PlayPanelTest, EveryPlayedNoteIsReleased) {
  press('a');
  release('a', ui::Modifiers(ui::ModifierKey::Control));
  press('s');
  editor_->getPresetBar().enterSaveMode();
  release('s');
  editor_->getPresetBar().leaveSaveMode();
  press('d');
  press('f');
  window_->focusChanged(false);
  editor_->onTimer();
  EXPECT_EQ(hooks_->noteLog(),
            (Log{"on 60", "off 60", "on 62", "off 62", "on 64", "on 65", "off 64", "off 65"}));
  EXPECT_TRUE(panel().getHeldKeys().empty());
  release('d');  // the key-up that arrives later finds nothing held
  EXPECT_EQ(hooks_->notes.size(), 8u);
}

TEST_F(PlayPanelTest, ButtonsReachTheProgramAndTheRefreshShowsItsState) {
  hooks_->seconds = 75.6;
  clickTag(kRecordTag);
  EXPECT_EQ(panel().getRecordButton()->getTitle(), "STOP");
  EXPECT_EQ(panel().getRecordingLabel()->getText(), "recording  1:15");
  clickTag(kRecordTag);
  EXPECT_EQ(panel().getRecordButton()->getTitle(), "REC");
  EXPECT_EQ(panel().getRecordingLabel()->getText(), "");

  hooks_->message = "Saved Tindral Init C3.wav";
  hooks_->status = "48000 Hz, float - MIDI: none";
  clickTag(kSaveNoteTag);
  clickTag(kFolderTag);
  EXPECT_EQ(hooks_->calls, (Log{"toggleRecording", "toggleRecording", "saveNote", "openFolder"}));
  EXPECT_EQ(panel().getMessageLabel()->getText(), "Saved Tindral Init C3.wav");
  EXPECT_EQ(panel().getStatusLabel()->getText(), "48000 Hz, float - MIDI: none");

  EXPECT_EQ(PlayPanel::recordingText(true, 0.4), "recording  0:00");
  EXPECT_EQ(PlayPanel::recordingText(true, 600), "recording  10:00");
  EXPECT_EQ(PlayPanel::recordingText(false, 12), "");
}

TEST_F(PlayPanelTest, TheOutputMenuListsTheProgramsOutputsAndAPickSwitches) {
  MenuButton* button = panel().getOutputButton();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->getText(), "OUTPUT  none");
  // No outputs to choose: the click opens nothing.
  clickTag(kAudioOutputTag);
  PopupList* popup = findPopupList(*button);
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(popup->isVisible());

  hooks_->outputs = {"JACK", "default", "hw:CARD=PCH,DEV=0", "null", "tindral_file"};
  hooks_->currentOutput = "default";
  editor_->onTimer();
  EXPECT_EQ(button->getText(), "OUTPUT  default");
  clickTag(kAudioOutputTag);
  ASSERT_TRUE(popup->isVisible());
  ASSERT_EQ(popup->getItems().size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(popup->getItems()[i].text, hooks_->outputs[i]);
    EXPECT_EQ(popup->getItems()[i].current, i == 1) << i;
  }
  // Inside the window, above the panel's header.
  const ui::CRect list = popup->getPanelRect(), window = editor_->getFrame()->getViewSize();
  EXPECT_TRUE(list.left >= window.left && list.right <= window.right && list.top >= window.top) << list.left;
  EXPECT_LE(popup->getPanelRect().bottom, PlayPanel::kOutputRect.top);
  const ui::CPoint jack = popup->getItems()[0].rect.getCenter();
  window_->mouseDown(jack);
  window_->mouseUp(jack);
  EXPECT_FALSE(popup->isVisible());
  EXPECT_EQ(hooks_->calls.back(), "chooseAudioOutput JACK");
  EXPECT_EQ(button->getText(), "OUTPUT  JACK");
}

TEST_F(PlayPanelTest, ANoteFromElsewhereLightsItsKeyAtTheNextRefresh) {
  window_->renderAll();
  const ui::CPoint c3 = panel().getKeys()->keyRect(60).getCenter() + ui::CPoint(0, 25);
  const ui::CColor idle = window_->pixel(static_cast<int>(c3.x), static_cast<int>(c3.y));
  hooks_->down[60] = true;  // as a MIDI keyboard would press it
  editor_->onTimer();
  EXPECT_TRUE(panel().getKeys()->isDirty());
  window_->render();
  const ui::CColor lit = window_->pixel(static_cast<int>(c3.x), static_cast<int>(c3.y));
  EXPECT_LT(lit.red, idle.red - 60);  // pale grey turned cyan
}

TEST_F(PlayPanelTest, ARefreshWithNothingChangedPaintsNothingAndTheMeterFollowsTheProgram) {
  int32_t voices = 0;  // what the program's render thread reports
  hooks_->onPublishMeters = [&] {
    controller_->setParamNormalized(MeterId::Voices, voicesToNormalized(voices));
  };
  hooks_->status = "no MIDI keyboard (use the keys)";
  editor_->onTimer();
  window_->renderAll();
  for (int i = 0; i < 3; ++i) {
    editor_->onTimer();
    EXPECT_TRUE(window_->getDirtyRect().isEmpty()) << "refresh " << i;
  }
  voices = 4;
  editor_->onTimer();
  EXPECT_EQ(editor_->getEngineMeter()->shownVoices(), 4);
  EXPECT_EQ(window_->getDirtyRect(), editor_->getEngineMeter()->getFrameRect());
}

TEST_F(PlayPanelTest, ClosingSilencesAndForgetsHeldKeysTheOctaveStays) {
  press('a');
  type('x');
  editor_->close();
  EXPECT_EQ(hooks_->calls, (Log{"allNotesOff"}));
  EXPECT_TRUE(panel().getHeldKeys().empty());
  ASSERT_TRUE(editor_->open(nullptr, ui::PlatformType::kOffscreen));
  EXPECT_EQ(panel().getBaseNote(), 60);
  EXPECT_EQ(panel().getKeys()->getBaseNote(), 60);
  EXPECT_EQ(octaveText(), "C3 - C6");
}

TEST(PlayPanelInThePlugin, IsNotBuiltAndKeysPlayNothing) {
  PlayPanel panel(nullptr, nullptr);
  ui::CFrame* frame = new ui::CFrame(ui::CRect(0, 0, 100, 100), nullptr);
  ui::KeyboardEvent event;
  event.character = 'a';
  panel.onKeyboardEvent(event, *frame);
  EXPECT_FALSE(event.consumed);
  EXPECT_FALSE(panel.isBuilt());
  frame->close();
}

}  // namespace
}  // namespace Tindral::test
