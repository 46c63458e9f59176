// The standalone program's play panel along the bottom of the editor: the octave selector,
// the on-screen keyboard, REC/STOP with the running time, SAVE NOTE, FOLDER, the menu of
// sound outputs in its header and the program's message and status lines; and the computer keyboard playing
// notes. It talks to the program only through the hooks of the editor's context, and is built only when the
// editor has them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "ui/control.h"
#include "ui/events.h"

namespace Tindral {

class KeysView;
class MenuButton;
class StandaloneHooks;
class ZelButton;
class EditorContent;
namespace ui {
class CFrame;
class CTextLabel;
}  // namespace ui

class PlayPanel {
 public:
  static constexpr int32_t kLowestBase = 12;
  static constexpr int32_t kHighestBase = 84;
  // The computer keys that play, a chromatic run from the C above the base note, and Z
  // and X for the octave: keys by their place on the keyboard, named as on a US layout.
  static constexpr const char* kNoteKeys = "awsedftgyhujkolp;'";
  static constexpr float kKeyVelocity = 0.8f;
  // The output menu's button, right in the panel's header, and its list's column.
  static constexpr ui::CRect kOutputRect{786, 646, 986, 668};
  static constexpr ui::CCoord kOutputColumnWidth = 240;

  // hooks: the program's, from the editor's context (null in a plug-in, where the panel
  // is never built and does nothing); not owned. refresh runs the editor's refresh at
  // once, so a button's result shows immediately.
  PlayPanel(StandaloneHooks* hooks, std::function<void()> refresh)
      : hooks_(hooks), refresh_(std::move(refresh)) {}

  // Adds the panel's views to the editor's frame (the section and the help labels through
  // the editor's own builders), buttons reporting to the editor.
  void build(EditorContent& editor, ui::CFrame& frame);
  // The frame is going away: forgets the views and the held computer keys (whose notes
  // the editor's allNotesOff releases). The base note stays.
  void clear();
  bool isBuilt() const { return keys_ != nullptr; }

  // The play panel's tags of editor/control_tags.h from the editor's dispatch.
  void valueChanged(ui::CControl* control);
  // The computer keyboard, after the preset bar had its keys; sets consumed when a key
  // played, released or moved the octave.
  void onKeyboardEvent(ui::KeyboardEvent& event, ui::CFrame& frame);
  // The panel part of the editor's refresh: lit keys, REC/STOP and its time, the texts.
  // Releases the held computer keys when the window has lost the keyboard.
  void refresh(ui::CFrame& frame);
  // noteOff for every held computer key.
  void releaseHeldKeys();

  // Clamped to 12..84; updates the keyboard and the octave label.
  void setBaseNote(int32_t note);
  int32_t getBaseNote() const { return baseNote_; }
  // The message and status lines as the panel makes them: texts wrapped onto two lines
  // and shortened in the middle where even two are not enough.
  static ui::CTextLabel* newMessageLabel();
  static ui::CTextLabel* newStatusLabel();
  // "recording  M:SS" for a running recording, else empty.
  static std::string recordingText(bool recording, double seconds);

  KeysView* getKeys() const { return keys_; }
  ZelButton* getRecordButton() const { return record_; }
  MenuButton* getOutputButton() const { return output_; }
  // The button's text for the output playing now ("" when none does).
  static std::string outputButtonText(const std::string& current);
  ui::CTextLabel* getOctaveLabel() const { return octave_; }
  ui::CTextLabel* getRecordingLabel() const { return recording_; }
  ui::CTextLabel* getMessageLabel() const { return message_; }
  ui::CTextLabel* getStatusLabel() const { return status_; }
  const std::map<char32_t, int32_t>& getHeldKeys() const { return heldKeys_; }

 private:
  // Lists the outputs in the frame's popup list; a pick switches to it.
  void openOutputs(MenuButton* button);

  StandaloneHooks* hooks_;
  std::function<void()> refresh_;
  int32_t baseNote_ = 48;
  std::map<char32_t, int32_t> heldKeys_;  // computer key (its US name) -> the note it started
  bool lit_[128] = {};
  bool heldWithKeyboard_ = false;  // a held key went down while the window had the keyboard
  KeysView* keys_ = nullptr;
  ZelButton* record_ = nullptr;
  MenuButton* output_ = nullptr;
  std::string shownOutput_;  // what the output button showed at the last refresh
  ui::CTextLabel* octave_ = nullptr;
  ui::CTextLabel* recording_ = nullptr;
  ui::CTextLabel* message_ = nullptr;
  ui::CTextLabel* status_ = nullptr;
};

}  // namespace Tindral
