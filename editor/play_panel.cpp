// Building, refreshing and playing the standalone program's play panel.
#include "editor/play_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "editor/control_tags.h"
#include "editor/controls/choice_button.h"
#include "editor/controls/fitted_label.h"
#include "editor/controls/menu_button.h"
#include "editor/controls/popup_list.h"
#include "editor/controls/zel_button.h"
#include "editor/draw_helpers.h"
#include "editor/editor_content.h"
#include "editor/keys_view.h"
#include "editor/palette.h"
#include "editor/section.h"
#include "editor/standalone_hooks.h"
#include "model/note_name.h"
#include "ui/frame.h"
#include "ui/key_positions.h"
#include "ui/text_edit.h"
#include "ui/text_label.h"

namespace Tindral {

namespace {

constexpr ui::CColor kClear{0, 0, 0, 0};

// The message and status lines: two lines each for the longest texts (a long sound name
// in a saved file's name, a long MIDI device name), with the button rows above them a
// little shorter to make the room.
constexpr ui::CRect kMessageBox{784, 724, 986, 746};
constexpr ui::CCoord kMessageLineHeight = 11;
constexpr ui::CRect kStatusBox{784, 745, 986, 764};
constexpr ui::CCoord kStatusLineHeight = 9.5;

ui::CTextLabel* styled(ui::CTextLabel* label, ui::CCoord fontSize, int32_t style, ui::CColor colour,
                       ui::CHoriTxtAlign align);

ui::CTextLabel* makeLabel(const ui::CRect& rect, ui::CCoord fontSize, int32_t style, ui::CColor colour,
                          ui::CHoriTxtAlign align) {
  return styled(new ui::CTextLabel(rect), fontSize, style, colour, align);
}

ui::CTextLabel* styled(ui::CTextLabel* label, ui::CCoord fontSize, int32_t style, ui::CColor colour,
                       ui::CHoriTxtAlign align) {
  label->setFont(makeFont(fontSize, style));
  label->setFontColor(colour);
  label->setBackColor(kClear);
  label->setFrameColor(kClear);
  label->setStyle(ui::CTextLabel::kNoFrame);
  label->setHoriAlign(align);
  label->setMouseEnabled(false);
  return label;
}

void setTextIfChanged(ui::CTextLabel* label, const std::string& text) {
  if (label && label->getText() != text) label->setText(text);
}

char32_t lowerAscii(char32_t c) {
  return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// The key by where it sits, named as a US layout names it, so that the same hand shape
// plays on every layout (the key in A's place plays C on AZERTY and on a Russian layout);
// where the platform does not tell the place, the character the key typed.
char32_t playedKey(const ui::KeyboardEvent& event) {
  if (event.keyCode != 0) return ui::usLayoutCharacter(event.keyCode);
  return event.character < 128 ? lowerAscii(event.character) : event.character;
}

}  // namespace

void PlayPanel::build(EditorContent& editor, ui::CFrame& frame) {
  auto* section = new Section(ui::CRect(14, 644, 986, 670), "PLAY", true);
  section->setMouseEnabled(false);
  frame.addView(section);
  editor.addLabel(14, 674, 128, "OCTAVE");
  frame.addView(new ZelButton(ui::CRect(14, 690, 40, 714), &editor, kOctaveDownTag, "-"));
  octave_ = makeLabel(ui::CRect(42, 690, 112, 714), 11, ui::kBoldFace, palette::kCyan, ui::kCenterText);
  frame.addView(octave_);
  frame.addView(new ZelButton(ui::CRect(114, 690, 140, 714), &editor, kOctaveUpTag, "+"));
  editor.addLabel(14, 722, 132, "Keys: A W S E D F T G...");
  editor.addLabel(14, 736, 132, "Z / X = octave down / up");

  // In the header's right end, where the title leaves room.
  output_ = new MenuButton(kOutputRect, &editor, kAudioOutputTag);
  output_->setTextSource([this] { return outputButtonText(hooks_ ? hooks_->currentAudioOutput() : ""); });
  output_->setClickHandler([this](MenuButton* button) { openOutputs(button); });
  frame.addView(output_);

  keys_ = new KeysView(ui::CRect(152, 674, 768, 758), hooks_, 48);
  frame.addView(keys_);

  record_ = new ZelButton(ui::CRect(784, 674, 872, 696), &editor, kRecordTag, "REC");
  frame.addView(record_);
  recording_ = makeLabel(ui::CRect(878, 674, 986, 696), 11, ui::kBoldFace, palette::kMagenta, ui::kLeftText);
  frame.addView(recording_);
  frame.addView(new ZelButton(ui::CRect(784, 700, 900, 722), &editor, kSaveNoteTag, "SAVE NOTE"));
  frame.addView(new ZelButton(ui::CRect(906, 700, 986, 722), &editor, kFolderTag, "FOLDER"));
  message_ = newMessageLabel();
  frame.addView(message_);
  status_ = newStatusLabel();
  frame.addView(status_);

  std::fill(std::begin(lit_), std::end(lit_), false);
  setBaseNote(baseNote_);
}

ui::CTextLabel* PlayPanel::newMessageLabel() {
  return styled(new FittedLabel(kMessageBox, kMessageLineHeight), 10, ui::kNormalFace, palette::kText,
                ui::kLeftText);
}

ui::CTextLabel* PlayPanel::newStatusLabel() {
  return styled(new FittedLabel(kStatusBox, kStatusLineHeight), 9, ui::kNormalFace, palette::kTextDim,
                ui::kLeftText);
}

std::string PlayPanel::outputButtonText(const std::string& current) {
  return "OUTPUT  " + (current.empty() ? std::string("none") : current);
}

void PlayPanel::openOutputs(MenuButton* button) {
  StandaloneHooks* hooks = hooks_;
  PopupList* popup = findPopupList(*button);
  if (!hooks || !popup) return;
  std::vector<std::string> names = hooks->audioOutputs();
  if (names.empty()) return;
  const std::string current = hooks->currentAudioOutput();
  std::vector<PopupItem> items;
  for (size_t i = 0; i < names.size(); ++i)
    items.push_back({names[i], static_cast<int32_t>(i), false, names[i] == current, {}});
  ui::CRect anchor = button->getViewSize();
  ui::CPoint origin = anchor.getTopLeft();
  button->localToFrame(origin);
  anchor.moveTo(origin);
  popup->showPopup(anchor, items, kOutputColumnWidth, [this, button, names](int32_t i) {
    if (hooks_ && static_cast<size_t>(i) < names.size())
      hooks_->chooseAudioOutput(names[static_cast<size_t>(i)]);
    button->invalid();
    if (refresh_) refresh_();
  });
}

void PlayPanel::clear() {
  keys_ = nullptr;
  record_ = nullptr;
  output_ = nullptr;
  octave_ = recording_ = message_ = status_ = nullptr;
  heldKeys_.clear();
  heldWithKeyboard_ = false;
}

void PlayPanel::setBaseNote(int32_t note) {
  baseNote_ = std::clamp(note, kLowestBase, kHighestBase);
  if (keys_) keys_->setBaseNote(baseNote_);
  if (octave_) octave_->setText(noteName(baseNote_) + " - " + noteName(baseNote_ + 36));
}

void PlayPanel::valueChanged(ui::CControl* control) {
  StandaloneHooks* hooks = hooks_;
  if (!hooks || !control) return;
  switch (control->getTag()) {
    case kOctaveDownTag:
      setBaseNote(baseNote_ - 12);
      break;
    case kOctaveUpTag:
      setBaseNote(baseNote_ + 12);
      break;
    case kRecordTag:
      hooks->toggleRecording();
      break;
    case kSaveNoteTag:
      hooks->saveNote();
      break;
    case kFolderTag:
      hooks->openFolder();
      break;
    default:
      return;
  }
  if (refresh_) refresh_();
}

void PlayPanel::onKeyboardEvent(ui::KeyboardEvent& event, ui::CFrame& frame) {
  StandaloneHooks* hooks = hooks_;
  if (!hooks || event.consumed) return;
  const char32_t c = playedKey(event);

  // A key that started a note always releases it, whatever is held or focused now, so no
  // note is left hanging by a Ctrl pressed meanwhile or a name entry opened meanwhile.
  if (event.type == ui::KeyboardEvent::Type::KeyUp) {
    const auto held = heldKeys_.find(c);
    if (held == heldKeys_.end()) return;
    hooks->noteOff(held->second);
    heldKeys_.erase(held);
    if (heldKeys_.empty()) heldWithKeyboard_ = false;
    event.consumed = true;
    return;
  }

  if (dynamic_cast<ui::CTextEdit*>(frame.getFocusView())) return;  // typing a preset name
  if (event.modifiers.has(ui::ModifierKey::Alt) || event.modifiers.has(ui::ModifierKey::Control)) return;
  if (c == 'z' || c == 'x') {
    if (!event.isRepeat) setBaseNote(baseNote_ + (c == 'z' ? -12 : 12));
    event.consumed = true;
    return;
  }
  const char* key = c != 0 && c < 128 ? std::strchr(kNoteKeys, static_cast<int>(c)) : nullptr;
  if (!key) return;
  event.consumed = true;
  if (event.isRepeat || heldKeys_.count(c)) return;
  const int32_t note = std::clamp(baseNote_ + 12 + static_cast<int32_t>(key - kNoteKeys), 0, 127);
  heldKeys_[c] = note;
  // Keys reach the editor while its window has the keyboard; when the window system says
  // so, losing it later is a sign that the key-ups will go elsewhere.
  if (frame.windowHasFocus()) heldWithKeyboard_ = true;
  hooks->noteOn(note, kKeyVelocity);
}

void PlayPanel::releaseHeldKeys() {
  StandaloneHooks* hooks = hooks_;
  if (hooks)
    for (const auto& [key, note] : heldKeys_) hooks->noteOff(note);
  heldKeys_.clear();
  heldWithKeyboard_ = false;
}

std::string PlayPanel::recordingText(bool recording, double seconds) {
  if (!recording) return {};
  const auto whole = static_cast<long long>(std::clamp(seconds, 0.0, 1e9));  // NaN gives 0
  char text[40];
  std::snprintf(text, sizeof text, "recording  %lld:%02lld", whole / 60, whole % 60);
  return text;
}

void PlayPanel::refresh(ui::CFrame& frame) {
  StandaloneHooks* hooks = hooks_;
  if (!hooks || !keys_) return;

  // Key-up events go elsewhere once the window has lost the keyboard: let the notes go.
  if (heldWithKeyboard_ && !frame.windowHasFocus()) releaseHeldKeys();

  bool changed = false;
  for (int32_t note = 0; note < 128; ++note) {
    const bool down = hooks->isNoteDown(note);
    if (down != lit_[note]) {
      lit_[note] = down;
      changed = true;
    }
  }
  if (changed) keys_->invalid();

  const bool recording = hooks->isRecording();
  record_->setTitle(recording ? "STOP" : "REC");
  setTextIfChanged(recording_, recordingText(recording, hooks->recordingSeconds()));
  setTextIfChanged(message_, hooks->messageText());
  setTextIfChanged(status_, hooks->statusText());
  // The output may change by itself (a server that went, a fallback): its button follows.
  if (std::string current = hooks->currentAudioOutput(); current != shownOutput_) {
    shownOutput_ = std::move(current);
    if (output_) output_->invalid();
  }
}

}  // namespace Tindral
